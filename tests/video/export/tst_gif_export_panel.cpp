/*
 * Drives the GIF part of the export dialog through its widgets and public calls, and compares the
 * options it returns with what the fields, labels and range slider show. A preview starts with the
 * button's request signal; the tests then play the part of the program that makes the GIF, by
 * calling showGifPreview() or showGifPreviewError() themselves. Two signal spies count requests
 * and cancellations, so each test can tell whether a preview was dropped, and how often. Saved
 * settings are cleared before each test and data row, while one temporary folder holds the GIFs
 * that ffmpeg generates for the whole run.
 */
#include "support/TestMain.h"

#include "video/recording/FfmpegRun.h"

#include "app/SettingsKeys.h"
#include "video/export/GifRangeSlider.h"
#include "video/export/VideoExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace orvanthelix;

namespace {

// Looks a widget up by type and object name at any depth below the dialog. A name or type that
// does not match gives null, and nearly all callers use the result at once, so a widget renamed in
// the dialog has to be renamed here too.
template<typename T>
T* child(const QWidget& dialog, const char* name)
{
    return dialog.findChild<T*>(QLatin1String(name));
}

// A dialog with GIF chosen and the preview offered, as the editor sets it up.
struct GifDialog {
    // The spies are connected before the body runs, so a signal sent while the preview is offered
    // and the format switched would be counted as well. The tests' counts therefore also require
    // that this set-up itself requests and cancels nothing.
    explicit GifDialog(QSize composed = QSize(1920, 1080), qint64 durationMs = 10000)
        : dialog(composed, durationMs, 30, true)
        , requested(&dialog, &VideoExportDialog::gifPreviewRequested)
        , cancelled(&dialog, &VideoExportDialog::gifPreviewCancelled)
    {
        dialog.setGifPreviewAvailable(true);
        child<QComboBox>(dialog, "videoExportFormat")->setCurrentIndex(1);
    }

    // Tests ask for visibility with isVisibleTo(&dialog), because the dialog is mostly never shown
    // and plain isVisible() would then be false for every widget in it.
    QPushButton* previewButton() const { return child<QPushButton>(dialog, "videoGifPreview"); }
    QLabel* status() const { return child<QLabel>(dialog, "videoGifPreviewStatus"); }
    QLabel* picture() const { return child<QLabel>(dialog, "videoGifPreviewImage"); }
    qint64 rangeLength() const { return dialog.gifOptions().endMs - dialog.gifOptions().startMs; }

    // Has to stay ahead of the spies: members are built in the order of declaration, and both
    // spies connect to the finished dialog.
    VideoExportDialog dialog;
    QSignalSpy requested;
    QSignalSpy cancelled;
};

} // namespace

class GifExportPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void readsTheSavedValues_data();
    void readsTheSavedValues();
    void keepsTheRangeInsideTheVideo();
    void dragsTheHandles_data();
    void dragsTheHandles();
    void showsTheGifSize_data();
    void showsTheGifSize();
    void discardsAPreviewOnEveryChange();
    void ignoresLateAnswers();
    void playsAFinishedPreview_data();
    void playsAFinishedPreview();
    void reportsAnUnreadablePreview();

private:
    // Lives as long as the test object, so files made by one test function are still there for the
    // next; they are deleted together with the folder at the end.
    QTemporaryDir m_folder;
};

void GifExportPanelTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
}

// Qt Test calls this before each data row as well, not just before each function. Without it the
// values stored by one row of readsTheSavedValues() would still be there in the next, and "nothing
// saved" would depend on earlier runs.
void GifExportPanelTest::init()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}

