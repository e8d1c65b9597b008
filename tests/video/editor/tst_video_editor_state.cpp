// The state the editor shares: tool sections, notices, the lane layout and
// lane interactions, and the clip fields.

#include "support/TestMain.h"

#include "VideoEditorFixture.h"

#include "editor/EditorView.h"
#include "video/editor/LaneLayoutScheduler.h"
#include "video/tools/VideoToolsPanel.h"
#include "video/widgets/VideoFilmstrip.h"
#include "video/widgets/VideoOverlayTrack.h"
#include "video/widgets/VideoZoomTrack.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QResizeEvent>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>

#include <functional>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Drives a VideoEditor through its setters, through signals emitted on its child widgets and
// through synthetic mouse, key and resize events, then reads back what the editor and those
// children report. Signal spies record how often and with what values the editor announced a
// change, which matters as much here as the final state. The table-driven tests carry their steps
// as functions that receive the editor, because the editor is built in the test body and not with
// the table. Tests that press lanes or check visibility show the editor first.
QList<int> sections(const QSignalSpy& spy)
{
    // Each spy entry is the argument list of one emission, so the result keeps repeats and order:
    // opening 1 and then closing gives {1, -1}.
    QList<int> values;
    for (const QList<QVariant>& arguments : spy)
        values.append(arguments.at(0).toInt());
    return values;
}

LaneLayoutScheduler* laneLayout(const VideoEditor& editor)
{
    return named<LaneLayoutScheduler>(editor, "videoLaneLayout");
}

// What a test does to the editor, and what it then expects.
using EditorStep = std::function<void(VideoEditor&)>;

} // namespace

// QtTest stores table cells by meta type, so std::function has to be declared as one. The macro
// specializes a Qt template and therefore stands outside the unnamed namespace.
Q_DECLARE_METATYPE(EditorStep)

class VideoEditorStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before each test function and again before each data row, so a row does
    // not begin with settings left by the row before it.
    void init() { clearSettings(); }

    void toolSectionRequests_data();
    void toolSectionRequests();
    void openingASectionLeavesTheCanvasAtSelect();
    void thePanelsOwnPageSwitchOpensTheSection();
    void zoomLaneOpensTheZoomSection();
    void emptyLanePressesWaitWhileBusy();
    void archiveNoticesComeAndGo();
    void manyLayoutRequestsInOneTurnLayOutOnce();
    void aTimelineChangeDuringALanePressLaysOutAtOnce();
    void laneInteractionEnds_data();
    void laneInteractionEnds();
    void noLaneInteractionWhileTheHostIsBusy();
    void clipFieldsFollowTheSelectedSegment();
    void clipFieldsTrimTheSelectedSegment();
};

// Each row gives a step to run first, the section then requested, the section expected to be open,
// with -1 for none, and the full list of announcements, including those caused by the first step.
void VideoEditorStateTest::toolSectionRequests_data()
{
    QTest::addColumn<EditorStep>("before");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("section");
    QTest::addColumn<QList<int>>("announced");

    // The steps are typed as EditorStep because a cell must have exactly the type of its column; a
    // bare lambda has a type of its own.
    const EditorStep nothing = [](VideoEditor&) {};
    const EditorStep openZoom = [](VideoEditor& editor) { editor.setVideoToolSection(2); };
    QTest::newRow("open") << nothing << 2 << 2 << QList<int>{2};
    QTest::newRow("4 is no section") << nothing << 4 << -1 << QList<int>{};
    QTest::newRow("-2 is no section") << nothing << -2 << -1 << QList<int>{};
    QTest::newRow("no opening while the host is busy")
        << EditorStep([](VideoEditor& editor) { editor.setHostBusy(true); }) << 2 << -1 << QList<int>{};
    // Busy blocks opening but not closing. The step opens 1 while the host is still idle, so the
    // spy sees 1 and then the -1 of the request.
    QTest::newRow("closing while busy") << EditorStep([](VideoEditor& editor) {
        editor.setVideoToolSection(1);
        editor.setHostBusy(true);
    }) << -1 << -1 << QList<int>{1, -1};
    // The single 2 comes from the first step; the second request for the same section adds no
    // signal.
    QTest::newRow("reopening the open section announces nothing") << openZoom << 2 << 2 << QList<int>{2};
    QTest::newRow("another section") << openZoom << 3 << 3 << QList<int>{2, 3};
    QTest::newRow("closing a closed section") << nothing << -1 << -1 << QList<int>{};
}

