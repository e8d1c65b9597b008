/*
 * Drives VideoCapturePanel through a PanelFixture on two simulated screens and checks the options
 * surface, the choices it stores and the recording options it hands over. A test sets capabilities
 * and stored settings first, then shows the panel, finds widgets by object name and operates them.
 * confirmOptions() moves the panel from Options to Preparing and delivers the options through the
 * fixture's prepared list; onPrepared() then starts the countdown. QSettings is the state shared
 * between the panel and the tests, so values written before show() act as earlier choices of the
 * user.
 */
#include "support/TestMain.h"

#include "PanelFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonObject>
#include <QLabel>

#include <cmath>
#include <limits>

using namespace orvanthelix;
using test::PanelFixture;
using Phase = VideoCapturePanel::Phase;

namespace {

// Takes the first argument of the latest prepared entry. The list must not be empty, so call this
// after a confirmOptions() that was accepted.
VideoRecordingOptions preparedOptions(const PanelFixture& fixture)
{
    return fixture.prepared.last().first().value<VideoRecordingOptions>();
}

// Builds the full notice from the source names in the order given: {"Bildschirm", "Mikrofon"}
// starts the text with "Aufgenommen werden: Bildschirm, Mikrofon." Because the whole text is
// compared, a missing, additional or reordered name fails the test.
QString noticeOf(const QStringList& names)
{
    return QStringLiteral("Aufgenommen werden: %1. Die Auswahl oben bestimmt, welche Quellen und Effekte beim Öffnen im "
                          "Editor aktiv sind.")
        .arg(names.join(QStringLiteral(", ")));
}

// Gives six switches the JSON shape of the options' metadata. The same shape serves for the
// choices of the user and for what is really recorded, so both can be compared as one object. The
// arguments are all bool: keep their order, since the compiler will not notice a swap.
QJsonObject metadataOf(bool cursor, bool webcam, bool systemAudio, bool microphone, bool clicks, bool shortcuts)
{
    return {{"cursor", cursor},         {"webcam", webcam}, {"systemAudio", systemAudio}, {"microphone", microphone},
            {"clickHighlight", clicks}, {"shortcutOverlay", shortcuts}};
}

QColor pixel(const QImage& image, const QPoint& point)
{
    return image.pixelColor(point);
}

} // namespace

class RecordingOptionsSurfaceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusedRegions_data();
    void refusedRegions();
    void theScreenWithTheLargestOverlap_data();
    void theScreenWithTheLargestOverlap();
    void surfaceCoversTheScreen();
    void freshSettingsChooseTheCursorAndFirstDevices();
    void choicesAreRememberedAndReadBack();
    void aDeviceNoLongerListedRecordsTheFirstEntry();
    void unavailableFeatures();
    void whatIsRecorded_data();
    void whatIsRecorded();
    void theNoticeFollowsEveryToggle();
    void noRecordingWithoutCapabilityOrPermission();
    void optionsBoxPlacement_data();
    void optionsBoxPlacement();
    void surfacePainting();
    void countdownDisc_data();
    void countdownDisc();
};

void RecordingOptionsSurfaceTest::refusedRegions_data()
{
    QTest::addColumn<QRectF>("region");
    QTest::addColumn<QString>("message");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const QString invalid = QStringLiteral("Der Aufnahmebereich ist ungültig.");
    QTest::newRow("empty") << QRectF(100, 100, 0, 50) << invalid;
    // A negative width is refused as it stands; the panel does not normalise it to a region
    // running from 60 to 100.
    QTest::newRow("negative size") << QRectF(100, 100, -40, 50) << invalid;
    QTest::newRow("not a number") << QRectF(nan, 100, 200, 50) << invalid;
    QTest::newRow("infinite width") << QRectF(100, 100, infinity, 50) << invalid;
    // 1e300 is finite, so a check for infinity and NaN alone would let it pass; it has to be
    // refused because it does not fit the int coordinates of a QRect.
    QTest::newRow("beyond integer range") << QRectF(1e300, 0, 10, 10) << invalid;
    // A valid rectangle that touches neither screen gets a different message from an invalid one.
    QTest::newRow("on no screen") << QRectF(5000, 100, 200, 100)
                                  << QStringLiteral("Der Aufnahmebildschirm ist nicht mehr verfügbar.");
    QTest::newRow("below the screens") << QRectF(100, 1500, 200, 100)
                                       << QStringLiteral("Der Aufnahmebildschirm ist nicht mehr verfügbar.");
}

