#pragma once

#include "gaming/GamingRecordingOptions.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace orvanthelix {

class GamingController;

// The one place that starts and stops the controller's runs for the user:
// a gaming start asked for while the blackbox records stops the blackbox,
// waits until the controller is idle, starts gaming and, once gaming has
// ended, asks for the blackbox to be resumed. It also starts the blackbox
// from the stored "blackbox/" settings, and stops everything for quitting.
class ReplaySession : public QObject {
    Q_OBJECT

public:
    explicit ReplaySession(GamingController* controller, QObject* parent = nullptr);
    ~ReplaySession() override;

    GamingController* controller() const { return m_controller; }
    // Starts at once while the controller is idle; a gaming run asked for
    // while the blackbox runs waits for it to stop. Anything else asked for
    // while a run is active is dropped.
    void requestStart(int minutes, const QString& shortcut, const GamingRecordingOptions& options);
    // Starts the blackbox with the stored minutes, shortcut and options.
    void startFromSettings();
    // Stops the run when its mode is blackbox's; true also drops a pending resume.
    void stop(bool blackbox);
    // Drops what waits and stops the controller; nothing starts after it until
    // the next requestStart.
    void stopForQuit();

Q_SIGNALS:
    // The blackbox that made room for a gaming run is to be started again.
    void resumeBlackbox();

private:
    struct ParkedStart {
        int minutes = 0;
        QString shortcut;
        GamingRecordingOptions options;
    };

    void onControllerIdle();

    QPointer<GamingController> m_controller;
    std::optional<ParkedStart> m_parked;
    bool m_resumePending = false;
    bool m_quitting = false;
};

} // namespace orvanthelix
