/*
 * Tests the engine that joins scrolled frames into one tall image. Generated pages are fed frame
 * by frame through appendScrollFrame and closed with finishScrollStitch, and the result is
 * compared with the page they were cut from. All progress lives in a ScrollStitchState that the
 * caller owns, so tests can copy it, replay a call from any point and check that a refusal changed
 * nothing. The refusal table pairs such prepared states with one bad call and the exact status and
 * message expected. Further tests cover the height limit, tolerance, repeated frames and reset,
 * and recompute the match figures pixel by pixel.
 */
#include "support/TestMain.h"

#include "ScrollPageGenerator.h"
#include "scroll/ScrollStitchEngine.h"

#include <QImageReader>
#include <QPainter>

using namespace orvanthelix;
using test::ScrollPage;
using test::ScrollPageOptions;
using test::withBlock;

namespace {

// One refused call: the state it meets and what it is given.
struct Refusal {
    // Holds the frames accepted so far; {} stands for a capture that has not begun.
    ScrollStitchState state;
    QImage frame;
    // 0 means that no step was measured and the engine has to find it from the pictures.
    int measuredStep = 0;
    // How far the real step may lie from the measured one in either direction, so it has no
    // meaning without a measured step.
    int tolerance = 0;
    bool finish = false;       // finishScrollStitch with frame as the final frame
    int allocationLimitMb = 0; // the image allocation limit during the call; 0 = as it is
};

// Lowers the image allocation limit while it lives.
class AllocationLimit {
public:
    // The limit is a setting of the whole process, so the old value is read before it is changed.
    // With 0 nothing is set, and the destructor writes back the value that was there.
    explicit AllocationLimit(int megabytes)
        : m_previous(QImageReader::allocationLimit())
    {
        if (megabytes > 0)
            QImageReader::setAllocationLimit(megabytes);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(m_previous); }
    // A copy would restore the limit a second time, possibly while another object still relies on
    // the lowered one.
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int m_previous;
};

} // namespace

// The macro has to stand at global scope, which is why the unnamed namespace is closed before it
// and opened again after it. Refusal can still be named here because both are in the same source
// file.
Q_DECLARE_METATYPE(orvanthelix::test::ScrollPageOptions)
Q_DECLARE_METATYPE(Refusal)

namespace {

// Feeds every frame; stops at the first refusal, which the caller sees in the
// returned result.
ScrollStitchStep stitchAll(ScrollStitchState& state, const ScrollPage& page, bool measured, int tolerance,
    bool allowUniformSeam, QList<ScrollStitchStep>* steps = nullptr)
{
    ScrollStitchStep result;
    for (qsizetype k = 0; k < page.frames.size(); ++k) {
        // The first frame has nothing to be measured against, and the engine refuses a tolerance
        // there as an invalid frame, so 0 is passed for it whatever the caller asked for.
        result = appendScrollFrame(
            state, page.frames.at(k), measured ? page.steps.at(k) : 0, k > 0 ? tolerance : 0, allowUniformSeam);
        // Stored before the check, so the list ends with the refused step and a test can print its
        // message.
        if (steps)
            steps->append(result);
        // Finished leaves the loop here as well: the engine returns it when an unmeasured frame
        // repeats the last one.
        if (result.phase != ScrollStitchPhase::Appended)
            return result;
    }
    // A null final frame closes the capture without a last look at the screen.
    return finishScrollStitch(state, QImage());
}

// The state after the first count frames of page, each with its measured step.
ScrollStitchState stateAfter(const ScrollPage& page, int count, ScrollStitchState state = {})
{
    // The state comes in by value: a caller can preset limits in it and keep its own copy
    // unchanged. count must not exceed the number of frames or steps in the page.
    for (int k = 0; k < count; ++k) {
        const ScrollStitchStep step = appendScrollFrame(state, page.frames.at(k), page.steps.at(k), 0, false);
        // Stops the whole run, because a state that was not built as planned would make the
        // refusal tested on it meaningless.
        if (step.phase != ScrollStitchPhase::Appended)
            qFatal("fixture frame %d refused: %s", k, qPrintable(step.message));
    }
    return state;
}

// frame with rows [from, from + count) of source put in.
QImage withRows(QImage frame, const QImage& source, int from, int count)
{
    // Works on its own copy, so the page's frame stays as it was. The temporary painter ends with
    // the statement, before the image is returned.
    QPainter(&frame).drawImage(QPoint(0, from), source, QRect(0, from, source.width(), count));
    return frame;
}

// The margin columns darkened by one level every ten rows.
QImage withShadedMargins(QImage frame, int margins)
{
    // The shade depends on the row alone, so frames treated alike keep identical margins. A frame
    // of 400 rows is darkened by up to 39 levels; the margin colours need at least that much in
    // every channel, or the subtraction wraps. The cast needs a format with 32 bits per pixel.
    for (int y = 0; y < frame.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            if (x < margins || x >= frame.width() - margins)
                row[x] = qRgb(qRed(row[x]) - y / 10, qGreen(row[x]) - y / 10, qBlue(row[x]) - y / 10);
        }
    }
    return frame;
}

} // namespace

class ScrollStitchEngineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stitchesGeneratedPages_data();
    void stitchesGeneratedPages();
    void stitchesRasteredPage();
    void refusals_data();
    void refusals();
    void compositeHeightLimit_data();
    void compositeHeightLimit();
    void toleranceWithOneJoiningStep();
    void stoppedContentFinishes();
    void limitsAndReset();
    void regionMatchFigures_data();
    void regionMatchFigures();
};

// Margins and sidebars appear with measured steps only, because the engine refuses them without
// one, as the refusal table shows. Plain pages and pages with bars are also run with the step left
// to the picture search.
void ScrollStitchEngineTest::stitchesGeneratedPages_data()
{
    QTest::addColumn<ScrollPageOptions>("options");
    QTest::addColumn<bool>("measured");
    QTest::addColumn<int>("tolerance");

    ScrollPageOptions plain;
    QTest::newRow("plain page, steps found from the pictures") << plain << false << 0;
    QTest::newRow("plain page, measured steps") << plain << true << 0;
    // With a measured step of 70 the steps 68 to 72 are tried, and the page must still come out
    // the same.
    QTest::newRow("plain page, measured steps with tolerance 2") << plain << true << 2;

    ScrollPageOptions changing;
    changing.seed = 7;
    // Uneven steps, so a step found for one pair of frames is wrong for the next.
    changing.steps = {90, 35, 120, 61};
    QTest::newRow("step changing between frames") << changing << false << 0;

    const ScrollPageOptions bars = test::barsPageOptions();
    QTest::newRow("fixed header and footer") << bars << false << 0;
    QTest::newRow("fixed header and footer, measured") << bars << true << 0;

    QTest::newRow("blinking caret in the header") << test::barsPageOptions(true) << true << 0;

    QTest::newRow("margins with a floating button") << test::marginPageOptions() << true << 0;

    QTest::newRow("fixed sidebar") << test::sidebarPageOptions() << true << 0;
}

void ScrollStitchEngineTest::stitchesGeneratedPages()
{
    QFETCH(ScrollPageOptions, options);
    QFETCH(bool, measured);
    QFETCH(int, tolerance);
    const ScrollPage page = test::makeScrollPage(options);
    // A sidebar or edge element is found with the second frame and confirmed with the third, so a
    // shorter page could end before confirmation.
    QVERIFY(page.frames.size() >= 4);

    ScrollStitchState state;
    QList<ScrollStitchStep> steps;
    const ScrollStitchStep finished = stitchAll(state, page, measured, tolerance, false, &steps);
    for (qsizetype k = 0; k < steps.size(); ++k) {
        const ScrollStitchStep& step = steps.at(k);
        QVERIFY2(step.phase == ScrollStitchPhase::Appended,
            qPrintable(QStringLiteral("frame %1: %2").arg(k).arg(step.message)));
        QCOMPARE(step.step, page.steps.at(k));
        // The first frame brings its full height and later ones just their step, so the sum is the
        // height of the page.
        QCOMPARE(step.addedRows, k == 0 ? page.frames.at(0).height() : page.steps.at(k));
        QCOMPARE(step.message,
            k == 0 ? QStringLiteral("Erstes Scrollbild übernommen.")
                   : QStringLiteral("Scrollbild um %1 Pixel verlängert.").arg(page.steps.at(k)));
    }
    QCOMPARE(finished.phase, ScrollStitchPhase::Finished);
    QCOMPARE(finished.message, QStringLiteral("Scrollaufnahme abgeschlossen."));
    // The null frame given to finishScrollStitch does not count.
    QCOMPARE(state.frameCount, page.frames.size());
    // Compared before the pixels so that a wrong height is reported with its numbers.
    QCOMPARE(finished.image.size(), page.expected.size());
    QVERIFY(finished.image == page.expected);

    // Taken from the last step, when the fixed parts have been seen in all the frames.
    const ScrollStitchDiagnostics& last = steps.constLast().diagnostics;
    QCOMPARE(last.leftMargin, options.margins);
    QCOMPARE(last.rightMargin, options.margins);
    QCOMPARE(last.leftSidebar, options.sidebar > 0 ? options.sidebar - 1 : 0); // its border line scrolls along
    if (options.caret)
        QCOMPARE(last.fixedTop, options.header);
}

// A rastered page has no single step that fits all its lines, so it can be joined only at plain
// rows and only if the caller allows this. The first half shows the refusal without that
// permission, the second half the join with it, each on a state of its own.
void ScrollStitchEngineTest::stitchesRasteredPage()
{
    const ScrollPage page = test::makeScrollPage(test::rasteredPageOptions(9));

    ScrollStitchState refused;
    const ScrollStitchStep withoutSeams = stitchAll(refused, page, false, 0, false);
    QCOMPARE(withoutSeams.phase, ScrollStitchPhase::Failed);

    ScrollStitchState state;
    QList<ScrollStitchStep> steps;
    const ScrollStitchStep finished = stitchAll(state, page, false, 0, true, &steps);
    // Starts at 1 because the first frame is taken whole and has no seam.
    for (qsizetype k = 1; k < steps.size(); ++k) {
        QVERIFY2(steps.at(k).phase == ScrollStitchPhase::Appended,
            qPrintable(QStringLiteral("frame %1: %2").arg(k).arg(steps.at(k).message)));
        QVERIFY(steps.at(k).diagnostics.uniformSeam);
        QVERIFY(steps.at(k).diagnostics.seamRow > 0);
        // Lines move by one of two neighbouring row counts, so the step found may be one off the
        // nominal one.
        QVERIFY(qAbs(steps.at(k).step - page.steps.at(k)) <= 1);
    }
    QCOMPARE(finished.phase, ScrollStitchPhase::Finished);
    // Each seam may leave a plain gap one row taller or shorter than the page has it.
    QVERIFY(qAbs(finished.image.height() - page.expected.height()) < steps.size());
    // The heights may differ, which rules out comparing pixels; the row tokens of both images are
    // compared instead.
    QCOMPARE(test::rowTokens(finished.image), test::rowTokens(page.expected));
}