void VideoEditorStateTest::toolSectionRequests()
{
    QFETCH(EditorStep, before);
    QFETCH(int, requested);
    QFETCH(int, section);
    QFETCH(QList<int>, announced);
    VideoEditor editor;
    // The spy has to exist before the step runs, or the rows that open a section first would miss
    // its announcement.
    QSignalSpy spy(&editor, &VideoEditor::videoToolSectionChanged);
    before(editor);
    editor.setVideoToolSection(requested);
    QCOMPARE(editor.videoToolSection(), section);
    QCOMPARE(sections(spy), announced);
    // With no section open there is no expected page, since -1 names none, so the stack is
    // compared just for open sections.
    if (section >= 0)
        QCOMPARE(named<QStackedWidget>(editor, "videoToolsSections")->currentIndex(), section);
}

void VideoEditorStateTest::openingASectionLeavesTheCanvasAtSelect()
{
    VideoEditor editor;
    // The canvas gets another tool first, so that finding Select afterwards proves that opening
    // the section changed it.
    editor.annotationView()->setTool(EditorView::Arrow);
    editor.setVideoToolSection(VideoToolsPanel::Background);
    QCOMPARE(editor.annotationView()->currentTool(), EditorView::Select);
    // Reopening does the same work again.
    editor.annotationView()->setTool(EditorView::Rectangle);
    // The section is already open here. Reopening announces nothing, yet it must still put the
    // tool back, so an early return for an unchanged section would fail this check.
    editor.setVideoToolSection(VideoToolsPanel::Background);
    QCOMPARE(editor.annotationView()->currentTool(), EditorView::Select);
}

void VideoEditorStateTest::thePanelsOwnPageSwitchOpensTheSection()
{
    VideoEditor editor;
    QSignalSpy spy(&editor, &VideoEditor::videoToolSectionChanged);
    // The change starts in the panel and not in the editor's setter, so this covers the way back:
    // the editor has to adopt the panel's page and announce it once.
    named<VideoToolsPanel>(editor, "videoToolsPanel")->setCurrentSection(VideoToolsPanel::Webcam);
    QCOMPARE(editor.videoToolSection(), 3);
    QCOMPARE(sections(spy), QList<int>{3});
}

void VideoEditorStateTest::zoomLaneOpensTheZoomSection()
{
    VideoEditor editor;
    // The recording is 10000 ms long at 30 frames per second, so the zoom from 1000 to 3000 ms set
    // below lies inside it.
    QVERIFY(editor.timeline().reset(10000, 30, {}));
    VideoPresentation presentation = editor.timeline().presentation();
    VideoZoom zoom;
    zoom.id = QStringLiteral("z1");
    zoom.inMs = 1000;
    zoom.outMs = 3000;
    presentation.zooms = {zoom};
    QVERIFY(editor.timeline().setPresentation(presentation));
    auto* lane = named<VideoZoomTrack>(editor, "videoZoomTrack");
    auto* panel = named<VideoToolsPanel>(editor, "videoToolsPanel");
    QSignalSpy spy(&editor, &VideoEditor::videoToolSectionChanged);

    // A press on nothing only clears the selections.
    Q_EMIT lane->zoomSelected(QString());
    QCOMPARE(editor.videoToolSection(), -1);
    // The test emits the signal itself instead of clicking, so the lane has not selected anything
    // on its own. The id it reports below must have come back through the editor and the panel.
    Q_EMIT lane->zoomSelected(QStringLiteral("z1"));
    QCOMPARE(editor.videoToolSection(), 2);
    QCOMPARE(sections(spy), QList<int>{2});
    QCOMPARE(panel->selectedZoomId(), QStringLiteral("z1"));
    // The panel tells the lane what it edits.
    QCOMPARE(lane->selectedId(), QStringLiteral("z1"));
    Q_EMIT lane->zoomSelected(QString());
    QVERIFY(lane->selectedId().isEmpty());
    // Clearing the selection does not close the section; closing takes a request of its own.
    QCOMPARE(editor.videoToolSection(), 2);
}