void RecordingOptionsSurfaceTest::refusedRegions()
{
    QFETCH(QRectF, region);
    QFETCH(QString, message);
    PanelFixture fixture;
    fixture.panel->showOptions(region, QSize(200, 100), false, {});
    // A refusal reports one failure and leaves nothing behind: the phase stays Idle, no surface
    // exists and the presenter was not called.
    QCOMPARE(fixture.failures.count(), 1);
    QCOMPARE(fixture.failures.first().first().toString(), message);
    QCOMPARE(fixture.panel->phase(), Phase::Idle);
    QCOMPARE(fixture.surface(), nullptr);
    QVERIFY(fixture.calls.isEmpty());
}

void RecordingOptionsSurfaceTest::theScreenWithTheLargestOverlap_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<int>("screen");
    // Screen A ends at x 1919. A region from 1820 to 2019 has 100 columns on each screen, and the
    // tie goes to the first screen.
    QTest::newRow("equal overlap") << QRect(1820, 100, 200, 100) << 0;
    // Moved by one column, the region has 99 columns on A and 101 on B, so B wins although the
    // region starts on A.
    QTest::newRow("one column more on B") << QRect(1821, 100, 200, 100) << 1;
    QTest::newRow("only on B") << QRect(3000, 1200, 200, 100) << 1;
}

void RecordingOptionsSurfaceTest::theScreenWithTheLargestOverlap()
{
    QFETCH(QRect, region);
    QFETCH(int, screen);
    PanelFixture fixture;
    fixture.show(region);
    QCOMPARE(fixture.panel->recordingScreen(), QGuiApplication::screens().at(screen));
    QCOMPARE(fixture.calls.size(), 1);
    QCOMPARE(fixture.calls.first().screen, QGuiApplication::screens().at(screen));
    // The presenter receives the geometry of the whole screen, not that of the region.
    QCOMPARE(fixture.calls.first().geometry, QGuiApplication::screens().at(screen)->geometry());
}

void RecordingOptionsSurfaceTest::surfaceCoversTheScreen()
{
    PanelFixture fixture;
    // The region grows outwards to whole pixels: left 400.4 and top 300.6 go down to 400 and 300,
    // right 1199.6 and bottom 799.9 go up to 1200 and 800, which gives 800 × 500. Plain rounding
    // would move the top to 301 and cut off part of the selection.
    fixture.panel->showOptions(QRectF(400.4, 300.6, 799.2, 499.3), QSize(1599, 999), false, {});
    QCOMPARE(fixture.panel->phase(), Phase::Options);
    QCOMPARE(fixture.panel->options().region, QRect(400, 300, 800, 500));
    // The pixel size is kept as the caller passed it, even though it is not exactly twice the
    // region's 800 × 500.
    QCOMPARE(fixture.panel->options().pixelSize, QSize(1599, 999));
    QWidget* surface = fixture.surface();
    QVERIFY(surface->isVisible());
    QCOMPARE(surface->windowTitle(), QStringLiteral("Orvanthelix – Videoaufnahme"));
    // The surface itself holds the focus, not one of its buttons, so keys such as Enter reach the
    // surface first.
    QCOMPARE(surface->focusWidget(), surface);
    const test::PresentCall call = fixture.calls.first();
    QCOMPARE(call.window, QStringLiteral("videoCaptureSurface"));
    QVERIFY(call.activate);
    QCOMPARE(fixture.child("videoOptionsBox")->width(), 590);
    QCOMPARE(fixture.child<QLabel>("videoCaptureSourceNotice")->text(), noticeOf({"Bildschirm", "Mauszeiger"}));
    const QList<QLabel*> labels = fixture.child("videoOptionsBox")->findChildren<QLabel*>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text() == QStringLiteral("1599 × 999 Pixel · 3 Sekunden Countdown\nBeenden über Orvanthelix im "
                                               "Infobereich oder das Kürzel „Editor zeigen“.");
    }));

    // Presented directly, without the presenter.
    fixture.panel->showOptions(QRectF(2000, 100, 300, 200), QSize(), true, {});
    QCOMPARE(fixture.calls.size(), 1);
    QVERIFY(fixture.surface()->isVisible());
    QCOMPARE(fixture.surface()->geometry(), test::screenB()->geometry());

    // Without a presenter the surface cannot be shown.
    fixture.panel->setPresenter({});
    fixture.show();
    QCOMPARE(fixture.failures.last().first().toString(),
             QStringLiteral("Die Videoaufnahme kann auf diesem Bildschirm nicht angezeigt werden."));
    // The failed attempt also takes down the surface that was visible a moment ago.
    QCOMPARE(fixture.panel->phase(), Phase::Idle);
    QCOMPARE(fixture.surface(), nullptr);
}

