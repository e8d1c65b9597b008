// The editor's actions, tool bar, preview, transport row and timeline pane.

#include "video/editor/VideoEditor.h"

#include "app/ActionIcon.h"
#include "editor/EditorView.h"
#include "video/editor/PlaybackHoverOverlay.h"
#include "video/editor/TransportIcons.h"
#include "video/editor/VideoEditorSplitter.h"
#include "video/editor/VideoNoticeBar.h"
#include "video/editor/VideoTimelineHandle.h"
#include "video/recording/WheelSafeSlider.h"
#include "video/widgets/VideoAudioTrack.h"
#include "video/widgets/VideoFilmstrip.h"
#include "video/widgets/VideoOverlayTrack.h"
#include "video/widgets/VideoZoomTrack.h"

#include <QAction>
#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QVideoSink>

namespace orvanthelix {
namespace {

// A tool button of the transport row that shows an action.
QToolButton* actionButton(QAction* action, const QString& objectName, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    // From here on the button takes its text, icon, tool tip, enabled and checked state from the
    // action and follows their changes. Visibility is not among them, which is why some callers
    // add a connection for it.
    button->setDefaultAction(action);
    // Copied once: a later change of the action's text does not reach the accessible name.
    button->setAccessibleName(action->text());
    return button;
}

// Makes a button without text, so the tool tip doubles as the accessible name; a screen reader
// would have nothing to say otherwise. The caller still has to add it to the row and connect it.
QPushButton* transportButton(const char* objectName, const QString& toolTip, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    return button;
}

} // namespace

// Runs before the tool bar and the transport bar are built, since both take these actions. The
// undo and redo actions come from the stack already connected and are enabled by it; the others
// get their slots in connectParts and connectCanvas.
void VideoEditor::createActions()
{
    m_openAction = new QAction(styleIcon(style(), QStyle::SP_DialogOpenButton), tr("Video öffnen"), this);
    m_openAction->setObjectName(QStringLiteral("videoOpen"));
    m_openAction->setToolTip(tr("Eine Videodatei zur Vorschau und Bearbeitung öffnen"));

    // The undo stack names the step in the action's text.
    m_undoAction = m_timeline.undoStack()->createUndoAction(this, tr("Rückgängig"));
    m_undoAction->setIcon(styleIcon(style(), QStyle::SP_ArrowBack));
    m_undoAction->setShortcuts(QKeySequence::Undo);
    // A tool tip set by hand stays as it is, while the action's text changes with the step to be
    // undone.
    m_undoAction->setToolTip(tr("Letzte Schnitt- oder Einblendungsänderung rückgängig machen"));
    m_redoAction = m_timeline.undoStack()->createRedoAction(this, tr("Wiederholen"));
    m_redoAction->setIcon(styleIcon(style(), QStyle::SP_ArrowForward));
    m_redoAction->setShortcuts(QKeySequence::Redo);
    m_redoAction->setToolTip(tr("Rückgängig gemachte Schnitt- oder Einblendungsänderung wiederholen"));

    m_splitAction = new QAction(tr("✂ Teilen"), this);
    m_splitAction->setObjectName(QStringLiteral("videoSplit"));
    m_splitAction->setShortcut(QKeySequence(Qt::Key_S));
    m_splitAction->setProperty("toolHelp", tr("Am Abspielkopf teilen"));
    decorateAction(m_splitAction, ActionIcon::SplitClip);
    // A window action, so that S splits wherever the focus is in the window.
    addAction(m_splitAction);

    m_removeAction = new QAction(tr("Ausgewählte Abschnitte entfernen"), this);
    m_removeAction->setObjectName(QStringLiteral("videoRemove"));
    m_removeAction->setProperty("toolHelp", tr("Markierte Video- und Audioabschnitte löschen (Entf)"));
    decorateAction(m_removeAction, ActionIcon::DeleteObject);

    m_exportAction = new QAction(styleIcon(style(), QStyle::SP_DialogSaveButton), tr("Video exportieren …"), this);
    m_exportAction->setObjectName(QStringLiteral("videoExport"));
    // setShortcuts replaces the whole list, so the platform's Save keys and Ctrl+Shift+E are
    // joined first and set together. The Save keys therefore start an export here.
    m_exportAction->setShortcuts(
        QKeySequence::keyBindings(QKeySequence::Save) << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    m_exportAction->setToolTip(tr("Den Schnitt als MP4 oder einen Ausschnitt als animiertes GIF exportieren."));

    // Its painted icon comes with the theme refresh that ends construction.
    m_captureFrameAction = new QAction(tr("Frame als Aufnahme speichern"), this);
    m_captureFrameAction->setObjectName(QStringLiteral("videoCaptureFrame"));
    m_captureFrameAction->setToolTip(
        tr("Aktuellen Frame mit sichtbaren Einblendungen als neue Bildaufnahme im Archiv speichern"));

    m_saveToArchiveAction = new QAction(tr("Video im Archiv speichern"), this);
    m_saveToArchiveAction->setObjectName(QStringLiteral("videoSaveToArchive"));
    m_saveToArchiveAction->setToolTip(
        tr("Video mit Schnitten und Einblendungen im Archiv speichern. Das Original bleibt erhalten."));
    // The host offers it once it can store the edited video.
    m_saveToArchiveAction->setVisible(false);
    // Hidden and disabled are separate states, and both have to be lifted before the action can be
    // used.
    m_saveToArchiveAction->setEnabled(false);
}

void VideoEditor::buildToolBar()
{
    m_toolBar = addToolBar(tr("Videoschnitt"));
    // QMainWindow tells tool bars apart by object name when it saves and restores its state.
    m_toolBar->setObjectName(QStringLiteral("videoToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->addAction(m_openAction);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_undoAction);
    m_toolBar->addAction(m_redoAction);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_exportAction);
}

// Needs the actions, because the transport bar inside the timeline pane reads them. The canvas
// goes into the splitter first and the pane second; the stretch factors and the handle index below
// rely on that order.
void VideoEditor::buildWorkspace()
{
    auto* workspace = new QWidget(this);
    workspace->setObjectName(QStringLiteral("videoWorkspace"));
    auto* layout = new QVBoxLayout(workspace);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(10);

    m_noticeBar = new VideoNoticeBar(workspace);
    // Hidden until there is a notice; while shown it takes only the height of its text, and the
    // splitter below gives that height up.
    layout->addWidget(m_noticeBar, 0);

    m_splitter = new VideoEditorSplitter(workspace);
    layout->addWidget(m_splitter, 1);
    m_annotationView = new EditorView(m_overlayDocument, m_splitter);
    m_annotationView->setObjectName(QStringLiteral("videoAnnotationView"));
    m_annotationView->setMinimumHeight(140);
    // The canvas's Undo and Redo keys act on the edit of the video.
    m_annotationView->setExternalUndoStack(m_timeline.undoStack());
    // Without tracking, Qt sends move events only while a mouse button is held. The flag is set on
    // the viewport because that is the widget that receives them.
    m_annotationView->viewport()->setMouseTracking(true);
    m_hoverOverlay = new PlaybackHoverOverlay(m_annotationView->viewport());
    m_splitter->addWidget(m_annotationView);

    buildTimelinePane();
    m_splitter->addWidget(m_timelinePane);
    // When the window grows, the canvas takes the extra height and the timeline pane keeps its
    // own.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    // Handle 0 lies before the first widget and is never shown, so handle 1 is the one between
    // canvas and pane. It exists only once both are added, and the cast holds only while the
    // splitter creates its handles as VideoTimelineHandle.
    m_timelineHandle = static_cast<VideoTimelineHandle*>(m_splitter->handle(1));
    // After adding the pane: the splitter names its handles itself.
    m_timelineHandle->setObjectName(QStringLiteral("videoTimelineResizeHandle"));
    m_timelineHandle->setAccessibleName(tr("Höhe des Zeitstrahls ändern"));
    m_timelineHandle->setToolTip(tr("Obere Kante ziehen, um den Zeitstrahlbereich zu vergrößern oder zu "
                                    "verkleinern. Auch mit den Pfeiltasten bedienbar."));

    setCentralWidget(workspace);
}

// Builds the row from left to right in the order of the calls, with m_timelinePane as the parent,
// which must exist by then. The caller puts the returned bar into the layout. The step and
// boundary buttons are connected here, while play, mute, volume and the audio lane toggle are
// connected in connectParts.
QWidget* VideoEditor::buildTransportBar()
{
    auto* bar = new QWidget(m_timelinePane);
    bar->setObjectName(QStringLiteral("videoTransport"));
    // The fixed height leaves whatever the pane gains to the lanes below.
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The painted icons come with the theme refresh that ends construction.
    addBoundaryButton(row, false);
    QPushButton* previous = transportButton("videoPrevious", tr("Ein Bild zurück (Pfeiltaste links)"), bar);
    row->addWidget(previous);
    connect(previous, &QPushButton::clicked, this, [this] { stepFrames(-1); });
    m_playButton = new QPushButton(tr("Abspielen"), bar);
    m_playButton->setObjectName(QStringLiteral("videoPlay"));
    m_playButton->setToolTip(tr("Videovorschau abspielen (Leertaste)"));
    row->addWidget(m_playButton);
    QPushButton* next = transportButton("videoNext", tr("Ein Bild vor (Pfeiltaste rechts)"), bar);
    row->addWidget(next);
    connect(next, &QPushButton::clicked, this, [this] { stepFrames(1); });
    addBoundaryButton(row, true);

    // A host without a place for frames hides the action; a tool button
    // follows its action's state but not its visibility.
    QToolButton* captureFrameButton = actionButton(m_captureFrameAction, QStringLiteral("videoCaptureFrameButton"), bar);
    // The button is the context, so the connection ends with it. Nothing has to be matched at the
    // start, since a new action is visible and so is the button.
    connect(m_captureFrameAction, &QAction::changed, captureFrameButton,
        [this, captureFrameButton] { captureFrameButton->setVisible(m_captureFrameAction->isVisible()); });
    row->addWidget(captureFrameButton);
    // The button's name is derived from the action's: videoSplit gives videoSplitButton, and
    // videoRemove below gives videoRemoveButton. Renaming an action renames its button too, along
    // with whatever looks it up.
    row->addWidget(actionButton(m_splitAction, m_splitAction->objectName() + QStringLiteral("Button"), bar));
    row->addWidget(actionButton(m_removeAction, m_removeAction->objectName() + QStringLiteral("Button"), bar));
    m_saveToArchiveButton = actionButton(m_saveToArchiveAction, QStringLiteral("videoSaveToArchiveButton"), bar);
    // Hidden by hand because createActions hid the action before anything was connected to it;
    // connectParts makes the button follow later changes.
    m_saveToArchiveButton->hide();
    row->addWidget(m_saveToArchiveButton);

    m_timeLabel = new QLabel(QStringLiteral("00:00.000 / 00:00.000"), bar);
    m_timeLabel->setObjectName(QStringLiteral("videoTime"));
    m_timeLabel->setMinimumWidth(185);
    row->addWidget(m_timeLabel);
    // The stretch pushes the sound controls to the right edge.
    row->addStretch(1);

    m_muteButton = new QPushButton(bar);
    m_muteButton->setObjectName(QStringLiteral("videoMute"));
    m_muteButton->setCheckable(true);
    m_muteButton->setToolTip(tr("Vorschau stummschalten"));
    m_muteButton->setAccessibleName(m_muteButton->toolTip());
    row->addWidget(m_muteButton);
    m_volumeSlider = new WheelSafeSlider(Qt::Horizontal, bar);
    m_volumeSlider->setObjectName(QStringLiteral("videoVolume"));
    m_volumeSlider->setRange(0, 100);
    // Set before the slider is connected, so the audio output does not hear of it.
    // createMediaObjects sets the matching 0.8 itself, and the two have to be changed together.
    m_volumeSlider->setValue(80);
    m_volumeSlider->setMaximumWidth(110);
    m_volumeSlider->setToolTip(tr("Vorschaulautstärke"));
    row->addWidget(m_volumeSlider);
    m_audioTrackToggle = new QToolButton(bar);
    m_audioTrackToggle->setObjectName(QStringLiteral("videoAudioTrackToggle"));
    m_audioTrackToggle->setCheckable(true);
    m_audioTrackToggle->setFixedSize(36, 36);
    m_audioTrackToggle->setIconSize(QSize(19, 19));
    row->addWidget(m_audioTrackToggle);
    return bar;
}

// The row must already sit on its bar, because the button takes the row's parent widget as its own
// parent. The click passes only the direction; the Ctrl key named in the tool tip is not looked at
// here.
void VideoEditor::addBoundaryButton(QHBoxLayout* row, bool forward)
{
    QPushButton* button = forward
        ? transportButton("videoNextBoundary", tr("Nächste Schnittgrenze (Strg: Videoende)"), row->parentWidget())
        : transportButton(
              "videoPreviousBoundary", tr("Vorherige Schnittgrenze (Strg: Videoanfang)"), row->parentWidget());
    row->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, forward] { jumpToBoundary(forward); });
}

// The transport bar sits on top at a fixed height, and the scroll area below takes the rest. The
// lanes lie in one column inside it, in the order they are added. Needs the splitter as parent and
// the actions for the bar.
void VideoEditor::buildTimelinePane()
{
    m_timelinePane = new QWidget(m_splitter);
    m_timelinePane->setObjectName(QStringLiteral("videoTimelinePane"));
    auto* pane = new QVBoxLayout(m_timelinePane);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->setSpacing(10);
    m_transportBar = buildTransportBar();
    pane->addWidget(m_transportBar);

    m_filmstripScroll = new QScrollArea(m_timelinePane);
    m_filmstripScroll->setObjectName(QStringLiteral("videoFilmstripScroll"));
    // The scroll area leaves the contents at their own size, so they can be wider than the visible
    // part and scroll sideways. Their size has to be set elsewhere whenever the lanes change.
    m_filmstripScroll->setWidgetResizable(false);
    m_filmstripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Mouse and wheel events over a scroll area arrive at its viewport, so a filter on the scroll
    // area itself would miss them.
    m_filmstripScroll->viewport()->installEventFilter(this);
    pane->addWidget(m_filmstripScroll, 1);

    m_timelineContents = new QWidget;
    m_timelineContents->setObjectName(QStringLiteral("videoTimelineContents"));
    m_timelineContents->setAttribute(Qt::WA_StyledBackground);
    m_timelineContents->installEventFilter(this);
    auto* lanes = new QVBoxLayout(m_timelineContents);
    lanes->setContentsMargins(12, 0, 0, 0);
    lanes->setSpacing(4);
    m_filmstrip = new VideoFilmstrip(m_timeline, m_timelineContents);
    lanes->addWidget(m_filmstrip);
    m_audioTrack = new VideoAudioTrack(&m_timeline, m_timelineContents);
    lanes->addWidget(m_audioTrack);
    m_zoomTrack = new VideoZoomTrack(m_timeline, m_timelineContents);
    // A hidden lane takes no room in the column, not even its spacing. The overlay lane starts the
    // same way.
    m_zoomTrack->hide();
    lanes->addWidget(m_zoomTrack);
    m_overlayTrack = new VideoOverlayTrack(m_timeline, m_timelineContents);
    m_overlayTrack->hide();
    lanes->addWidget(m_overlayTrack);
    // Comes after the layout is set, as QScrollArea asks of a widget handed to it. The scroll area
    // then owns the contents, which were made without a parent.
    m_filmstripScroll->setWidget(m_timelineContents);
    // Keeps the main lane fully visible at the smallest height, even with the horizontal scroll
    // bar showing. With a frame of 1, a strip of 60 and a bar of 14 this gives 2 + 60 + 14 = 76.
    // The strip's height is read once, so a later change of it does not move this limit.
    m_filmstripScroll->setMinimumHeight(2 * m_filmstripScroll->frameWidth() + m_filmstrip->height()
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    // The main lane is entered under its track id and wired by the same method that serves other
    // track widgets.
    m_trackWidgets.insert(kMainVideoTrackId, m_filmstrip);
    connectTrackWidget(m_filmstrip, kMainVideoTrackId);
}

// Runs before connectParts, which connects the player, the sink and the device list. The editor is
// the parent of all four objects, since the player does not take over the outputs it is given.
// Frames go to a sink instead of a video widget, so the editor receives each one in
// handleVideoFrame and draws the picture itself.
void VideoEditor::createMediaObjects()
{
    m_player = new QMediaPlayer(this);
    m_audioOutput = new QAudioOutput(this);
    m_audioOutput->setVolume(0.8f);
    m_mediaDevices = new QMediaDevices(this);
    m_videoSink = new QVideoSink(this);
    m_player->setAudioOutput(m_audioOutput);
    m_player->setVideoSink(m_videoSink);
}

} // namespace orvanthelix
