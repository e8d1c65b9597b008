/*
 * Joins overlapping scroll frames into one tall picture and compares it with generated pages whose
 * full content is known. A session takes its first and final frame in begin and the frames between
 * through add, in scroll order. compose then draws what has been accepted so far, while finish
 * also joins the final frame that begin was given. Sessions are plain values, so the tests copy
 * one before a call and compare it afterwards to show that a refused add or a finish changed
 * nothing.
 */
#include "support/TestMain.h"

#include "ScrollPageGenerator.h"
#include "scroll/ScrollProbeStrip.h"
#include "scroll/ScrollStitchSession.h"

#include <QPainter>

using namespace orvanthelix;
using test::ScrollPage;
using test::ScrollPageOptions;

namespace {

// The same text reports three different limits: bytes held, number of frames, and height of the
// output. The tests compare it literally, so a change to the session's wording has to be made here
// as well.
const QString kMemoryLimit = QStringLiteral("Die Speichergrenze der Scrollaufnahme ist erreicht.");

// A session over all frames but the last, which begin takes as the final frame.
ScrollStitchSession sessionOver(
    const ScrollPage& page, int topInset, int bottomInset, bool measured, bool allowUniformSeam = false)
{
    ScrollStitchSession session;
    // Failures here end the whole run through qFatal. QVERIFY is no option, because it leaves the
    // function with a plain return and this one has to return a session; it also serves the _data
    // functions.
    if (!session.begin(page.frames.constFirst(), page.frames.constLast(), topInset, bottomInset))
        qFatal("fixture session refused");
    // With five frames this adds 1, 2 and 3, and frame 4 stays the final one. page.steps has the
    // index of the frame a step leads to, so steps.at(k) is the distance from frame k - 1 to frame
    // k.
    for (qsizetype k = 1; k + 1 < page.frames.size(); ++k) {
        const ScrollStitchStep step
            = session.add(page.frames.at(k), measured ? page.steps.at(k) : 0, measured ? 2 : 0, allowUniformSeam);
        if (step.phase != ScrollStitchPhase::Appended)
            qFatal("fixture frame %d refused: %s", int(k), qPrintable(step.message));
    }
    return session;
}

// One refused add: the session before the call and the arguments for it. It is an aggregate, so a
// row names only the leading members it needs and the rest keep their defaults, no measured step
// and no uniform seam.
struct SessionRefusal {
    ScrollStitchSession session;
    QImage frame;
    int measuredStep = 0;
    bool allowUniformSeam = false;
};

} // namespace

// QTest keeps row values in QVariant, so the column types have to be known to the metatype system.
// The macro specialises a Qt template and therefore has to stand outside any namespace, with the
// qualified name.
Q_DECLARE_METATYPE(orvanthelix::test::ScrollPageOptions)
Q_DECLARE_METATYPE(SessionRefusal)

class ScrollStitchSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void composesGeneratedPages_data();
    void composesGeneratedPages();
    void beginRefuses_data();
    void beginRefuses();
    void addRefuses_data();
    void addRefuses();
    void hundredFrames();
    void outputHeightLimit_data();
    void outputHeightLimit();
    void seamMode();
    void finishWithoutMovement();
};

// Rows with measured set to false pass a step of 0, so the session has to find each movement from
// the pixels alone. The measured rows hand it the generator's true steps.
void ScrollStitchSessionTest::composesGeneratedPages_data()
{
    QTest::addColumn<ScrollPageOptions>("options");
    QTest::addColumn<int>("topInset");
    QTest::addColumn<int>("bottomInset");
    QTest::addColumn<bool>("measured");

    QTest::newRow("plain page") << ScrollPageOptions {} << 0 << 0 << false;
    QTest::newRow("plain page, measured steps") << ScrollPageOptions {} << 0 << 0 << true;
    ScrollPageOptions changing;
    changing.seed = 7;
    changing.steps = {90, 35, 120, 61};
    QTest::newRow("changing steps") << changing << 0 << 0 << false;
    QTest::newRow("header and footer") << test::barsPageOptions() << 0 << 0 << false;
    // A browser's insets keep the bars out of the strip altogether.
    QTest::newRow("header and footer, browser insets") << test::barsPageOptions() << 100 << 33 << true;
    QTest::newRow("margins with a floating button") << test::marginPageOptions() << 0 << 0 << false;
}