void RecordingOptionsSurfaceTest::freshSettingsChooseTheCursorAndFirstDevices()
{
    PanelFixture fixture;
    fixture.show();
    // With nothing stored, the cursor is the one source that starts switched on.
    QVERIFY(fixture.child<QToolButton>("videoCursor")->isChecked());
    for (const char* name : {"videoWebcam", "videoSystemAudio", "videoMicrophone"})
        QVERIFY2(!fixture.child<QToolButton>(name)->isChecked(), name);
    QVERIFY(!fixture.child<QCheckBox>("videoClickHighlight")->isChecked());
    QVERIFY(!fixture.child<QCheckBox>("videoShortcutOverlay")->isChecked());
    for (const char* name : {"videoWebcamDevice", "videoSystemAudioDevice", "videoMicrophoneDevice"}) {
        auto* combo = fixture.child<QComboBox>(name);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->currentIndex(), 0);
        // The device lists can be used while their sources are still switched off, so a device may
        // be chosen first.
        QVERIFY(combo->isEnabled());
    }
    QCOMPARE(fixture.child<QComboBox>("videoWebcamDevice")->accessibleName(), QStringLiteral("Webcam – Gerät"));
    // Showing stores nothing.
    QVERIFY(QSettings().allKeys().isEmpty());
}

void RecordingOptionsSurfaceTest::choicesAreRememberedAndReadBack()
{
    PanelFixture fixture;
    fixture.show();
    // The cursor starts on and the webcam off, so the same click stores false for one and true for
    // the other.
    QTest::mouseClick(fixture.child<QToolButton>("videoCursor"), Qt::LeftButton);
    QTest::mouseClick(fixture.child<QToolButton>("videoWebcam"), Qt::LeftButton);
    fixture.child<QCheckBox>("videoShortcutOverlay")->click();
    auto* microphones = fixture.child<QComboBox>("videoMicrophoneDevice");
    microphones->setCurrentIndex(1);
    // QComboBox emits activated() for a choice made by the user, not for setCurrentIndex().
    // Without this line the panel would not learn of the choice and nothing would be stored.
    Q_EMIT microphones->activated(1);
    QSettings settings;
    QCOMPARE(settings.value("videoCapture/cursor").toBool(), false);
    QCOMPARE(settings.value("videoCapture/webcam").toBool(), true);
    QCOMPARE(settings.value("videoCapture/shortcutOverlay").toBool(), true);
    // The id of the device is stored, not its index, so the choice does not depend on the position
    // in the list.
    QCOMPARE(settings.value("videoCapture/microphoneDevice").toString(), QStringLiteral("mic-jack"));
    // A switch that was not touched is not written, so it keeps following the default.
    QVERIFY(!settings.contains("videoCapture/systemAudio"));
    // The panel's options follow at once: a refresh keeps the choices.
    fixture.panel->setCapabilities(test::fullCapabilities());
    QVERIFY(!fixture.child<QToolButton>("videoCursor")->isChecked());
    QVERIFY(fixture.child<QToolButton>("videoWebcam")->isChecked());

    // Starts over with the same panel: after reset() a new show() must bring back the stored
    // choices, with "mic-jack" found again at index 1.
    fixture.panel->reset();
    fixture.show();
    QVERIFY(!fixture.child<QToolButton>("videoCursor")->isChecked());
    QVERIFY(fixture.child<QToolButton>("videoWebcam")->isChecked());
    QVERIFY(fixture.child<QCheckBox>("videoShortcutOverlay")->isChecked());
    QCOMPARE(fixture.child<QComboBox>("videoMicrophoneDevice")->currentIndex(), 1);
}

