#pragma once

#include "gaming/GamingWindow.h"

#include <QObject>
#include <QString>

namespace orvanthelix {

// The desktop's part in gaming mode: the global save key and the confirmed
// full-screen game that may be recorded. It reports through its signals and
// records nothing itself.
class GamingEnvironment : public QObject {
    Q_OBJECT

public:
    explicit GamingEnvironment(QObject* parent = nullptr);
    ~GamingEnvironment() override;

    virtual bool isSupported() const = 0;
    virtual QString description() const = 0;
    // Gaming: registers the save key, then watches for a full-screen game.
    virtual void arm(const QString& trigger) = 0;
    // Blackbox: registers the save key only.
    virtual void armHotkey(const QString& trigger);
    virtual void disarm() = 0;
    // Whether the program's own capture interface is up over the game.
    virtual void poll(bool captureActive);
    // Whether recording may resume after a screenshot over the game.
    virtual bool confirmActiveGame();

Q_SIGNALS:
    void armed(const QString& actualTrigger);
    void gameStarted(const orvanthelix::GamingWindow& window);
    void gameInterruptedForScreenshot();
    void gameRestoredAfterScreenshot(const orvanthelix::GamingWindow& window);
    void gameEnded(const QString& reason);
    void saveRequested();
    void failed(const QString& reason);
};

} // namespace orvanthelix