// The first three columns are stored as they are, the last three are what the dialog must offer.
// An invalid QVariant stands for a key that is not written at all.
void GifExportPanelTest::readsTheSavedValues_data()
{
    QTest::addColumn<QVariant>("longEdge");
    QTest::addColumn<QVariant>("fps");
    QTest::addColumn<QVariant>("loop");
    QTest::addColumn<int>("shownLongEdge");
    QTest::addColumn<int>("shownFps");
    QTest::addColumn<bool>("shownLoop");
    QTest::addRow("nothing saved") << QVariant() << QVariant() << QVariant() << 640 << 15 << true;
    QTest::addRow("saved values") << QVariant(1280) << QVariant(12) << QVariant(false) << 1280 << 12 << false;
    // Some settings back ends hand every value back as text, so numbers and booleans must also be
    // understood in that form.
    QTest::addRow("saved as texts") << QVariant("320") << QVariant("30") << QVariant("true") << 320 << 30 << true;
    QTest::addRow("not a number") << QVariant("abc") << QVariant("1.5") << QVariant("yes") << 640 << 15 << true;
    // A number out of range gives the default instead of the nearest limit: 60 frames a second
    // becomes 15, although the row above shows that 30 is accepted. The text for false is
    // recognised in capitals too.
    QTest::addRow("out of range") << QVariant(0) << QVariant(60) << QVariant("FALSE") << 640 << 15 << false;
    // 16385 and a frame rate of 0 fall back to 640 and 15, but 0 is a valid answer for the loop
    // and means false.
    QTest::addRow("loop 0") << QVariant(16385) << QVariant(0) << QVariant(0) << 640 << 15 << false;
}

void GifExportPanelTest::readsTheSavedValues()
{
    QFETCH(QVariant, longEdge);
    QFETCH(QVariant, fps);
    QFETCH(QVariant, loop);
    QFETCH(int, shownLongEdge);
    QFETCH(int, shownFps);
    QFETCH(bool, shownLoop);
    QSettings settings;
    if (longEdge.isValid())
        settings.setValue(settingKeys::videoExportGifLongEdge, longEdge);
    if (fps.isValid())
        settings.setValue(settingKeys::videoExportGifFps, fps);
    if (loop.isValid())
        settings.setValue(settingKeys::videoExportGifLoop, loop);
    settings.sync();

    // Created only after the settings are written, since the values are expected in a new dialog
    // without any further call. The range is not among the saved values here: it starts as the
    // whole video, 0 to 10000 ms.
    const VideoExportDialog dialog(QSize(640, 360), 10000, 30, true);
    const VideoGifOptions options = dialog.gifOptions();
    QCOMPARE(options.longEdge, shownLongEdge);
    QCOMPARE(options.fps, shownFps);
    QCOMPARE(options.loop, shownLoop);
    QCOMPARE(options.startMs, qint64(0));
    QCOMPARE(options.endMs, qint64(10000));
}

void GifExportPanelTest::keepsTheRangeInsideTheVideo()
{
    GifDialog gif;
    VideoExportDialog& dialog = gif.dialog;
    dialog.setGifRange(1000, 4000);
    QCOMPARE(dialog.gifOptions().startMs, qint64(1000));
    QCOMPARE(dialog.gifOptions().endMs, qint64(4000));
    // Four ranges that are refused: end before start, end 1 ms past the video, negative start, and
    // no length. Each gives the whole video, neither a clamped range nor the previous one. Setting
    // 1000 to 4000 first makes sure that 0 to 10000 is the answer to the bad range and not left
    // over from the round before.
    for (const auto& [start, end] : {std::pair<qint64, qint64>{5000, 3000}, {0, 10001}, {-1, 500}, {700, 700}}) {
        dialog.setGifRange(1000, 4000);
        dialog.setGifRange(start, end);
        QCOMPARE(dialog.gifOptions().startMs, qint64(0));
        QCOMPARE(dialog.gifOptions().endMs, qint64(10000));
    }

    // The fields cannot pass each other nor the video's end.
    auto* startField = child<QDoubleSpinBox>(dialog, "videoGifStart");
    auto* endField = child<QDoubleSpinBox>(dialog, "videoGifEnd");
    // The fields work in seconds with a shortest range of 1 ms, so 2000 to 6000 ms lets the end go
    // down to 2.001 and the start up to 5.999. That takes three decimals, as QDoubleSpinBox rounds
    // its limits to the decimals it shows.
    dialog.setGifRange(2000, 6000);
    QCOMPARE(endField->maximum(), 10.0);
    QCOMPARE(endField->minimum(), 2.001);
    QCOMPARE(startField->maximum(), 5.999);
    // 12 s lies past the maximum of 10.0, so the field itself stops at the end of the video.
    // Moving the start afterwards must also move the end field's minimum and the slider.
    endField->setValue(12);
    QCOMPARE(dialog.gifOptions().endMs, qint64(10000));
    startField->setValue(3.5);
    QCOMPARE(dialog.gifOptions().startMs, qint64(3500));
    QCOMPARE(endField->minimum(), 3.501);
    QCOMPARE(child<GifRangeSlider>(dialog, "videoGifRange")->startMs(), qint64(3500));
}

