/*
 * Drives a window capture session against a fake desktop whose windows, frames and clock the tests
 * set by hand. A start call returns 1 when the session runs, 3 when it was refused and 0 when
 * there is no window capture. After that, grabWindowFrame() is polled: 1 means wait, 2 brings a
 * picture, 3 is a failure with its text, and 0 means there is no session. The tests share one
 * session pointer, which cleanup() resets, and a window identity taken in init() before a test
 * changes anything.
 */
#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "platform/windows/WindowCaptureSession.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QPainter>

using namespace orvanthelix;
using os::FakeCall;

namespace {

constexpr quint64 kWindow = 0x1a2b;
const QRect kFrame(100, 50, 40, 30);

// A window whose content is its frame, in a colour that names the frame.
QImage content(const QColor& color, QSize size = kFrame.size())
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QPainter(&image).fillRect(0, 0, 4, 4, Qt::white); // marks the top-left
    return image;
}

// The texts are compared word for word, and hold UTF-8, so the tests read them with fromUtf8().
// The first belongs to a session that never started, the second to one that broke while running.
const char kStartFailed[] = "Die isolierte Fensteraufnahme konnte nicht gestartet werden.";
const char kGrabFailed[] = "Das isolierte Fensterbild ist nicht mehr stabil verfügbar.";

} // namespace

class WindowCaptureSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The desktop has to be in place before the identity is read from it. The window starts with
    // one red frame ready, whose size and window rectangle both agree with the window's frame.
    void init()
    {
        m_desktop = test::installFakeDesktop();
        m_desktop->setMonitors(test::twoMonitors());
        m_desktop->update([](os::FakeDesktopState& state) {
            state.windows = {test::fakeWindow(kWindow, kFrame)};
            state.frameSources[kWindow] = {kFrame.size(), kFrame, {{content(Qt::red), 0}}};
        });
        m_identity = windows::windowIdentity(windowIdText(kWindow));
        QVERIFY(isValidWindowIdentity(m_identity));
    }

    void cleanup() { windows::resetWindowCaptureSession(m_session); }

    // A picture takes at least two polls: one issues the copy, a later one reads it. With two
    // pending reads the second and third polls still wait, and the fourth delivers.
    void deliversOnTheSecondPoll()
    {
        m_desktop->update([](os::FakeDesktopState& state) { state.frameSources[kWindow].frames[0].pendingReads = 2; });
        QCOMPARE(windows::startWindowFrameCapture(m_session, m_identity), 1);
        QCOMPARE(windows::grabWindowFrame(m_session).status, 1); // copy issued
        QCOMPARE(windows::grabWindowFrame(m_session).status, 1); // still on its way
        QCOMPARE(windows::grabWindowFrame(m_session).status, 1);
        const windows::WindowFrameResult first = windows::grabWindowFrame(m_session);
        QCOMPARE(first.status, 2);
        QCOMPARE(first.image.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(first.image.convertToFormat(QImage::Format_RGB32), content(Qt::red));

        // Nothing new: the same picture again.
        QCOMPARE(windows::grabWindowFrame(m_session).image, first.image);

        // Three frames arrived since: only the newest counts.
        m_desktop->update([](os::FakeDesktopState& state) {
            state.frameSources[kWindow].frames = {{content(Qt::green), 0}, {content(Qt::blue), 0},
                                                  {content(Qt::yellow), 0}};
        });
        // This poll issues the copy of the yellow frame, and the next one reads it; green and blue
        // are never delivered.
        QCOMPARE(windows::grabWindowFrame(m_session).status, 1);
        QCOMPARE(windows::grabWindowFrame(m_session).image.convertToFormat(QImage::Format_RGB32),
                 content(Qt::yellow));
    }

    // The area starts at (102, 52), which is (2, 2) in the content, so its first pixel still lies
    // in the white mark and pixel (4, 4) is content (6, 6), past it. The cursor at (110, 60) lands
    // on (8, 8).
    void cropsToTheAreaAndDrawsTheCursorWhenAsked()
    {
        QImage cursor(2, 2, QImage::Format_ARGB32_Premultiplied);
        cursor.fill(Qt::black);
        m_desktop->update([&](os::FakeDesktopState& state) {
            state.cursor = QPoint(110, 60);
            state.cursorImage = cursor;
        });
        const QRect area(102, 52, 10, 10);
        // The second pass starts while the first session is still there, so a start also has to
        // replace a session. The frame is queued again after each start to give the pass one to
        // take.
        for (const bool withCursor : {false, true}) {
            QCOMPARE(windows::startWindowCapture(m_session, m_identity, area, withCursor), 1);
            m_desktop->update([](os::FakeDesktopState& state) {
                state.frameSources[kWindow].frames = {{content(Qt::red), 0}};
            });
            QCOMPARE(windows::grabWindowFrame(m_session).status, 1);
            const QImage image = windows::grabWindowFrame(m_session).image;
            QCOMPARE(image.size(), area.size());
            QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255)); // content (2, 2)
            QCOMPARE(image.pixel(4, 4), qRgb(255, 0, 0));
            QCOMPARE(image.pixel(8, 8), withCursor ? qRgb(0, 0, 0) : qRgb(255, 0, 0));
        }
    }

    void refusesToStart_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("stale identity") << "stale";
        QTest::newRow("area beyond the content") << "area";
        QTest::newRow("no window rectangle") << "windowRect";
        QTest::newRow("stream does not open") << "open";
        QTest::newRow("frame and window rectangle apart") << "apart";
        QTest::newRow("content of neither size") << "size";
    }

    // Each row spoils one condition and leaves the others as init() set them, so the refusal can
    // be traced to that condition.
    void refusesToStart()
    {
        QFETCH(QString, change);
        WindowIdentity identity = m_identity;
        QRect area = kFrame;
        // One pixel to the right is enough for the identity to no longer describe the window.
        if (change == QLatin1String("stale"))
            identity.frame.translate(1, 0);
        else if (change == QLatin1String("area"))
            area.adjust(0, 0, 1, 0);
        else if (change == QLatin1String("open"))
            m_desktop->setFailing(FakeCall::OpenWindowStream, true);
        // Without a window rectangle, or with one 5 pixels off the frame, the content cannot be
        // placed. Content of 48 by 38 matches neither the frame nor the window rectangle, both 40
        // by 30.
        m_desktop->update([&](os::FakeDesktopState& state) {
            os::FakeFrameSource& source = state.frameSources[kWindow];
            if (change == QLatin1String("windowRect"))
                source.windowRect.reset();
            else if (change == QLatin1String("apart"))
                source.windowRect = kFrame.translated(5, 0);
            else if (change == QLatin1String("size"))
                source.contentSize = kFrame.size() + QSize(8, 8);
        });

        QCOMPARE(windows::startWindowCapture(m_session, identity, area, false), 3);
        // A refused start still leaves a session behind, because the next poll has to find the
        // error text in it. Only a desktop without window capture leaves the pointer null.
        QVERIFY(m_session);
        const windows::WindowFrameResult result = windows::grabWindowFrame(m_session);
        QCOMPARE(result.status, 3);
        QCOMPARE(result.error, QString::fromUtf8(kStartFailed));
    }

    // The content may lie where the window rectangle is, decorations and all.
    void findsTheContentAtTheWindowRectangle()
    {
        // 50 by 55 at (95, 30), so the frame begins at (5, 20) in the content. The result has to
        // be cut back to the frame's 40 by 30.
        const QRect outer = kFrame.adjusted(-5, -20, 5, 5);
        m_desktop->update([&](os::FakeDesktopState& state) {
            state.frameSources[kWindow] = {outer.size(), outer, {{content(Qt::red, outer.size()), 0}}};
        });
        QCOMPARE(windows::startWindowFrameCapture(m_session, m_identity), 1);
        QCOMPARE(windows::grabWindowFrame(m_session).status, 1);
        const QImage image = windows::grabWindowFrame(m_session).image;
        QCOMPARE(image.size(), kFrame.size());
        QCOMPARE(image.pixel(0, 0), qRgb(255, 0, 0)); // the white mark lies outside the frame
    }

    void failsForGood_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("window moved") << "moved";
        QTest::newRow("content resized") << "resized";
        QTest::newRow("frame not taken") << "take";
        QTest::newRow("copy not read") << "read";
    }

    // The change comes after a good start, so it is the polling that has to notice it.
    void failsForGood()
    {
        QFETCH(QString, change);
        QCOMPARE(windows::startWindowFrameCapture(m_session, m_identity), 1);
        if (change == QLatin1String("moved")) {
            m_desktop->updateWindow(kWindow, [](os::FakeWindow& window) { window.attributes.frame->translate(1, 0); });
        } else if (change == QLatin1String("resized")) {
            m_desktop->update([](os::FakeDesktopState& state) {
                // One column wider than the 40 by 30 the session was started with.
                state.frameSources[kWindow].frames = {{content(Qt::red, QSize(41, 30)), 0}};
            });
        } else if (change == QLatin1String("take")) {
            m_desktop->setFailing(FakeCall::TakeWindowFrame, true);
        } else {
            m_desktop->setFailing(FakeCall::ReadWindowFrame, true);
            // A read can fail only once a copy is on its way, so this row needs one good poll
            // first.
            QCOMPARE(windows::grabWindowFrame(m_session).status, 1);
        }
        // The second poll shows that the failure stays: same status, same text and no picture.
        for (int poll = 0; poll < 2; ++poll) {
            const windows::WindowFrameResult result = windows::grabWindowFrame(m_session);
            QCOMPARE(result.status, 3);
            QVERIFY(result.image.isNull());
            QCOMPARE(result.error, QString::fromUtf8(kGrabFailed));
        }
    }

    void timesOut_data()
    {
        QTest::addColumn<bool>("copyIssued");
        QTest::newRow("no first frame") << false;
        QTest::newRow("copy never arrives") << true;
    }

    // Both waits are bounded at about five seconds on the fake clock, which the test moves itself,
    // so nothing here takes real time.
    void timesOut()
    {
        QFETCH(bool, copyIssued);
        m_desktop->update([&](os::FakeDesktopState& state) {
            // Far more pending reads than the test polls, so the copy stays on its way. The other
            // row has no frame to copy at all.
            if (copyIssued)
                state.frameSources[kWindow].frames[0].pendingReads = 1000;
            else
                state.frameSources[kWindow].frames.clear();
        });
        QCOMPARE(windows::startWindowFrameCapture(m_session, m_identity), 1);
        QCOMPARE(windows::grabWindowFrame(m_session).status, 1);
        m_desktop->advanceClock(4999);
        QCOMPARE(windows::grabWindowFrame(m_session).status, 1);
        // The wait for a first frame is over at 5000 ms exactly; the wait for a copy is checked at
        // 5001 ms. At 4999 ms both still report 1.
        m_desktop->advanceClock(copyIssued ? 2 : 1);
        QCOMPARE(windows::grabWindowFrame(m_session).status, 3);
    }

    void withoutSupportThereIsNoSession()
    {
        m_desktop->update([](os::FakeDesktopState& state) { state.windowCapture = false; });
        QCOMPARE(windows::startWindowFrameCapture(m_session, m_identity), 0);
        QVERIFY(!m_session);
        // Polling and resetting both have to accept a null session, as cleanup() also resets after
        // tests that end without one.
        QCOMPARE(windows::grabWindowFrame(m_session).status, 0);
        windows::resetWindowCaptureSession(m_session);
        QVERIFY(!m_session);
    }

    void resetEndsTheSession()
    {
        QCOMPARE(windows::startWindowFrameCapture(m_session, m_identity), 1);
        windows::resetWindowCaptureSession(m_session);
        QVERIFY(!m_session);
        QCOMPARE(windows::grabWindowFrame(m_session).status, 0);
    }

private:
    std::shared_ptr<os::FakeDesktop> m_desktop;
    WindowIdentity m_identity;
    // Created by the start calls and ended by resetWindowCaptureSession(), which sets it back to
    // null. It is a plain pointer, so a session not reset would outlive its test.
    windows::WindowCaptureSession* m_session = nullptr;
};

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(WindowCaptureSessionTest, orvanthelix::test::kTwoScreens)
#include "tst_window_capture_session.moc"
