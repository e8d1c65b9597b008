// The blackbox's frame feed on the scripted desktop: how a window's frame
// sits on the canvas, which windows turn it black, who may read the socket,
// and how ticks behave when the reader is slow or gone. The reader here is
// a local socket of this process.

#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "platform/windows/BlackboxCanvas.h"
#include "platform/windows/BlackboxFrameFeed.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <memory>

using namespace orvanthelix;
using os::FakeCall;
using windows::BlackboxCanvas;
using windows::BlackboxFrameFeed;

namespace {

constexpr quint64 kGame = 0x100;
constexpr quint64 kOther = 0x200;
const QSize kCanvas(1280, 720);
// At 800 x 600 it fits the canvas without scaling. Its picture therefore starts at (1280 - 800) /
// 2 = 240 and (720 - 600) / 2 = 60, the rectangle the tests below expect.
const QRect kGameFrame(100, 100, 800, 600);

QImage filled(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The rectangle of canvas pixels that are not black.
QRect pictureOn(const QImage& canvas)
{
    // Grows row by row to the bounding rectangle of the lit pixels and stays null on a black
    // canvas. Tests compare with QRect() to ask for black.
    QRect picture;
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        const auto* end = row + canvas.width();
        // Masks off the top byte, which holds no colour, so an opaque black pixel still counts as
        // black.
        const auto lit = [](QRgb pixel) { return (pixel & 0xffffff) != 0; };
        const auto* first = std::find_if(row, end, lit);
        if (first == end)
            continue;
        // Searches backwards from the row's end, and base() then points one past the last lit
        // pixel. With pixels 240 to 1039 lit, first is at 240 and base() at 1040, which gives a
        // width of 800.
        const auto last = std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(first), lit);
        picture |= QRect(int(first - row), y, int(last.base() - first), 1);
    }
    return picture;
}

} // namespace

// Runs the feed and its reader on one thread. Most tests call connectReader(), which stops the
// feed's timer, and then produce each frame with pumpFrame() and collect it with nextFrame(). The
// two calls have to alternate, since a tick is skipped while the last frame is unwritten. A pushed
// frame shows at the second tick after it, because the first one only starts the copy.
class BlackboxFrameFeedTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void theCanvasLetterboxes_data();
    void theCanvasLetterboxes();
    void theCanvasTurnsBlackAndBack();

    void theSocketIsPrivateAndTakesOnlyTheAllowedPeer();
    void theWindowInFrontFillsTheCanvas();
    void windowsThatMayNotBeRecordedGiveBlack_data();
    void windowsThatMayNotBeRecordedGiveBlack();
    void aMovedWindowGetsANewCapture();
    void aTickWithTheLastFrameUnwrittenIsSkipped();
    void aReaderThatIsGoneEndsTheFeed();

private:
    // Opens the feed, connects a reader and takes over the ticks.
    bool connectReader();
    void pushFrame(quint64 window, const QColor& color);
    // The next whole frame the reader receives; null when none comes.
    QImage nextFrame();

    std::shared_ptr<os::FakeDesktop> m_desktop;
    std::unique_ptr<BlackboxFrameFeed> m_feed;
    std::unique_ptr<QLocalSocket> m_reader;
    // The feed asks for this through a callback, so a test can change it while the feed is already
    // listening.
    qint64 m_allowedPeer = 0;
};

void BlackboxFrameFeedTest::init()
{
    m_desktop = test::installFakeDesktop();
    m_desktop->setMonitors(test::twoMonitors());
    m_desktop->update([](os::FakeDesktopState& state) {
        // The order matters: the tests reach the game as windows[0] and the other window as
        // windows[1].
        state.windows = {test::fakeWindow(kGame, kGameFrame), test::fakeWindow(kOther, QRect(0, 0, 1920, 1080))};
        state.frameSources[kGame] = {kGameFrame.size(), kGameFrame, {}};
        state.frameSources[kOther] = {QSize(1920, 1080), QRect(0, 0, 1920, 1080), {}};
        state.foreground = kGame;
    });
    // The reader lives in this process, so its own process id is the one to let in.
    m_allowedPeer = QCoreApplication::applicationPid();
    m_feed = std::make_unique<BlackboxFrameFeed>();
}

void BlackboxFrameFeedTest::cleanup()
{
    m_reader.reset();
    m_feed.reset();
}

