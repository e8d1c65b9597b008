// Isolated window capture on a real X server: a covered window's own pixels.

#include "support/TestMain.h"

#include "X11Fixture.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/ScreenGrab.h"
#include "platform/windows/WindowCaptureSession.h"
#include "platform/windows/probe/WindowIdentity.h"

using namespace orvanthelix;

namespace {

const QRect kClient(150, 120, 400, 300);

// Polls until the session answers something else than "keep polling";
// every answer before must have been 1.
windows::WindowFrameResult pollPastOnes(windows::WindowCaptureSession*& session)
{
    // Status 1 means not ready yet, 2 comes with a picture and 3 with an error text. If the wait
    // runs out, the last result still has status 1, and the caller's comparison with 2 fails.
    windows::WindowFrameResult result;
    test::waitUntil([&] {
        result = windows::grabWindowFrame(session);
        return result.status != 1;
    });
    return result;
}

QImage clientPart(const QImage& frame, const WindowIdentity& identity)
{
    // The image starts at the frame's top left corner while both rectangles are in root
    // coordinates, hence the shift. With a frame at (146, 96) and a client at (150, 120) the copy
    // starts at (4, 24). RGB32 drops the alpha channel, so only colours are compared.
    return frame.copy(identity.client.translated(-identity.frame.topLeft())).convertToFormat(QImage::Format_RGB32);
}

} // namespace

