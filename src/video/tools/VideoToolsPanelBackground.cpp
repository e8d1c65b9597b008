// The background page: the image editor's background panel on a private
// document whose changes become commits of the video's background, and the
// canvas drag of the background.

#include "video/tools/VideoToolsPanel.h"

#include "editor/BackgroundPanel.h"
#include "video/model/VideoTimeline.h"
#include "video/tools/VideoSettingsPages.h"

#include <QLayout>
#include <QAbstractButton>
#include <QTimer>
#include <QUndoStack>

namespace orvanthelix {

namespace {

const QString kBackgroundDocumentId = QStringLiteral("video-background");

DocumentState backgroundDocumentState(QImage baseImage, const BackgroundStyle& background)
{
    DocumentState state;
    state.id = kBackgroundDocumentId;
    state.baseImage = std::move(baseImage);
    state.background = background;
    return state;
}

QImage blackBaseImage(QSize size)
{
    if (!size.isValid())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

} // namespace

void VideoToolsPanel::buildBackgroundPage()
{
    m_backgroundPanel = new BackgroundPanel(m_backgroundDocument, m_pages, QString());
    m_backgroundPanel->setObjectName(QStringLiteral("videoBackgroundPanel"));
    m_backgroundPanel->useParentScrolling();
    // Transparent parts of an MP4 come out black, and the button says so.
    if (auto* transparent = m_backgroundPanel->findChild<QAbstractButton*>(QStringLiteral("backgroundTransparent"))) {
        transparent->setText(tr("Schwarz"));
        transparent->setToolTip(tr("Transparente Bereiche erscheinen im MP4 schwarz."));
    }
    if (auto* contents = m_backgroundPanel->findChild<QWidget*>(QStringLiteral("backgroundContents"));
        contents && contents->layout())
        contents->layout()->setContentsMargins(8, 12, 8, 12);
    m_pages->addWidget(m_backgroundPanel);

    connect(&m_backgroundDocument, &Document::changed, this, &VideoToolsPanel::commitBackgroundDocument);
    connect(m_backgroundPanel, &BackgroundPanel::previewRequested, this, &VideoToolsPanel::startBackgroundPreview);
    connect(m_backgroundPanel, &BackgroundPanel::previewFinished, this, &VideoToolsPanel::finishBackgroundPreview);
}

void VideoToolsPanel::startBackgroundPreview(const BackgroundStyle& style)
{
    m_backgroundPreviewActive = true;
    VideoPresentation presentation = m_timeline.presentation();
    presentation.background = style;
    m_pendingPresentation = std::move(presentation);
    Q_EMIT previewChanged();
}

void VideoToolsPanel::finishBackgroundPreview()
{
    m_backgroundPreviewActive = false;
    if (!m_pendingPresentation)
        return;
    m_pendingPresentation.reset();
    Q_EMIT previewChanged();
}

void VideoToolsPanel::commitBackgroundDocument()
{
    // The panel's own resync of the document changes it too.
    if (m_updatingControls)
        return;
    VideoPresentation presentation = m_timeline.presentation();
    presentation.background = m_backgroundDocument.state().background;
    m_applyingBackground = true;
    QString message;
    if (presentation.validate(m_timeline.editedDurationMs(), &message))
        m_timeline.setPresentation(presentation, tr("Videohintergrund bearbeiten"));
    showValidationMessage(message);
    m_applyingBackground = false;
    // After the commit, or after a refusal, the document follows the timeline
    // again, once the background panel has finished its own handling.
    QTimer::singleShot(0, this, [this] { refreshPages(false); });
}

void VideoToolsPanel::syncBackgroundDocument(bool forceRebuild)
{
    const DocumentState& state = m_backgroundDocument.state();
    const BackgroundStyle& committed = m_timeline.presentation().background;
    QUndoStack* history = m_backgroundDocument.undoStack();
    if (!m_sourceSize.isValid()) {
        // A document takes no state without a picture: without a video it
        // stays empty, and the background panel refuses edits.
        if (!state.baseImage.isNull())
            m_backgroundDocument.clear();
        else if (history->count() > 0)
            history->clear();
        return;
    }
    if (state.baseImage.size() != m_sourceSize)
        m_backgroundDocument.setState(backgroundDocumentState(blackBaseImage(m_sourceSize), committed));
    else if (state.background != committed || forceRebuild || state.id != kBackgroundDocumentId)
        m_backgroundDocument.setState(backgroundDocumentState(state.baseImage, committed));
    else if (history->count() > 0 || !history->isClean()) {
        // The video's undo history is the timeline's; the document keeps none.
        history->clear();
        history->setClean();
    }
}

void VideoToolsPanel::beginBackgroundGesture()
{
    commitPendingPresentation();
    m_backgroundGestureActive = isEnabled() && m_timeline.presentation().background.enabled;
}

void VideoToolsPanel::updateBackgroundGesture(const BackgroundStyle& style, bool finished)
{
    if (!m_backgroundGestureActive || !isEnabled())
        return;
    VideoPresentation presentation = displayedPresentation();
    presentation.background = style;
    if (!presentation.validate(m_timeline.editedDurationMs()))
        return;
    m_pendingPresentation = std::move(presentation);
    if (finished)
        commitPendingPresentation();
    else
        Q_EMIT previewChanged();
}

void VideoToolsPanel::cancelBackgroundGesture()
{
    if (!m_backgroundGestureActive)
        return;
    m_backgroundGestureActive = false;
    m_pendingPresentation.reset();
    refreshPages(false);
    Q_EMIT previewChanged();
}

} // namespace orvanthelix