// A row gives a prepared state, one call and the expected answer. The messages are compared in
// full, because several refusals share a status and only the text tells which check stopped the
// call.
void ScrollStitchEngineTest::refusals_data()
{
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<ScrollStitchStatus>("status");
    QTest::addColumn<QString>("message");

    ScrollPageOptions plainOptions;
    const ScrollPage plain = test::makeScrollPage(plainOptions);
    const ScrollStitchState afterFirst = stateAfter(plain, 1);
    const QImage second = plain.frames.at(1);
    const QString emptyFrame = QStringLiteral("Das Scrollbild ist leer oder zu klein.");
    const QString sameStepsFit
        = QStringLiteral("Mehrere Scrollpositionen passen gleich gut. Eine sichere Bildnaht ist nicht möglich.");
    const QString sizeOrMemory = QStringLiteral("Die Größen- oder Speichergrenze der Scrollaufnahme ist erreicht.");

    QTest::newRow("null frame") << Refusal {{}, QImage()} << ScrollStitchStatus::InvalidFrame << emptyFrame;
    // The smallest frame accepted is shown by stoppedContentFinishes, which starts a capture with
    // 2 x 2 pixels.
    QTest::newRow("1-pixel-wide frame") << Refusal {{}, plain.frames.at(0).copy(0, 0, 1, 40)}
                                        << ScrollStitchStatus::InvalidFrame << emptyFrame;
    QTest::newRow("negative measured step")
        << Refusal {afterFirst, second, -1} << ScrollStitchStatus::InvalidFrame << emptyFrame;
    QTest::newRow("tolerance 9") << Refusal {afterFirst, second, 70, 9} << ScrollStitchStatus::InvalidFrame
                                 << emptyFrame;
    QTest::newRow("tolerance without a measured step")
        << Refusal {afterFirst, second, 0, 2} << ScrollStitchStatus::InvalidFrame << emptyFrame;
    QTest::newRow("tolerance before the first frame")
        << Refusal {{}, second, 70, 2} << ScrollStitchStatus::InvalidFrame << emptyFrame;
    // A single column less is enough; the size must stay exactly the same during a capture.
    QTest::newRow("frame of another width")
        << Refusal {afterFirst, plain.frames.at(1).copy(0, 0, 359, 400)} << ScrollStitchStatus::AreaResized
        << QStringLiteral("Die Größe des Aufnahmebereichs hat sich während des Scrollens geändert.");

    ScrollPageOptions farOptions;
    // A step of 340 in a frame of 400 rows leaves 60 rows in common, too few for the search.
    farOptions.steps = {340};
    const ScrollPage far = test::makeScrollPage(farOptions);
    QTest::newRow("no overlap")
        << Refusal {stateAfter(far, 1), far.frames.at(1)} << ScrollStitchStatus::NoOverlap
        << QStringLiteral("Keine verlässliche Überlappung gefunden. Bitte weniger weit scrollen und den Inhalt "
                          "unverändert lassen.");
    // Here the step is given instead of searched: 400 - 330 leaves 70 rows, which is refused
    // before the contents matter.
    QTest::newRow("measured step beyond the overlap")
        << Refusal {afterFirst, second, 330} << ScrollStitchStatus::NoOverlap
        << QStringLiteral("Der gemessene Scrollschritt lässt zu wenig Überlappung übrig.");
    // 70 rows of which the first and last 23 stay: a band of 24 rows.
    const QImage low = plain.frames.at(0).copy(0, 0, 360, 70);
    // Rows 23 to 46 come from the next frame, while 0 to 22 and 47 to 69 stay and so look like a
    // fixed header and footer.
    const QImage lowMoved = withRows(low, plain.frames.at(1).copy(0, 0, 360, 70), 23, 24);
    // A page written by hand: one frame with step 0 and the other members empty, which is all that
    // stateAfter reads.
    QTest::newRow("band too small") << Refusal {stateAfter({{low}, {0}, {}, {}}, 1), lowMoved}
                                    << ScrollStitchStatus::NoOverlap
                                    << QStringLiteral("Der scrollende Bildbereich ist zu klein.");
    const QImage tall = plain.frames.at(0).copy(0, 0, 360, 90);
    // 31 of 90 rows stay, one more than a third; the remaining 59 scroll.
    const QImage tallMoved = withRows(tall, plain.frames.at(1).copy(0, 0, 360, 90), 31, 59);
    QTest::newRow("more than a third fixed")
        << Refusal {stateAfter({{tall}, {0}, {}, {}}, 1), tallMoved} << ScrollStitchStatus::Ambiguous
        << QStringLiteral("Zu wenig eindeutig scrollender Inhalt neben den festen Bildbereichen.");

    const QList<QImage> shade = test::plainFrames(QSize(360, 400), 50);
    QTest::newRow("no structure") << Refusal {stateAfter({{shade.at(0)}, {0}, {}, {}}, 1), shade.at(1)}
                                  << ScrollStitchStatus::Ambiguous
                                  << QStringLiteral("Der Bereich enthält zu wenig Struktur für eine sichere Bildnaht.");
    const QList<QImage> fine = test::stripedFrames(QSize(360, 400), 2, 3);
    QTest::newRow("more than 128 candidates")
        << Refusal {stateAfter({{fine.at(0)}, {0}, {}, {}}, 1), fine.at(1)} << ScrollStitchStatus::Ambiguous
        << QStringLiteral("Das Scrollbild enthält zu viele wiederholte oder gleichförmige Bereiche.");
    const QList<QImage> coarse = test::stripedFrames(QSize(360, 400), 40, 60);
    QTest::newRow("equally good candidates") << Refusal {stateAfter({{coarse.at(0)}, {0}, {}, {}}, 1), coarse.at(1)}
                                             << ScrollStitchStatus::Ambiguous << sameStepsFit;
    // The fine stripes again, now with a measured step of 4 and tolerance 2. Trials run from 2 to
    // 6 and more than one of them joins, so the engine must refuse instead of choosing one.
    QTest::newRow("two steps join within the tolerance")
        << Refusal {stateAfter({{fine.at(0)}, {0}, {}, {}}, 1), fine.at(1), 4, 2} << ScrollStitchStatus::Ambiguous
        << sameStepsFit;
    // The page really moved by 70; a measured step is checked against the pictures and not simply
    // believed.
    QTest::newRow("content does not follow the measured step")
        << Refusal {afterFirst, second, 50} << ScrollStitchStatus::ContentChanged
        << QStringLiteral("Der überlappende Inhalt passt nicht zuverlässig zusammen. Die Aufnahme wurde nicht "
                          "verlängert.");
    // Every overlap row that the scoring pass does not sample is changed.
    QImage unsampled = second;
    {
        // The inner block ends the painter before the image is copied into the table.
        QPainter painter(&unsampled);
        const int overlap = 400 - 70;
        QList<int> sampled;
        for (int t = 0; t < 160; ++t)
            sampled.append(1 + t * (overlap - 2) / 159);
        for (int y = 1; y < overlap; ++y) {
            if (!sampled.contains(y))
                painter.fillRect(0, y, 360, 1, Qt::black);
        }
    }
    // Scoring sees nothing wrong here, so the refusal has to come from the later check of the
    // complete overlap.
    QTest::newRow("unsampled overlap rows changed")
        << Refusal {afterFirst, unsampled, 70} << ScrollStitchStatus::ContentChanged
        << QStringLiteral("Die vollständige Überlappung hat sich verändert. Die Aufnahme wurde nicht verlängert.");

    ScrollPageOptions sidebarOptions = test::sidebarPageOptions();
    // 640 x 420 pixels of 4 bytes are 1,075,200 bytes, just over one megabyte. The allocation case
    // for the final frame below depends on this size.
    sidebarOptions.frameSize = QSize(640, 420);
    const ScrollPage sidebar = test::makeScrollPage(sidebarOptions);
    // Two frames are enough to find the sidebar, the third confirms it. The cases below need both
    // stages, because finishing is refused at the first and possible at the second.
    const ScrollStitchState sidebarFound = stateAfter(sidebar, 2);
    const ScrollStitchState sidebarConfirmed = stateAfter(sidebar, 3);
    const QImage changedSidebar = withBlock(sidebar.frames.at(2), QRect(10, 300, 20, 20), Qt::red);
    // The measured step is passed along so that the red block, and not a missing measurement, is
    // the reason for the refusal.
    QTest::newRow("sidebar changed") << Refusal {sidebarFound, changedSidebar, sidebar.steps.at(2)}
                                     << ScrollStitchStatus::ContentChanged
                                     << QStringLiteral("Eine Seitenleiste hat sich verändert.");
    QTest::newRow("sidebar without a measured step")
        << Refusal {sidebarFound, sidebar.frames.at(2)} << ScrollStitchStatus::Ambiguous
        << QStringLiteral("Feste Seitenleisten benötigen eine gemessene Scrollbewegung.");

    const ScrollPageOptions marginOptions = test::marginPageOptions();
    const ScrollPage margins = test::makeScrollPage(marginOptions);
    const ScrollStitchState buttonFound = stateAfter(margins, 2);
    const ScrollStitchState buttonConfirmed = stateAfter(margins, 3);
    // Margins shaded from top to bottom: fixed margins that a wrong step
    // cannot match, while the overlap search still finds the step.
    ScrollPageOptions shadedOptions = marginOptions;
    // Without the button the margins are the only fixed parts, and the refusal below can come from
    // nothing else.
    shadedOptions.floatingButton = false;
    ScrollPage shaded = test::makeScrollPage(shadedOptions);
    // Changes the frames of the page in place; its expected image stays unshaded and is not used
    // here.
    for (QImage& frame : shaded.frames)
        frame = withShadedMargins(frame, shadedOptions.margins);
    QTest::newRow("margins without a measured step")
        << Refusal {stateAfter(shaded, 2), shaded.frames.at(2)} << ScrollStitchStatus::Ambiguous
        << QStringLiteral("Feste Außenränder benötigen eine unabhängig gemessene Scrollposition.");
    // The button drawn 12 rows lower over the plain margin of the first frame.
    QImage movedButton = margins.frames.at(2);
    {
        QPainter painter(&movedButton);
        // Order matters: the first frame's plain margin wipes out the button, then the button is
        // drawn again lower down. It is taken from the untouched frame, since it no longer exists
        // in the picture being painted.
        painter.drawImage(margins.floatingButton, margins.frames.at(0), margins.floatingButton);
        painter.drawImage(margins.floatingButton.translated(0, 12), margins.frames.at(2), margins.floatingButton);
    }
    QTest::newRow("unconfirmed edge element moved")
        << Refusal {buttonFound, movedButton, margins.steps.at(2)} << ScrollStitchStatus::ContentChanged
        << QStringLiteral("Ein unbestätigtes Randelement hat sich erneut verändert.");
    // Uses a state in which the button is confirmed, so the complaint is about the margins and not
    // about an unconfirmed element.
    const QImage changedMargin = withBlock(margins.frames.at(3), QRect(0, 100, 60, 200), Qt::darkGreen);
    QTest::newRow("margins changed") << Refusal {buttonConfirmed, changedMargin, margins.steps.at(3)}
                                     << ScrollStitchStatus::ContentChanged
                                     << QStringLiteral("Der Inhalt oder die festen Außenränder haben sich verändert.");

    ScrollStitchState lowPixelLimit;
    // One row less than a frame of 360 x 400 needs, so even the first frame is refused.
    lowPixelLimit.maxPixels = 360 * 399;
    QTest::newRow("frame over the pixel limit")
        << Refusal {lowPixelLimit, plain.frames.at(0)} << ScrollStitchStatus::LimitReached
        << QStringLiteral("Das Scrollbild überschreitet die Bildgrenzen.");
    // At 2 pixels wide this has 65,538 pixels, far below the pixel limit, so the height alone
    // decides. The pixels are never set, because the size is refused first.
    QTest::newRow("frame over 32768 rows")
        << Refusal {{}, QImage(2, 32769, QImage::Format_ARGB32)} << ScrollStitchStatus::LimitReached
        << QStringLiteral("Das Scrollbild überschreitet die Bildgrenzen.");
    ScrollStitchState lowMemory;
    // Enough to take the first frame, but less than the 3,612,960 bytes of the byte limit further
    // down. That difference separates the two memory messages.
    lowMemory.maxBytes = 3'000'000;
    QTest::newRow("memory budget") << Refusal {stateAfter(plain, 1, lowMemory), second, 70}
                                   << ScrollStitchStatus::LimitReached
                                   << QStringLiteral("Das Speicherlimit der Scrollaufnahme ist erreicht.");
    ScrollStitchState lowCompositeLimit;
    // The first frame uses 144,000 of 168,840 pixels. Joining makes 400 + 70 = 470 rows or 169,200
    // pixels, one row too many.
    lowCompositeLimit.maxPixels = 360 * 469;
    QTest::newRow("composite over the pixel limit") << Refusal {stateAfter(plain, 1, lowCompositeLimit), second, 70}
                                                    << ScrollStitchStatus::LimitReached << sizeOrMemory;
    ScrollStitchState lowByteLimit;
    // Adds up to 3,612,960 bytes and counts the composite with 469 rows. The joined one has 470,
    // so the budget is short by a single row of 1,440 bytes.
    lowByteLimit.maxBytes = 4 * 360 * 469 + 3 * 360 * 400 * 4 + 8 * 360 * 400 + 144 * 400;
    QTest::newRow("composite over the memory budget")
        << Refusal {stateAfter(plain, 1, lowByteLimit), second, 70} << ScrollStitchStatus::LimitReached << sizeOrMemory;

    ScrollPageOptions frameLimitOptions;
    frameLimitOptions.frameSize = QSize(64, 100);
    frameLimitOptions.steps = {20};
    // One frame of 100 rows and 200 steps of 20 give 201 frames; the one at index 200 is the first
    // beyond the limit. Small frames keep the 200 joins cheap.
    frameLimitOptions.contentHeight = 100 + 200 * 20;
    const ScrollPage many = test::makeScrollPage(frameLimitOptions);
    QTest::newRow("200 frames") << Refusal {stateAfter(many, 200), many.frames.at(200), 20}
                                << ScrollStitchStatus::LimitReached
                                << QStringLiteral("Die maximale Anzahl von Scrollbildern ist erreicht.");

    ScrollPageOptions wideOptions;
    // 512 x 480 pixels take 983,040 bytes, just under one megabyte, so a frame fits and anything
    // clearly taller does not.
    wideOptions.frameSize = QSize(512, 480);
    const ScrollPage wide = test::makeScrollPage(wideOptions);
    const QString noFrameMemory = QStringLiteral("Für das Scrollbild ist nicht genug Speicher verfügbar.");
    // 600 rows need 1,228,800 bytes. The RGB32 format makes a conversion necessary, and that is
    // where the limit strikes.
    QTest::newRow("conversion over the allocation limit")
        << Refusal {{}, wide.frames.at(0).copy(0, 0, 512, 600).convertToFormat(QImage::Format_RGB32), 0, 0, false, 1}
        << ScrollStitchStatus::LimitReached << noFrameMemory;
    // Already ARGB32, so no conversion is needed and the first composite, 1,440,000 bytes, meets
    // the limit.
    QTest::newRow("first composite over the allocation limit") << Refusal {{}, QImage(600, 600, QImage::Format_ARGB32),
        0, 0, false, 1} << ScrollStitchStatus::LimitReached << noFrameMemory;
    // The frame itself fits; the joined image of 550 rows needs 1,126,400 bytes. The state is
    // built in advance, without the lowered limit.
    QTest::newRow("joined composite over the allocation limit")
        << Refusal {stateAfter(wide, 1), wide.frames.at(1), wide.steps.at(1), 0, false, 1}
        << ScrollStitchStatus::LimitReached
        << QStringLiteral("Für die zusammengesetzte Aufnahme ist nicht genug Speicher verfügbar.");

    QTest::newRow("finish without frames") << Refusal {{}, QImage(), 0, 0, true} << ScrollStitchStatus::InvalidFrame
                                           << QStringLiteral("Es wurde noch kein Scrollbild aufgenommen.");
    // No final frame is given: an element seen changing once could still be content, so the
    // capture cannot be closed on it.
    QTest::newRow("finish with an unconfirmed edge element")
        << Refusal {buttonFound, QImage(), 0, 0, true} << ScrollStitchStatus::ContentChanged
        << QStringLiteral("Ein neu erschienenes Randelement konnte noch nicht als feststehend bestätigt werden.");
    QTest::newRow("finish with an unconfirmed sidebar")
        << Refusal {sidebarFound, QImage(), 0, 0, true} << ScrollStitchStatus::ContentChanged
        << QStringLiteral("Eine Seitenleiste konnte noch nicht als feststehend bestätigt werden.");
    QTest::newRow("final frame of another size, sidebars")
        << Refusal {sidebarConfirmed, sidebar.frames.at(3).copy(0, 0, 640, 419), 0, 0, true}
        << ScrollStitchStatus::AreaResized << QStringLiteral("Der Aufnahmebereich hat sich geändert.");
    QTest::newRow("sidebar changed on the final frame")
        << Refusal {sidebarConfirmed, withBlock(sidebar.frames.at(3), QRect(10, 300, 20, 20), Qt::red), 0, 0, true}
        << ScrollStitchStatus::ContentChanged << QStringLiteral("Eine feste Seitenleiste hat sich verändert.");
    // The size alone would pass as a final frame; the needed conversion from RGB32 takes 1,075,200
    // bytes and exceeds the limit of 1.
    QTest::newRow("final frame over the allocation limit")
        << Refusal {sidebarConfirmed, sidebar.frames.at(3).convertToFormat(QImage::Format_RGB32), 0, 0, true, 1}
        << ScrollStitchStatus::LimitReached << QStringLiteral("Für den Abschluss fehlt Bildspeicher.");
    QTest::newRow("final frame of another size, margins")
        << Refusal {buttonConfirmed, margins.frames.at(3).copy(0, 0, 360, 399), 0, 0, true}
        << ScrollStitchStatus::AreaResized << QStringLiteral("Die Größe des Aufnahmebereichs hat sich geändert.");
    QTest::newRow("margins changed on the final frame")
        << Refusal {buttonConfirmed, withBlock(margins.frames.at(3), QRect(0, 100, 60, 200), Qt::darkGreen), 0, 0, true}
        << ScrollStitchStatus::ContentChanged
        << QStringLiteral("Die festen Außenränder haben sich am Seitenende noch verändert.");
}

