#pragma once

#include "services/DesktopIntegration.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace orvanthelix::test {

// A desktop whose panel support and open-with answer the test decides; it
// places the panel by showing it and records what it is asked.
class ScriptedDesktop final : public DesktopIntegration {
    Q_OBJECT

public:
    WindowDecorationOption windowDecorationOption() const override { return {}; }
    WindowDecorationState windowDecoration(bool) const override { return {}; }
    void setDarkTitleBars(bool) override {}
    void refreshOriginStatus() override {}
    // Offers end from the event loop, as the desktop's do; openWithError
    // refuses at once, offerFailure ends the offers with that message.
    bool openWith(const QStringList& files, QWidget*, QString* error) override
    {
        offered.append(files);
        if (!openWithError.isEmpty()) {
            if (error)
                *error = openWithError;
            return false;
        }
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT openWithFinished(offerFailure.isEmpty(), offerFailure); }, Qt::QueuedConnection);
        return true;
    }
    void activateWindow(QWidget* window, const QString&) override { activated.append(window); }
    bool minimizeInsteadOfHide(QWindow*) const override { return {}; }
    void pinWindow(QWidget*) override {}
    void watchClipboard(QObject*, std::function<void()>) override {}
    void copyText(const QString&) override {}
    void copyImage(const QImage&) override {}
    bool panelSupported() const override { return supportsPanel; }
    QString placePanel(QWidget* panel, QScreen*, PanelEdge, double) override
    {
        panel->show();
        return QString();
    }
    ActivationReply sendCommand(const QString&, const QString& command, const QString& path) override
    {
        sent.append({command, path});
        return reply;
    }
    ActivationReply sendPanelRequest(const QString&, int) override
    {
        sent.append({QStringLiteral("panel"), QString()});
        return reply;
    }
    bool listen(const QString& dataDir) override
    {
        listened.append(dataDir);
        return true;
    }
    void setActivationAllowed(std::function<bool()> allowed) override { activationAllowed = std::move(allowed); }

    // A second instance's accepted request.
    void hand(const QString& command, const QString& path = QString()) { Q_EMIT activationRequested(command, path); }

    bool supportsPanel = true;
    QString openWithError; // empty: the offers start
    QString offerFailure;  // empty: every offer succeeds
    QList<QStringList> offered;
    ActivationReply reply; // what every request of a second start gets
    QList<QStringList> sent;
    QList<QWidget*> activated;
    QStringList listened;
    std::function<bool()> activationAllowed;
};

} // namespace orvanthelix::test
