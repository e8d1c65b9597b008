/*
 * Feeds a ManualScrollComposer with frames cut from a generated page and checks the picture it
 * joins from them, along with the positions, statuses and German messages it reports on the way. A
 * typical test begins with the first frame, adds later ones in page order and calls finish(),
 * whose image is compared with the rows of the page that the joined frames cover. Other tests send
 * repeated, unusable or surplus frames, or finish before anything was joined. The last one leaves
 * the composer aside and checks smoothPreview() on a picture painted here. The tests share no
 * state.
 */
#include "support/TestMain.h"

#include "ScrollPageGenerator.h"
#include "scroll/ManualScrollComposer.h"
#include "scroll/SmoothPreview.h"

#include <QPainter>

using namespace orvanthelix;
using test::ScrollPage;
using test::ScrollPageOptions;

namespace {

// The %1 takes the message of the add() that failed, so finish() reports both the general warning
// and its cause.
const QString kIncomplete = QStringLiteral(
    "Die Scrollaufnahme ist unvollständig. Der letzte Abschnitt konnte nicht sicher verbunden werden. %1");

// The insets the manual controller passes: a quarter and a twelfth of the height.
bool beginOn(ManualScrollComposer& composer, const QImage& first)
{
    // Integer division: a frame 400 rows high gives insets of 100 and 33, one of 200 rows gives 50
    // and 16.
    return composer.begin(first, first.height() / 4, first.height() / 12, false);
}

// A page of 128 × 200 frames: 101 of them, the steps as given.
ScrollPage narrowPage(QList<int> steps)
{
    ScrollPageOptions options;
    options.frameSize = QSize(128, 200);
    options.steps = steps;
    // The content ends exactly where the last frame ends: 100 steps of 60 give 200 + 6000 = 6200
    // rows.
    int height = 200;
    for (const int step : steps)
        height += step;
    options.contentHeight = height;
    return test::makeScrollPage(options);
}

// The preview must have the size of the whole composition fitted into 240 × 720. A 360 × 400
// picture gives 240 × 266; from 1080 rows on, the height of 720 is the limit and the preview
// becomes narrower instead.
bool fitsPreviewBounds(const QImage& preview, QSize composition)
{
    const QSize expected = composition.scaled(240, 720, Qt::KeepAspectRatio);
    return preview.size() == expected;
}

} // namespace

class ManualScrollComposerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void joinsAPage();
    void unchangedFrame();
    // Qt Test takes the rows for a test from the slot of the same name with _data appended, so the
    // two names must stay in step.
    void rejectedFrames_data();
    void rejectedFrames();
    void limitReached();
    void fullWorkingSessionJoinsOntoTheAnchor();
    void finishBeforeAnyJoin();
    void valueType();
    void smoothPreviewOfATallPicture();
};

void ManualScrollComposerTest::joinsAPage()
{
    const ScrollPage page = test::makeScrollPage({});
    ManualScrollComposer composer;
    QCOMPARE(composer.frameCount(), 0);
    QVERIFY(beginOn(composer, page.frames.at(0)));
    QCOMPARE(composer.frameCount(), 1);
    QCOMPARE(composer.capturedSize(), page.frames.at(0).size());
    QVERIFY(fitsPreviewBounds(composer.preview(), composer.capturedSize()));

    int position = 0;
    // page.steps is indexed by frame: entry k is the number of rows that frame k adds below frame
    // k - 1. The loop therefore starts at 1, as frame 0 went into begin().
    for (qsizetype k = 1; k < page.frames.size(); ++k) {
        const ManualScrollAddResult result = composer.add(page.frames.at(k));
        QCOMPARE(result.result, ManualScrollResult::Joined);
        QCOMPARE(result.status, ScrollStitchStatus::Ok);
        QVERIFY(result.message.isEmpty());
        QCOMPARE(result.rows, page.steps.at(k));
        position += page.steps.at(k);
        QCOMPARE(composer.position(), position);
        QCOMPARE(composer.capturedSize(), QSize(360, 400 + position));
        QVERIFY(fitsPreviewBounds(composer.preview(), composer.capturedSize()));
        // After a successful join nothing is pending, so the working session and the committed one
        // must be equal.
        QVERIFY(composer.committed() == composer.working());
        // The anchor trails by less than a quarter of the frame height.
        QVERIFY(composer.position() - composer.anchorPosition() < 100);
    }
    // Frames joined straight onto the anchor replace the ones in between.
    QVERIFY(composer.frameCount() < page.frames.size());

    const ManualScrollFinishResult finished = composer.finish();
    QVERIFY(finished.complete);
    QCOMPARE(finished.status, ScrollStitchStatus::Ok);
    QVERIFY(finished.message.isEmpty());
    QVERIFY(finished.image == page.expected);
}

