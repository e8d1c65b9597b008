#pragma once

#include <QObject>

#include <functional>

namespace orvanthelix {

// Refreshes a decorated action's tips when its "toolHelp" property changes.
// A child of the action and installed as its event filter; never consumes
// events.
class ActionHelpWatcher : public QObject {
    Q_OBJECT

public:
    ActionHelpWatcher(QObject* action, std::function<void()> refresh);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> refresh;
};

} // namespace orvanthelix