void RecordingOptionsSurfaceTest::aDeviceNoLongerListedRecordsTheFirstEntry()
{
    PanelFixture fixture;
    // These values have to be stored before show(), because the surface takes its first state from
    // them.
    QSettings().setValue("videoCapture/webcam", true);
    QSettings().setValue("videoCapture/webcamDevice", "/dev/video9");
    QSettings().setValue("videoCapture/systemAudioDevice", "HDMI.MONITOR"); // ids match exactly
    fixture.show();
    QCOMPARE(fixture.child<QComboBox>("videoWebcamDevice")->currentIndex(), 0);
    QCOMPARE(fixture.child<QComboBox>("videoSystemAudioDevice")->currentIndex(), 0);
    fixture.panel->confirmOptions();
    const VideoRecordingOptions options = preparedOptions(fixture);
    QVERIFY(options.webcam);
    // The options name the device that the list shows, not the stored id that is no longer found.
    QCOMPARE(options.webcamDevice, QStringLiteral("/dev/video0"));
    QCOMPARE(options.systemAudioDevice, QStringLiteral("default"));
    // The microphone is switched off here, yet its device is filled in. Whoever reads the options
    // has to look at the switch and not at whether a device is named.
    QCOMPARE(options.microphoneDevice, QStringLiteral("mic-usb"));
}

void RecordingOptionsSurfaceTest::unavailableFeatures()
{
    PanelFixture fixture;
    VideoRecordingCapabilities capabilities = test::fullCapabilities();
    // An empty camera list is enough to make the webcam unavailable; the other features are taken
    // away through their own flags.
    capabilities.cameras.clear();
    capabilities.systemAudio = false;
    capabilities.shortcutOverlay = false;
    capabilities.shortcutOverlayNote = QStringLiteral("Nicht in dieser Sitzung.");
    capabilities.separateCursor = false;
    fixture.panel->setCapabilities(capabilities);
    // Both features are stored as switched on, so the unchecked buttons below show that a missing
    // capability outweighs the stored choice.
    QSettings().setValue("videoCapture/webcam", true);
    QSettings().setValue("videoCapture/shortcutOverlay", true);
    fixture.show();

    auto* webcam = fixture.child<QToolButton>("videoWebcam");
    auto* cameras = fixture.child<QComboBox>("videoWebcamDevice");
    QVERIFY(!webcam->isEnabled());
    QVERIFY(!webcam->isChecked());
    QCOMPARE(webcam->toolTip(), QStringLiteral("Webcam – nicht verfügbar"));
    QCOMPARE(cameras->count(), 1);
    QCOMPARE(cameras->itemText(0), QStringLiteral("Kein Gerät verfügbar"));
    QVERIFY(!cameras->isEnabled());
    QCOMPARE(fixture.child<QToolButton>("videoSystemAudio")->toolTip(), QStringLiteral("Systemton – nicht verfügbar"));
    // System audio is unavailable but its two devices remain listed; the list is merely disabled.
    // The placeholder entry is for a list without devices, as with the cameras above.
    QVERIFY(fixture.child<QComboBox>("videoSystemAudioDevice")->count() == 2);
    QVERIFY(!fixture.child<QComboBox>("videoSystemAudioDevice")->isEnabled());
    QCOMPARE(fixture.child<QToolButton>("videoMicrophone")->toolTip(),
             QStringLiteral("Mikrofon beim Öffnen im Editor abspielen."));
    // A cursor that cannot be recorded separately stays available; what changes is the explanation
    // in its tooltip.
    QCOMPARE(fixture.child<QToolButton>("videoCursor")->toolTip(),
             QStringLiteral("Das System kann den Mauszeiger nur direkt ins Videobild aufnehmen."));
    auto* shortcuts = fixture.child<QCheckBox>("videoShortcutOverlay");
    QVERIFY(!shortcuts->isEnabled());
    QVERIFY(!shortcuts->isChecked());
    QCOMPARE(shortcuts->toolTip(), QStringLiteral("Nicht in dieser Sitzung."));
    QCOMPARE(fixture.child<QCheckBox>("videoClickHighlight")->toolTip(),
             QStringLiteral("Ein Ring zeigt im Video, wo im Aufnahmebereich geklickt wurde."));

    // Choosing the empty entry remembers nothing.
    Q_EMIT cameras->activated(0);
    QVERIFY(!QSettings().contains("videoCapture/webcamDevice"));

    fixture.panel->confirmOptions();
    const VideoRecordingOptions options = preparedOptions(fixture);
    // What is handed over follows the capabilities, although the settings still say true for both
    // features.
    QVERIFY(!options.webcam);
    QVERIFY(options.webcamDevice.isEmpty());
    QVERIFY(!options.shortcutOverlay);

    // Now the cursor cannot be recorded at all. It shows as unchecked even though nothing is
    // stored for it and its default is on.
    capabilities.cursor = false;
    fixture.panel->setCapabilities(capabilities);
    fixture.show();
    QCOMPARE(fixture.child<QToolButton>("videoCursor")->toolTip(),
             QStringLiteral("Der Mauszeiger kann in dieser Sitzung nicht aufgenommen werden."));
    QVERIFY(!fixture.child<QToolButton>("videoCursor")->isChecked());
}

