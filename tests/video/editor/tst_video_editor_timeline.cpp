// The timeline pane of the editor on generated recordings: which rows show
// and how high they are, the row boxes, the audio rows and their toggle, the
// zoom at the pointer, the pane height by keys, the pinned top row, and the
// clip marks across rows with the edits they lead to.

#include "support/TestMain.h"

#include "AnsweringPrompts.h"
#include "VideoEditorFixture.h"
#include "support/FixtureVideo.h"

#include "app/SettingsKeys.h"
#include "video/editor/VideoEditorSplitter.h"
#include "video/editor/VideoTimelineHandle.h"
#include "video/widgets/VideoAudioTrack.h"
#include "video/widgets/VideoFilmstrip.h"
#include "video/widgets/VideoZoomTrack.h"

#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Runs the event loop until the editor is no longer busy, for 30 seconds at most. A timeout gives
// false, so the result has to be checked.
bool loadEnded(const VideoEditor& editor)
{
    return QTest::qWaitFor([&] { return !editor.isEditingBusy(); }, 30000);
}

// The editor's row boxes: the parents of the row buttons.
QList<QWidget*> rowBoxes(const VideoEditor& editor)
{
    QList<QWidget*> boxes;
    for (QToolButton* button : editor.findChildren<QToolButton*>()) {
        const QString name = button->objectName();
        // A box that holds both buttons is met twice in this loop; the contains() test keeps it in
        // the list once.
        if ((name == QLatin1String("videoAddTrack") || name == QLatin1String("videoRemoveEmptyTrack"))
            && !boxes.contains(button->parentWidget()))
            boxes.append(button->parentWidget());
    }
    return boxes;
}

QScrollArea* rowsArea(const VideoEditor& editor)
{
    return named<QScrollArea>(editor, "videoFilmstripScroll");
}

// findChildren() follows the object tree, not the screen. Hidden strips are dropped and the rest
// sorted by y, so at(0) is the top row.
QList<VideoFilmstrip*> shownStrips(const VideoEditor& editor)
{
    QList<VideoFilmstrip*> strips;
    for (VideoFilmstrip* strip : editor.findChildren<VideoFilmstrip*>()) {
        if (strip->isVisible())
            strips.append(strip);
    }
    std::sort(strips.begin(), strips.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    return strips;
}

// Runs the layouts that are due.
void settle()
{
    // One round can post events for the next, such as a layout request after a rebuild, so a few
    // rounds are run. The deferred deletes are sent by hand because processEvents() may leave them
    // pending, and rowBoxes() would then still find replaced boxes.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        // Replaced row boxes go with deleteLater.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

// Most tests load one of two recordings through open(), act by a click, a key or a signal emitted
// on a lane, and then read geometry, undo texts or stored settings. Emitting the lane signals
// directly leaves mouse handling out and tests what the editor makes of a request. After a change
// of rows, settle() has to run before sizes and boxes are read.
class VideoEditorTimelineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void withoutAVideo();
    void audioRowsFollowTheToggle();
    void showingAudioRowsAddsATrack();
    void twoVideoRowsAndTwoZoomLanes();
    void theOnlyEmptyMainTrackStays();
    void wheelZoomKeepsTheTimeUnderThePointer();
    void handleKeysChangeTheStoredHeight();
    void storedPaneHeight_data();
    void storedPaneHeight();
    void laneRequestsBecomeEdits();
    void scrollingKeepsTheTopRow();
    void rowButtonsAndHandlesEdit();
    void audioMarksFollowTheAudioRows();

private:
    bool open(VideoEditor& editor, const QString& path);

    // Removes its directory when destroyed, so it has to live as long as the recordings in it are
    // in use.
    QTemporaryDir m_folder;
    QString m_withSound;
    // Has a microphone sound, but its recording options say the microphone was off; the audio rows
    // therefore start hidden.
    QString m_mutedMicrophone;
};

void VideoEditorTimelineTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    FixtureVideoSpec sound;
    sound.sounds = {{kFixtureSystemAudio, false}};
    sound.recordingOptions = fixtureRecordingOptions();
    m_withSound = makeFixtureVideo(m_folder.filePath(QStringLiteral("sound.mp4")), sound);
    FixtureVideoSpec muted;
    muted.sounds = {{kFixtureMicrophone, false}};
    // The option is what separates this file from the first one: showingAudioRowsAddsATrack()
    // needs a toggle that starts unchecked.
    muted.recordingOptions = fixtureRecordingOptions({{QStringLiteral("microphone"), false}});
    m_mutedMicrophone = makeFixtureVideo(m_folder.filePath(QStringLiteral("muted.mp4")), muted);
    // An empty path counts as a failed recording. A failure in initTestCase() makes Qt Test skip
    // the test functions, which could not work without the files.
    QVERIFY(!m_withSound.isEmpty() && !m_mutedMicrophone.isEmpty());
}

