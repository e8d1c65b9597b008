// The editor as built: its parts under their names, its start state, its
// actions, embedded mode and destruction.

#include "support/TestMain.h"

#include "VideoEditorFixture.h"

#include "editor/EditorView.h"
#include "video/tools/VideoToolsPanel.h"

#include <QAction>
#include <QAudioOutput>
#include <QCheckBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orvanthelix;
using namespace orvanthelix::test;

// Pins down what a newly built VideoEditor consists of: the names and classes of its parts, its
// timers, start values, sidebar order, actions and tool bar. Nearly everything is reached by
// object name or class, so renaming a part breaks these tests as it would break other code that
// looks parts up. The later tests place the editor inside a host widget, which can take the
// sidebar over; there the order is to embed the editor, move the sidebar to the host and then show
// it. The last test deletes such an editor while its host lives on.
class VideoEditorStructureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Start values such as the volume of 80 are checked against cleared settings, not against what
    // an earlier test stored.
    void init() { clearSettings(); }

    void everyPartHasItsName_data();
    void everyPartHasItsName();
    void timersHaveTheirIntervals_data();
    void timersHaveTheirIntervals();
    void startsEmptyAndQuiet();
    void sidebarHoldsItsGroupsInOrder();
    void actionsCarryTheirKeysAndTips();
    void saveToArchiveButtonFollowsItsAction();
    void undoActionsFollowTheTimeline();
    void embeddedModeLeavesKeysAndSidebarToTheHost();
    void leavingEmbeddedModeRestoresToolBarAndDockOnly();
    void destroyingRunsNoHandlerOfTheSidebarTheHostHolds();
};

// Each row pairs an object name with the class that the part must have or inherit. A new named
// part needs a row here, a renamed one a changed row.
void VideoEditorStructureTest::everyPartHasItsName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    // The name serves as the row's tag as well as the search key, so a failing row says which part
    // is concerned.
    const auto row = [](const char* name, const char* type) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(type);
    };
    row("videoWorkspace", "QWidget");
    row("videoNotice", "QLabel");
    row("videoEditorSplitter", "QSplitter");
    // Classes of the project are written with their namespace, because inherits compares the full
    // name in the meta object.
    row("videoAnnotationView", "orvanthelix::EditorView");
    row("videoPlaybackHover", "orvanthelix::PlaybackHoverOverlay");
    row("videoTimelinePane", "QWidget");
    row("videoTransport", "QWidget");
    row("videoPreviousBoundary", "QPushButton");
    row("videoPrevious", "QPushButton");
    row("videoPlay", "QPushButton");
    row("videoNext", "QPushButton");
    row("videoNextBoundary", "QPushButton");
    row("videoCaptureFrameButton", "QToolButton");
    row("videoSplitButton", "QToolButton");
    row("videoRemoveButton", "QToolButton");
    row("videoSaveToArchiveButton", "QToolButton");
    row("videoTime", "QLabel");
    row("videoMute", "QPushButton");
    row("videoAudioTrackToggle", "QToolButton");
    row("videoFilmstripScroll", "QScrollArea");
    row("videoTimelineContents", "QWidget");
    row("videoFilmstrip", "orvanthelix::VideoFilmstrip");
    row("videoAudioTrack", "orvanthelix::VideoAudioTrack");
    row("videoZoomTrack", "orvanthelix::VideoZoomTrack");
    row("videoOverlayTrack", "orvanthelix::VideoOverlayTrack");
    row("videoTimelineResizeHandle", "orvanthelix::VideoTimelineHandle");
    row("videoSidebar", "QWidget");
    row("videoSidebarScroll", "QScrollArea");
    row("videoSidebarContents", "QWidget");
    row("videoPropertiesPage", "QWidget");
    row("videoInfoControls", "QWidget");
    row("videoInfoControlsHeading", "QLabel");
    row("videoSourceDetails", "QLabel");
    row("videoRecordingSources", "QWidget");
    // These names are a fixed prefix plus the key of the source. The sidebar test builds the same
    // names from its list of keys.
    row("videoRecordedSource_cursor", "QCheckBox");
    row("videoRecordedSource_webcam", "QCheckBox");
    row("videoRecordedSource_systemAudio", "QCheckBox");
    row("videoRecordedSource_microphone", "QCheckBox");
    row("videoRecordedSource_clickHighlight", "QCheckBox");
    row("videoRecordedSource_shortcutOverlay", "QCheckBox");
    row("videoClipControls", "QWidget");
    row("videoClipIn", "QDoubleSpinBox");
    row("videoClipOut", "QDoubleSpinBox");
    row("videoAudioClipControls", "QWidget");
    row("videoClipGain", "QDoubleSpinBox");
    row("videoOverlayControls", "QWidget");
    row("videoOverlayHeading", "QLabel");
    row("videoOverlayIn", "QDoubleSpinBox");
    row("videoOverlayOut", "QDoubleSpinBox");
    row("videoOverlayFadeIn", "QDoubleSpinBox");
    row("videoOverlayFadeOut", "QDoubleSpinBox");
    row("videoTrackZoomControls", "QWidget");
    row("videoSidebarHelp", "QLabel");
    row("videoToolsPanel", "orvanthelix::VideoToolsPanel");
    row("videoToolsSections", "QStackedWidget");
    row("videoExportProgress", "QProgressBar");
    row("videoCancelExport", "QPushButton");
    // Actions are no widgets, which is why the test searches for plain QObject children.
    row("videoOpen", "QAction");
    row("videoSplit", "QAction");
    row("videoRemove", "QAction");
    row("videoExport", "QAction");
    row("videoCaptureFrame", "QAction");
    row("videoSaveToArchive", "QAction");
}

