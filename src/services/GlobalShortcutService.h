#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace orvanthelix {

// One system-wide hotkey in force.
struct GlobalShortcutBinding {
    QString actionId; // "capture" or "show-editor"
    QString label;    // translated label of the action
    QString shortcut; // native text of the key sequence; empty: not assigned
};

// What the global hotkeys can do and do now.
struct GlobalShortcutStatus {
    int availability = 1; // 1 not available on this platform, 2 available
    int state = 0;        // 0 off, 2 active, 5 failed (1, 3 and 4 are other platforms' values)
    QString message;      // for the user; empty when there is nothing to say
    int level = 0;        // 2 or more makes the keys changeable even when not configurable
    QList<GlobalShortcutBinding> bindings; // empty while no hotkey is registered
    bool configurable = true;
};

// Two system-wide hotkeys: a new capture, and the editor brought forward.
class GlobalShortcutService : public QObject {
    Q_OBJECT

public:
    explicit GlobalShortcutService(QObject* parent = nullptr);
    ~GlobalShortcutService() override;

    virtual GlobalShortcutStatus status() const = 0;
    // Publishes the status again.
    virtual void refresh() = 0;
    // Registers both hotkeys and publishes.
    virtual void enable() = 0;
    // Unregisters them and publishes.
    virtual void disable() = 0;
    // Lets the user change the keys and applies the result.
    virtual void configure() = 0;

Q_SIGNALS:
    void changed(const orvanthelix::GlobalShortcutStatus& status);
    void activated(const QString& actionId);
    void activationRequested(const QString& actionId, const QString& activationToken);
};

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::GlobalShortcutStatus)