void VideoEditorTimelineTest::init()
{
    // Tests here leave an audio row setting and a pane height in QSettings, and either would
    // change what the next editor shows. Qt Test runs this before each data row too.
    clearSettings();
}

bool VideoEditorTimelineTest::open(VideoEditor& editor, const QString& path)
{
    answerPrompts(editor);
    // A fixed size keeps pane heights comparable between editors; storedPaneHeight() compares the
    // height in one editor with that in another.
    editor.resize(1200, 900);
    // The order matters: the editor is shown, then the file opened, then the end of loading
    // awaited. The first step that fails ends the chain and gives false.
    if (!showEditor(editor) || !editor.openVideo(path) || !loadEnded(editor))
        return false;
    // Callers read heights and positions right after open(), so the layouts have to be done by
    // then.
    settle();
    return true;
}

void VideoEditorTimelineTest::withoutAVideo()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    settle();
    auto* strip = named<VideoFilmstrip>(editor, "videoFilmstrip");
    // With no audio rows below it the strip gets 112 px; audioRowsFollowTheToggle() sees 90 px
    // while they show.
    QCOMPARE(strip->height(), 112);
    QVERIFY(strip->showsRuler() && strip->showsCutHandles());
    QVERIFY(rowBoxes(editor).isEmpty());
    QVERIFY(!named<QWidget>(editor, "videoCutMarkerRow")->isVisible());
    QVERIFY(!named<QWidget>(editor, "videoAudioTrackToggle")->isVisible());
    const int viewport = rowsArea(editor)->viewport()->width();
    // The contents fill the viewport but do not go below 300 px: a viewport of 900 gives 900, one
    // of 250 gives 300.
    QCOMPARE(named<QWidget>(editor, "videoTimelineContents")->width(), std::max(300, viewport));
}

void VideoEditorTimelineTest::audioRowsFollowTheToggle()
{
    VideoEditor editor;
    QVERIFY(open(editor, m_withSound));
    // The recording's own sound shows its rows.
    auto* toggle = named<QToolButton>(editor, "videoAudioTrackToggle");
    QVERIFY(toggle->isVisible() && toggle->isChecked());
    QCOMPARE(toggle->toolTip(), QStringLiteral("Audiospur ausblenden"));
    auto* strip = named<VideoFilmstrip>(editor, "videoFilmstrip");
    auto* audio = named<VideoAudioTrack>(editor, "videoAudioTrack");
    auto* cuts = named<QWidget>(editor, "videoCutMarkerRow");
    QVERIFY(audio->isVisible() && cuts->isVisible());
    QCOMPARE(strip->height(), 90);
    QCOMPARE(audio->height(), 60);
    QCOMPARE(cuts->height(), 18);
    QVERIFY(strip->y() < audio->y() && audio->y() < cuts->y());
    // Three rows with a gap of 4 px between neighbours: 90 + 60 + 18 + 8 = 176.
    QCOMPARE(named<QWidget>(editor, "videoTimelineContents")->height(), 90 + 60 + 18 + 2 * 4);

    toggle->click();
    settle();
    QVERIFY(!toggle->isChecked());
    QVERIFY(!audio->isVisible() && !cuts->isVisible());
    // The strip takes back its full height once it stands alone, as in withoutAVideo().
    QCOMPARE(strip->height(), 112);
    QVERIFY(strip->showsCutHandles());
    QCOMPARE(QSettings().value(settingKeys::videoAudioTrackVisible).toBool(), false);
    // Hiding rows is no edit.
    QVERIFY(!editor.hasUnsavedEdits());
}