void ScrollStitchEngineTest::refusals()
{
    QFETCH(Refusal, refusal);
    QFETCH(ScrollStitchStatus, status);
    QFETCH(QString, message);

    // Works on a copy and keeps a second one for the comparison at the end.
    ScrollStitchState state = refusal.state;
    const ScrollStitchState before = state;
    ScrollStitchStep result;
    {
        // Lives in its own block so that the limit is restored before the checks, which leave the
        // function early when they fail.
        const AllocationLimit limit(refusal.allocationLimitMb);
        result = refusal.finish
            ? finishScrollStitch(state, refusal.frame)
            : appendScrollFrame(state, refusal.frame, refusal.measuredStep, refusal.tolerance, false);
    }
    QCOMPARE(result.phase, ScrollStitchPhase::Failed);
    QCOMPARE(result.status, status);
    QCOMPARE(result.message, message);
    QCOMPARE(result.addedRows, 0);
    QCOMPARE(result.step, 0);
    // A refused call must leave the capture as it was, so that the caller can go on from it or
    // still use the picture.
    QVERIFY(state == before);
    // A refusal returns the image joined so far, which is a null image if nothing has been taken.
    QVERIFY(result.image == before.composite);
    // The diagnostics repeat the step as it was passed, even an invalid -1; finishing takes no
    // step and reports -1.
    QCOMPARE(result.diagnostics.measuredStep, refusal.finish ? -1 : refusal.measuredStep);
}

