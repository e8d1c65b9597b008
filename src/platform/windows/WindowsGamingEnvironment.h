#pragma once

#include "gaming/GamingEnvironment.h"

namespace orvanthelix::windows {

// The gaming environment of this platform. It is not supported yet: arming
// is refused as the save key cannot be registered, and no game is ever
// followed.
class WindowsGamingEnvironment final : public GamingEnvironment {
    Q_OBJECT

public:
    explicit WindowsGamingEnvironment(QObject* parent = nullptr);
    ~WindowsGamingEnvironment() override;

    bool isSupported() const override;
    QString description() const override;
    void arm(const QString& trigger) override;
    void armHotkey(const QString& trigger) override;
    void disarm() override;
    void poll(bool captureActive) override;
    bool confirmActiveGame() override;

private:
    void refuseSaveKey();
};

} // namespace orvanthelix::windows