void VideoEditorTimelineTest::showingAudioRowsAddsATrack()
{
    VideoEditor editor;
    // Depends on the microphone being marked as off in the recording; with the other file the
    // toggle would start checked.
    QVERIFY(open(editor, m_mutedMicrophone));
    auto* toggle = named<QToolButton>(editor, "videoAudioTrackToggle");
    QVERIFY(!toggle->isChecked());
    QVERIFY(!named<QWidget>(editor, "videoAudioTrack")->isVisible());

    toggle->click();
    settle();
    QVERIFY(toggle->isChecked());
    // Showing the rows here also changes the timeline, so it has to land on the undo stack, unlike
    // hiding them in audioRowsFollowTheToggle().
    QCOMPARE(editor.timeline().undoStack()->undoText(), QStringLiteral("Spur hinzufügen"));
    int shownAudioRows = 0;
    // Counts visible lanes with this object name; the comparison adds 0 or 1 per lane. One click
    // has to give exactly one row.
    for (VideoAudioTrack* lane : editor.findChildren<VideoAudioTrack*>())
        shownAudioRows += lane->isVisible() && lane->objectName() == QLatin1String("videoAudioTrack");
    QCOMPARE(shownAudioRows, 1);
    QCOMPARE(QSettings().value(settingKeys::videoAudioTrackVisible).toBool(), true);
}

void VideoEditorTimelineTest::twoVideoRowsAndTwoZoomLanes()
{
    VideoEditor editor;
    QVERIFY(open(editor, m_withSound));
    VideoTimeline& timeline = editor.timeline();
    QVERIFY(timeline.addTrack(MediaTrackVideo));
    VideoPresentation presentation = timeline.presentation();
    for (const QString& id : {QStringLiteral("z1"), QStringLiteral("z2")}) {
        VideoZoom zoom;
        zoom.id = id;
        // z1 covers 0 to 1000 ms and z2 1500 to 2500 ms. They do not overlap, so their times alone
        // would not call for two lanes.
        zoom.inMs = id == QLatin1String("z1") ? 0 : 1500;
        zoom.outMs = zoom.inMs + 1000;
        presentation.zooms.append(zoom);
    }
    // The stored lanes keep the sections apart.
    presentation.zoomLanes = {{QStringLiteral("z1")}, {QStringLiteral("z2")}};
    QVERIFY(timeline.setPresentation(presentation));
    settle();

    const QList<VideoFilmstrip*> strips = shownStrips(editor);
    QCOMPARE(strips.size(), 2);
    QVERIFY(strips.at(0)->showsRuler());
    QVERIFY(!strips.at(1)->showsRuler());
    // The strip without a ruler is the lower one: 54 px against 90 or 112 px for the strip at the
    // top.
    QCOMPARE(strips.at(1)->height(), 54);
    // Two lanes of 38 px with 4 px between them: 84 - 4 = 80.
    QCOMPARE(named<VideoZoomTrack>(editor, "videoZoomTrack")->height(), 2 * 42 - 4);

    int videoBoxes = 0;
    int zoomBoxes = 0;
    for (QWidget* box : rowBoxes(editor)) {
        // The trackId property tells the rows apart: "zoom" for zoom lanes, a prefix "audio" for
        // audio rows, and whatever is left counts as video.
        const QString id = box->property("trackId").toString();
        if (id == QLatin1String("zoom")) {
            // Two zoom lanes: a grip and a button of 15 px each.
            QCOMPARE(box->size(), QSize(24, 30));
            ++zoomBoxes;
        } else if (!id.startsWith(QLatin1String("audio"))) {
            // Twice the height of the audio box below, as a video row has a drag handle as well.
            // The empty second video row has to have one too.
            QCOMPARE(box->size(), QSize(24, 40));
            QVERIFY(box->findChild<QToolButton*>(QStringLiteral("videoTrackDragHandle")));
            ++videoBoxes;
        } else {
            // The one audio row has a button only.
            QCOMPARE(box->size(), QSize(24, 20));
        }
    }
    QCOMPARE(videoBoxes, 2);
    QCOMPARE(zoomBoxes, 2);
}