// The limit is inclusive: 32768 rows still join, one more is refused.
void ScrollStitchEngineTest::compositeHeightLimit_data()
{
    QTest::addColumn<int>("contentHeight");
    QTest::addColumn<bool>("joined");
    QTest::newRow("exactly 32768 rows") << 32768 << true;
    QTest::newRow("32769 rows") << 32769 << false;
}

void ScrollStitchEngineTest::compositeHeightLimit()
{
    QFETCH(int, contentHeight);
    QFETCH(bool, joined);
    const ScrollPage page = test::makeScrollPage(test::tallPageOptions(48, contentHeight));

    // All frames but the last, so the call under test is the one that brings the composite to its
    // full height.
    ScrollStitchState state = stateAfter(page, int(page.frames.size()) - 1);
    const ScrollStitchState before = state;
    const ScrollStitchStep last = appendScrollFrame(state, page.frames.constLast(), page.steps.constLast(), 0, false);
    if (joined) {
        QCOMPARE(last.phase, ScrollStitchPhase::Appended);
        QCOMPARE(last.image.height(), 32768);
        QVERIFY(last.image == page.expected);
    } else {
        QCOMPARE(last.status, ScrollStitchStatus::LimitReached);
        QCOMPARE(last.message, QStringLiteral("Die Größen- oder Speichergrenze der Scrollaufnahme ist erreicht."));
        QVERIFY(state == before);
    }
}

