#pragma once

#include <QObject>
#include <QPointer>

namespace orvanthelix {

class GamingController;

// Starts and stops the blackbox for the user's settings and parks a start
// asked for while another run is active. With a controller that is not
// available nothing starts, so nothing is ever parked either.
class ReplaySession : public QObject {
    Q_OBJECT

public:
    explicit ReplaySession(GamingController* controller, QObject* parent = nullptr);
    ~ReplaySession() override;

    GamingController* controller() const { return m_controller; }
    // Starts the blackbox with the stored minutes, shortcut and options.
    void startFromSettings();
    // true: drops a parked resume and stops a blackbox run.
    void stop(bool blackbox);
    // Drops every parked start and stops the controller for good.
    void stopForQuit();
    bool isStopping() const { return m_stopping; }

Q_SIGNALS:
    // A parked blackbox start is to be started again.
    void resumeBlackbox();

private:
    QPointer<GamingController> m_controller;
    bool m_stopping = false;
};

} // namespace orvanthelix
