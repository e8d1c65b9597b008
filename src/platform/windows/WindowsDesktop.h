#pragma once

#include "platform/windows/ActivationServer.h"
#include "services/DesktopIntegration.h"

class QTimer;

namespace orvanthelix::windows {

// The desktop integration of this platform: frameless editor windows (with
// the editor frame's presentation filter as a child), the clipboard, files offered to other programs, the capture panel placed as a
// capture surface, and the single-instance channel. Texts use the context
// "WindowsPlatform".
class WindowsDesktop final : public DesktopIntegration {
    Q_OBJECT

public:
    explicit WindowsDesktop(QObject* parent = nullptr);
    ~WindowsDesktop() override;

    WindowDecorationOption windowDecorationOption() const override;
    WindowDecorationState windowDecoration(bool smokeTest) const override;
    void setDarkTitleBars(bool dark) override;
    void refreshOriginStatus() override;
    bool openWith(const QStringList& files, QWidget* parent, QString* error) override;
    void activateWindow(QWidget* window, const QString& activationToken) override;
    bool minimizeInsteadOfHide(QWindow* window) const override;
    void pinWindow(QWidget* window) override;
    void watchClipboard(QObject* context, std::function<void()> onChange) override;
    void copyText(const QString& text) override;
    void copyImage(const QImage& image) override;
    bool panelSupported() const override;
    QString placePanel(QWidget* panel, QScreen* screen, PanelEdge edge, double offset) override;
    // Asks the desktop layer, and again every kCompositingPollMs.
    bool watchCompositing() override;
    ActivationReply sendCommand(const QString& dataDir, const QString& command, const QString& path) override;
    ActivationReply sendPanelRequest(const QString& dataDir, int timeoutMs) override;
    bool listen(const QString& dataDir) override;
    void setActivationAllowed(std::function<bool()> allowed) override;

    // How long an activation connection may stay (ActivationServer::kConnectionLimitMs).
    void setActivationConnectionLimit(int ms);

    // How often a compositing manager's start or end is looked for (the
    // timer "compositingWatch").
    static constexpr int kCompositingPollMs = 2000;

private:
    ActivationServer m_activation;
    QTimer* m_compositingWatch = nullptr; // made by the first watchCompositing
    bool m_composites = true;
};

} // namespace orvanthelix::windows