// Checks the stored frames first, then the partial picture from compose, and last the complete one
// from finish, so a failure shows at which stage the result went wrong.
void ScrollStitchSessionTest::composesGeneratedPages()
{
    QFETCH(ScrollPageOptions, options);
    QFETCH(int, topInset);
    QFETCH(int, bottomInset);
    QFETCH(bool, measured);
    const ScrollPage page = test::makeScrollPage(options);
    const ScrollStitchSession session = sessionOver(page, topInset, bottomInset, measured);

    // The engine measured on strips; the full frames are the caller's, unchanged.
    const QRect strip = scrollProbeStripRect(page.frames.at(0).size(), topInset, bottomInset);
    QCOMPARE(session.engine().composite.width(), strip.width());
    // The last frame of the page is still held back for finish, so the newest one the engine has
    // seen is at size() - 2.
    const QImage& newest = page.frames.at(page.frames.size() - 2);
    QVERIFY(session.engine().previousFrame == scrollProbeStrip(newest, topInset, bottomInset));
    QCOMPARE(session.frameCount(), page.frames.size() - 1);
    for (int k = 0; k < session.frameCount(); ++k) {
        // Equal cache keys mean that the session shares the caller's pixel data. A converted or
        // deep-copied frame would have another key even with identical pixels.
        QCOMPARE(session.frames().at(k).image.cacheKey(), page.frames.at(k).cacheKey());
        // Positions add up from the first frame at 0. With steps of 20, for example, they run 0,
        // 20, 40 and so on.
        QCOMPARE(session.frames().at(k).y, k == 0 ? 0 : session.frames().at(k - 1).y + page.steps.at(k));
    }
    // The extra one is the final frame, which counts towards the memory from begin on, although
    // frameCount leaves it out.
    QCOMPARE(session.frameBytes(), qint64(session.frameCount() + 1) * page.frames.at(0).sizeInBytes());

    const ScrollStitchStep partial = session.compose();
    QCOMPARE(partial.phase, ScrollStitchPhase::Appended);
    QVERIFY(partial.message.isEmpty());
    QCOMPARE(partial.image.format(), QImage::Format_ARGB32);
    // Down to the newest frame the picture is the page's; that frame may hold
    // a floating button that the page shows at its own bottom only.
    QCOMPARE(partial.image.height(), page.frames.at(0).height() + session.offset());
    // The offset is the top row of the newest frame, so the rows above it are settled. Only these
    // are compared with the expected page, since the rows from there on may still change with the
    // next frame.
    const int settled = session.offset();
    QVERIFY(partial.image.copy(0, 0, partial.image.width(), settled)
        == page.expected.copy(0, 0, page.expected.width(), settled));

    const ScrollStitchSession before = session;
    // finish joins the final frame to a result of its own and leaves the session as it was, so the
    // whole page can be compared here and the copy taken before must still be equal.
    const ScrollStitchStep finished = session.finish(measured ? page.steps.constLast() : 0, measured ? 2 : 0);
    QCOMPARE(finished.phase, ScrollStitchPhase::Appended);
    QVERIFY(finished.image == page.expected);
    QVERIFY(session == before);
}

void ScrollStitchSessionTest::beginRefuses_data()
{
    QTest::addColumn<QImage>("first");
    QTest::addColumn<QImage>("final");
    QTest::addColumn<int>("topInset");
    QTest::addColumn<int>("bottomInset");

    const QImage frame = test::makeScrollPage({}).frames.at(0);
    QTest::newRow("127 rows high") << frame.copy(0, 0, 360, 127) << frame.copy(0, 0, 360, 127) << 0 << 0;
    QTest::newRow("127 columns wide") << frame.copy(0, 0, 127, 400) << frame.copy(0, 0, 127, 400) << 0 << 0;
    // 150 and 51 leave out 201 of 400 rows, one more than half.
    QTest::newRow("insets over half the height") << frame << frame << 150 << 51;
    QTest::newRow("negative inset") << frame << frame << -1 << 0;
    QTest::newRow("final frame of another size") << frame << frame.copy(0, 0, 360, 399) << 0 << 0;
    QTest::newRow("no final frame") << frame << QImage() << 0 << 0;
    QTest::newRow("no first frame") << QImage() << frame << 0 << 0;
}

void ScrollStitchSessionTest::beginRefuses()
{
    QFETCH(QImage, first);
    QFETCH(QImage, final);
    QFETCH(int, topInset);
    QFETCH(int, bottomInset);

    // Starts from a filled session on purpose: with an empty one, the checks below would pass even
    // if a failed begin left the old frames in place.
    ScrollStitchSession session = sessionOver(test::makeScrollPage({}), 0, 0, false);
    QVERIFY(!session.begin(first, final, topInset, bottomInset));
    // A failed begin leaves an empty session, not the previous one.
    QCOMPARE(session.frameCount(), 0);
    QCOMPARE(session.frameBytes(), qint64(0));
    QVERIFY(session.engine().composite.isNull());
    const ScrollStitchStep composed = session.compose();
    QCOMPARE(composed.status, ScrollStitchStatus::InvalidFrame);
    QCOMPARE(composed.message, QStringLiteral("Es fehlen Scrollaufnahmen."));
    QCOMPARE(session.finish(0, 0).message, QStringLiteral("Es fehlen Scrollaufnahmen."));
}