void VideoEditorStructureTest::everyPartHasItsName()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    VideoEditor editor;
    QCOMPARE(editor.objectName(), QStringLiteral("videoEditor"));
    const QList<QObject*> found = editor.findChildren<QObject*>(name);
    // Exactly one match is required: with two parts of the same name, a lookup by name would
    // return whichever comes first.
    QCOMPARE(found.size(), 1);
    // Subclasses pass as well, so a QWidget row accepts any widget. On failure the message gives
    // the class that was really found.
    QVERIFY2(found.first()->inherits(type.toLatin1().constData()), found.first()->metaObject()->className());
}

// Intervals are in milliseconds. The last column tells timers that fire once per start from those
// that repeat.
void VideoEditorStructureTest::timersHaveTheirIntervals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("singleShot");
    QTest::newRow("presentation") << QStringLiteral("videoPresentationTimer") << 16 << true;
    QTest::newRow("notice") << QStringLiteral("videoNoticeTimer") << 6000 << true;
    QTest::newRow("webcam watchdog") << QStringLiteral("videoWebcamWatchdog") << 10000 << true;
    // An interval of 0 fires as soon as the event loop gets to it, after the current handler has
    // returned.
    QTest::newRow("scrub seek") << QStringLiteral("videoScrubSeekTimer") << 0 << true;
    QTest::newRow("seek deadline") << QStringLiteral("videoSeekDeadline") << 1000 << true;
    QTest::newRow("scrub pair deadline") << QStringLiteral("videoScrubPairDeadline") << 1000 << true;
    // This is the one repeating timer of the table; the others have to be started again for each
    // use.
    QTest::newRow("playback tick") << QStringLiteral("videoPlaybackTick") << 10 << false;
    QTest::newRow("probe") << QStringLiteral("videoProbeTimer") << 30000 << true;
    QTest::newRow("thumbnail watchdog") << QStringLiteral("videoThumbnailWatchdog") << 15000 << true;
}

void VideoEditorStructureTest::timersHaveTheirIntervals()
{
    QFETCH(QString, name);
    QFETCH(int, interval);
    QFETCH(bool, singleShot);
    VideoEditor editor;
    const QList<QTimer*> timers = editor.findChildren<QTimer*>(name);
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers.first()->interval(), interval);
    QCOMPARE(timers.first()->isSingleShot(), singleShot);
    // Building an editor must start none of these timers; with no video open there is nothing to
    // wait for.
    QVERIFY(!timers.first()->isActive());
}