void BlackboxFrameFeedTest::theCanvasLetterboxes_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("picture");
    QTest::addRow("1920 x 1080 fills 1280 x 720") << QSize(1920, 1080) << QRect(0, 0, 1280, 720);
    QTest::addRow("800 x 600 centred, borders 240 and 60") << QSize(800, 600) << QRect(240, 60, 800, 600);
    // Scaled by 720 / 1600 = 0.45 to 450 x 720, which leaves (1280 - 450) / 2 = 415 on the left.
    QTest::addRow("a tall frame fits the height") << QSize(1000, 1600) << QRect(415, 0, 450, 720);
    QTest::addRow("a wide frame fits the width") << QSize(2560, 720) << QRect(0, 180, 1280, 360);
    // The borders would be 239.5 and 59.5. The picture keeps its size, and the spare pixel goes to
    // the right and the bottom.
    QTest::addRow("odd borders round down") << QSize(801, 601) << QRect(239, 59, 801, 601);
}

void BlackboxFrameFeedTest::theCanvasLetterboxes()
{
    QFETCH(QSize, frame);
    QFETCH(QRect, picture);
    BlackboxCanvas canvas;
    QVERIFY(canvas.reset(kCanvas));
    QCOMPARE(canvas.image().format(), QImage::Format_RGB32);
    // Four bytes per pixel without row padding, 3,686,400 in all. nextFrame() relies on the same
    // size and format to cut the stream into frames.
    QCOMPARE(canvas.frameBytes(), qsizetype(1280) * 720 * 4);
    canvas.compose(filled(frame, Qt::red));
    QVERIFY(canvas.showsPicture());
    QCOMPARE(pictureOn(canvas.image()), picture);
    QCOMPARE(canvas.image().pixel(picture.center()), qRgb(255, 0, 0));
}

void BlackboxFrameFeedTest::theCanvasTurnsBlackAndBack()
{
    BlackboxCanvas canvas;
    // An empty size is refused, and the same canvas can still be set up afterwards.
    QVERIFY(!canvas.reset(QSize()));
    QVERIFY(canvas.reset(kCanvas));
    QVERIFY(!canvas.showsPicture());
    canvas.compose(filled(QSize(1920, 1080), Qt::red));
    QCOMPARE(canvas.image().pixel(10, 10), qRgb(255, 0, 0));
    // A null image stands for "nothing to show" and must wipe the earlier picture, not leave it
    // standing.
    canvas.compose(QImage());
    QVERIFY(!canvas.showsPicture());
    QCOMPARE(pictureOn(canvas.image()), QRect());
    canvas.compose(filled(QSize(1920, 1080), Qt::green));
    QCOMPARE(canvas.image().pixel(10, 10), qRgb(0, 255, 0));
}

bool BlackboxFrameFeedTest::connectReader()
{
    // One tick a second: the test stops the pump long before its first.
    const QString path = m_feed->open(kCanvas, 1, false, [this] { return m_allowedPeer; });
    if (path.isEmpty())
        return false;
    m_reader = std::make_unique<QLocalSocket>();
    m_reader->connectToServer(path);
    if (!QTest::qWaitFor([this] { return m_feed->isConnected(); }, 5000))
        return false;
    // From here on frames come only from the test's own pumpFrame() calls, so each test decides
    // what happens between two ticks.
    m_feed->findChild<QTimer*>(QStringLiteral("blackboxFramePump"))->stop();
    // The frame pumped when the reader was taken.
    return !nextFrame().isNull();
}

void BlackboxFrameFeedTest::pushFrame(quint64 window, const QColor& color)
{
    m_desktop->update([&](os::FakeDesktopState& state) {
        os::FakeFrameSource& source = state.frameSources[window];
        // Filled at the source's own size, so the picture's place on the canvas follows from the
        // window it belongs to.
        source.frames.append({filled(source.contentSize, color), 0});
    });
}

QImage BlackboxFrameFeedTest::nextFrame()
{
    const qint64 bytes = qint64(kCanvas.width()) * kCanvas.height() * 4;
    // Both ends live on this thread: spin its loop without qWaitFor's naps,
    // which would pace the transfer to one socket buffer every 10 ms.
    const QDeadlineTimer deadline(5000);
    while (m_reader->bytesAvailable() < bytes && !deadline.hasExpired())
        QCoreApplication::processEvents();
    if (m_reader->bytesAvailable() < bytes)
        return QImage();
    const QByteArray data = m_reader->read(bytes);
    // This QImage only refers to the bytes in data, which go away on return, so copy() has to give
    // the result pixels of its own.
    return QImage(reinterpret_cast<const uchar*>(data.constData()), kCanvas.width(), kCanvas.height(),
        QImage::Format_RGB32)
        .copy();
}