// Each row pairs the stored choices with two results: metadata holds what the user chose as far as
// it is available, recorded holds what the recording takes in. They differ in the first row, where
// a cursor that can be recorded separately is recorded although it is switched off. The notice
// names what is recorded.
void RecordingOptionsSurfaceTest::whatIsRecorded_data()
{
    QTest::addColumn<QStringList>("switchedOn"); // settings keys under "videoCapture/" set true
    QTest::addColumn<bool>("separateCursor");
    QTest::addColumn<bool>("microphoneListed");
    QTest::addColumn<QJsonObject>("metadata");
    QTest::addColumn<QJsonObject>("recorded"); // the six switches of the prepared options
    QTest::addColumn<QStringList>("named");

    const QStringList none;
    const QStringList all{"cursor", "webcam", "systemAudio", "microphone", "clickHighlight", "shortcutOverlay"};
    const QStringList screenAndCursor{"Bildschirm", "Mauszeiger"};
    // The cursor is the exception among the switched-off sources: webcam, sound, clicks and
    // shortcuts are available too, but stay out of the recording.
    QTest::newRow("all available, all off")
        << QStringList({"cursorOff"}) << true << true << metadataOf(false, false, false, false, false, false)
        << metadataOf(true, false, false, false, false, false) << screenAndCursor;
    QTest::newRow("all on") << all << true << true << metadataOf(true, true, true, true, true, true)
                            << metadataOf(true, true, true, true, true, true)
                            << QStringList({"Bildschirm", "Mauszeiger", "Webcam", "Systemton", "Mikrofon",
                                            "Mausklicks", "Tastenkürzel"});
    QTest::newRow("webcam and clicks") << QStringList({"webcam", "clickHighlight"}) << true << true
                                       << metadataOf(true, true, false, false, true, false)
                                       << metadataOf(true, true, false, false, true, false)
                                       << QStringList({"Bildschirm", "Mauszeiger", "Webcam", "Mausklicks"});
    // With a cursor drawn into the picture, off has to mean not recorded, since it could not be
    // hidden afterwards. The notice therefore leaves out "Mauszeiger".
    QTest::newRow("cursor off, drawn into the picture")
        << QStringList({"cursorOff", "systemAudio"}) << false << true
        << metadataOf(false, false, true, false, false, false) << metadataOf(false, false, true, false, false, false)
        << QStringList({"Bildschirm", "Systemton"});
    // A source without a device drops out of the metadata as well, so a stored wish alone does not
    // claim a microphone track.
    QTest::newRow("microphone chosen but none listed")
        << QStringList({"microphone"}) << true << false << metadataOf(true, false, false, false, false, false)
        << metadataOf(true, false, false, false, false, false) << screenAndCursor;
}