void VideoEditorStructureTest::startsEmptyAndQuiet()
{
    VideoEditor editor;
    QCOMPARE(editor.windowTitle(), QStringLiteral("Orvanthelix · Videoeditor"));
    // The size is read before the window is shown, because a window system may give a shown window
    // another size.
    QCOMPARE(editor.size(), QSize(1120, 780));
    QCOMPARE(editor.minimumSize(), QSize(740, 540));
    QVERIFY(showEditor(editor));

    // Each check passes the part's name as its message, since the loop would otherwise not tell
    // which part failed.
    for (const char* hidden : {"videoNotice", "videoZoomTrack", "videoOverlayTrack", "videoExportProgress",
             "videoCancelExport", "videoSaveToArchiveButton", "videoPlaybackHover"})
        QVERIFY2(!named<QWidget>(editor, hidden)->isVisible(), hidden);
    for (const char* shown : {"videoAnnotationView", "videoTransport", "videoFilmstrip", "videoSidebar"})
        QVERIFY2(named<QWidget>(editor, shown)->isVisible(), shown);
    QCOMPARE(named<QLabel>(editor, "videoTime")->text(), QStringLiteral("00:00.000 / 00:00.000"));
    QCOMPARE(named<QLabel>(editor, "videoTime")->minimumWidth(), 185);
    QCOMPARE(named<QLabel>(editor, "videoSourceDetails")->text(), QStringLiteral("Video öffnen oder eine Aufnahme beenden."));

    auto* volume = editor.findChild<QSlider*>(QStringLiteral("videoVolume"));
    QCOMPARE(volume->value(), 80);
    QCOMPARE(volume->maximum(), 100);
    auto* output = editor.findChild<QAudioOutput*>();
    // The slider runs from 0 to 100 and the audio output from 0 to 1, so 80 becomes 0.8. Moving
    // the slider to 25 below shows that the link is live and not just set once at the start.
    QCOMPARE(output->volume(), 0.8f);
    volume->setValue(25);
    QCOMPARE(output->volume(), 0.25f);
    QCOMPARE(named<QSlider>(editor, "videoTrackZoom")->value(), 1);
    QCOMPARE(named<QSlider>(editor, "videoTrackZoom")->maximum(), 20);

    // The canvas undoes on the timeline's history.
    QCOMPARE(editor.annotationView()->minimumHeight(), 140);
    QCOMPARE(editor.videoToolSection(), -1);
    QVERIFY(!editor.isEditingBusy());
    QVERIFY(!editor.isWindowModified());
    // Both models are QObject children of the editor, so they are destroyed with it and references
    // to them must not outlive it.
    QCOMPARE(editor.timeline().parent(), &editor);
    QCOMPARE(editor.overlayDocument().parent(), &editor);
}