void BlackboxFrameFeedTest::theSocketIsPrivateAndTakesOnlyTheAllowedPeer()
{
    // The connecting process is this one, so naming another id makes the feed treat it as a
    // stranger.
    m_allowedPeer = 1; // not this process
    const QString path = m_feed->open(kCanvas, 60, false, [this] { return m_allowedPeer; });
    QVERIFY(!path.isEmpty());
    QVERIFY(m_feed->isListening());
    QCOMPARE(m_feed->findChild<QTimer*>(QStringLiteral("blackboxFramePump"))->timerType(), Qt::PreciseTimer);

    QLocalSocket stranger;
    stranger.connectToServer(path);
    // Connecting may succeed at first, as the feed can check the peer only once it is there. What
    // counts is that the connection is then dropped and the feed goes on listening.
    QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
    QVERIFY(!m_feed->isConnected());
    QVERIFY(m_feed->isListening());

    // The ring's own connection is still taken, and then nobody else's.
    m_allowedPeer = QCoreApplication::applicationPid();
    QLocalSocket ring;
    ring.connectToServer(path);
    QTRY_VERIFY(m_feed->isConnected());
    QVERIFY(!m_feed->isListening());
    // 1000 / 60 is 16.67, cut to whole milliseconds.
    QCOMPARE(m_feed->findChild<QTimer*>(QStringLiteral("blackboxFramePump"))->interval(), 16); // 60 fps
    QLocalSocket second;
    second.connectToServer(path);
    // The feed stopped listening when it took its reader, so a second connection finds nobody,
    // whichever process it comes from.
    QVERIFY(!second.waitForConnected(1000));
    QCOMPARE(ring.state(), QLocalSocket::ConnectedState);

    m_feed->close();
    QTRY_COMPARE(ring.state(), QLocalSocket::UnconnectedState);
}

void BlackboxFrameFeedTest::theWindowInFrontFillsTheCanvas()
{
    QVERIFY(connectReader());
    pushFrame(kGame, Qt::red);
    m_feed->pumpFrame(); // the copy is on its way: still black
    QCOMPARE(pictureOn(nextFrame()), QRect());
    // The frame requested at the previous tick has arrived by now and is shown.
    m_feed->pumpFrame();
    const QImage frame = nextFrame();
    QCOMPARE(pictureOn(frame), QRect(240, 60, 800, 600));
    QCOMPARE(frame.pixel(640, 360), qRgb(255, 0, 0));
    m_feed->pumpFrame(); // nothing newer: the same picture again
    QCOMPARE(nextFrame(), frame);

    // The large window in front instead fills the canvas.
    m_desktop->update([](os::FakeDesktopState& state) { state.foreground = kOther; });
    pushFrame(kOther, Qt::blue);
    m_feed->pumpFrame();
    // A change of window starts a new capture. The game's last picture must not stay on while the
    // first frame of the other window is on its way.
    QCOMPARE(pictureOn(nextFrame()), QRect());
    m_feed->pumpFrame();
    const QImage large = nextFrame();
    QCOMPARE(pictureOn(large), QRect(QPoint(0, 0), kCanvas));
    QCOMPARE(large.pixel(0, 0), qRgb(0, 0, 255));
}

using WindowChange = std::function<void(os::FakeDesktopState&)>;
// Lets a test data column hold a function, so each row can bring its own change to the scripted
// desktop.
Q_DECLARE_METATYPE(WindowChange)

void BlackboxFrameFeedTest::windowsThatMayNotBeRecordedGiveBlack_data()
{
    QTest::addColumn<WindowChange>("change");
    QTest::addRow("the program's own window") << WindowChange([](os::FakeDesktopState& state) {
        state.windows[1].attributes.pid = quint32(QCoreApplication::applicationPid());
        state.foreground = kOther;
    });
    QTest::addRow("the desktop") << WindowChange([](os::FakeDesktopState& state) {
        state.windows[1].attributes.shellWindow = true;
        state.foreground = kOther;
    });
    QTest::addRow("a tool window") << WindowChange([](os::FakeDesktopState& state) {
        state.windows[1].attributes.toolWindow = true;
        state.foreground = kOther;
    });
    QTest::addRow("no window in front") << WindowChange([](os::FakeDesktopState& state) { state.foreground = 0; });
    // The game stays in front here, so this row shows that being minimised is enough to turn the
    // canvas black.
    QTest::addRow("the game minimised") << WindowChange([](os::FakeDesktopState& state) {
        state.windows[0].attributes.minimised = true;
    });
}