void RecordingOptionsSurfaceTest::whatIsRecorded()
{
    QFETCH(QStringList, switchedOn);
    QFETCH(bool, separateCursor);
    QFETCH(bool, microphoneListed);
    QFETCH(QJsonObject, metadata);
    QFETCH(QJsonObject, recorded);
    QFETCH(QStringList, named);
    PanelFixture fixture;
    VideoRecordingCapabilities capabilities = test::fullCapabilities();
    capabilities.separateCursor = separateCursor;
    if (!microphoneListed)
        capabilities.microphones.clear();
    fixture.panel->setCapabilities(capabilities);
    QSettings settings;
    for (const QString& key : switchedOn) {
        // "cursorOff" is a mark of this table, not a settings key. The cursor is on by default, so
        // its row has to store false, while the other switches are off by default and are stored
        // as true.
        if (key == QLatin1String("cursorOff"))
            settings.setValue("videoCapture/cursor", false);
        else
            settings.setValue("videoCapture/" + key, true);
    }
    fixture.show();
    QCOMPARE(fixture.child<QLabel>("videoCaptureSourceNotice")->text(), noticeOf(named));
    // The record button carries the same sentence as its accessible description, so a screen
    // reader announces what will be recorded.
    QCOMPARE(fixture.child<QToolButton>("videoRecord")->accessibleDescription(), noticeOf(named));

    fixture.panel->confirmOptions();
    QCOMPARE(fixture.prepared.count(), 1);
    const VideoRecordingOptions options = preparedOptions(fixture);
    QCOMPARE(options.metadata, metadata);
    // Puts the six separate fields into the shape of the metadata, so that one comparison covers
    // them all.
    const QJsonObject switches = metadataOf(options.cursor, options.webcam, options.systemAudio, options.microphone,
                                            options.clickHighlight, options.shortcutOverlay);
    QCOMPARE(switches, recorded);
    QCOMPARE(options.region, test::kRegionOnA);
    QCOMPARE(options.pixelSize, test::kRegionOnA.size());
    QCOMPARE(fixture.panel->phase(), Phase::Preparing);
}

void RecordingOptionsSurfaceTest::theNoticeFollowsEveryToggle()
{
    PanelFixture fixture;
    VideoRecordingCapabilities capabilities = test::fullCapabilities();
    // Needed for the first step below: a cursor that can be recorded separately would stay in the
    // notice after being switched off.
    capabilities.separateCursor = false;
    fixture.panel->setCapabilities(capabilities);
    fixture.show();
    auto* notice = fixture.child<QLabel>("videoCaptureSourceNotice");
    QTest::mouseClick(fixture.child<QToolButton>("videoCursor"), Qt::LeftButton);
    QCOMPARE(notice->text(), noticeOf({"Bildschirm"}));
    QTest::mouseClick(fixture.child<QToolButton>("videoMicrophone"), Qt::LeftButton);
    QCOMPARE(notice->text(), noticeOf({"Bildschirm", "Mikrofon"}));
    fixture.child<QCheckBox>("videoClickHighlight")->click();
    QCOMPARE(notice->text(), noticeOf({"Bildschirm", "Mikrofon", "Mausklicks"}));
    // Switching off a source in the middle removes its name alone and leaves the order of the
    // others unchanged.
    QTest::mouseClick(fixture.child<QToolButton>("videoMicrophone"), Qt::LeftButton);
    QCOMPARE(notice->text(), noticeOf({"Bildschirm", "Mausklicks"}));
}

