/*
 * Exercises VideoExportDialog without showing it. The tests build a dialog from a size, a
 * duration, a frame rate and a sound flag, reach its widgets by object name, change them and read
 * back texts, visibility and exportOptions(). Changes inside one dialog are checked right after
 * they are made, without an event loop. The saved settings outlive a dialog, which is why init()
 * empties them before every test function and data row, and why savesOnlyWhenAccepted() empties
 * them once more on its way.
 */
#include "support/TestMain.h"

#include "app/SettingsKeys.h"
#include "video/export/VideoExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QSettings>
#include <QSlider>
#include <QTest>

using namespace orvanthelix;

namespace {

QStringList itemTexts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

template<typename T>
T* child(const QWidget& dialog, const char* name)
{
    // findChild() searches the whole widget tree and returns null unless both name and type match,
    // so a widget of the wrong class counts as missing.
    return dialog.findChild<T*>(QLatin1String(name));
}

bool shownIn(const QWidget& dialog, const char* name)
{
    const QWidget* widget = child<QWidget>(dialog, name);
    // The dialog is not shown, so isVisible() would be false for all its children; isVisibleTo()
    // asks whether the widget would appear together with the dialog. A missing widget counts as
    // not shown.
    return widget && widget->isVisibleTo(&dialog);
}

} // namespace

class VideoExportDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void offersResolutions_data();
    void offersResolutions();
    void writesTheEstimate_data();
    void writesTheEstimate();
    void followsTheChoices();
    void saysWhenThereIsNoSound();
    void offersGifOnlyForAVideoWithDuration();
    void restoresTheSavedFormat_data();
    void restoresTheSavedFormat();
    void savesOnlyWhenAccepted();
};

void VideoExportDialogTest::init()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}

void VideoExportDialogTest::offersResolutions_data()
{
    QTest::addColumn<QSize>("composed");
    QTest::addColumn<QStringList>("items");
    // The 480p text comes from fitting 1920 × 1080 into 853 × 480: the width limits, giving about
    // 853 × 479.8, and both sides then go down to even numbers, 852 × 478. A preset as large as
    // the video, here 1080p, is not offered.
    QTest::addRow("1080p") << QSize(1920, 1080)
                           << QStringList{"Original (1920 × 1080)", "720p (1280 × 720)", "480p (852 × 478)"};
    QTest::addRow("portrait") << QSize(1080, 1920)
                              << QStringList{"Original (1080 × 1920)", "720p (720 × 1280)", "480p (478 × 852)"};
    // Odd sides of the original go up to the next even number, 1919 × 1079 to 1920 × 1080, whereas
    // the scaled sizes go down.
    QTest::addRow("odd sides") << QSize(1919, 1079)
                               << QStringList{"Original (1920 × 1080)", "720p (1280 × 720)", "480p (852 × 478)"};
    QTest::addRow("4K") << QSize(3840, 2160)
                        << QStringList{"Original (3840 × 2160)", "1440p (2560 × 1440)", "1080p (1920 × 1080)",
                               "720p (1280 × 720)", "480p (852 × 478)"};
    QTest::addRow("smaller than every preset") << QSize(320, 240) << QStringList{"Original (320 × 240)"};
}

void VideoExportDialogTest::offersResolutions()
{
    QFETCH(QSize, composed);
    QFETCH(QStringList, items);
    VideoExportDialog dialog(composed, 10000, 30, true);
    auto* resolution = child<QComboBox>(dialog, "videoExportResolution");
    QVERIFY(resolution);
    QCOMPARE(itemTexts(resolution), items);
    // An invalid QSize stands for the original size, which is the choice a new dialog starts with.
    QCOMPARE(dialog.exportOptions().resolution, QSize());
    if (resolution->count() > 1) {
        // The item asks for its preset's target, which the export fits the video into.
        resolution->setCurrentIndex(resolution->count() - 1);
        const QSize target = dialog.exportOptions().resolution;
        // The target is the preset's own 853 × 480, not the 852 × 478 of the item text. Comparing
        // the longer and the shorter side lets the portrait row share this check.
        QCOMPARE(qMax(target.width(), target.height()), 853);
        QCOMPARE(qMin(target.width(), target.height()), 480);
    }
}