void ManualScrollComposerTest::unchangedFrame()
{
    const ScrollPage page = test::makeScrollPage({});
    ManualScrollComposer composer;
    QVERIFY(beginOn(composer, page.frames.at(0)));
    QCOMPARE(composer.add(page.frames.at(1)).result, ManualScrollResult::Joined);
    // A copy serves as the snapshot to compare with; this relies on the value semantics that
    // valueType() checks.
    const ManualScrollComposer before = composer;

    // The user scrolled back to where the picture ends: nothing to add.
    const ManualScrollAddResult again = composer.add(page.frames.at(1));
    QCOMPARE(again.result, ManualScrollResult::Unchanged);
    QCOMPARE(again.status, ScrollStitchStatus::Ok);
    QCOMPARE(again.rows, 0);
    QVERIFY(composer.working() == before.working());
    QCOMPARE(composer.position(), before.position());
    QVERIFY(composer.finish().complete);
}

void ManualScrollComposerTest::rejectedFrames_data()
{
    QTest::addColumn<QImage>("frame");
    QTest::addColumn<ScrollStitchStatus>("status");
    QTest::addColumn<QString>("message");

    const ScrollPage page = test::makeScrollPage({});
    QTest::newRow("no frame") << QImage() << ScrollStitchStatus::InvalidFrame
                              << QStringLiteral("Es fehlt ein gültiges Aufnahmebild.");
    // Only the height differs, by two rows, which must already count as a resized area and not as
    // a failed overlap.
    QTest::newRow("another size") << page.frames.at(2).copy(0, 0, 360, 398) << ScrollStitchStatus::AreaResized
                                  << QStringLiteral("Der Scrollbereich hat seine Größe geändert.");
    // The test has joined frame 1 only, so this frame skips six steps at once and lies too far
    // down to be matched.
    QTest::newRow("scrolled too far") << page.frames.at(7) << ScrollStitchStatus::NoOverlap
                                      << QStringLiteral("Keine verlässliche Überlappung gefunden. Bitte weniger weit "
                                                        "scrollen und den Inhalt unverändert lassen.");
}

void ManualScrollComposerTest::rejectedFrames()
{
    QFETCH(QImage, frame);
    QFETCH(ScrollStitchStatus, status);
    QFETCH(QString, message);
    const ScrollPage page = test::makeScrollPage({});
    ManualScrollComposer composer;
    QVERIFY(beginOn(composer, page.frames.at(0)));
    QCOMPARE(composer.add(page.frames.at(1)).result, ManualScrollResult::Joined);
    // Taken after one good join, so that the comparison below shows the refused frame left nothing
    // behind in the committed session.
    const ScrollStitchSession committed = composer.committed();

    const ManualScrollAddResult result = composer.add(frame);
    QCOMPARE(result.result, ManualScrollResult::Rejected);
    QCOMPARE(result.status, status);
    QCOMPARE(result.message, message);
    QCOMPARE(result.rows, 0);
    QVERIFY(composer.committed() == committed);

    // Right after the refusal the joined picture is still there, marked incomplete.
    const ManualScrollFinishResult finished = composer.finish();
    QVERIFY(!finished.complete);
    QCOMPARE(finished.status, status);
    QCOMPARE(finished.message, kIncomplete.arg(message));
    // The picture holds the first frame's 400 rows plus the rows of the single joined step, and
    // nothing of the refused frame.
    QVERIFY(finished.image == page.expected.copy(0, 0, 360, 400 + page.steps.at(1)));

    // The next good frame joins again and clears the mark.
    QCOMPARE(composer.add(page.frames.at(2)).result, ManualScrollResult::Joined);
    QVERIFY(composer.finish().complete);
}