void RecordingOptionsSurfaceTest::noRecordingWithoutCapabilityOrPermission()
{
    PanelFixture fixture;
    // A default-constructed capabilities object stands for a system that cannot record. Its
    // description is shown in the options box as the reason.
    VideoRecordingCapabilities unavailable;
    unavailable.description = QStringLiteral("Für Videoaufnahmen wird ffmpeg benötigt.");
    fixture.panel->setCapabilities(unavailable);
    fixture.show();
    auto* record = fixture.child<QToolButton>("videoRecord");
    QVERIFY(!record->isEnabled());
    const QList<QLabel*> labels = fixture.child("videoOptionsBox")->findChildren<QLabel*>();
    QVERIFY(std::any_of(labels.begin(), labels.end(),
                        [&](const QLabel* label) { return label->text() == unavailable.description; }));
    // Enter has to respect the disabled button too, because the key goes to the surface and not to
    // the button.
    QTest::keyClick(fixture.surface(), Qt::Key_Enter);
    QCOMPARE(fixture.prepared.count(), 0);

    // Capabilities arriving later enable it.
    fixture.panel->setCapabilities(test::fullCapabilities());
    QVERIFY(record->isEnabled());
    // Permission is a second condition beside the capabilities. When it is refused, the panel
    // stays in Options, so the same key works as soon as permission is given.
    fixture.permitted = false;
    QTest::keyClick(fixture.surface(), Qt::Key_Enter);
    QCOMPARE(fixture.prepared.count(), 0);
    QCOMPARE(fixture.panel->phase(), Phase::Options);
    fixture.permitted = true;
    QTest::keyClick(fixture.surface(), Qt::Key_Enter);
    QCOMPARE(fixture.prepared.count(), 1);
}

void RecordingOptionsSurfaceTest::optionsBoxPlacement_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<bool>("above");
    QTest::newRow("room below") << test::kRegionOnA << false;
    // 700 + 380 is 1080, the lower edge of screen A, so nothing is left below the region and the
    // box has to go above it.
    QTest::newRow("touching the bottom") << QRect(400, 700, 800, 380) << true;
    // 1000 + 440 is 1440. B reaches further down than A, so the room has to be measured on the
    // screen of the region.
    QTest::newRow("touching the bottom of B") << QRect(2400, 1000, 800, 440) << true;
}

void RecordingOptionsSurfaceTest::optionsBoxPlacement()
{
    QFETCH(QRect, region);
    QFETCH(bool, above);
    PanelFixture fixture;
    fixture.show(region);
    // The box is placed in coordinates of the surface, which begins at the corner of its screen.
    // On B, which starts at x 1920, a region at x 2400 therefore has the local x 480.
    const QRect local = region.translated(-fixture.panel->recordingScreen()->geometry().topLeft());
    const QRect box = fixture.child("videoOptionsBox")->geometry();
    if (above)
        QCOMPARE(box.bottom(), local.top() - 13);
    else
        QCOMPARE(box.top(), local.bottom() + 12);
    // 295 is half the box width of 590. For a local region from x 400 to 1199 the integer centre
    // is 799, so the box starts at 504.
    QCOMPARE(box.left(), local.center().x() - 295);
}

void RecordingOptionsSurfaceTest::surfacePainting()
{
    PanelFixture fixture;
    fixture.show();
    // ARGB32 holds colours that are not multiplied by alpha, so the pixels can be compared with
    // plain QColor values.
    const QImage image = fixture.surface()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect region = test::kRegionOnA;
    QCOMPARE(pixel(image, {5, 5}), QColor(0, 0, 0, 60));
    QCOMPARE(pixel(image, {1900, 1000}), QColor(0, 0, 0, 60));
    // This point and the corner points inside keep 3 pixels away from the region's corners, so
    // that the frame does not affect them.
    QCOMPARE(pixel(image, region.topLeft() - QPoint(3, 3)), QColor(0, 0, 0, 60));
    // Inside the region the surface is fully transparent, so the user sees the selected part
    // without the dimming.
    for (const QPoint& inside : {region.center(), region.topLeft() + QPoint(3, 3), region.bottomRight() - QPoint(3, 3)})
        QCOMPARE(pixel(image, inside).alpha(), 0);
    // The dashed frame: orange dashes with gaps along the top edge.
    int orange = 0;
    int gaps = 0;
    // Counts along the edge rather than checking fixed positions, so the test does not depend on
    // where a dash begins. The corners are skipped, and a pixel that is not clearly orange counts
    // as a gap. Requiring both counts tells a dashed line from a solid one and from none.
    for (int x = region.left() + 2; x < region.right() - 2; ++x) {
        const QColor edge = pixel(image, {x, region.top()});
        if (edge.alpha() > 100 && edge.red() > 200 && edge.green() > 120 && edge.blue() < 90)
            ++orange;
        else
            ++gaps;
    }
    QVERIFY2(orange > 400 && gaps > 50, qPrintable(QStringLiteral("%1 orange, %2 gaps").arg(orange).arg(gaps)));
}