void VideoEditorStateTest::emptyLanePressesWaitWhileBusy()
{
    VideoEditor editor;
    auto* zoomLane = named<VideoZoomTrack>(editor, "videoZoomTrack");
    auto* panel = named<VideoToolsPanel>(editor, "videoToolsPanel");
    editor.setHostBusy(true);
    // While the host is busy the press must neither open the section nor leave a lane request in
    // the panel, where -1 means that no lane was asked for.
    Q_EMIT zoomLane->emptyLanePressed(1, 500);
    QCOMPARE(editor.videoToolSection(), -1);
    QCOMPARE(panel->requestedZoomLane(), -1);

    editor.setHostBusy(false);
    Q_EMIT zoomLane->emptyLanePressed(1, 500);
    QCOMPARE(editor.videoToolSection(), 2);
    QCOMPARE(panel->requestedZoomLane(), 1);
    // A press on an empty spot asks for lane 1 but names no existing zoom, so the selected id
    // stays empty.
    QVERIFY(panel->selectedZoomId().isEmpty());
}

void VideoEditorStateTest::archiveNoticesComeAndGo()
{
    VideoEditor editor;
    // Child widgets count as visible just while their window is shown, so the checks on the notice
    // need a shown editor.
    QVERIFY(showEditor(editor));
    auto* notice = named<QLabel>(editor, "videoNotice");
    QSignalSpy cleared(&editor, &VideoEditor::errorNoticeCleared);
    QSignalSpy failed(&editor, &VideoEditor::operationFailed);

    editor.setArchiveNotice(QStringLiteral("Video im Archiv gespeichert."));
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("Video im Archiv gespeichert."));
    // Setting the same text again is no change and must not report the notice as cleared.
    editor.setArchiveNotice(QStringLiteral("Video im Archiv gespeichert."));
    QCOMPARE(cleared.count(), 0);
    // Replacing a notice clears the old one: the signal carries the text that went away, not the
    // new one. Taking the entry out of the spy lets the next count start from 0.
    editor.setArchiveNotice(QStringLiteral("Das Archiv ist voll."));
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(cleared.takeFirst().at(0).toString(), QStringLiteral("Video im Archiv gespeichert."));

    editor.setArchiveNotice(QString());
    QVERIFY(!notice->isVisible());
    QVERIFY(notice->text().isEmpty());
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(cleared.takeFirst().at(0).toString(), QStringLiteral("Das Archiv ist voll."));
    // With no notice left there is nothing to clear, so a second empty text stays silent.
    editor.setArchiveNotice(QString());
    QCOMPARE(cleared.count(), 0);

    // A notice goes by itself a while after it was last shown.
    named<QTimer>(editor, "videoNoticeTimer")->setInterval(20);
    editor.setArchiveNotice(QStringLiteral("Gespeichert."));
    QTRY_VERIFY(!notice->isVisible());
    // Running out of time reports the notice as cleared, just as replacing or emptying it does.
    // The interval was cut to 20 ms before the notice was set, to keep the wait short.
    QCOMPARE(cleared.count(), 1);
    // The host's message is no failure.
    QCOMPARE(failed.count(), 0);
}

void VideoEditorStateTest::manyLayoutRequestsInOneTurnLayOutOnce()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    // Showing the editor can request layouts too. The wait lets them run before the spy starts
    // counting.
    QTest::qWait(20);
    QSignalSpy laidOut(laneLayout(editor), &LaneLayoutScheduler::laidOut);
    for (int i = 0; i < 100; ++i) {
        // sendEvent delivers at once, so the 100 resizes, to widths 1120 up to 1219, are handled
        // without the event loop turning in between. The splitter signal below adds a request from
        // a second source.
        QResizeEvent resize(QSize(1120 + i, 780), QSize(1119 + i, 780));
        QCoreApplication::sendEvent(&editor, &resize);
    }
    Q_EMIT named<QSplitter>(editor, "videoEditorSplitter")->splitterMoved(400, 1);
    QCOMPARE(laidOut.count(), 0);
    QTRY_COMPARE(laidOut.count(), 1);
    // The first layout alone would not show that the requests were merged; the extra 30 ms give a
    // second one the time to turn up.
    QTest::qWait(30);
    QCOMPARE(laidOut.count(), 1);
}