void ManualScrollComposerTest::limitReached()
{
    // Steps of more than a quarter of the height: the anchor follows every
    // frame, so the working session holds them all until its 100 frames are full.
    const ScrollPage page = narrowPage(QList<int>(100, 60));
    ManualScrollComposer composer;
    QVERIFY(beginOn(composer, page.frames.at(0)));
    // Frame 0 from begin() and the 99 joined here add up to the 100 frames.
    for (int k = 1; k < 100; ++k)
        QCOMPARE(composer.add(page.frames.at(k)).result, ManualScrollResult::Joined);
    QCOMPARE(composer.frameCount(), 100);
    // With the anchor on the newest frame there is no frame in between that could be dropped to
    // make room, so the next add() has to fail.
    QCOMPARE(composer.anchorPosition(), composer.position());

    const ManualScrollAddResult full = composer.add(page.frames.at(100));
    QCOMPARE(full.result, ManualScrollResult::LimitReached);
    QCOMPARE(full.status, ScrollStitchStatus::LimitReached);
    QCOMPARE(full.message, QStringLiteral("Die Speichergrenze der Scrollaufnahme ist erreicht."));

    const ManualScrollFinishResult finished = composer.finish();
    QVERIFY(!finished.complete);
    QCOMPARE(finished.message, kIncomplete.arg(full.message));
    // Frame 100 is missing from the result: 200 + 99 × 60 = 6140 of the page's 6200 rows.
    QVERIFY(finished.image == page.expected.copy(0, 0, 128, 200 + 99 * 60));
}

void ManualScrollComposerTest::fullWorkingSessionJoinsOntoTheAnchor()
{
    // 99 long steps, then a short one that leaves the anchor one frame behind,
    // then a frame the full working session cannot take.
    QList<int> steps(98, 60);
    steps << 20 << 60;
    const ScrollPage page = narrowPage(steps);
    ManualScrollComposer composer;
    QVERIFY(beginOn(composer, page.frames.at(0)));
    for (int k = 1; k < 100; ++k)
        QCOMPARE(composer.add(page.frames.at(k)).result, ManualScrollResult::Joined);
    QCOMPARE(composer.frameCount(), 100);
    // The position is now 98 × 60 + 20 = 5900, while the anchor still stands at 5880.
    QVERIFY(composer.anchorPosition() < composer.position());

    const ManualScrollAddResult joined = composer.add(page.frames.at(100));
    QCOMPARE(joined.result, ManualScrollResult::Joined);
    // The new frame lies 80 rows below the anchor, but rows counts only what the picture gained
    // over its former end, which is 60.
    QCOMPARE(joined.rows, 60);
    QCOMPARE(composer.frameCount(), 100); // the short step's frame made room
    QCOMPARE(composer.position(), 98 * 60 + 20 + 60);
    const ManualScrollFinishResult finished = composer.finish();
    QVERIFY(finished.complete);
    QVERIFY(finished.image == page.expected);
}