void ScrollStitchSessionTest::addRefuses_data()
{
    QTest::addColumn<SessionRefusal>("refusal");
    QTest::addColumn<ScrollStitchStatus>("status");
    QTest::addColumn<QString>("message");

    const ScrollPage plain = test::makeScrollPage({});
    const ScrollStitchSession begun = sessionOver(plain, 0, 0, false);
    const QString resized = QStringLiteral("Der Scrollbereich hat seine Größe geändert.");
    QTest::newRow("before begin") << SessionRefusal {{}, plain.frames.at(1)} << ScrollStitchStatus::AreaResized
                                  << resized;
    QTest::newRow("frame of another size") << SessionRefusal {begun, plain.frames.at(1).copy(0, 0, 360, 399)}
                                           << ScrollStitchStatus::AreaResized << resized;
    // A step of 390 in a frame 400 rows high leaves only 10 rows in common with the frame before.
    QTest::newRow("engine refusal") << SessionRefusal {begun, plain.frames.at(1), 390} << ScrollStitchStatus::NoOverlap
                                    << QStringLiteral("Der gemessene Scrollschritt lässt zu wenig Überlappung übrig.");

    // 64 MiB frames: the first and the final one take 128 MiB, one more
    // fills the 192 MiB, and the next is refused before the engine sees it
    // (its own refusal would be another one: it does not overlap).
    ScrollPageOptions large;
    large.frameSize = QSize(4096, 4096);
    large.steps = {300};
    large.contentHeight = 4096 + 600;
    const ScrollPage huge = test::makeScrollPage(large);
    ScrollStitchSession full;
    // One image serves as first and final frame and is still counted twice: 2 x 4096 x 4096 x 4
    // bytes are 128 MiB. The result of begin needs no check of its own, as add refuses a session
    // that has not begun.
    full.begin(huge.frames.at(0), huge.frames.at(0), 0, 0);
    if (full.add(huge.frames.at(1), 300, 0, false).phase != ScrollStitchPhase::Appended)
        qFatal("large fixture refused");
    QCOMPARE(full.frameBytes(), ScrollStitchSession::kMaxFrameBytes);
    QTest::newRow("192 MiB of frames") << SessionRefusal {full, huge.frames.at(0), 300}
                                       << ScrollStitchStatus::LimitReached << kMemoryLimit;

    // A line down the left edge keeps every full row from being plain, while
    // the strip the engine joins at its plain rows does not see it.
    ScrollPage ruled = test::makeScrollPage(test::rasteredPageOptions(3));
    for (QImage& frame : ruled.frames)
        frame = test::withBlock(frame, QRect(4, 0, 1, frame.height()), Qt::black);
    ScrollStitchSession rastered;
    // Were this begin refused, the row would report AreaResized instead of the expected
    // ContentChanged.
    rastered.begin(ruled.frames.at(0), ruled.frames.at(2), 0, 0);
    QTest::newRow("no plain seam in the full frames")
        << SessionRefusal {rastered, ruled.frames.at(1), 0, true} << ScrollStitchStatus::ContentChanged
        << QStringLiteral("Für die gerasterte Scrollbewegung fehlt eine unveränderte Bildnaht.");
}

void ScrollStitchSessionTest::addRefuses()
{
    QFETCH(SessionRefusal, refusal);
    QFETCH(ScrollStitchStatus, status);
    QFETCH(QString, message);

    // add works on a copy, so the row's own session stays as the reference. The last check shows
    // that a refusal leaves no trace, and the caller can go on with the same session.
    ScrollStitchSession session = refusal.session;
    const ScrollStitchStep result = session.add(refusal.frame, refusal.measuredStep, 0, refusal.allowUniformSeam);
    QCOMPARE(result.phase, ScrollStitchPhase::Failed);
    QCOMPARE(result.status, status);
    QCOMPARE(result.message, message);
    QVERIFY(session == refusal.session);
}