void VideoEditorStructureTest::sidebarHoldsItsGroupsInOrder()
{
    VideoEditor editor;
    auto* page = named<QWidget>(editor, "videoPropertiesPage");
    QStringList order;
    // Layout items without a widget, such as spacers and nested layouts, are left out. A widget
    // without a name would add an empty string and fail the comparison.
    for (int i = 0; i < page->layout()->count(); ++i) {
        if (QWidget* widget = page->layout()->itemAt(i)->widget())
            order.append(widget->objectName());
    }
    QCOMPARE(order,
        (QStringList{"videoInfoControls", "videoRecordingSources", "videoClipControls", "videoAudioClipControls",
            "videoOverlayControls", "videoTrackZoomControls", "videoSidebarHelp"}));

    for (const char* heading : {"videoInfoControlsHeading", "videoRecordingSourcesHeading", "videoClipControlsHeading",
             "videoAudioClipControlsHeading", "videoTrackZoomControlsHeading", "videoOverlayHeading"})
        QCOMPARE(named<QLabel>(editor, heading)->property("role").toString(), QStringLiteral("propertyHeading"));
    QCOMPARE(named<QLabel>(editor, "videoSidebarHelp")->property("role").toString(), QStringLiteral("muted"));
    QCOMPARE(named<QLabel>(editor, "videoSidebarHelp")->text(),
        QStringLiteral("S: teilen · Abschnitt zum Verschieben ziehen\nZum Springen in die Zeitskala klicken"));

    // Two recorded sources per row, in the order of their keys.
    auto* sources = named<QWidget>(editor, "videoRecordingSources");
    // A layout is a QObject child of the widget it is set on, so it can be found like any other
    // child.
    auto* grid = sources->findChild<QGridLayout*>();
    const char* keys[] = {"cursor", "webcam", "systemAudio", "microphone", "clickHighlight", "shortcutOverlay"};
    for (int i = 0; i < 6; ++i) {
        auto* box = editor.findChild<QCheckBox*>(QStringLiteral("videoRecordedSource_") + QLatin1String(keys[i]));
        // The position starts at -1, which matches no cell, so a box missing from the grid fails
        // the comparison below.
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(box), &row, &column, &rowSpan, &columnSpan);
        // The index fills the grid row by row: microphone is number 3 and sits in column 1 of row
        // 1, clickHighlight is number 4 and starts row 2.
        QCOMPARE(QPoint(column, row), QPoint(i % 2, i / 2));
    }

    // The forms were aligned: their fields sit in named row containers.
    for (const char* field : {"videoClipIn", "videoClipOut", "videoClipGain", "videoOverlayIn", "videoOverlayOut",
             "videoOverlayFadeIn", "videoOverlayFadeOut"}) {
        // The field's direct parent must be its row container, named after the field with Row at
        // the end, so videoClipIn sits in videoClipInRow.
        QWidget* container = named<QWidget>(editor, field)->parentWidget();
        QCOMPARE(container->objectName(), QString::fromLatin1(field) + QStringLiteral("Row"));
        QVERIFY(container->property("settingsFieldContainer").toBool());
    }
    auto* clipIn = named<QDoubleSpinBox>(editor, "videoClipIn");
    // Three decimals let the field show times to the millisecond, the unit in which the timeline
    // keeps its segments.
    QCOMPARE(clipIn->decimals(), 3);
    QCOMPARE(clipIn->suffix(), QStringLiteral(" s"));
    QCOMPARE(clipIn->maximumWidth(), 130);
    auto* gain = named<QDoubleSpinBox>(editor, "videoClipGain");
    QCOMPARE(gain->decimals(), 0);
    QCOMPARE(gain->maximum(), 400.0);
    QCOMPARE(gain->suffix(), QStringLiteral(" %"));
    // Without keyboard tracking the field does not report each typed digit, so typing 150 does not
    // pass through 1 and 15 as values.
    QVERIFY(!gain->keyboardTracking());

    // The tools panel follows the properties, the export row follows the panel.
    auto* contents = named<QWidget>(editor, "videoSidebarContents")->layout();
    // indexOf returns -1 for a widget that is not in the layout, so these checks cover membership
    // as well as order.
    QCOMPARE(contents->indexOf(named<QWidget>(editor, "videoPropertiesPage")), 0);
    QCOMPARE(contents->indexOf(named<QWidget>(editor, "videoToolsPanel")), 1);
}

