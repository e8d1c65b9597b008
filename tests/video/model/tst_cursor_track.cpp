/*
 * Checks which cursor tracks count as valid, which shortcuts may be displayed and which sample is
 * in force at a given time. Qt Test runs a slot ending in _data first and then calls its partner
 * once per row, so the tables hold the cases and the partners hold the comparison. A validity row
 * carries a function that alters a freshly built valid track, so its result depends on that row's
 * change alone.
 */
#include "support/TestMain.h"

#include "video/model/VideoCursorTrack.h"

#include <functional>

using namespace orvanthelix;

namespace {

using TrackChange = std::function<void(VideoCursorTrack&)>;

// Shape and hotspot keep their defaults, which the row "one sample" shows to be acceptable.
VideoCursorSample sample(qint64 timeMs, QPointF position, bool visible = true)
{
    VideoCursorSample s;
    s.timeMs = timeMs;
    s.position = position;
    s.visible = visible;
    return s;
}

VideoInputEvent click(qint64 timeMs, QPointF position, int button = Qt::LeftButton)
{
    VideoInputEvent e;
    e.timeMs = timeMs;
    e.position = position;
    e.button = button;
    return e;
}

VideoInputEvent keyPress(qint64 timeMs, int key, int modifiers = 0)
{
    VideoInputEvent e;
    e.timeMs = timeMs;
    e.key = key;
    e.modifiers = modifiers;
    return e;
}

} // namespace

// Lets the std::function serve as a table column that QFETCH can read back. The macro specialises
// a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(TrackChange)

class CursorTrackTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validity_data()
    {
        QTest::addColumn<TrackChange>("change");
        QTest::addColumn<bool>("valid");
        // Size and hotspot are captured by value because the returned function runs later, in
        // validity(), when this call's arguments are gone.
        const auto withShape = [](QSize size, QPoint hotspot) {
            return TrackChange([=](VideoCursorTrack& t) {
                t.samples[0].shape = QImage(size, QImage::Format_ARGB32);
                t.samples[0].hotspot = hotspot;
            });
        };
        QTest::newRow("one sample") << TrackChange([](VideoCursorTrack&) {}) << true;
        QTest::newRow("no size") << TrackChange([](VideoCursorTrack& t) { t.sourceSize = QSize(); }) << false;
        // A track needs samples or input events, but not both: the next row drops the samples too
        // and is valid through its single key press.
        QTest::newRow("no samples and no events") << TrackChange([](VideoCursorTrack& t) { t.samples.clear(); })
                                                  << false;
        QTest::newRow("only an F5 press") << TrackChange([](VideoCursorTrack& t) {
            t.samples.clear();
            t.inputEvents = {keyPress(0, Qt::Key_F5)};
        }) << true;
        // Sample times must rise strictly, and the added sample repeats time 0 of the first. Input
        // events may share a millisecond, as the next row shows.
        QTest::newRow("samples at one time") << TrackChange([](VideoCursorTrack& t) {
            t.samples.append(sample(0, QPointF(5, 5)));
        }) << false;
        QTest::newRow("events at one time") << TrackChange([](VideoCursorTrack& t) {
            t.inputEvents = {click(7, QPointF(1, 1)), click(7, QPointF(2, 2))};
        }) << true;
        // The frame is 1920 wide and its right edge is exclusive, so a click at x = 1920 is
        // already outside.
        QTest::newRow("click on the right edge") << TrackChange([](VideoCursorTrack& t) {
            t.inputEvents = {click(7, QPointF(1920, 1))};
        }) << false;
        // Qt's button values are single bits, left 1 and right 2, so 3 is a combination and not
        // one button.
        QTest::newRow("click with button 3") << TrackChange([](VideoCursorTrack& t) {
            t.inputEvents = {click(7, QPointF(1, 1), 3)};
        }) << false;
        // Unlike clicks, samples may lie outside the frame, here at x = -100. They still have a
        // coordinate limit, which 65537 in the next row exceeds.
        QTest::newRow("sample off the frame") << TrackChange([](VideoCursorTrack& t) {
            t.samples[0].position = QPointF(-100, 5);
        }) << true;
        QTest::newRow("sample beyond the coordinate range") << TrackChange([](VideoCursorTrack& t) {
            t.samples[0].position = QPointF(65537, 5);
        }) << false;
        // The hotspot must be a pixel of the shape: with 512 columns the last index is 511, and
        // 512 is one too far.
        QTest::newRow("shape 512 with hotspot 511,511") << withShape(QSize(512, 512), QPoint(511, 511)) << true;
        QTest::newRow("shape 512 with hotspot 512,0") << withShape(QSize(512, 512), QPoint(512, 0)) << false;
        QTest::newRow("shape 513 wide") << withShape(QSize(513, 4), QPoint(0, 0)) << false;
        QTest::newRow("letter without modifier") << TrackChange([](VideoCursorTrack& t) {
            t.inputEvents = {keyPress(7, Qt::Key_A)};
        }) << false;
        QTest::newRow("Ctrl+A") << TrackChange([](VideoCursorTrack& t) {
            t.inputEvents = {keyPress(7, Qt::Key_A, Qt::ControlModifier)};
        }) << true;
        // 24 h are 86,400,000 ms. An event must come before that moment, while a sample may fall
        // exactly on it, as the last row shows.
        QTest::newRow("event at the last millisecond of 24 h") << TrackChange([](VideoCursorTrack& t) {
            t.inputEvents = {keyPress(86'399'999, Qt::Key_F5)};
        }) << true;
        QTest::newRow("event at 24 h") << TrackChange([](VideoCursorTrack& t) {
            t.inputEvents = {keyPress(86'400'000, Qt::Key_F5)};
        }) << false;
        QTest::newRow("sample at 24 h") << TrackChange([](VideoCursorTrack& t) {
            t.samples.append(sample(86'400'000, QPointF(1, 1)));
        }) << true;
    }

    void validity()
    {
        QFETCH(TrackChange, change);
        QFETCH(bool, valid);
        VideoCursorTrack track;
        track.sourceSize = QSize(1920, 1080);
        track.samples = {sample(0, QPointF(10, 10))};
        change(track);
        QCOMPARE(track.isValid(), valid);
    }

    void shortcuts_data()
    {
        // QTest checks the type of each streamed value against its column, hence the int casts on
        // the Qt enum values below.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("displayable");
        QTest::newRow("F12") << int(Qt::Key_F12) << 0 << true;
        QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
        // Alt does not make a letter displayable, though it does so for Tab further down; Ctrl and
        // Meta are enough for S.
        QTest::newRow("Alt+S") << int(Qt::Key_S) << int(Qt::AltModifier) << false;
        QTest::newRow("Meta+S") << int(Qt::Key_S) << int(Qt::MetaModifier) << true;
        QTest::newRow("Shift+Tab") << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Alt+Tab") << int(Qt::Key_Tab) << int(Qt::AltModifier) << true;
        QTest::newRow("Escape alone") << int(Qt::Key_Escape) << 0 << false;
        QTest::newRow("keypad Enter with Ctrl") << int(Qt::Key_Enter) << int(Qt::ControlModifier) << false;
        QTest::newRow("letter with keypad modifier")
            << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::KeypadModifier) << false;
        QTest::newRow("Ctrl+umlaut") << int(Qt::Key_Adiaeresis) << int(Qt::ControlModifier) << false;
    }

    void shortcuts()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, displayable);
        QCOMPARE(isDisplayableShortcut(key, modifiers), displayable);
    }

    void sampleAt_data()
    {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<int>("expected"); // index into the samples, -1 for none
        QTest::newRow("before the first sample") << qint64(99) << -1;
        QTest::newRow("exactly on the first") << qint64(100) << 0;
        // The sample in force is the latest one at or before the time: 250 lies between 200 and
        // 400, so index 1 is expected. That sample is invisible and is still returned.
        QTest::newRow("between two") << qint64(250) << 1;
        QTest::newRow("exactly on a later one") << qint64(400) << 2;
        QTest::newRow("one before a sample") << qint64(399) << 1;
        QTest::newRow("long after the last") << qint64(86'400'000) << 3;
        QTest::newRow("negative time") << qint64(-1) << -1;
    }

    void sampleAt()
    {
        QFETCH(qint64, time);
        QFETCH(int, expected);
        VideoCursorTrack track;
        track.sourceSize = QSize(640, 480);
        track.samples = {sample(100, QPointF(1, 1)), sample(200, QPointF(2, 2), false), sample(400, QPointF(3, 3)),
            sample(900, QPointF(4, 4))};
        const VideoCursorSample* found = track.sampleAt(time);
        // Compares addresses, so the result must point into the track's own list; an equal copy
        // would fail.
        QCOMPARE(found, expected < 0 ? nullptr : &track.samples.at(expected));
    }

    void sampleAtWithoutData()
    {
        VideoCursorTrack track;
        track.samples = {sample(0, QPointF(1, 1))};
        QCOMPARE(track.sampleAt(10), nullptr); // no source size
        // The same sample is found once a size is set, which shows that the missing size alone
        // caused the null above.
        track.sourceSize = QSize(640, 480);
        QVERIFY(track.sampleAt(10));
        track.samples[0].position = QPointF(qQNaN(), 1);
        QCOMPARE(track.sampleAt(10), nullptr); // the sample in force has no valid position
        track.samples.clear();
        QCOMPARE(track.sampleAt(10), nullptr);
    }
};

ORVANTHELIX_TEST_MAIN(CursorTrackTest)
#include "tst_cursor_track.moc"