void BlackboxFrameFeedTest::windowsThatMayNotBeRecordedGiveBlack()
{
    QFETCH(WindowChange, change);
    QVERIFY(connectReader());
    pushFrame(kGame, Qt::red);
    m_feed->pumpFrame();
    nextFrame();
    m_feed->pumpFrame();
    // Shows that the game was visible before the change, so the black that follows is the change's
    // doing.
    QCOMPARE(pictureOn(nextFrame()), QRect(240, 60, 800, 600));

    m_desktop->update(change);
    // Gives the other window a frame to show. If the feed did capture it, blue would appear on the
    // canvas.
    pushFrame(kOther, Qt::blue);
    // A capture shows its first frame at the second tick, so a single black frame would prove
    // nothing. Three ticks would bring a wrong picture to light.
    for (int tick = 0; tick < 3; ++tick) {
        m_feed->pumpFrame();
        QCOMPARE(pictureOn(nextFrame()), QRect());
    }

    // Back to the game: a new capture, whose first frame shows at the next tick.
    m_desktop->update([](os::FakeDesktopState& state) {
        state.windows[0].attributes.minimised = false;
        state.foreground = kGame;
    });
    // Green differs from the earlier red, so the last check cannot pass with a picture kept from
    // before the change.
    pushFrame(kGame, Qt::green);
    m_feed->pumpFrame();
    QCOMPARE(pictureOn(nextFrame()), QRect());
    m_feed->pumpFrame();
    QCOMPARE(nextFrame().pixel(640, 360), qRgb(0, 255, 0));
}

void BlackboxFrameFeedTest::aMovedWindowGetsANewCapture()
{
    QVERIFY(connectReader());
    pushFrame(kGame, Qt::red);
    m_feed->pumpFrame();
    nextFrame();
    m_feed->pumpFrame();
    QCOMPARE(nextFrame().pixel(640, 360), qRgb(255, 0, 0));
    // Noted after the first capture is running, so the checks below count just the streams opened
    // because of the move.
    const int opened = m_desktop->callCount(FakeCall::OpenWindowStream);

    const QRect moved = kGameFrame.translated(50, 20);
    // The window's frame, its client area and the source's rectangle move together, so the
    // scripted desktop stays consistent and only the position is new.
    m_desktop->update([&moved](os::FakeDesktopState& state) {
        state.windows[0].attributes.frame = moved;
        state.windows[0].attributes.client = moved.adjusted(1, 1, -1, -1);
        state.frameSources[kGame].windowRect = moved;
    });
    m_feed->pumpFrame(); // until its first new frame, the canvas is black
    QCOMPARE(pictureOn(nextFrame()), QRect());
    QCOMPARE(m_desktop->callCount(FakeCall::OpenWindowStream), opened + 1);
    pushFrame(kGame, Qt::yellow);
    m_feed->pumpFrame();
    nextFrame();
    m_feed->pumpFrame();
    QCOMPARE(nextFrame().pixel(640, 360), qRgb(255, 255, 0));
    // Still one stream more than before: the new capture is kept over the following ticks and not
    // opened again at each.
    QCOMPARE(m_desktop->callCount(FakeCall::OpenWindowStream), opened + 1);
}

void BlackboxFrameFeedTest::aTickWithTheLastFrameUnwrittenIsSkipped()
{
    QVERIFY(connectReader());
    const int grabs = m_desktop->callCount(FakeCall::TakeWindowFrame);
    m_feed->pumpFrame();
    // No event loop runs between these calls, and a frame of 3,686,400 bytes does not fit into the
    // socket at once, so the first is still pending when the others are asked for.
    m_feed->pumpFrame(); // the first frame is still in the socket's buffer
    m_feed->pumpFrame();
    QVERIFY(!nextFrame().isNull());
    // Time for a second frame to arrive, had one been queued. The reader must then have nothing
    // left to read.
    QTest::qWait(100);
    QCOMPARE(m_reader->bytesAvailable(), 0);
    // The skipped ticks did not even look at the window.
    QCOMPARE(m_desktop->callCount(FakeCall::TakeWindowFrame), grabs + 1);
}

void BlackboxFrameFeedTest::aReaderThatIsGoneEndsTheFeed()
{
    QVERIFY(connectReader());
    QSignalSpy failed(m_feed.get(), &BlackboxFrameFeed::writeFailed);
    m_reader->abort();
    // Pumps anew at each try, because the feed learns of the lost reader through the event loop or
    // a failing write. A null canvas is the sign that it has closed.
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            m_feed->pumpFrame();
            return m_feed->canvas().isNull();
        }(),
        5000);
    // The failure is reported once, however many ticks were tried. Afterwards the feed does not
    // listen for a new reader by itself.
    QCOMPARE(failed.size(), 1);
    QVERIFY(!m_feed->isConnected());
    QVERIFY(!m_feed->isListening());
}

ORVANTHELIX_TEST_MAIN(BlackboxFrameFeedTest)

#include "tst_blackbox_frame_feed.moc"
