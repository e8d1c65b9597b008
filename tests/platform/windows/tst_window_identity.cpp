/*
 * Resolves hexadecimal window ids to identities on a fake desktop and compares them with known
 * values. Before a test runs, the desktop is rebuilt with one sample window; the test then alters
 * that window or the foreground handle through the fake and asks windowIdentity() again. A usable
 * window has to give the complete sample identity, and a refused or unknown one a
 * default-constructed WindowIdentity. The _data functions supply the rows for the test of the same
 * name.
 */
#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "platform/windows/probe/WindowIdentity.h"

using namespace orvanthelix;
using namespace orvanthelix::windows;

// Lets a FakeWindow be a column of test data; the macro has to stand outside the namespaces.
Q_DECLARE_METATYPE(orvanthelix::os::FakeWindow)

namespace {

// 6699 in decimal, which the id rows below rely on.
constexpr quint64 kHandle = 0x1a2b;
const QRect kFrame(100, 80, 640, 480);

// The dpi is set here so that the identity below does not depend on the fixture's default.
os::FakeWindow sampleWindow()
{
    os::FakeWindow window = test::fakeWindow(kHandle, kFrame);
    window.attributes.dpi = 144;
    return window;
}

// The last rectangle is the frame less one pixel on each side: 638 x 478 at (101, 81). Values that
// sampleWindow() does not set must agree with what test::fakeWindow() fills in.
const WindowIdentity kSampleIdentity{kHandle, 4242, 7, 144, kFrame, kFrame.adjusted(1, 1, -1, -1)};

} // namespace

class WindowIdentityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs again before each data row, so changes made to the fake desktop do not carry over.
    void init()
    {
        m_desktop = test::installFakeDesktop();
        m_desktop->setWindows({sampleWindow()});
    }

    void parsesWindowIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("found");

        QTest::newRow("lower case") << "1a2b" << true;
        QTest::newRow("upper case") << "1A2B" << true;
        QTest::newRow("leading zeros") << "001a2b" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("not hexadecimal") << "1a2g" << false;
        // Read as hexadecimal, 6699 names handle 0x6699, which is not on the desktop.
        QTest::newRow("decimal of the handle") << "6699" << false;
        QTest::newRow("no window") << "0" << false;
    }

    void parsesWindowIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, found);
        QCOMPARE(windowIdentity(id), found ? kSampleIdentity : WindowIdentity{});
    }

    void refusesWindowsThatMayNotBeCaptured_data()
    {
        QTest::addColumn<os::FakeWindow>("window");
        QTest::addColumn<bool>("captured");

        // Applies one change to a fresh sample, so a row differs from the accepted window in a
        // single attribute.
        const auto changed = [](auto change) {
            os::FakeWindow window = sampleWindow();
            change(window.attributes);
            return window;
        };
        QTest::newRow("minimised") << changed([](os::WindowAttributes& a) { a.minimised = true; }) << false;
        QTest::newRow("cloaked") << changed([](os::WindowAttributes& a) { a.cloaked = true; }) << false;
        QTest::newRow("hidden") << changed([](os::WindowAttributes& a) { a.visible = false; }) << false;
        QTest::newRow("excluded from capture")
            << changed([](os::WindowAttributes& a) { a.captureExcluded = true; }) << false;
        QTest::newRow("no process") << changed([](os::WindowAttributes& a) { a.pid = 0; }) << false;
        QTest::newRow("no thread") << changed([](os::WindowAttributes& a) { a.threadId = 0; }) << false;
        QTest::newRow("frame unreadable") << changed([](os::WindowAttributes& a) { a.frame.reset(); }) << false;
        QTest::newRow("client unreadable") << changed([](os::WindowAttributes& a) { a.client.reset(); }) << false;
        // The window list and the accessibility client apply their own filters.
        QTest::newRow("tool window") << changed([](os::WindowAttributes& a) { a.toolWindow = true; }) << true;
        QTest::newRow("shell window") << changed([](os::WindowAttributes& a) { a.shellWindow = true; }) << true;
    }

    void refusesWindowsThatMayNotBeCaptured()
    {
        QFETCH(os::FakeWindow, window);
        QFETCH(bool, captured);
        m_desktop->setWindows({window});
        QCOMPARE(windowIdentity(QStringLiteral("1a2b")), captured ? kSampleIdentity : WindowIdentity{});
    }

    void staysTheSameUntilTheWindowChanges()
    {
        const WindowIdentity first = windowIdentity(QStringLiteral("1a2b"));
        QVERIFY(isValidWindowIdentity(first));
        QCOMPARE(windowIdentity(QStringLiteral("1a2b")), first);

        // The optional frame is set in the sample, so it can be dereferenced; its width goes from
        // 640 to 641.
        m_desktop->updateWindow(kHandle, [](os::FakeWindow& w) { w.attributes.frame->setWidth(kFrame.width() + 1); });
        const WindowIdentity resized = windowIdentity(QStringLiteral("1a2b"));
        QVERIFY(resized != first);
        QCOMPARE(resized.frame.width(), kFrame.width() + 1);

        // The wider frame is still in place, so the dpi is compared alone and not the whole
        // identity.
        m_desktop->updateWindow(kHandle, [](os::FakeWindow& w) { w.attributes.dpi = 96; });
        QCOMPARE(windowIdentity(QStringLiteral("1a2b")).dpi, 96);
    }

    void namesTheForegroundWindow()
    {
        // Without a foreground window the id is "0", which resolves to the empty identity like the
        // "no window" row above.
        QCOMPARE(foregroundWindowId(), QStringLiteral("0"));
        QCOMPARE(windowIdentity(foregroundWindowId()), WindowIdentity{});
        m_desktop->update([](os::FakeDesktopState& state) { state.foreground = kHandle; });
        QCOMPARE(foregroundWindowId(), QStringLiteral("1a2b"));
        QCOMPARE(windowIdentity(foregroundWindowId()), kSampleIdentity);
    }

private:
    std::shared_ptr<os::FakeDesktop> m_desktop;
};

ORVANTHELIX_TEST_MAIN(WindowIdentityTest)
#include "tst_window_identity.moc"
