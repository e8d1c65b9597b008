#pragma once

#include "capture/PanelPlacement.h"
#include "services/ActivationMessage.h"
#include "services/WindowDecoration.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QImage;
class QScreen;
class QWidget;
class QWindow;

namespace orvanthelix {

// What the program asks of the desktop: window decoration and activation,
// the clipboard, the open-with chooser, the capture panel's placement and
// the single-instance channel. All operations run on the user-interface
// thread, except that the sending operations may run on any thread that
// owns no listener.
class DesktopIntegration : public QObject {
    Q_OBJECT

public:
    explicit DesktopIntegration(QObject* parent = nullptr);
    ~DesktopIntegration() override;

    virtual WindowDecorationOption windowDecorationOption() const = 0;
    virtual WindowDecorationState windowDecoration(bool smokeTest) const = 0;
    // Asks for dark or light frames on every top-level window created so
    // far; later windows follow at the next call.
    virtual void setDarkTitleBars(bool dark) = 0;
    // Emits originStatusChanged from the event loop.
    virtual void refreshOriginStatus() = 0;
    // The most files openWith offers at once.
    static constexpr int kOpenWithLimit = 32;

    // Offers each file, in order, to the user's choice of program; at most
    // kOpenWithLimit existing absolute files. Invalid input is false without
    // a message (*error, when given, is set only for failures known at
    // once). Else true at once: the offers run from the event loop and end
    // with openWithFinished.
    virtual bool openWith(const QStringList& files, QWidget* parent, QString* error) = 0;
    // Restores, raises and activates the window.
    virtual void activateWindow(QWidget* window, const QString& activationToken) = 0;
    // Whether the editor should be minimised instead of hidden for a capture.
    virtual bool minimizeInsteadOfHide(QWindow* window) const = 0;
    virtual void pinWindow(QWidget* window) = 0;
    // Calls onChange whenever the system clipboard changes, until context goes.
    virtual void watchClipboard(QObject* context, std::function<void()> onChange) = 0;
    virtual void copyText(const QString& text) = 0;
    virtual void copyImage(const QImage& image) = 0;
    virtual bool panelSupported() const = 0;
    // Shows the capture panel at its edge; empty on success, else the reason.
    virtual QString placePanel(QWidget* panel, QScreen* screen, PanelEdge edge, double offset) = 0;
    // Whether the desktop composes translucent windows (their clear parts
    // show what lies beneath, not black). From then on compositingChanged
    // follows a compositing manager that starts or stops. True unless the
    // platform says otherwise.
    virtual bool watchCompositing() { return true; }

    // Single-instance activation, one channel per data directory. The
    // senders block the calling thread for a bounded time and say why a
    // request was refused.
    virtual ActivationReply sendCommand(const QString& dataDir, const QString& command, const QString& path) = 0;
    // Sends "panel" until it is accepted or timeoutMs have passed.
    virtual ActivationReply sendPanelRequest(const QString& dataDir, int timeoutMs) = 0;
    virtual bool listen(const QString& dataDir) = 0;
    // Asked before an "open" request is accepted; none set refuses them.
    virtual void setActivationAllowed(std::function<bool()> allowed) = 0;

Q_SIGNALS:
    void originStatusChanged(const QString& message);
    void panelAvailabilityChanged();
    // An accepted request, delivered from the event loop after the reply.
    void activationRequested(const QString& command, const QString& path);
    void windowPinningFailed(QWidget* window, const QString& message);
    // The offers of one openWith ended: every file offered, or the first
    // that was not, with the reason in message (and the rest not offered).
    void openWithFinished(bool offered, const QString& message);
    // See watchCompositing.
    void compositingChanged(bool composites);
};

} // namespace orvanthelix