void VideoEditorStateTest::aTimelineChangeDuringALanePressLaysOutAtOnce()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    LaneLayoutScheduler* layout = laneLayout(editor);
    auto* filmstrip = named<VideoFilmstrip>(editor, "videoFilmstrip");
    QTest::mousePress(filmstrip, Qt::LeftButton, Qt::NoModifier, QPoint(40, 60));
    QVERIFY(layout->isInteractionActive());
    QCOMPARE(layout->interactionWidget(), filmstrip);

    // No lane is rebuilt under the pressed button...
    QSignalSpy laidOut(layout, &LaneLayoutScheduler::laidOut);
    QResizeEvent resize(QSize(1200, 780), editor.size());
    QCoreApplication::sendEvent(&editor, &resize);
    QTest::qWait(20);
    // The resize asked for a layout and the event loop has run for 20 ms, so the zero shows that
    // the pressed lane holds the layout back.
    QCOMPARE(laidOut.count(), 0);

    // ...unless the model changed anyway: then at once, and once more later.
    QVERIFY(editor.timeline().reset(10000, 30, {}));
    // The button is still down, yet the changed model ends the interaction. The count of 1 is read
    // before the event loop runs again, so that layout happened inside reset itself; the second
    // one arrives through the loop.
    QVERIFY(!layout->isInteractionActive());
    QCOMPARE(laidOut.count(), 1);
    QTRY_COMPARE(laidOut.count(), 2);
    // QtTest remembers which buttons it pressed, so the press is ended before the editor goes.
    QTest::mouseRelease(filmstrip, Qt::LeftButton, Qt::NoModifier, QPoint(40, 60));
}

void VideoEditorStateTest::laneInteractionEnds_data()
{
    QTest::addColumn<EditorStep>("end");
    // True means that the interaction is over as soon as the step returns, false that it is still
    // active then and ends once the event loop runs.
    QTest::addColumn<bool>("atOnce");
    // The lane is looked up when a step runs, because no editor exists yet while the table is
    // built. The steps capture the lookup by copy, since they outlive this function.
    const auto lane = [](VideoEditor& editor) { return named<VideoFilmstrip>(editor, "videoFilmstrip"); };
    QTest::newRow("release") << EditorStep([lane](VideoEditor& editor) {
        QTest::mouseRelease(lane(editor), Qt::LeftButton, Qt::NoModifier, QPoint(40, 60));
    }) << true;
    QTest::newRow("Escape") << EditorStep([lane](VideoEditor& editor) {
        QTest::keyClick(lane(editor), Qt::Key_Escape);
    }) << false;
    QTest::newRow("lost grab") << EditorStep([lane](VideoEditor& editor) {
        QEvent ungrab(QEvent::UngrabMouse);
        QCoreApplication::sendEvent(lane(editor), &ungrab);
    }) << false;
    QTest::newRow("lane hidden") << EditorStep([lane](VideoEditor& editor) { lane(editor)->hide(); }) << false;
    // Disabling the parent disables the lane with it, so the lane need not be the widget on which
    // setEnabled was called.
    QTest::newRow("lane disabled") << EditorStep([lane](VideoEditor& editor) {
        lane(editor)->parentWidget()->setEnabled(false);
    }) << false;
    QTest::newRow("host busy") << EditorStep([](VideoEditor& editor) { editor.setHostBusy(true); }) << true;
}

void VideoEditorStateTest::laneInteractionEnds()
{
    QFETCH(EditorStep, end);
    QFETCH(bool, atOnce);
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    LaneLayoutScheduler* layout = laneLayout(editor);
    QTest::mousePress(named<VideoFilmstrip>(editor, "videoFilmstrip"), Qt::LeftButton, Qt::NoModifier, QPoint(40, 60));
    QVERIFY(layout->isInteractionActive());
    QSignalSpy laidOut(layout, &LaneLayoutScheduler::laidOut);

    end(editor);
    // The comparison checks both ways: a row marked false fails if the interaction is already over
    // here.
    QCOMPARE(!layout->isInteractionActive(), atOnce);
    QTRY_VERIFY(!layout->isInteractionActive());
    // Ending schedules the layout the interaction held back.
    QTRY_COMPARE(laidOut.count(), 1);
}

void VideoEditorStateTest::noLaneInteractionWhileTheHostIsBusy()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    editor.setHostBusy(true);
    auto* filmstrip = named<VideoFilmstrip>(editor, "videoFilmstrip");
    QTest::mousePress(filmstrip, Qt::LeftButton, Qt::NoModifier, QPoint(40, 60));
    QVERIFY(!laneLayout(editor)->isInteractionActive());
    // The release balances the press, so that the presses below start with no button down.
    QTest::mouseRelease(filmstrip, Qt::LeftButton, Qt::NoModifier, QPoint(40, 60));
    // Other widgets are no lanes; the right button starts nothing.
    editor.setHostBusy(false);
    // A left press on the time label is an ordinary click outside the lanes, so the kind of widget
    // decides here and not the button.
    QTest::mousePress(named<QWidget>(editor, "videoTime"), Qt::LeftButton);
    QVERIFY(!laneLayout(editor)->isInteractionActive());
    QTest::mousePress(filmstrip, Qt::RightButton, Qt::NoModifier, QPoint(40, 60));
    QVERIFY(!laneLayout(editor)->isInteractionActive());
}