void GifExportPanelTest::dragsTheHandles_data()
{
    // A track of 200 pixels from x = 10 over 10 s: 50 ms a pixel, the start
    // handle (2 s) at x = 50, the end handle (6 s) at x = 130.
    QTest::addColumn<int>("pressX");
    QTest::addColumn<int>("moveX");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    // At x = 90 both handles are 40 pixels away and the start wins the tie. It jumps to the
    // pointer: (90 - 10) * 50 = 4000 ms. One pixel further the end is nearer and goes to 81 * 50 =
    // 4050 ms.
    QTest::addRow("halfway grabs the start") << 90 << 90 << qint64(4000) << qint64(6000);
    QTest::addRow("past halfway grabs the end") << 91 << 91 << qint64(2000) << qint64(4050);
    // The pointer ends at 2000 ms, exactly on the start, so the end stops 1 ms after it. In the
    // next row the pointer reaches 9500 ms and the start stops at 5999. The dragged handle is the
    // one held back; the other never moves.
    QTest::addRow("end dragged onto the start") << 130 << 50 << qint64(2000) << qint64(2001);
    QTest::addRow("start dragged past the end") << 50 << 200 << qint64(5999) << qint64(6000);
    // A press 3 pixels beside the handle keeps that distance while dragging: 10 pixels of movement
    // add 500 ms, giving 2500. Placing the handle under the pointer would give 53 * 50 = 2650.
    QTest::addRow("grabbed off-centre it keeps its place") << 53 << 63 << qint64(2500) << qint64(6000);
    QTest::addRow("beyond the track") << 130 << 400 << qint64(2000) << qint64(10000);
}

void GifExportPanelTest::dragsTheHandles()
{
    QFETCH(int, pressX);
    QFETCH(int, moveX);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    GifDialog gif;
    auto* slider = child<GifRangeSlider>(gif.dialog, "videoGifRange");
    QVERIFY(slider);
    // The pixel positions in the data hold only for this width: 200 pixels of track and 10 on
    // either side. The dialog is shown so that its layout is applied, and the width is checked
    // before any mouse event is sent.
    slider->setFixedWidth(220);
    gif.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gif.dialog));
    QCOMPARE(slider->width(), 220);
    gif.dialog.setGifRange(2000, 6000);

    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(pressX, 15));
    QTest::mouseMove(slider, QPoint(moveX, 15));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(moveX, 15));
    QCOMPARE(gif.dialog.gifOptions().startMs, start);
    QCOMPARE(gif.dialog.gifOptions().endMs, end);
    QCOMPARE(slider->startMs(), start);
    QCOMPARE(slider->endMs(), end);
}

void GifExportPanelTest::showsTheGifSize_data()
{
    QTest::addColumn<QSize>("composed");
    QTest::addColumn<int>("longEdge");
    QTest::addColumn<QString>("text");
    // The longer edge is brought to the chosen length and the other follows: 1080 * 640 / 1920 =
    // 360. A smaller picture is not enlarged, and the portrait row rounds 1080 * 100 / 1920 =
    // 56.25 to 56.
    QTest::addRow("1080p") << QSize(1920, 1080) << 640 << QStringLiteral("640 × 360 px");
    QTest::addRow("smaller than the edge") << QSize(300, 200) << 640 << QStringLiteral("300 × 200 px");
    QTest::addRow("portrait") << QSize(1080, 1920) << 100 << QStringLiteral("56 × 100 px");
    QTest::addRow("no picture") << QSize() << 640 << QStringLiteral("Nicht verfügbar");
}

void GifExportPanelTest::showsTheGifSize()
{
    QFETCH(QSize, composed);
    QFETCH(int, longEdge);
    QFETCH(QString, text);
    GifDialog gif(composed);
    child<QSpinBox>(gif.dialog, "videoGifLongEdge")->setValue(longEdge);
    QCOMPARE(child<QLabel>(gif.dialog, "videoGifSize")->text(), text);
    // The option keeps the chosen edge even where the picture is smaller or there is none; only
    // the label shows the resulting size.
    QCOMPARE(gif.dialog.gifOptions().longEdge, longEdge);
}