void VideoEditorTimelineTest::theOnlyEmptyMainTrackStays()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    MediaClip sound;
    sound.id = QStringLiteral("audio-0:0");
    sound.outMs = 3000;
    // The timeline is filled by hand, with no file opened, because this needs a video track
    // without clips next to an audio track with one. The recordings come with a filled video
    // track.
    QVERIFY(editor.timeline().reset(3000, 30,
        {MediaTrack{QStringLiteral("video-0"), QStringLiteral("Video"), MediaTrackVideo, true, {}},
            MediaTrack{QStringLiteral("audio-0"), QStringLiteral("Audio"), MediaTrackAudio, true, {sound}}}));
    settle();
    const QList<QWidget*> boxes = rowBoxes(editor);
    QCOMPARE(boxes.size(), 1);
    // The button exists but is hidden, so the last video track offers no way to remove it.
    auto* remove = boxes.first()->findChild<QToolButton*>(QStringLiteral("videoRemoveEmptyTrack"));
    QVERIFY(remove);
    // isHidden() asks for the button's own state; isVisible() would also be false if just a parent
    // were hidden.
    QVERIFY(remove->isHidden());
    // The hidden button takes no room, so the box is 20 px high instead of 40.
    QCOMPARE(boxes.first()->size(), QSize(24, 20));
}

void VideoEditorTimelineTest::wheelZoomKeepsTheTimeUnderThePointer()
{
    VideoEditor editor;
    QVERIFY(open(editor, m_withSound));
    auto* strip = named<VideoFilmstrip>(editor, "videoFilmstrip");
    auto* slider = named<QSlider>(editor, "videoTrackZoom");
    QScrollBar* scroll = rowsArea(editor)->horizontalScrollBar();
    const int viewport = rowsArea(editor)->viewport()->width();
    QCOMPARE(named<QWidget>(editor, "videoTimelineContents")->width(), std::max(300, viewport));

    // At the left inset, time 0 stays at the pointer.
    Q_EMIT strip->timelineZoomRequested(1, QPointF(16, 50));
    QCOMPARE(slider->value(), 2);
    QCOMPARE(scroll->value(), 0);
    // The slider value is the factor on the viewport width, so 2 doubles the contents.
    QCOMPARE(named<QWidget>(editor, "videoTimelineContents")->width(), 2 * viewport);

    // Anywhere else the time under the pointer stays under it, within a pixel.
    const double x = strip->width() * 0.4;
    // The time axis has an inset of 16 px at both ends, so the share of the time at x is (x - 16)
    // / (width - 32). For a strip 2000 px wide, x is 800 and the share 784 / 1968, about 0.398.
    const double before = (x - 16) / (strip->width() - 32);
    // The pointer's place in the viewport, which does not move while the strip grows under it.
    const int pointer = int(x) - scroll->value();
    Q_EMIT strip->timelineZoomRequested(2, QPointF(x, 50));
    QCOMPARE(slider->value(), 4);
    // Uses the new width and scroll value without settle(), so both have to be in place when the
    // signal returns. In the example the strip grows to 4000 px, the same time lies near 1597, and
    // the scroll value has to be about 797.
    const double after = (pointer + scroll->value() - 16.0) / (strip->width() - 32);
    QVERIFY2(std::abs(after - before) * (strip->width() - 32) <= 1, qPrintable(QString::number(after - before)));

    slider->setValue(20);
    // 20 is the slider's upper end. A request beyond it has to leave the scroll position alone
    // too, or the view would jump without zooming.
    const int atBound = scroll->value();
    Q_EMIT strip->timelineZoomRequested(1, QPointF(x, 50));
    QCOMPARE(slider->value(), 20);
    QCOMPARE(scroll->value(), atBound);
}