// The same frame is added to two equal states, once exactly and once with tolerance. The results
// must agree, so a tolerance costs more trials but leaves no trace in the state or the picture.
void ScrollStitchEngineTest::toleranceWithOneJoiningStep()
{
    const ScrollPage page = test::makeScrollPage({});
    ScrollStitchState exact = stateAfter(page, 1);
    ScrollStitchState tolerant = exact;
    const ScrollStitchStep plain = appendScrollFrame(exact, page.frames.at(1), 70, 0, false);
    const ScrollStitchStep trials = appendScrollFrame(tolerant, page.frames.at(1), 70, 2, false);
    QCOMPARE(trials.phase, ScrollStitchPhase::Appended);
    QCOMPARE(trials.step, plain.step);
    QCOMPARE(trials.message, plain.message);
    QVERIFY(trials.image == plain.image);
    QVERIFY(tolerant == exact);
    QCOMPARE(plain.diagnostics.candidateCount, 1);
    // 70 with tolerance 2 tries 68, 69, 70, 71 and 72; one of them is accepted.
    QCOMPARE(trials.diagnostics.candidateCount, 5);
    QCOMPARE(trials.diagnostics.acceptedCount, 1);
    QCOMPARE(trials.diagnostics.measuredStep, 70);
}

void ScrollStitchEngineTest::stoppedContentFinishes()
{
    const ScrollPage page = test::makeScrollPage({});
    ScrollStitchState state;
    QCOMPARE(
        appendScrollFrame(state, page.frames.at(0).copy(0, 0, 2, 2), 0, 0, false).phase, ScrollStitchPhase::Appended);

    state = stateAfter(page, 2);
    const ScrollStitchState before = state;
    // The last frame again without a measured step means that the page has stopped scrolling. This
    // ends the capture with the image so far instead of failing.
    const ScrollStitchStep same = appendScrollFrame(state, page.frames.at(1), 0, 0, false);
    QCOMPARE(same.phase, ScrollStitchPhase::Finished);
    QCOMPARE(same.message, QStringLiteral("Scrollaufnahme abgeschlossen."));
    QVERIFY(same.image == before.composite);
    QVERIFY(state == before);

    // With a measured step the same frame is a frame that did not move as measured.
    const ScrollStitchStep measured = appendScrollFrame(state, page.frames.at(1), 70, 0, false);
    QCOMPARE(measured.phase, ScrollStitchPhase::Failed);
    QVERIFY(state == before);
}