void GifExportPanelTest::discardsAPreviewOnEveryChange()
{
    GifDialog gif;
    QVERIFY(gif.previewButton()->isVisibleTo(&gif.dialog));
    QCOMPARE(gif.previewButton()->text(), QStringLiteral("Vorschau erstellen"));
    gif.dialog.setGifRange(1000, 3000);
    gif.previewButton()->click();
    QCOMPARE(gif.requested.size(), 1);
    // Taking the entry out sets the request count back to 0, which the loop below counts on. The
    // signal carries the options themselves, so the receiver gets the range as it was at the
    // moment of the click.
    const auto asked = gif.requested.takeFirst().constFirst().value<VideoGifOptions>();
    QCOMPARE(asked.startMs, qint64(1000));
    QCOMPARE(asked.endMs, qint64(3000));
    QCOMPARE(gif.previewButton()->text(), QStringLiteral("Vorschau abbrechen"));
    QCOMPARE(gif.status()->text(), QStringLiteral("GIF-Vorschau wird erstellt …"));
    QVERIFY(gif.status()->isVisibleTo(&gif.dialog));

    // A new frame rate discards the running preview, announced once.
    child<QSpinBox>(gif.dialog, "videoGifFps")->setValue(10);
    QCOMPARE(gif.cancelled.size(), 1);
    QCOMPARE(gif.previewButton()->text(), QStringLiteral("Vorschau erstellen"));
    QVERIFY(!gif.status()->isVisibleTo(&gif.dialog));
    // Nothing is running any more, so a further change must not announce a second cancellation.
    child<QSpinBox>(gif.dialog, "videoGifFps")->setValue(11);
    QCOMPARE(gif.cancelled.size(), 1);

    // The same for every other change, and for the button itself.
    const QList<std::function<void()>> changes{
        [&] { child<QSpinBox>(gif.dialog, "videoGifLongEdge")->setValue(320); },
        [&] { child<QCheckBox>(gif.dialog, "videoGifLoop")->toggle(); },
        [&] { gif.dialog.setGifRange(0, 2000); },
        [&] { gif.previewButton()->click(); },
        [&] { child<QComboBox>(gif.dialog, "videoExportFormat")->setCurrentIndex(0); },
        [&] { gif.dialog.setGifPreviewAvailable(false); },
        [&] { gif.dialog.reject(); },
    };
    // Each round restores GIF and the preview offer, which an earlier change may have switched
    // off, and asks anew. One cancellation was already counted above, so after round i there are i
    // + 2. The changes must set values that differ from the current ones, because a spin box set
    // to its own value sends no signal.
    for (qsizetype i = 0; i < changes.size(); ++i) {
        child<QComboBox>(gif.dialog, "videoExportFormat")->setCurrentIndex(1);
        gif.dialog.setGifPreviewAvailable(true);
        gif.previewButton()->click();
        QCOMPARE(gif.requested.size(), int(i) + 1);
        changes.at(i)();
        QCOMPARE(gif.cancelled.size(), int(i) + 2);
    }

    // With MP4 chosen the button asks for nothing.
    child<QComboBox>(gif.dialog, "videoExportFormat")->setCurrentIndex(0);
    gif.previewButton()->click();
    QCOMPARE(gif.requested.size(), int(changes.size()));
}