// Reaches the limit on the number of frames long before the one on bytes: a frame of 128 x 200
// pixels takes 100 KiB, so even 101 of them stay below 10 MiB.
void ScrollStitchSessionTest::hundredFrames()
{
    ScrollPageOptions options;
    options.frameSize = QSize(128, 200);
    options.steps = {20};
    // Room for 100 steps of 20 below the first frame gives 101 frames, numbered 0 to 100.
    options.contentHeight = 200 + 100 * 20;
    const ScrollPage page = test::makeScrollPage(options);

    ScrollStitchSession session;
    QVERIFY(session.begin(page.frames.at(0), page.frames.constLast(), 0, 0));
    for (int k = 1; k < 100; ++k)
        QCOMPARE(session.add(page.frames.at(k), 20, 2, false).phase, ScrollStitchPhase::Appended);
    QCOMPARE(session.frameCount(), 100);

    const ScrollStitchSession before = session;
    const ScrollStitchStep refused = session.add(page.frames.at(100), 20, 2, false);
    QCOMPARE(refused.status, ScrollStitchStatus::LimitReached);
    QCOMPARE(refused.message, kMemoryLimit);
    QVERIFY(session == before);

    const ScrollStitchStep composed = session.compose();
    QCOMPARE(composed.phase, ScrollStitchPhase::Appended);
    // The refused frame adds nothing: 100 frames reach down to row 200 + 99 x 20 = 2180, while the
    // page has 2200 rows.
    QVERIFY(composed.image == page.expected.copy(0, 0, 128, 200 + 99 * 20));
}

void ScrollStitchSessionTest::outputHeightLimit_data()
{
    QTest::addColumn<int>("contentHeight");
    QTest::addColumn<bool>("composed");
    QTest::newRow("exactly 32768 rows") << 32768 << true;
    QTest::newRow("32769 rows") << 32769 << false;
}

void ScrollStitchSessionTest::outputHeightLimit()
{
    QFETCH(int, contentHeight);
    QFETCH(bool, composed);
    // The strip leaves out 100 rows, so the engine's own picture stays below
    // the limit that the full output reaches.
    const ScrollPage page = test::makeScrollPage(test::tallPageOptions(128, contentHeight));
    // The helper aborts on any refused add, so reaching the next line proves that the frames
    // themselves fit. The height limit has to show in finish.
    const ScrollStitchSession session = sessionOver(page, 100, 0, true);

    const ScrollStitchStep result = session.finish(page.steps.constLast(), 0);
    if (composed) {
        QCOMPARE(result.phase, ScrollStitchPhase::Appended);
        QCOMPARE(result.image.height(), 32768);
        QVERIFY(result.image == page.expected);
    } else {
        QCOMPARE(result.phase, ScrollStitchPhase::Failed);
        QCOMPARE(result.status, ScrollStitchStatus::LimitReached);
        QCOMPARE(result.message, kMemoryLimit);
    }
}

// Rastered pages are joined at a plain row, which add only does when the caller allows it. Each
// frame but the first then records in seam the row, counted from its own top, where it takes over.
void ScrollStitchSessionTest::seamMode()
{
    const ScrollPage page = test::makeScrollPage(test::rasteredPageOptions(6));
    const ScrollStitchSession session = sessionOver(page, 0, 0, false, true);
    for (int k = 1; k < session.frameCount(); ++k) {
        const StitchFrame& frame = session.frames().at(k);
        QVERIFY(frame.seam > 0);
        // The seam row is plain and lies inside what the frame before reaches.
        const StitchFrame& before = session.frames().at(k - 1);
        QVERIFY(frame.y + frame.seam <= before.y + page.frames.at(0).height() - before.bottom);
    }
    const ScrollStitchStep finished = session.finish(0, 0);
    QCOMPARE(finished.phase, ScrollStitchPhase::Failed); // the last frame needs a seam too, and finish allows none

    ScrollStitchSession all;
    QVERIFY(all.begin(page.frames.at(0), page.frames.at(0), 0, 0));
    for (qsizetype k = 1; k < page.frames.size(); ++k)
        QCOMPARE(all.add(page.frames.at(k), 0, 0, true).phase, ScrollStitchPhase::Appended);
    const ScrollStitchStep composed = all.compose();
    QCOMPARE(composed.phase, ScrollStitchPhase::Appended);
    QCOMPARE(test::rowTokens(composed.image), test::rowTokens(page.expected));
}

// Finished is neither a failure nor a new piece of picture, so callers of finish have to look at
// the phase before they use the image.
void ScrollStitchSessionTest::finishWithoutMovement()
{
    // A last frame equal to the one before, without a measured step: the
    // engine's Finished result comes back instead of a picture.
    const ScrollPage page = test::makeScrollPage({});
    ScrollStitchSession session;
    QVERIFY(session.begin(page.frames.at(0), page.frames.at(1), 0, 0));
    QCOMPARE(session.add(page.frames.at(1), 0, 0, false).phase, ScrollStitchPhase::Appended);
    const ScrollStitchStep result = session.finish(0, 0);
    QCOMPARE(result.phase, ScrollStitchPhase::Finished);
    QCOMPARE(result.message, QStringLiteral("Scrollaufnahme abgeschlossen."));
}

// A Q_OBJECT class defined in a .cpp file needs its moc output included after the class, as the
// line below does.
ORVANTHELIX_TEST_MAIN(ScrollStitchSessionTest)
#include "tst_scroll_stitch_session.moc"