void VideoEditorTimelineTest::handleKeysChangeTheStoredHeight()
{
    VideoEditor editor;
    QVERIFY(open(editor, m_withSound));
    auto* splitter = named<VideoEditorSplitter>(editor, "videoEditorSplitter");
    auto* handle = named<VideoTimelineHandle>(editor, "videoTimelineResizeHandle");
    handle->setFocus();
    // Index 1 of the splitter is the timeline pane, whose height the handle changes.
    const auto pane = [splitter] { return splitter->sizes().at(1); };

    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int change;
    };
    // Up adds 16 px, with Shift three times as much, and Down takes 16 away. With Ctrl the key has
    // no effect. The presses build on each other and end 48 px above the start.
    for (const Press& press : {Press{Qt::Key_Up, Qt::NoModifier, 16}, Press{Qt::Key_Up, Qt::ShiftModifier, 48},
             Press{Qt::Key_Down, Qt::NoModifier, -16}, Press{Qt::Key_Up, Qt::ControlModifier, 0}}) {
        // Measuring around a single press makes the check independent of the starting height.
        const int before = pane();
        QTest::keyClick(handle, press.key, press.modifiers);
        QCOMPARE(pane() - before, press.change);
    }
    QCOMPARE(QSettings().value(settingKeys::videoTimelineHeight).toInt(), pane());
}

void VideoEditorTimelineTest::storedPaneHeight_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("automatic");
    QTest::addRow("none") << QVariant() << true;
    // A height out of range is ignored, not clamped: 150 gives the automatic height, not 160.
    QTest::addRow("below 160") << QVariant(150) << true;
    QTest::addRow("above 5000") << QVariant(6000) << true;
    QTest::addRow("a height that fits") << QVariant(400) << false;
}

void VideoEditorTimelineTest::storedPaneHeight()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, automatic);
    // The automatic height depends on the rows and the window, so it is measured instead of
    // written down.
    int natural = 0;
    {
        // This editor lives in its own block, so it is gone before the setting is written and the
        // second one is built.
        VideoEditor editor;
        QVERIFY(open(editor, m_withSound));
        natural = named<VideoEditorSplitter>(editor, "videoEditorSplitter")->sizes().at(1);
    }
    // The row "none" has an invalid variant and writes nothing.
    if (stored.isValid())
        QSettings().setValue(settingKeys::videoTimelineHeight, stored);
    VideoEditor editor;
    // Has to come before open(), so that the stored height is known when the rows are laid out.
    editor.reloadPreferences();
    QVERIFY(open(editor, m_withSound));
    QCOMPARE(named<VideoEditorSplitter>(editor, "videoEditorSplitter")->sizes().at(1),
        automatic ? natural : stored.toInt());
}

