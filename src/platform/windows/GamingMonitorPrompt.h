#pragma once

#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>

class QInputDialog;

namespace orvanthelix::windows {

// The question which monitor a gaming run may record, asked without
// blocking: open() returns at once, and later exactly one of the two
// answers runs, unless close() came first. The recorder uses the dialog
// below; tests answer through their own.
class GamingMonitorPrompt {
public:
    virtual ~GamingMonitorPrompt() = default;

    // monitors: one text per monitor of the layout, in its order; chosen
    // receives the index of the one picked.
    virtual void open(const QStringList& monitors, std::function<void(int index)> chosen,
        std::function<void()> rejected) = 0;
    // Closes an open question without answering it.
    virtual void close() = 0;
};

// "Spielmonitor freigeben": a window of its own with a list of the monitors.
class DialogGamingMonitorPrompt final : public GamingMonitorPrompt {
public:
    ~DialogGamingMonitorPrompt() override;

    void open(const QStringList& monitors, std::function<void(int index)> chosen,
        std::function<void()> rejected) override;
    void close() override;

private:
    QPointer<QInputDialog> m_dialog;
    std::array<QMetaObject::Connection, 2> m_answers;
};

} // namespace orvanthelix::windows