void ManualScrollComposerTest::finishBeforeAnyJoin()
{
    ManualScrollComposer composer;
    const ManualScrollFinishResult none = composer.finish();
    QVERIFY(none.image.isNull());
    QVERIFY(!none.complete);
    QCOMPARE(none.status, ScrollStitchStatus::InvalidFrame);
    QCOMPARE(none.message, QStringLiteral("Es fehlen Scrollaufnahmen."));
    // The frame itself has a usable size; it is refused because begin() has not supplied a first
    // frame to join onto.
    QCOMPARE(composer.add(QImage(200, 200, QImage::Format_ARGB32)).status, ScrollStitchStatus::InvalidFrame);

    const ScrollPage page = test::makeScrollPage({});
    // A first frame of only 127 rows is refused, and the refusal must not prevent a later begin()
    // with a proper one.
    QVERIFY(!beginOn(composer, page.frames.at(0).copy(0, 0, 360, 127)));
    QVERIFY(beginOn(composer, page.frames.at(0)));
    const ManualScrollFinishResult first = composer.finish();
    QVERIFY(first.complete);
    // QImage's comparison also requires equal formats, so the source frame is converted to the
    // ARGB32 that finish() delivers.
    QVERIFY(first.image == page.frames.at(0).convertToFormat(QImage::Format_ARGB32));
}

void ManualScrollComposerTest::valueType()
{
    const ScrollPage page = test::makeScrollPage({});
    ManualScrollComposer composer;
    QVERIFY(beginOn(composer, page.frames.at(0)));
    // The copy joins a frame on its own while the original stays at its first frame; assigning it
    // back then carries the progress over.
    ManualScrollComposer job = composer;
    QCOMPARE(job.add(page.frames.at(1)).result, ManualScrollResult::Joined);
    QCOMPARE(composer.position(), 0);
    QCOMPARE(composer.frameCount(), 1);
    composer = job;
    QCOMPARE(composer.position(), page.steps.at(1));
}

void ManualScrollComposerTest::smoothPreviewOfATallPicture()
{
    // Columns of black and white, four pixels each, over 9,000 rows: the
    // preview (a tenth of the width) is an even grey from top to bottom.
    QImage tall(1920, 9000, QImage::Format_ARGB32);
    for (int y = 0; y < tall.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(tall.scanLine(y));
        // x / 4 numbers the columns: x = 3 gives 0 and black, x = 4 gives 1 and white. Both
        // colours are opaque.
        for (int x = 0; x < tall.width(); ++x)
            row[x] = (x / 4) % 2 ? 0xffffffffu : 0xff000000u;
    }
    // The temporary painter is destroyed at the end of the statement, so painting has finished
    // before the picture is read.
    QPainter(&tall).fillRect(0, 8000, 1920, 1000, QColor(200, 30, 30));
    const QImage preview = smoothPreview(tall, QSize(240, 720));
    QCOMPARE(preview.size(), tall.size().scaled(240, 720, Qt::KeepAspectRatio));
    // The preview is 153 × 720, so the red band from row 8000 starts at preview row 640 and all
    // three samples lie above it. Picking single source pixels would give black or white here;
    // only averaging gives a grey near 127.
    for (const int y : {0, 300, 600}) {
        const QColor grey = preview.pixelColor(preview.width() / 2, y);
        QVERIFY2(qAbs(grey.red() - 127) <= 2 && grey.red() == grey.blue(), qPrintable(grey.name()));
    }
    QCOMPARE(preview.pixelColor(10, preview.height() - 10).rgb(), QColor(200, 30, 30).rgb());
    // A picture smaller than the bounds is enlarged to fill them: 100 × 50 becomes 240 × 120. Its
    // pixels are never set, as only the size is checked.
    QCOMPARE(smoothPreview(QImage(100, 50, QImage::Format_ARGB32), QSize(240, 720)).size(), QSize(240, 120));
}

// The class with Q_OBJECT is declared in this source file, so the generated .moc file has to be
// included after it.
ORVANTHELIX_TEST_MAIN(ManualScrollComposerTest)
#include "tst_manual_scroll_composer.moc"