void VideoExportDialogTest::writesTheEstimate_data()
{
    QTest::addColumn<qint64>("low");
    QTest::addColumn<qint64>("high");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    const QLocale german(QLocale::German, QLocale::Germany);
    // A megabyte is 1,000,000 bytes here: 5200000 gives 5.2 and keeps its decimal, while 29700000
    // gives 29.7, which is not below 10 and is rounded to 30.
    QTest::addRow("one decimal below 10 MB") << qint64(5200000) << qint64(29700000) << german
                                             << QStringLiteral("ca. 5,2–30 MB");
    QTest::addRow("English locale") << qint64(5200000) << qint64(29700000) << QLocale(QLocale::English)
                                    << QStringLiteral("ca. 5.2–30 MB");
    // The dot in 1.101 is the German thousands separator: 1101405952 bytes are about 1101 MB.
    QTest::addRow("large") << qint64(18957802) << qint64(1101405952) << german
                           << QStringLiteral("ca. 19–1.101 MB");
    QTest::addRow("no estimate") << qint64(0) << qint64(0) << german << QStringLiteral("Nicht verfügbar");
}

void VideoExportDialogTest::writesTheEstimate()
{
    QFETCH(qint64, low);
    QFETCH(qint64, high);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QCOMPARE(VideoExportDialog::estimateText({low, high}, locale), text);
}

void VideoExportDialogTest::followsTheChoices()
{
    VideoExportDialog dialog(QSize(1920, 1080), 60000, 30, true);
    auto* quality = child<QSlider>(dialog, "videoExportQuality");
    auto* qualityText = child<QLabel>(dialog, "videoExportQualityText");
    auto* estimate = child<QLabel>(dialog, "videoExportEstimate");
    auto* audio = child<QCheckBox>(dialog, "videoExportAudio");
    QVERIFY(quality && qualityText && estimate && audio);
    QCOMPARE(qualityText->text(), QStringLiteral("Hoch"));
    QCOMPARE(estimate->text(), QStringLiteral("ca. 19–101 MB"));

    quality->setValue(0);
    QCOMPARE(qualityText->text(), QStringLiteral("Niedrig"));
    QCOMPARE(dialog.exportOptions().quality, 0);
    // The expected text is built with the estimate functions themselves, so this checks that the
    // label follows the slider rather than the numbers.
    QCOMPARE(estimate->text(), VideoExportDialog::estimateText(
                                   estimateExportSize(QSize(1920, 1080), 60000, 30, true, dialog.exportOptions()),
                                   QLocale()));
    const QString withSound = estimate->text();
    audio->setChecked(false);
    QVERIFY(!dialog.exportOptions().audio);
    // withSound was read after the quality change, so the sound is the one choice that differs
    // between the two texts.
    QVERIFY(estimate->text() != withSound);

    // With a frame rate of 0 there is no estimate, and the label says so instead of showing a
    // range.
    VideoExportDialog noRate(QSize(1920, 1080), 60000, 0, true);
    QCOMPARE(child<QLabel>(noRate, "videoExportEstimate")->text(), QStringLiteral("Nicht verfügbar"));
}

void VideoExportDialogTest::saysWhenThereIsNoSound()
{
    VideoExportDialog silent(QSize(640, 360), 10000, 30, false);
    auto* audio = child<QCheckBox>(silent, "videoExportAudio");
    QVERIFY(audio);
    QVERIFY(!audio->isEnabled());
    QVERIFY(!audio->isChecked());
    QVERIFY(shownIn(silent, "videoExportAudioHint"));
    QCOMPARE(child<QLabel>(silent, "videoExportAudioHint")->text(), QStringLiteral("Dieses Video enthält keinen Ton."));
    QVERIFY(!silent.exportOptions().audio);

    VideoExportDialog withSound(QSize(640, 360), 10000, 30, true);
    QVERIFY(child<QCheckBox>(withSound, "videoExportAudio")->isEnabled());
    QVERIFY(withSound.exportOptions().audio);
    // With sound the hint is not merely hidden: no such label exists in the dialog.
    QVERIFY(!child<QLabel>(withSound, "videoExportAudioHint"));
}

void VideoExportDialogTest::offersGifOnlyForAVideoWithDuration()
{
    VideoExportDialog empty(QSize(640, 360), 0, 30, true);
    // A duration of 0 outweighs this call, so GIF stays off the list even when it is declared
    // available.
    empty.setGifAvailable(true);
    QVERIFY(!shownIn(empty, "videoExportFormat"));
    QVERIFY(!empty.isGifSelected());

    // No setGifAvailable() call is needed here: GIF is on offer from construction when the video
    // has a duration.
    VideoExportDialog dialog(QSize(640, 360), 10000, 30, true);
    QVERIFY(shownIn(dialog, "videoExportFormat"));
    auto* format = child<QComboBox>(dialog, "videoExportFormat");
    QCOMPARE(itemTexts(format), (QStringList{"MP4-Video", "Animiertes GIF"}));
    format->setCurrentIndex(1);
    QVERIFY(dialog.isGifSelected());
    QVERIFY(shownIn(dialog, "videoGifRange"));
    QVERIFY(!shownIn(dialog, "videoExportResolution"));

    // Withdrawn, GIF goes back to MP4.
    dialog.setGifAvailable(false);
    QVERIFY(!shownIn(dialog, "videoExportFormat"));
    // Hiding the list is not enough. A GIF choice left in it would still decide which options are
    // shown, so the index has to return to 0.
    QCOMPARE(format->currentIndex(), 0);
    QVERIFY(!dialog.isGifSelected());
    QVERIFY(shownIn(dialog, "videoExportResolution"));
    QVERIFY(!shownIn(dialog, "videoGifRange"));
}