void VideoEditorStructureTest::actionsCarryTheirKeysAndTips()
{
    VideoEditor editor;
    QAction* split = editor.splitAction();
    QCOMPARE(split->text(), QStringLiteral("✂ Teilen"));
    QCOMPARE(split->shortcut(), QKeySequence(Qt::Key_S));
    // A shortcut works only for an action that has been added to a widget, so the key alone would
    // not be enough.
    QVERIFY(editor.actions().contains(split));
    QCOMPARE(split->property("toolHelp").toString(), QStringLiteral("Am Abspielkopf teilen"));
    QAction* remove = editor.removeAction();
    QCOMPARE(remove->text(), QStringLiteral("Ausgewählte Abschnitte entfernen"));
    // Removing has no key of its own here, so the icon and the text have to identify it.
    QVERIFY(remove->shortcuts().isEmpty());
    QVERIFY(!remove->icon().isNull());

    auto* exportAction = named<QAction>(editor, "videoExport");
    QCOMPARE(exportAction->text(), QStringLiteral("Video exportieren …"));
    // The standard Save key is looked up for the platform, while Ctrl+Shift+E is fixed. The action
    // must carry both.
    QVERIFY(exportAction->shortcuts().contains(QKeySequence(QKeySequence::Save)));
    QVERIFY(exportAction->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)));
    auto* save = named<QAction>(editor, "videoSaveToArchive");
    // Saving to the archive starts hidden and disabled, as a plain editor has no host that offers
    // it.
    QVERIFY(!save->isVisible());
    QVERIFY(!save->isEnabled());
    QCOMPARE(named<QAction>(editor, "videoOpen")->toolTip(),
        QStringLiteral("Eine Videodatei zur Vorschau und Bearbeitung öffnen"));

    // The transport buttons are named by their tips.
    QCOMPARE(named<QWidget>(editor, "videoPrevious")->accessibleName(),
        QStringLiteral("Ein Bild zurück (Pfeiltaste links)"));
    QCOMPARE(named<QWidget>(editor, "videoNextBoundary")->accessibleName(),
        QStringLiteral("Nächste Schnittgrenze (Strg: Videoende)"));
    // A button that belongs to an action takes its accessible name from the action's text, so the
    // two cannot drift apart unnoticed.
    QCOMPARE(named<QWidget>(editor, "videoSplitButton")->accessibleName(), split->text());
    QCOMPARE(named<QWidget>(editor, "videoCaptureFrameButton")->accessibleName(),
        QStringLiteral("Frame als Aufnahme speichern"));

    // The tool bar: open, undo and redo, export.
    auto* toolBar = editor.findChild<QToolBar*>();
    QCOMPARE(toolBar->windowTitle(), QStringLiteral("Videoschnitt"));
    QVERIFY(!toolBar->isMovable());
    QCOMPARE(toolBar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QStringList contents;
    // The bar is written down as a list: a bar sign for a separator and the first shortcut for an
    // action. Open has no shortcut and appears as an empty string.
    for (QAction* action : toolBar->actions())
        contents.append(action->isSeparator() ? QStringLiteral("|") : action->shortcut().toString());
    // Undo and redo are compared with the platform's own keys, since redo differs between systems.
    // Export shows its first shortcut, so Ctrl+S has to come before Ctrl+Shift+E in its list.
    QCOMPARE(contents, (QStringList{QString(), "|", QKeySequence(QKeySequence::Undo).toString(),
                           QKeySequence(QKeySequence::Redo).toString(), "|", QStringLiteral("Ctrl+S")}));
}

void VideoEditorStructureTest::saveToArchiveButtonFollowsItsAction()
{
    VideoEditor editor;
    QVERIFY(showEditor(editor));
    auto* button = named<QToolButton>(editor, "videoSaveToArchiveButton");
    auto* action = named<QAction>(editor, "videoSaveToArchive");
    // Only the action is touched here. The button must follow its visibility both ways, without a
    // call to the button itself.
    action->setVisible(true);
    QVERIFY(button->isVisible());
    action->setVisible(false);
    QVERIFY(!button->isVisible());
}