class X11WindowCaptureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after a failed test too, so no session is carried into the next one. The test's local
    // PatternWindowProcess objects are already destroyed by then.
    void cleanup() { windows::resetWindowCaptureSession(m_session); }

    void capturesACoveredWindow()
    {
        test::PatternWindowProcess pattern;
        QVERIFY(pattern.start(kClient));
        test::PatternWindowProcess cover;
        // Shifted by (120, 90), the cover hides the lower right 280 by 210 pixels of the pattern.
        QVERIFY(cover.start(kClient.translated(120, 90), QStringLiteral("#ff00ff")));
        const QImage expected = test::patternImage(kClient.width(), kClient.height());
        // Pixel (399, 299) is the last one of the client area. Once it shows the cover's colour,
        // the pattern is really hidden there, and a plain copy of the screen could not match the
        // expected picture.
        QVERIFY(test::waitUntil([&] { return windows::grabScreenRect(kClient).pixel(399, 299) == qRgb(255, 0, 255); }));

        const WindowIdentity identity = windows::windowIdentity(windowIdText(pattern.handle()));
        QVERIFY(isValidWindowIdentity(identity));
        QCOMPARE(windows::startWindowFrameCapture(m_session, identity), 1);
        QVERIFY(m_session);
        // The grab right after the start answers 1: it does not wait for the first picture.
        QCOMPARE(windows::grabWindowFrame(m_session).status, 1);

        const windows::WindowFrameResult frame = pollPastOnes(m_session);
        QCOMPARE(frame.status, 2);
        // The picture covers the whole frame, decorations included; clientPart() cuts the pattern
        // out of it.
        QCOMPARE(frame.image.size(), identity.frame.size());
        QCOMPARE(frame.image.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(clientPart(frame.image, identity), expected);
        // Nothing new drawn: the same picture again.
        QCOMPARE(windows::grabWindowFrame(m_session).image, frame.image);

        QVERIFY(pattern.command(QStringLiteral("resize 420 300")));
        windows::WindowFrameResult resized;
        // The resize takes effect in another process, so earlier grabs may still succeed. The
        // assignment inside the condition keeps the result that ended the wait for the checks
        // below.
        QVERIFY(test::waitUntil([&] { return (resized = windows::grabWindowFrame(m_session)).status == 3; }));
        QCOMPARE(resized.error, QStringLiteral("Das isolierte Fensterbild ist nicht mehr stabil verfügbar."));
        QVERIFY(resized.image.isNull());
        // The failure is final: a further grab answers 3 again and does not pick up the new size.
        QCOMPARE(windows::grabWindowFrame(m_session).status, 3);
    }

    void cropsToTheArea()
    {
        test::PatternWindowProcess pattern;
        QVERIFY(pattern.start(kClient));
        const WindowIdentity identity = windows::windowIdentity(windowIdText(pattern.handle()));
        // The area is given in root coordinates, (160, 140) here, and matches (10, 20) within the
        // pattern.
        const QRect area(kClient.x() + 10, kClient.y() + 20, 64, 32);
        QCOMPARE(windows::startWindowCapture(m_session, identity, area, false), 1);
        const windows::WindowFrameResult frame = pollPastOnes(m_session);
        QCOMPARE(frame.status, 2);
        QCOMPARE(frame.image.convertToFormat(QImage::Format_RGB32),
                 test::patternImage(kClient.width(), kClient.height()).copy(10, 20, 64, 32));
    }

    void drawsTheCursorOnlyWhenAsked()
    {
        test::PatternWindowProcess pattern;
        QVERIFY(pattern.start(kClient));
        const WindowIdentity identity = windows::windowIdentity(windowIdText(pattern.handle()));
        QVERIFY(os::activeBackend().cursor().moveCursor(kClient.center()));
        // The area is 48 pixels square around the cursor, from (325, 245), so a drawn cursor falls
        // inside it. The matching piece of the pattern starts at (175, 125).
        const QRect area(kClient.center() - QPoint(24, 24), QSize(48, 48));
        const QImage plain = test::patternImage(kClient.width(), kClient.height())
                                 .copy(area.translated(-kClient.topLeft()));

        QCOMPARE(windows::startWindowCapture(m_session, identity, area, false), 1);
        QCOMPARE(pollPastOnes(m_session).image.convertToFormat(QImage::Format_RGB32), plain);
        // Started again with the earlier session still in m_session, without a reset in between.
        QCOMPARE(windows::startWindowCapture(m_session, identity, area, true), 1);
        const windows::WindowFrameResult withCursor = pollPastOnes(m_session);
        QCOMPARE(withCursor.status, 2);
        // Only a difference is asked for, since the cursor's look depends on the theme in use.
        QVERIFY(withCursor.image.convertToFormat(QImage::Format_RGB32) != plain);
    }

    void refusesWhatDoesNotFit_data()
    {
        QTest::addColumn<QPoint>("frameShift");
        QTest::addColumn<QMargins>("areaGrowth");
        QTest::newRow("stale identity") << QPoint(1, 0) << QMargins();
        // The third margin is the right one, so the area sticks out of the window by a single
        // column.
        QTest::newRow("area beyond the window") << QPoint() << QMargins(0, 0, 1, 0);
    }

    void refusesWhatDoesNotFit()
    {
        QFETCH(QPoint, frameShift);
        QFETCH(QMargins, areaGrowth);
        test::PatternWindowProcess pattern;
        QVERIFY(pattern.start(kClient));
        WindowIdentity identity = windows::windowIdentity(windowIdText(pattern.handle()));
        // Taken before the identity is shifted, so in the first row the area still matches the
        // real window while the identity lies one pixel to its right.
        const QRect area = identity.frame.marginsAdded(areaGrowth);
        identity.frame.translate(frameShift);
        QCOMPARE(windows::startWindowCapture(m_session, identity, area, false), 3);
        // The start returns just the number; the text comes with the next grab, so m_session has
        // to be usable after a refused start.
        const windows::WindowFrameResult result = windows::grabWindowFrame(m_session);
        QCOMPARE(result.status, 3);
        QCOMPARE(result.error, QStringLiteral("Die isolierte Fensteraufnahme konnte nicht gestartet werden."));
    }

private:
    windows::WindowCaptureSession* m_session = nullptr;
};

ORVANTHELIX_TEST_MAIN(X11WindowCaptureTest)
#include "tst_x11_window_capture.moc"