void VideoEditorTimelineTest::laneRequestsBecomeEdits()
{
    VideoEditor editor;
    QVERIFY(open(editor, m_withSound));
    VideoTimeline& timeline = editor.timeline();
    VideoPresentation presentation = timeline.presentation();
    VideoZoom zoom;
    zoom.id = QStringLiteral("z");
    zoom.inMs = 500;
    zoom.outMs = 1500;
    presentation.zooms = {zoom};
    QVERIFY(timeline.setPresentation(presentation));
    auto* zoomLane = named<VideoZoomTrack>(editor, "videoZoomTrack");
    auto* strip = named<VideoFilmstrip>(editor, "videoFilmstrip");

    // A lane changes nothing by itself; its signal is a request that the editor turns into an undo
    // step.
    Q_EMIT zoomLane->timingRequested(QStringLiteral("z"), 600, 1700);
    QCOMPARE(timeline.undoStack()->undoText(), QStringLiteral("Zoom bearbeiten"));
    QCOMPARE(timeline.presentation().zooms.first().inMs, 600);
    // The only clip is cut from 3000 to 2500 ms, which is then the length of the whole edit.
    Q_EMIT strip->trimRequested(0, 0, 2500);
    QCOMPARE(timeline.undoStack()->undoText(), QStringLiteral("Clip kürzen"));
    QCOMPARE(timeline.editedDurationMs(), 2500);
    Q_EMIT zoomLane->removeRequested(QStringLiteral("z"));
    QCOMPARE(timeline.undoStack()->undoText(), QStringLiteral("Zoom entfernen"));
    QVERIFY(timeline.presentation().zooms.isEmpty());
    // While the host is busy, no lane request edits.
    const int steps = timeline.undoStack()->count();
    editor.setHostBusy(true);
    Q_EMIT strip->clipMoveRequested(timeline.mediaTracks().first().clips.first().id, 100);
    // Compares the number of steps, since an undo text could stay the same although a step was
    // added.
    QCOMPARE(timeline.undoStack()->count(), steps);
}

void VideoEditorTimelineTest::scrollingKeepsTheTopRow()
{
    VideoEditor editor;
    QVERIFY(open(editor, m_withSound));
    // Five more audio rows make the contents higher than the pane, without which there would be
    // nothing to scroll.
    for (int i = 0; i < 5; ++i)
        QVERIFY(editor.timeline().addTrack(MediaTrackAudio));
    // Too low for all rows: the pane takes what the preview leaves.
    editor.resize(1200, 480);
    settle();
    QScrollBar* scroll = rowsArea(editor)->verticalScrollBar();
    QVERIFY(scroll->maximum() > 100);
    const QList<QWidget*> boxesBefore = rowBoxes(editor);

    scroll->setValue(scroll->maximum());
    settle();
    auto* strip = named<VideoFilmstrip>(editor, "videoFilmstrip");
    // The strip's y counts within the scrolled contents. Equal to the scroll value, it keeps the
    // strip at the viewport's top edge: scrolled by 120, it sits at 120.
    QCOMPARE(strip->y(), scroll->value());
    int hidden = 0;
    int shown = 0;
    for (QWidget* box : rowBoxes(editor)) {
        // A box of another row has to hide once its top lies above the strip's lower edge. With
        // the strip at 200 and 90 px high, a box at 280 is hidden and one at 290 shown.
        const bool under = box->property("trackWidget").value<QWidget*>() != strip
            && box->y() < strip->y() + strip->height();
        QCOMPARE(box->isVisible(), !under);
        (under ? hidden : shown) += 1;
    }
    // If one group were empty, the loop would have checked just one of the two cases.
    QVERIFY(hidden > 0 && shown > 0);
    // Scrolling only moves the boxes.
    QCOMPARE(rowBoxes(editor), boxesBefore);
}