void VideoEditorStructureTest::undoActionsFollowTheTimeline()
{
    VideoEditor editor;
    QSignalSpy state(&editor, &VideoEditor::editorStateChanged);
    QSignalSpy project(&editor, &VideoEditor::projectChanged);
    QVERIFY(editor.timeline().reset(10000, 30, {}));
    QVERIFY(editor.timeline().splitAt(4000));
    // The reset and the split each change the project. The bounds are lower limits, so extra
    // signals are allowed, but there must be at least as many state changes as project changes.
    QVERIFY(project.count() >= 2);
    QVERIFY(state.count() >= project.count());

    // The tool bar holds open, a separator, undo and redo.
    QAction* undo = editor.findChild<QToolBar*>()->actions().at(2);
    // Separators count as actions too, so undo has index 2 and redo index 3. A new entry at the
    // front of the bar shifts both.
    QAction* redo = editor.findChild<QToolBar*>()->actions().at(3);
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    // The action names the step it would take back, so its text contains the label of the split.
    QVERIFY(undo->text().contains(QStringLiteral("Clip teilen")));
    QCOMPARE(undo->toolTip(), QStringLiteral("Letzte Schnitt- oder Einblendungsänderung rückgängig machen"));
    // An unsaved edit marks the window until the host stores the video.
    QVERIFY(editor.isWindowModified());
    // Marking the stack clean stands for the host having stored the video at this point.
    editor.timeline().undoStack()->setClean();
    QVERIFY(!editor.isWindowModified());
    undo->trigger();
    QCOMPARE(editor.timeline().segments().size(), 1);
    // Undoing moves away from the clean position, so the window counts as modified again although
    // the split is gone.
    QVERIFY(editor.isWindowModified());
    QVERIFY(redo->text().contains(QStringLiteral("Clip teilen")));
    QCOMPARE(redo->toolTip(), QStringLiteral("Rückgängig gemachte Schnitt- oder Einblendungsänderung wiederholen"));
}

void VideoEditorStructureTest::embeddedModeLeavesKeysAndSidebarToTheHost()
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* editor = new VideoEditor(&host);
    editor->setObjectName(QStringLiteral("embeddedVideoEditor"));
    // Embedding comes before the layout takes the editor, and it already takes the sidebar out of
    // the dock and hides it under the editor until the host places it.
    editor->setEmbedded(true);
    layout->addWidget(editor);
    QWidget* sidebar = editor->sidebar();
    QVERIFY(sidebar->isHidden());
    QCOMPARE(sidebar->parentWidget(), editor);
    // Adding the sidebar to the layout makes the host its parent. It was hidden explicitly, so it
    // does not appear along with the host and needs its own show call.
    layout->addWidget(sidebar);
    sidebar->show();
    host.resize(1000, 700);
    host.show();
    // The key press at the end reaches a shortcut just in an active window, so being exposed would
    // not be enough here.
    QVERIFY(QTest::qWaitForWindowActive(&host));

    QVERIFY(editor->isEmbedded());
    QCOMPARE(editor->windowType(), Qt::Widget);
    QCOMPARE(editor->minimumSize(), QSize(0, 0));
    QVERIFY(editor->isVisible());
    auto* toolBar = editor->findChild<QToolBar*>();
    QVERIFY(toolBar->isHidden());
    QCOMPARE(toolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QCOMPARE(toolBar->iconSize(), QSize(20, 20));
    // This counter hides the fixture's lookup function of the same name for the rest of the test,
    // so children are found with findChild from here on.
    int named = 0;
    for (QToolButton* button : toolBar->findChildren<QToolButton*>()) {
        // A tool bar also has an internal button for entries that do not fit, which has no action
        // and is skipped.
        if (button->defaultAction()) {
            QCOMPARE(button->accessibleName(), button->defaultAction()->text());
            ++named;
        }
    }
    // Four buttons remain: open, undo, redo and export. The count also keeps the loop from passing
    // without having checked a button.
    QCOMPARE(named, 4);
    QVERIFY(editor->statusBar()->isHidden());
    QVERIFY(editor->findChild<QDockWidget*>()->isHidden());
    QVERIFY(sidebar->isVisible());
    // Hiding the dock must not affect the sidebar, which now belongs to the host.
    QCOMPARE(sidebar->parentWidget(), &host);

    // The host may use the same keys, and two active actions with one key would make it ambiguous.
    // So the editor's actions give up their keys, except for splitting.
    for (QAction* action : editor->findChildren<QAction*>()) {
        if (action == editor->splitAction())
            QCOMPARE(action->shortcut(), QKeySequence(Qt::Key_S));
        else
            QVERIFY2(action->shortcuts().isEmpty(), qPrintable(action->text()));
    }
    // S is the editor window's own key, also inside the host (enabled as
    // while a video is open).
    editor->splitAction()->setEnabled(true);
    QSignalSpy split(editor->splitAction(), &QAction::triggered);
    // With the focus on the canvas, the press shows that S still gets through to the split action
    // instead of being used up by the canvas.
    editor->annotationView()->setFocus();
    QTest::keyClick(editor->annotationView(), Qt::Key_S);
    QCOMPARE(split.count(), 1);
}