void GifExportPanelTest::ignoresLateAnswers()
{
    // A readable GIF, so that the picture can stay hidden only because the preview was cancelled
    // and not because the file failed to open.
    const QString path = m_folder.filePath(QStringLiteral("late.gif"));
    QVERIFY(test::runTool(QStringLiteral("ffmpeg"),
        {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:size=64x32:rate=10:duration=0.3", "-f", "gif", path})
                .exitedCleanly);
    GifDialog gif;
    // Nothing running: an error has nothing to report on.
    gif.dialog.showGifPreviewError(QStringLiteral("Export fehlgeschlagen"));
    QVERIFY(!gif.status()->isVisibleTo(&gif.dialog));
    QCOMPARE(gif.cancelled.size(), 0);
    // Cancelled by the user: the finished file comes too late.
    gif.previewButton()->click();
    gif.previewButton()->click();
    QCOMPARE(gif.cancelled.size(), 1);
    gif.dialog.showGifPreview(path);
    QVERIFY(!gif.picture()->isVisibleTo(&gif.dialog));
    QCOMPARE(gif.previewButton()->text(), QStringLiteral("Vorschau erstellen"));
}

void GifExportPanelTest::playsAFinishedPreview_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("shown");
    // The picture is fitted into 310 x 168 with its proportions kept: 1000 x 200 is limited by the
    // width and becomes 310 x 62, 200 x 400 by the height and becomes 84 x 168. 100 x 50 fits
    // already and is not enlarged.
    QTest::addRow("wide") << QSize(1000, 200) << QSize(310, 62);
    QTest::addRow("tall") << QSize(200, 400) << QSize(84, 168);
    QTest::addRow("small stays") << QSize(100, 50) << QSize(100, 50);
}

void GifExportPanelTest::playsAFinishedPreview()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    const QString path = m_folder.filePath(QStringLiteral("preview-%1x%2.gif").arg(picture.width()).arg(picture.height()));
    const test::ToolRun made = test::runTool(QStringLiteral("ffmpeg"),
        {"-v", "error", "-y", "-f", "lavfi", "-i",
            QStringLiteral("testsrc=size=%1x%2:rate=10:duration=0.3").arg(picture.width()).arg(picture.height()),
            "-f", "gif", path});
    QVERIFY2(made.exitedCleanly, made.standardError.constData());

    GifDialog gif;
    // showGifPreview() is accepted only while a request is open, so the click has to come first,
    // as ignoresLateAnswers() shows from the other side.
    gif.previewButton()->click();
    gif.dialog.showGifPreview(path);
    QVERIFY(gif.picture()->isVisibleTo(&gif.dialog));
    QVERIFY(gif.picture()->movie());
    QCOMPARE(gif.picture()->movie()->fileName(), path);
    QCOMPARE(gif.picture()->movie()->scaledSize(), shown);
    QCOMPARE(gif.picture()->movie()->state(), QMovie::Running);
    QVERIFY(!gif.status()->isVisibleTo(&gif.dialog));
    QCOMPARE(gif.previewButton()->text(), QStringLiteral("Vorschau wiedergeben"));

    // The button plays it again; it stays loaded.
    gif.previewButton()->click();
    QCOMPARE(gif.requested.size(), 1);
    QCOMPARE(gif.picture()->movie()->state(), QMovie::Running);
    QCOMPARE(gif.cancelled.size(), 0);
    // Closing discards the shown preview.
    gif.dialog.accept();
    QCOMPARE(gif.cancelled.size(), 1);
    QVERIFY(!gif.picture()->isVisibleTo(&gif.dialog));
}

void GifExportPanelTest::reportsAnUnreadablePreview()
{
    // Begins with a GIF signature but has no picture data, so the failure comes from reading the
    // content and not from a missing file.
    const QString notGif = test::writeTemporaryFile(QStringLiteral("broken.gif"), "GIF89a but nothing more");
    GifDialog gif;
    gif.previewButton()->click();
    gif.dialog.showGifPreview(notGif);
    QCOMPARE(gif.status()->text(), QStringLiteral("GIF-Vorschau konnte nicht geöffnet werden."));
    QVERIFY(gif.status()->isVisibleTo(&gif.dialog));
    QVERIFY(!gif.picture()->isVisibleTo(&gif.dialog));
    // A file that cannot be opened ends the preview just as a cancellation does, with one signal.
    // The error text stays visible, and the next click starts a new request.
    QCOMPARE(gif.cancelled.size(), 1);

    gif.previewButton()->click();
    gif.dialog.showGifPreviewError(QStringLiteral("Die Vorschau ist fehlgeschlagen."));
    QCOMPARE(gif.status()->text(), QStringLiteral("Die Vorschau ist fehlgeschlagen."));
    QCOMPARE(gif.previewButton()->text(), QStringLiteral("Vorschau erstellen"));
    QCOMPARE(gif.cancelled.size(), 2);
}

ORVANTHELIX_TEST_MAIN(GifExportPanelTest)
#include "tst_gif_export_panel.moc"
