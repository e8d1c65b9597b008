/*
 * Checks that a desktop above the capture pixel limit is refused with an error and a null image
 * before any pixels are grabbed.
 */
#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "platform/windows/DesktopSnapshot.h"

#include <QGuiApplication>

using namespace orvanthelix;
using namespace orvanthelix::windows;

// One screen one column wider than the capture pixel limit allows.
class DesktopSizeLimitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusesACanvasAboveTheLimit()
    {
        const std::shared_ptr<os::FakeDesktop> desktop = test::installFakeDesktop();
        // The scripted monitors are derived from Qt's screens so that both sides agree on the
        // geometry.
        desktop->setMonitors(os::FakeDesktop::monitorsForScreens(QGuiApplication::screens()));
        const DesktopSnapshot snapshot = captureDesktop(true);
        QCOMPARE(snapshot.error, QStringLiteral("Der Desktop überschreitet die Aufnahmegrößengrenze."));
        QVERIFY(snapshot.image.isNull());
        QCOMPARE(desktop->callCount(os::FakeCall::GrabPhysicalRect), 0);
    }
};

// 8193 x 8192 is 67,117,056 pixels, 8192 more than 8192 x 8192.
ORVANTHELIX_TEST_MAIN_WITH_SCREENS(DesktopSizeLimitTest,
                                   R"({"screens":[{"name":"A","x":0,"y":0,"width":8193,"height":8192,"dpr":1}]})")
#include "tst_desktop_size_limit.moc"