void VideoEditorStructureTest::leavingEmbeddedModeRestoresToolBarAndDockOnly()
{
    QWidget host;
    auto* editor = new VideoEditor(&host);
    editor->setEmbedded(true);
    // The host never took the sidebar here, so leaving embedded mode can put it straight back into
    // the dock.
    editor->setEmbedded(false);
    QVERIFY(!editor->isEmbedded());
    auto* toolBar = editor->findChild<QToolBar*>();
    // The host is never shown, so isVisible would be false for each of its children. isHidden
    // tells whether a widget was hidden explicitly, which is what embedding changes.
    QVERIFY(!toolBar->isHidden());
    auto* dock = editor->findChild<QDockWidget*>();
    QVERIFY(!dock->isHidden());
    QCOMPARE(dock->widget(), editor->sidebar());
    QVERIFY(!editor->sidebar()->isHidden());
    // What the host needed stays as embedding left it.
    QCOMPARE(editor->windowType(), Qt::Widget);
    // A separate editor starts with a minimum of 740 by 540; the value set for embedding remains
    // instead.
    QCOMPARE(editor->minimumSize(), QSize(0, 0));
    QCOMPARE(toolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QVERIFY(editor->statusBar()->isHidden());
    // Keys given up for the host do not come back either: export had two of them before embedding.
    QVERIFY(editor->removeAction()->shortcuts().isEmpty());
    QVERIFY(named<QAction>(*editor, "videoExport")->shortcuts().isEmpty());
}

void VideoEditorStructureTest::destroyingRunsNoHandlerOfTheSidebarTheHostHolds()
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* editor = new VideoEditor(&host);
    editor->setEmbedded(true);
    layout->addWidget(editor);
    // The guarded pointer turns null when the sidebar is destroyed, which lets the test check it
    // after the editor is gone.
    const QPointer<QWidget> sidebar = editor->sidebar();
    // From here on the host is the sidebar's parent, so the sidebar no longer goes as one of the
    // editor's children. The null check below shows that deleting the editor still takes it along.
    layout->addWidget(sidebar);
    sidebar->show();
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    QSignalSpy sections(editor, &VideoEditor::videoToolSectionChanged);
    QSignalSpy state(editor, &VideoEditor::editorStateChanged);
    // The children are looked up in the sidebar, since they are no longer below the editor. Plain
    // pointers suffice because the handler runs while they still exist.
    auto* panel = sidebar->findChild<VideoToolsPanel*>();
    auto* clipIn = sidebar->findChild<QDoubleSpinBox*>(QStringLiteral("videoClipIn"));
    // The sidebar goes after the editor's preview and lanes; its signals then
    // must reach nothing of the editor.
    QObject::connect(sidebar, &QObject::destroyed, &host, [panel, clipIn] {
        // Qt emits destroyed before it deletes the object's children, so the panel and the field
        // can still send signals here. A connection to the editor left in place would then run a
        // handler on a half-destroyed editor.
        Q_EMIT panel->sectionChanged(VideoToolsPanel::Zoom);
        Q_EMIT clipIn->editingFinished();
    });
    // Deleting a child takes it out of its parent, so the host does not delete the editor a second
    // time at the end of the test.
    delete editor;
    QVERIFY(sidebar.isNull());
    // The spies have watched since before the deletion, so the zeros also cover signals that the
    // editor's own teardown might send.
    QCOMPARE(sections.count(), 0);
    QCOMPARE(state.count(), 0);
}

// As the test class is defined in this source file, the moc output included below has to follow
// it.
ORVANTHELIX_TEST_MAIN(VideoEditorStructureTest)
#include "tst_video_editor_structure.moc"
