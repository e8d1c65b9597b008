#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QImage;
class QWidget;

namespace orvanthelix {

class DesktopIntegration;
class Document;
class PinnedImageWindow;
struct DocumentState;

// The editor window's pinned images: "Screenshot anheften" renders the
// finished image into a PinnedImageWindow of its own and asks the desktop to
// keep it above other windows; a desktop that cannot confirm that marks the
// window and says so in the status bar. The pinned windows live on their own
// until the user closes them; those still open die with the flow.
class ImagePinning : public QObject {
    Q_OBJECT

public:
    // What pinning asks of the window.
    class Host {
    public:
        virtual bool isBusy() const = 0;
        virtual bool isVideoMode() const = 0;
        virtual bool isArchiveViewActive() const = 0;
        virtual bool commitPendingEdits() = 0;
        virtual void showStatus(const QString& message, int timeoutMs) = 0;

    protected:
        ~Host() = default;
    };

    // Renders the finished image; a null image with the reason in *error
    // when it cannot.
    using Renderer = std::function<QImage(const DocumentState& state, QString* error)>;

    // Without a renderer the document renderer's own; without a desktop
    // integration the windows rely on their stay-on-top flag alone.
    ImagePinning(Host& host, const Document& document, DesktopIntegration* desktop, QObject* parent,
        Renderer renderer = {});
    ~ImagePinning() override;

    // Pins the finished image, unless the window is busy, shows no image, a
    // video or the archive, a modal dialog is open, or the pending edits
    // cannot be committed.
    void pinImage();
    // The pinned windows still open, oldest first.
    QList<PinnedImageWindow*> pinnedWindows() const;
    // Deletes every pinned window still open.
    void closeAll();

private:
    void markUnconfirmed(QWidget* window, const QString& message);

    Host& m_host;
    const Document& m_document;
    QPointer<DesktopIntegration> m_desktop;
    Renderer m_renderer;
    QList<QPointer<PinnedImageWindow>> m_windows;
};

} // namespace orvanthelix
