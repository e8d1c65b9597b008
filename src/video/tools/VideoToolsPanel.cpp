#include "video/tools/VideoToolsPanel.h"

#include "video/model/VideoTimeline.h"
#include "video/tools/VideoSettingsPages.h"
#include "video/widgets/TransientErrorLabel.h"

#include <QVBoxLayout>

namespace orvanthelix {

VideoToolsPanel::VideoToolsPanel(VideoTimeline& timeline, QWidget* parent)
    : QWidget(parent)
    , m_timeline(timeline)
{
    setObjectName(QStringLiteral("videoToolsPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new VideoSettingsPages(this);
    m_pages->setObjectName(QStringLiteral("videoToolsSections"));
    layout->addWidget(m_pages);
    auto* errorLabel = new TransientErrorLabel(this);
    errorLabel->setObjectName(QStringLiteral("videoToolsError"));
    layout->addWidget(errorLabel);

    addPage("videoCursorSettings");
    addPage("videoBackgroundPanel");
    addPage("videoZoomSettings");
    addPage("videoWebcamSettings");

    connect(m_pages, &QStackedWidget::currentChanged, this, &VideoToolsPanel::switchedPage);
    // Every change of the model (a commit, undo, redo, a new video) drops
    // what is only being previewed.
    connect(&m_timeline, &VideoTimeline::changed, this, [this] { m_pendingPresentation.reset(); });
}

void VideoToolsPanel::addPage(const char* objectName)
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QString::fromLatin1(objectName));
    new QVBoxLayout(page);
    m_pages->addWidget(page);
}

void VideoToolsPanel::commitPendingPresentation()
{
    if (!m_pendingPresentation)
        return;
    const VideoPresentation pending = *m_pendingPresentation;
    m_pendingPresentation.reset();
    if (!m_timeline.setPresentation(pending, tr("Videodarstellung bearbeiten")))
        Q_EMIT previewChanged();
}

const VideoPresentation& VideoToolsPanel::displayedPresentation() const
{
    return m_pendingPresentation ? *m_pendingPresentation : m_timeline.presentation();
}

void VideoToolsPanel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        commitPendingPresentation();
}

void VideoToolsPanel::resetForVideo(QSize sourceSize)
{
    m_requestedZoomLane = -1;
    m_sourceSize = sourceSize;
    m_webcamSourceSize = QSize();
    m_selectedZoomId.clear();
    m_pendingPresentation.reset();
    announceZoomSelection();
}

void VideoToolsPanel::setWebcamSourceSize(QSize size)
{
    m_webcamSourceSize = size;
    Q_EMIT webcamSelectionChanged();
}

void VideoToolsPanel::setCurrentSection(int section)
{
    if (section < 0 || section >= m_pages->count())
        return;
    m_pages->setCurrentIndex(section);
}

void VideoToolsPanel::showWebcamSection()
{
    if (m_pages->count() > Webcam)
        m_pages->setCurrentIndex(Webcam);
}

bool VideoToolsPanel::isZoomSectionShown() const
{
    return m_pages->currentIndex() == Zoom;
}

void VideoToolsPanel::selectZoom(const QString& zoomId)
{
    commitPendingPresentation();
    m_selectedZoomId = zoomId;
    if (!zoomId.isEmpty() && m_pages->count() > Zoom)
        m_pages->setCurrentIndex(Zoom);
    announceZoomSelection();
}

void VideoToolsPanel::switchedPage(int index)
{
    commitPendingPresentation();
    m_pages->updateGeometry();
    Q_EMIT webcamSelectionChanged();
    Q_EMIT zoomPreviewRequested();
    Q_EMIT sectionChanged(Section(index));
}

void VideoToolsPanel::announceZoomSelection()
{
    if (m_selectedZoomId == m_announcedZoomId)
        return;
    m_announcedZoomId = m_selectedZoomId;
    Q_EMIT zoomSelectionChanged(m_selectedZoomId);
}

} // namespace orvanthelix