void ScrollStitchEngineTest::limitsAndReset()
{
    ScrollStitchState state;
    QCOMPARE(state.maxPixels, qint64(64'000'000));
    QCOMPARE(state.maxHeight, 32768);
    QCOMPARE(state.maxFrames, 200);
    QCOMPARE(state.maxBytes, qint64(536'870'912));
    QCOMPARE(state.frameCount, 0);

    state = stateAfter(test::makeScrollPage({}), 2);
    state.maxFrames = 7;
    // Drops the capture but keeps the limits, so the state must equal a fresh one with the same
    // maxFrames.
    state.reset();
    ScrollStitchState fresh;
    fresh.maxFrames = 7;
    QVERIFY(state == fresh);

    const ScrollStitchStep step;
    // A step that was never filled in counts as failed although its status is Ok. Callers
    // therefore have to look at the phase, not at the status alone.
    QCOMPARE(step.phase, ScrollStitchPhase::Failed);
    QCOMPARE(step.status, ScrollStitchStatus::Ok);
    QCOMPARE(step.diagnostics.measuredStep, -1);
    QCOMPARE(step.diagnostics.best.stage, -1);
}

void ScrollStitchEngineTest::regionMatchFigures_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bandEnd");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("verify");
    for (const bool verify : {true, false}) {
        const char* mode = verify ? "verify" : "scoring";
        // A right edge of -1 stands for the full width of the frame.
        QTest::addRow("%s: whole frame", mode) << 0 << 400 << 70 << 0 << -1 << verify;
        QTest::addRow("%s: band and odd columns", mode) << 13 << 371 << 41 << 7 << 298 << verify;
        QTest::addRow("%s: three columns", mode) << 5 << 300 << 20 << 100 << 103 << verify;
        // 82 - 70 - 10 leaves two rows. Verification reads both, scoring reads row 11 only.
        QTest::addRow("%s: two rows", mode) << 10 << 82 << 70 << 0 << 360 << verify;
    }
}

