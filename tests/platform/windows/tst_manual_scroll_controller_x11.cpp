#include "support/AccessibilityBus.h"
#include "support/TestMain.h"

#include "capture/identity/WindowIdentity.h"
#include "platform/os/ActiveBackend.h"
#include "platform/os/x11/X11Fixture.h"
#include "platform/windows/ManualScrollController.h"
#include "platform/windows/WindowCaptureSession.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QTemporaryDir>

using namespace orvanthelix;
using namespace orvanthelix::windows;

namespace {

constexpr int kRows = 30; // 720 rows of content under a 300-row viewport
const QRect kClient(100, 80, 400, 300);
// The rows' left part, clear of the scroll bar at the right.
const QRect kRegion(100, 80, 300, 300);

QString joined(int frames)
{
    return QStringLiteral("%1 Teilbilder verbunden. Langsam weiterscrollen oder Fertig wählen.").arg(frames);
}

} // namespace

// The controller on another process's window of rows on a private X server,
// scrolled by hand between frames; run with the server's Composite extension
// (the window's own stream) and without it (the screen).
class ManualScrollControllerX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void joinsTheScrolledRows();

private:
    test::AccessibleWindowProcess m_window;
    QTemporaryDir m_folder;
};

void ManualScrollControllerX11Test::initTestCase()
{
    QCOMPARE(os::activeBackend().name(), QStringLiteral("x11"));
    QVERIFY(m_folder.isValid());
    QVERIFY(m_window.start(kClient, kRows));
    qInfo("isolated window capture: %s", windowCaptureSupported() ? "yes" : "no");
}

void ManualScrollControllerX11Test::joinsTheScrolledRows()
{
    const bool isolated = windowCaptureSupported();
    const QString windowId = windowIdText(m_window.handle());
    const WindowIdentity window = windowIdentity(windowId);
    QVERIFY(window.handle != 0);
    QVERIFY(window.client.contains(kRegion));
    QString error;
    const QList<MonitorGeometry> layout = monitorLayout(&error);
    QVERIFY2(!layout.isEmpty(), qPrintable(error));

    ManualScrollController controller;
    QStringList progress;
    QList<bool> preparing;
    int isolations = 0;
    QList<CaptureOutcome> outcomes;
    connect(&controller, &ManualScrollController::capturePreparing, this,
            [&](bool isolatedStream) { preparing.append(isolatedStream); });
    connect(&controller, &ManualScrollController::isolationReady, this, [&] { ++isolations; });
    connect(&controller, &ManualScrollController::progress, this, [&](const QString& text) { progress.append(text); });
    connect(&controller, &ManualScrollController::completed, this,
            [&](const CaptureOutcome& outcome) { outcomes.append(outcome); });

    test::PatternWindowProcess cover;
    controller.start(windowId, window, kRegion, layout);
    QCOMPARE(preparing, QList<bool>{isolated});

    // The user scrolls after each joined frame; frames taken before the
    // window repainted show the last state again and change nothing.
    const QList<int> offsets{100, 200, 300, 420};
    for (qsizetype k = 0; k < offsets.size(); ++k) {
        QVERIFY2(QTest::qWaitFor([&] { return progress.contains(joined(int(k) + 1)) || !outcomes.isEmpty(); }, 5000),
                 qPrintable(progress.join(QLatin1Char('\n'))));
        QVERIFY2(outcomes.isEmpty(), qPrintable(outcomes.value(0).message));
        if (k == 0 && isolated) {
            // From the window's own stream, a window laid over the region
            // never shows.
            QCOMPARE(isolations, 1);
            QVERIFY(cover.start(QRect(kRegion.center(), QSize(120, 80))));
        }
        QVERIFY(m_window.command(QStringLiteral("scroll %1").arg(offsets.at(k))));
    }
    QVERIFY(QTest::qWaitFor([&] { return progress.contains(joined(int(offsets.size()) + 1)); }, 5000));
    controller.finish();
    QVERIFY(QTest::qWaitFor([&] { return !outcomes.isEmpty(); }, 10000));

    QCOMPARE(isolations, isolated ? 1 : 0);
    const CaptureOutcome& outcome = outcomes.first();
    QCOMPARE(outcome.message, QStringLiteral("Manuelle Scrollaufnahme abgeschlossen."));
    QCOMPARE(outcome.status, int(OutcomeStatus::Completed));
    const QString dump = m_folder.filePath(QStringLiteral("content.png"));
    QVERIFY(m_window.command(QStringLiteral("dump ") + dump));
    const QImage content = QImage(dump).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(content.height(), kRows * 24);
    QCOMPARE(outcome.image.convertToFormat(QImage::Format_RGB32), content.copy(0, 0, kRegion.width(), content.height()));
}

ORVANTHELIX_TEST_MAIN(ManualScrollControllerX11Test)
#include "tst_manual_scroll_controller_x11.moc"