// At 40 % the dark colour adds 6, 8 and 11 to the 60 % of red that remain: 153 + 6 is 159 for red,
// while green and blue come from the dark colour alone. Without a backdrop 40 % becomes the alpha,
// 0.4 × 255 = 102.
void RecordingOptionsSurfaceTest::countdownDisc_data()
{
    QTest::addColumn<bool>("backdrop");
    QTest::addColumn<QColor>("centre");
    // Red beneath, darkened by (15, 20, 28) at 40 %; without a backdrop the dark alone.
    QTest::newRow("blurred backdrop") << true << QColor(159, 8, 11, 255);
    QTest::newRow("no backdrop") << false << QColor(15, 20, 28, 102);
}

void RecordingOptionsSurfaceTest::countdownDisc()
{
    QFETCH(bool, backdrop);
    QFETCH(QColor, centre);
    PanelFixture fixture;
    QImage frozen;
    if (backdrop) {
        // The frozen picture has twice the size of the region, as on a screen with a scale of 2,
        // so the disc has to convert from region to image pixels.
        frozen = QImage(test::kRegionOnA.size() * 2, QImage::Format_RGB32);
        frozen.fill(Qt::red);
    }
    // Without a backdrop both the image and its size are empty, and the panel still accepts the
    // region.
    fixture.panel->showOptions(QRectF(test::kRegionOnA), frozen.size(), false, frozen);
    auto* disc = fixture.child<QLabel>("videoCountdown");
    QVERIFY(!disc->isVisible());
    fixture.panel->confirmOptions();
    // The countdown waits for this call: confirmOptions() alone only starts the preparation.
    fixture.panel->onPrepared();
    QVERIFY(disc->isVisible());
    // The disc measures 132 pixels and is centred on the region, hence the offset of 66.
    QCOMPARE(disc->geometry(), QRect(test::kRegionOnA.center() - QPoint(66, 66), QSize(132, 132)));

    const QImage image = disc->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor middle = pixel(image, {66, 20}); // inside the disc, away from the digit
    // The tolerance of 2 leaves room for rounding in the blur and in the alpha conversion.
    QVERIFY2(std::abs(middle.red() - centre.red()) <= 2 && std::abs(middle.green() - centre.green()) <= 2
                 && std::abs(middle.blue() - centre.blue()) <= 2 && std::abs(middle.alpha() - centre.alpha()) <= 2,
             qPrintable(middle.name(QColor::HexArgb)));
    // The corners lie about 90 pixels from the centre, outside the radius of 66, and have to be
    // transparent so that a disc is seen and not a square.
    QCOMPARE(pixel(image, {2, 2}).alpha(), 0);
    QCOMPARE(pixel(image, {129, 129}).alpha(), 0);

    // The surface itself paints nothing during the countdown.
    const QImage surface = fixture.surface()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(pixel(surface, {5, 5}).alpha(), 0);
}

// The expected numbers in this test depend on this layout: screen A on the left with its lower
// edge at 1080, and screen B beginning at x 1920 and reaching down to 1440.
ORVANTHELIX_TEST_MAIN_WITH_SCREENS(RecordingOptionsSurfaceTest, orvanthelix::test::kTwoScreens)
#include "tst_recording_options_surface.moc"
