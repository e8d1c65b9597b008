/*
 * Renders the current document into an image and shows it in a separate window, which the desktop
 * integration, if there is one, is asked to pin. The windows are tracked by guarded pointers, so
 * one destroyed elsewhere just drops out, and the rest are deleted with this object.
 */
#include "mainwindow/ImagePinning.h"

#include "document/Document.h"
#include "document/DocumentRenderer.h"
#include "mainwindow/PinnedImageWindow.h"
#include "mainwindow/StatusDuration.h"
#include "services/DesktopIntegration.h"

#include <QApplication>

namespace orvanthelix {
ImagePinning::ImagePinning(
    Host& host, const Document& document, DesktopIntegration* desktop, QObject* parent, Renderer renderer)
    : QObject(parent)
    , m_host(host)
    , m_document(document)
    , m_desktop(desktop)
    , m_renderer(renderer ? std::move(renderer) : Renderer([](const DocumentState& state, QString* error) {
        return renderDocument(state, error);
    }))
{
    if (desktop)
        connect(desktop, &DesktopIntegration::windowPinningFailed, this, &ImagePinning::markUnconfirmed);
}

ImagePinning::~ImagePinning()
{
    closeAll();
}

void ImagePinning::pinImage()
{
    // Committing comes last, so edits are left alone when another condition already forbids
    // pinning, and before rendering, so the image contains them.
    if (m_host.isBusy() || m_document.state().baseImage.isNull() || m_host.isVideoMode()
        || m_host.isArchiveViewActive() || QApplication::activeModalWidget() || !m_host.commitPendingEdits())
        return;
    QString error;
    const QImage image = m_renderer(m_document.state(), &error);
    if (image.isNull()) {
        m_host.showStatus(error, kPassingStatusMs);
        return;
    }
    m_windows.removeAll(nullptr);
    // Created without a parent; closeAll deletes it if it still exists.
    auto* window = new PinnedImageWindow(image);
    m_windows.append(window);
    window->show();
    if (m_desktop)
        m_desktop->pinWindow(window);
}

QList<PinnedImageWindow*> ImagePinning::pinnedWindows() const
{
    QList<PinnedImageWindow*> open;
    for (const QPointer<PinnedImageWindow>& window : m_windows) {
        if (window)
            open.append(window);
    }
    return open;
}

void ImagePinning::closeAll()
{
    // The list is emptied before the deletions, so it holds no window while their destructors run.
    const QList<PinnedImageWindow*> open = pinnedWindows();
    m_windows.clear();
    qDeleteAll(open);
}

void ImagePinning::markUnconfirmed(QWidget* window, const QString& message)
{
    // Other widgets get no mark, but the message reaches the status display either way.
    if (qobject_cast<PinnedImageWindow*>(window))
        PinnedImageWindow::markPinUnconfirmed(window, message);
    m_host.showStatus(message, kPassingStatusMs);
}

} // namespace orvanthelix