void VideoEditorStateTest::clipFieldsFollowTheSelectedSegment()
{
    VideoEditor editor;
    QVERIFY(editor.timeline().reset(10000, 30, {}));
    // The split leaves two segments, 0 to 4000 ms and 4000 to 10000 ms. The spies come afterwards,
    // so they count the selection and not this setup.
    QVERIFY(editor.timeline().splitAt(4000));
    auto* filmstrip = named<VideoFilmstrip>(editor, "videoFilmstrip");
    auto* clipIn = named<QDoubleSpinBox>(editor, "videoClipIn");
    auto* clipOut = named<QDoubleSpinBox>(editor, "videoClipOut");
    QSignalSpy properties(&editor, &VideoEditor::propertiesChanged);
    QSignalSpy state(&editor, &VideoEditor::editorStateChanged);
    const double frame = 1.0 / 30;

    // The first clip may start from 0 s.
    filmstrip->setSelectedSegment(0);
    QCOMPARE(properties.count(), 1);
    QCOMPARE(state.count(), 1);
    QCOMPARE(clipIn->minimum(), 0.0);
    // A clip keeps at least one frame. For the first clip 4 s less 1/30 s is 3.9667 s, rounded to
    // the field's three decimals as 3.967; the out field starts at 0.033 in the same way.
    QCOMPARE(clipIn->maximum(), std::round((4.0 - frame) * 1000) / 1000);
    QCOMPARE(clipIn->value(), 0.0);
    QCOMPARE(clipOut->minimum(), std::round((0.0 + frame) * 1000) / 1000);
    QCOMPARE(clipOut->maximum(), 4.0);
    QCOMPARE(clipOut->value(), 4.0);
    // The step is the exact 1/30 s, because the spin box rounds its value and bounds to its
    // decimals but not its step.
    QCOMPARE(clipOut->singleStep(), frame);

    // The last one may end at the recording's end.
    filmstrip->setSelectedSegment(1);
    // The second clip cannot start before 4 s, where the first one ends.
    QCOMPARE(clipIn->minimum(), 4.0);
    QCOMPARE(clipIn->value(), 4.0);
    QCOMPARE(clipOut->maximum(), 10.0);
    QCOMPARE(clipOut->value(), 10.0);
    // An index that names no segment changes nothing.
    filmstrip->setSelectedSegment(7);
    QCOMPARE(filmstrip->selectedSegment(), 1);
}

void VideoEditorStateTest::clipFieldsTrimTheSelectedSegment()
{
    VideoEditor editor;
    QVERIFY(editor.timeline().reset(10000, 30, {}));
    QVERIFY(editor.timeline().splitAt(4000));
    named<VideoFilmstrip>(editor, "videoFilmstrip")->setSelectedSegment(1);
    auto* clipIn = named<QDoubleSpinBox>(editor, "videoClipIn");
    // The split is already on the undo stack, so the edits are counted from here.
    const int steps = editor.timeline().undoStack()->count();

    clipIn->setValue(5.5);
    // setValue changes the number without finishing the edit, so the test emits the signal that
    // commits it: 5.5 s becomes 5500 ms.
    Q_EMIT clipIn->editingFinished();
    QCOMPARE(editor.timeline().segments().at(1), (VideoSegment{5500, 10000}));
    QCOMPARE(editor.timeline().undoStack()->count(), steps + 1);
    // The fields show the new bounds.
    QCOMPARE(clipIn->value(), 5.5);
    // Trimming left 4000 to 5500 ms free, so the in field may still go back to 4 s.
    QCOMPARE(clipIn->minimum(), 4.0);

    // Unchanged fields are no edit.
    Q_EMIT clipIn->editingFinished();
    // Leaving a field also finishes editing, so unchanged values must not push an empty undo step.
    QCOMPARE(editor.timeline().undoStack()->count(), steps + 1);
}

// The test class with Q_OBJECT sits in a source file, so the moc output has to be included at the
// end, after the class is known.
ORVANTHELIX_TEST_MAIN(VideoEditorStateTest)
#include "tst_video_editor_state.moc"
