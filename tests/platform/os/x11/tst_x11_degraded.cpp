// The X11 backend on servers that lack something: each missing piece gives
// the answer for "not available", and everything else still works. The
// registration says what is missing (ORVANTHELIX_X11_MISSING).

#include "support/TestMain.h"

#include "X11Fixture.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/MonitorLayout.h"
#include "platform/windows/ScreenGrab.h"
#include "platform/windows/WindowCaptureSession.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QScreen>

using namespace orvanthelix;

namespace {

const QRect kClient(100, 80, 200, 120);

// Compares the whole value, so a run can name one missing piece, and the slots branch on it.
bool missing(const char* piece)
{
    return qEnvironmentVariable("ORVANTHELIX_X11_MISSING") == QLatin1String(piece);
}

} // namespace

// The slots share one pattern window, started before the first of them, and leave it where it is:
// they compare against kClient and the id taken at the start.
class X11DegradedTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Without the variable, missing() would be false throughout and the run would quietly test
        // a complete server. A failure here makes Qt Test skip the other slots.
        QVERIFY(!qEnvironmentVariableIsEmpty("ORVANTHELIX_X11_MISSING"));
        QVERIFY(m_window.start(kClient));
        m_id = windowIdText(m_window.handle());
    }

    // Without RandR the one monitor is the root, named like Qt's one screen.
    void monitorsPairWithQtScreens()
    {
        QString error;
        const QList<windows::MonitorGeometry> layout = windows::monitorLayout(&error);
        QVERIFY2(layout.size() == 1, qPrintable(error));
        QCOMPARE(layout.at(0).deviceName, QGuiApplication::primaryScreen()->name());
        QCOMPARE(layout.at(0).physical, QRect(0, 0, 1280, 1024));
    }

    void listsAndGrabsTheWindow()
    {
        QVERIFY(os::activeBackend().windows().topLevelWindows().contains(m_window.handle()));
        const WindowIdentity identity = windows::windowIdentity(m_id);
        QVERIFY(isValidWindowIdentity(identity));
        // The client area is where it was asked for, with or without decorations; only the frame
        // around it depends on the window manager.
        QCOMPARE(identity.client, kClient);
        // Undecorated without a window manager.
        QCOMPARE(identity.frame == identity.client, missing("wm"));
        QVERIFY(test::waitUntil([] {
            return windows::grabScreenRect(kClient).convertToFormat(QImage::Format_RGB32)
                   == test::patternImage(kClient.width(), kClient.height());
        }));
    }

    void foregroundWindow()
    {
        if (missing("wm")) {
            // Nobody gives new windows the focus.
            QCOMPARE(windows::foregroundWindowId(), QStringLiteral("0"));
            // Asks for the focus explicitly, as no window manager will hand it out. Both cases
            // then meet in the wait below.
            QVERIFY(os::activeBackend().surfaces().bringToForeground(m_window.handle()));
        }
        QVERIFY(test::waitUntil([&] { return windows::foregroundWindowId() == m_id; }));
    }

    void windowCapture()
    {
        windows::WindowCaptureSession* session = nullptr;
        const int started = windows::startWindowFrameCapture(session, windows::windowIdentity(m_id));
        if (missing("composite")) {
            // A start that returns 0 leaves the session null, and a grab with that null session
            // answers 0 as well instead of failing.
            QCOMPARE(started, 0);
            QVERIFY(!session);
            QCOMPARE(windows::grabWindowFrame(session).status, 0);
            return;
        }
        QCOMPARE(started, 1);
        windows::WindowFrameResult frame;
        // Status 1 keeps the loop going, as no frame has come yet. Any other status ends it, and
        // the check below accepts only 2, so an error is reported at once and not after the full
        // wait.
        QVERIFY(test::waitUntil([&] { return (frame = windows::grabWindowFrame(session)).status != 1; }));
        // Done before the comparisons, as a failing one leaves the slot and would skip it.
        windows::resetWindowCaptureSession(session);
        QCOMPARE(frame.status, 2);
        // The capture covers the frame, decorations included, so its size equals the client's 200
        // by 120 only where the window is undecorated.
        QCOMPARE(frame.image.size(), windows::windowIdentity(m_id).frame.size());
    }

private:
    test::PatternWindowProcess m_window;
    QString m_id;
};

ORVANTHELIX_TEST_MAIN(X11DegradedTest)
#include "tst_x11_degraded.moc"