void VideoExportDialogTest::restoresTheSavedFormat_data()
{
    QTest::addColumn<QVariant>("saved");
    QTest::addColumn<bool>("gifAllowed");
    QTest::addColumn<bool>("gifSelected");
    QTest::addRow("gif") << QVariant(QStringLiteral("gif")) << true << true;
    QTest::addRow("gif while GIF is not allowed") << QVariant(QStringLiteral("gif")) << false << false;
    QTest::addRow("mp4") << QVariant(QStringLiteral("mp4")) << true << false;
    // The saved word is matched with its case, so "GIF" falls back to MP4 just like an unknown
    // format.
    QTest::addRow("another case") << QVariant(QStringLiteral("GIF")) << true << false;
    QTest::addRow("unknown") << QVariant(QStringLiteral("webm")) << true << false;
    // An invalid QVariant makes the test write no key at all.
    QTest::addRow("nothing saved") << QVariant() << true << false;
}

void VideoExportDialogTest::restoresTheSavedFormat()
{
    QFETCH(QVariant, saved);
    QFETCH(bool, gifAllowed);
    QFETCH(bool, gifSelected);
    if (saved.isValid())
        QSettings().setValue(settingKeys::videoExportFormat, saved);

    // The editor withdraws GIF right after construction where it is not allowed.
    VideoExportDialog dialog(QSize(640, 360), 10000, 30, true);
    dialog.setGifAvailable(gifAllowed);
    QCOMPARE(dialog.isGifSelected(), gifSelected);
    QCOMPARE(shownIn(dialog, "videoGifRange"), gifSelected);
    // Allowed again later, the saved choice comes back.
    dialog.setGifAvailable(true);
    // The expectation comes from saved, not from gifSelected: in the row where GIF is not allowed
    // the check above wants false and this one true.
    QCOMPARE(dialog.isGifSelected(), saved == QVariant(QStringLiteral("gif")));
}

void VideoExportDialogTest::savesOnlyWhenAccepted()
{
    const auto stored = [] {
        QSettings settings;
        QStringList keys = settings.allKeys();
        // allKeys() promises no particular order, and the comparisons below are between whole
        // lists.
        keys.sort();
        return keys;
    };
    {
        VideoExportDialog dialog(QSize(640, 360), 10000, 30, true);
        child<QComboBox>(dialog, "videoExportFormat")->setCurrentIndex(1);
        dialog.reject();
        QVERIFY(stored().isEmpty());
    }
    {
        VideoExportDialog dialog(QSize(640, 360), 10000, 30, true);
        child<QComboBox>(dialog, "videoExportResolution")->setCurrentIndex(0);
        dialog.accept();
        // Accepting an MP4 export stores the format alone; neither the resolution nor any GIF
        // option is remembered.
        QCOMPARE(stored(), QStringList{"preferences/videoExport/format"});
        QCOMPARE(QSettings().value(settingKeys::videoExportFormat).toString(), QStringLiteral("mp4"));
    }
    {
        VideoExportDialog dialog(QSize(640, 360), 10000, 30, true);
        child<QComboBox>(dialog, "videoExportFormat")->setCurrentIndex(1);
        dialog.accept();
        // Accepting a GIF export adds its three options. The list is written in sorted order to
        // match stored().
        QCOMPARE(stored(),
            (QStringList{"preferences/videoExport/format", "preferences/videoExport/gif/fps",
                "preferences/videoExport/gif/longEdge", "preferences/videoExport/gif/loop"}));
        QCOMPARE(QSettings().value(settingKeys::videoExportFormat).toString(), QStringLiteral("gif"));
    }
    // Qt Test calls init() before the function, not between these blocks, and the accepted GIF
    // export has left four keys behind.
    init();
    {
        // Without GIF nothing is remembered.
        VideoExportDialog dialog(QSize(640, 360), 10000, 30, true);
        dialog.setGifAvailable(false);
        dialog.accept();
        QVERIFY(stored().isEmpty());
    }
}

ORVANTHELIX_TEST_MAIN(VideoExportDialogTest)
#include "tst_video_export_dialog.moc"