void VideoEditorTimelineTest::rowButtonsAndHandlesEdit()
{
    VideoEditor editor;
    QVERIFY(open(editor, m_withSound));
    VideoTimeline& timeline = editor.timeline();
    const QList<QWidget*> before = rowBoxes(editor);
    // An unchanged row signature keeps the very boxes.
    named<QSlider>(editor, "videoTrackZoom")->setValue(2);
    settle();
    // Compares pointers: zooming changes widths, not rows, so the boxes must not be rebuilt.
    QCOMPARE(rowBoxes(editor), before);

    QToolButton* add = nullptr;
    for (QWidget* box : before) {
        if (box->property("trackId").toString() == QLatin1String("video-0"))
            add = box->findChild<QToolButton*>(QStringLiteral("videoAddTrack"));
    }
    QVERIFY(add);
    add->click();
    settle();
    QCOMPARE(timeline.undoStack()->undoText(), QStringLiteral("Spur hinzufügen"));
    QCOMPARE(shownStrips(editor).size(), 2);

    // The new, empty row goes down with its handle: one place.
    const QString added = timeline.mediaTracks().at(1).id;
    for (QWidget* box : rowBoxes(editor)) {
        if (box->property("trackId").toString() != QLatin1String("video-0"))
            continue;
        auto* grip = box->findChild<QToolButton*>(QStringLiteral("videoTrackDragHandle"));
        QVERIFY(grip);
        // The handle pressed is that of video-0. It moves from index 0 to 1, which leaves the
        // added track first.
        QTest::keyClick(grip, Qt::Key_Down, Qt::ShiftModifier);
        break;
    }
    settle();
    QCOMPARE(timeline.undoStack()->undoText(), QStringLiteral("Spur verschieben"));
    QCOMPARE(timeline.mediaTracks().first().id, added);

    // The empty row's button removes it.
    for (QWidget* box : rowBoxes(editor)) {
        if (box->property("trackId").toString() == added) {
            // The search ends with this click, since the rows change under it.
            box->findChild<QToolButton*>(QStringLiteral("videoRemoveEmptyTrack"))->click();
            break;
        }
    }
    settle();
    QCOMPARE(timeline.undoStack()->undoText(), QStringLiteral("Spur entfernen"));
    QCOMPARE(shownStrips(editor).size(), 1);
}

void VideoEditorTimelineTest::audioMarksFollowTheAudioRows()
{
    VideoEditor editor;
    QVERIFY(open(editor, m_withSound));
    VideoTimeline& timeline = editor.timeline();
    auto* audio = named<VideoAudioTrack>(editor, "videoAudioTrack");
    QVERIFY(audio->isVisible());
    QString audioClip;
    for (const MediaTrack& track : timeline.mediaTracks()) {
        if (track.id == QLatin1String("audio-0"))
            audioClip = track.clips.first().id;
    }
    QVERIFY(timeline.setClipGain(audioClip, 1.25));
    settle();

    // One press has to reach the editor's marks, its selected clip and the highlight in the lane
    // alike.
    Q_EMIT audio->clipPressed(audioClip, Qt::NoModifier, 0);
    QCOMPARE(editor.markedClipIds(), QStringList{audioClip});
    QCOMPARE(editor.selectedClipId(), audioClip);
    QCOMPARE(audio->selectedClipIds(), QStringList{audioClip});
    QVERIFY(named<QWidget>(editor, "videoAudioClipControls")->isVisible());
    // The field shows per cent: a gain of 1.25 reads 125.
    QCOMPARE(named<QDoubleSpinBox>(editor, "videoClipGain")->value(), 125.0);
    QVERIFY(editor.canRemoveMarkedSegments());

    named<QToolButton>(editor, "videoAudioTrackToggle")->click();
    settle();
    // Hiding the rows drops their marks; otherwise a clip out of sight could still be removed.
    QVERIFY(editor.markedClipIds().isEmpty());
    QVERIFY(!named<QWidget>(editor, "videoAudioClipControls")->isVisible());
    QVERIFY(!editor.canRemoveMarkedSegments());

    // A marked video clip goes as one step.
    Q_EMIT named<VideoFilmstrip>(editor, "videoFilmstrip")
        ->mediaPressed(timeline.mediaTracks().first().clips.first().id, Qt::NoModifier, 0);
    // Splitting at 1000 leaves clips of 1000 and 2000 ms. The first one is pressed again
    // afterwards, so the mark is on the short piece.
    QVERIFY(timeline.splitAt(1000));
    settle();
    Q_EMIT named<VideoFilmstrip>(editor, "videoFilmstrip")
        ->mediaPressed(timeline.mediaTracks().first().clips.first().id, Qt::NoModifier, 0);
    editor.removeMarkedSegments();
    QCOMPARE(timeline.undoStack()->undoText(), QStringLiteral("Markierte Abschnitte entfernen"));
    // 3000 ms less the marked 1000.
    QCOMPARE(timeline.editedDurationMs(), 2000);
}

ORVANTHELIX_TEST_MAIN(VideoEditorTimelineTest)
#include "tst_video_editor_timeline.moc"
