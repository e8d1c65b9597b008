/*
 * Starts the capture panel under a screen configuration without screens and checks that installing
 * it reports one presentation error, leaves it hidden and not operational, and records no calls in
 * the fixture.
 */
#include "support/TestMain.h"

#include "PanelFixture.h"

#include <QSignalSpy>

using namespace orvanthelix;

// With no screen at all, as while every monitor is switched off.
class CapturePanelWithoutScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noScreenIsReportedOnce()
    {
        QVERIFY(QGuiApplication::screens().isEmpty());
        test::PanelHarness harness;
        QSignalSpy errors(harness.panel.get(), &CapturePanel::presentationError);
        harness.install();
        QTRY_COMPARE(errors.size(), 1);
        // A repeated attempt to show must stay silent; the count is compared without waiting, so
        // it covers what the call emits directly.
        harness.panel->showAtEdge();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Kein Bildschirm für das Aufnahmepanel verfügbar."));
        QVERIFY(harness.calls.isEmpty());
        QVERIFY(!harness.panel->isVisible());
        QVERIFY(!harness.panel->isOperational());
    }
};

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(CapturePanelWithoutScreensTest, R"({"screens":[]})")
#include "tst_capture_panel_without_screens.moc"