void ScrollStitchEngineTest::regionMatchFigures()
{
    QFETCH(int, top);
    QFETCH(int, bandEnd);
    QFETCH(int, step);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(bool, verify);
    // Text moved by 70 rows, some pixels changed, some translucent: every
    // figure by its definition, sample by sample.
    const ScrollPage page = test::makeScrollPage({});
    const QImage previous = page.frames.at(0);
    QImage current = page.frames.at(1);
    // Fixed arithmetic instead of random numbers keeps the picture the same in every run. Alpha
    // runs from 216 to 255, so differences in alpha count too.
    for (int i = 0; i < 2000; ++i)
        current.setPixel((i * 37) % 360, (i * 53) % 400, qRgba(i % 256, (i * 7) % 256, (i * 3) % 256, 255 - i % 40));
    // The largest difference among the four channels, not their sum.
    const auto distance = [](QRgb a, QRgb b) {
        return std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b)),
            qAbs(qAlpha(a) - qAlpha(b))});
    };
    const int end = right < 0 ? 360 : right;
    // Scoring samples up to 160 rows and 256 columns, evenly inside the region.
    const auto sampled = [verify](int from, int to, int most) {
        QList<int> values;
        const int span = to - from;
        const int count = verify ? span : std::min(span - 1, most);
        // Scoring starts one past the region's edge and ends on its last row or column: three
        // columns from 100 give 101 and 102. The divisor is kept at 1 or more because a single
        // sample would otherwise divide by zero.
        for (int i = 0; i < count; ++i)
            values.append(verify ? from + i : from + 1 + i * (span - 2) / std::max(1, count - 1));
        return values;
    };
    qint64 samples = 0, total = 0, outliers = 0, structured = 0, structuredTotal = 0;
    // Row y is compared with y + step of the previous frame, so the last step rows of the band
    // have no partner.
    for (const int y : sampled(top, bandEnd - step, 160)) {
        for (const int x : sampled(left, end, 256)) {
            const QRgb c = current.pixel(x, y);
            const QRgb p = previous.pixel(x, y + step);
            const int d = distance(c, p);
            int gradient = 0;
            // Neighbours outside the region are not looked at. In verification the first column
            // and row therefore lack one; scoring never starts there.
            if (x > left)
                gradient = std::max(
                    {gradient, distance(c, current.pixel(x - 1, y)), distance(p, previous.pixel(x - 1, y + step))});
            if (y > top)
                gradient = std::max(
                    {gradient, distance(c, current.pixel(x, y - 1)), distance(p, previous.pixel(x, y + step - 1))});
            ++samples;
            total += d;
            outliers += d > 24;
            // An edge in either frame makes a sample structured. Plain areas match at any step and
            // prove little, so they are averaged apart.
            if (gradient >= 16) {
                ++structured;
                structuredTotal += d;
            }
        }
    }
    const RegionMatch match = matchRegion(previous, current, top, bandEnd, step, verify, left, right);
    QCOMPARE(match.samples, int(samples));
    QCOMPARE(match.structuredSamples, int(structured));
    // Without samples the worst figures are expected, 255 and a share of 1, so an empty region
    // cannot pass as a match.
    QCOMPARE(match.meanDifference, samples ? double(total) / samples : 255.0);
    QCOMPARE(match.structuredMeanDifference, structured ? double(structuredTotal) / structured : 255.0);
    QCOMPARE(match.outlierShare, samples ? double(outliers) / samples : 1.0);
    // The need for structure grows with the region: verifying the whole frame takes 330 x 360 =
    // 118,800 samples and asks for 594 structured ones, while small regions still need 24.
    QCOMPARE(match.matched,
        structured >= std::max<qint64>(24, samples / 200) && match.meanDifference <= 3
            && match.structuredMeanDifference <= 8 && match.outlierShare <= 0.03);
}

ORVANTHELIX_TEST_MAIN(ScrollStitchEngineTest)
#include "tst_scroll_stitch_engine.moc"
