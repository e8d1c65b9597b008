// The editor's construction order, its destruction and embedded mode.

#include "video/editor/VideoEditor.h"

#include "editor/EditorView.h"
#include "video/editor/LaneLayoutScheduler.h"
#include "video/editor/VideoEditorPrompts.h"
#include "video/editor/VideoTimelineHandle.h"

#include <QApplication>
#include <QDockWidget>
#include <QMediaPlayer>
#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace orvanthelix {
namespace {

void setUpTimer(QTimer& timer, const char* objectName, int interval, bool singleShot)
{
    timer.setObjectName(QString::fromLatin1(objectName));
    timer.setInterval(interval);
    timer.setSingleShot(singleShot);
}

} // namespace

void VideoEditor::endProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(kProcessEndWaitMs);
}

VideoEditor::VideoEditor(QWidget* parent)
    : QMainWindow(parent)
    , m_prompts(std::make_unique<DialogVideoEditorPrompts>())
{
    setUpTimer(m_presentationTimer, "videoPresentationTimer", 16, true);
    setUpTimer(m_webcamWatchdog, "videoWebcamWatchdog", 10000, true);
    setUpTimer(m_scrubSeekTimer, "videoScrubSeekTimer", 0, true);
    setUpTimer(m_seekDeadline, "videoSeekDeadline", 1000, true);
    setUpTimer(m_scrubPairDeadline, "videoScrubPairDeadline", 1000, true);
    setUpTimer(m_playbackTick, "videoPlaybackTick", 10, false);
    m_playbackTick.setTimerType(Qt::PreciseTimer);
    setUpTimer(m_probeTimer, "videoProbeTimer", 30000, true);
    setUpTimer(m_thumbnailWatchdog, "videoThumbnailWatchdog", 15000, true);
    m_laneLayout = new LaneLayoutScheduler([this] { return layOutLanes(); }, this);

    setObjectName(QStringLiteral("videoEditor"));
    setWindowTitle(tr("Orvanthelix · Videoeditor"));
    resize(1120, 780);
    setMinimumSize(740, 540);
    createActions();
    buildToolBar();
    buildWorkspace();
    buildSidebar();
    statusBar();
    createMediaObjects();
    connectParts();

    reloadPreferences();
    updateControls();
    refreshPropertiesPanel();
    applyEditorTheme();
    // Last, so that the filter never sees a half-built editor.
    qApp->installEventFilter(this);
}

VideoEditor::~VideoEditor()
{
    // Destroyed, the player takes its pipeline down at once. Clearing its
    // source first would make Qt 6.4's GStreamer player seek with a flush,
    // which can deadlock with a sound sink still prerolling after a track
    // change.
    disconnect(m_player, nullptr, this, nullptr);
    delete m_player;
    m_player = nullptr;
    releaseWebcamPlayer();

    // A drag on the handle ends without reporting a new height.
    m_timelineHandle->onMoved = {};
    m_timelineHandle->setLocked(true);

    qApp->removeEventFilter(this);
    m_filmstripScroll->viewport()->removeEventFilter(this);
    m_timelineContents->removeEventFilter(this);

    // Nothing that dies from here on may run a handler of this half-destroyed
    // editor, also not the sidebar that the host may hold elsewhere.
    disconnectEditorSignals(this);
    if (m_sidebar && !isAncestorOf(m_sidebar))
        disconnectEditorSignals(m_sidebar);

    for (QTimer* timer : {&m_presentationTimer, &m_playbackTick, &m_scrubSeekTimer, &m_seekDeadline,
             &m_scrubPairDeadline, &m_probeTimer, &m_thumbnailWatchdog, &m_webcamWatchdog})
        timer->stop();
    m_loading = false;
    endProcess(m_probeProcess);
    stopSourceThumbnails();
    releaseWebcamPlayer();

    delete takeCentralWidget();
    delete m_sidebar;
}

void VideoEditor::setFrameTimeCorrection(bool enabled)
{
    m_mainFrameTimes.setEnabled(enabled);
    m_webcamFrameTimes.setEnabled(enabled);
}

void VideoEditor::setPrompts(std::unique_ptr<VideoEditorPrompts> prompts)
{
    if (prompts)
        m_prompts = std::move(prompts);
}

void VideoEditor::disconnectEditorSignals(QObject* object)
{
    if (!object)
        return;
    const QList<QObject*> descendants = object->findChildren<QObject*>();
    object->blockSignals(true);
    disconnect(object, nullptr, this, nullptr);
    for (QObject* descendant : descendants) {
        if (descendant->isWidgetType())
            descendant->blockSignals(true);
        disconnect(descendant, nullptr, this, nullptr);
    }
}

void VideoEditor::setEmbedded(bool embedded)
{
    m_embedded = embedded;
    if (!embedded) {
        m_toolBar->show();
        if (m_sidebar) {
            m_propertiesDock->setWidget(m_sidebar);
            m_sidebar->show();
        }
        m_propertiesDock->show();
        return;
    }

    setWindowFlags(Qt::Widget);
    setMinimumSize(0, 0);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setIconSize(QSize(20, 20));
    for (QToolButton* button : m_toolBar->findChildren<QToolButton*>()) {
        if (const QAction* action = button->defaultAction())
            button->setAccessibleName(action->text());
    }
    m_toolBar->hide();
    statusBar()->hide();
    m_propertiesDock->hide();
    // The host places the sidebar in its own side column.
    if (m_sidebar && m_propertiesDock->widget() == m_sidebar) {
        m_propertiesDock->setWidget(nullptr);
        m_sidebar->setParent(this);
    }
    // The host window's own actions take these keys; S stays the editor's.
    for (QAction* action : {m_undoAction, m_redoAction, m_exportAction, m_removeAction})
        action->setShortcuts(QList<QKeySequence>());
}

} // namespace orvanthelix
