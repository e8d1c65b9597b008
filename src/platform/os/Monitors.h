#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>

namespace orvanthelix::os {

// One monitor as the system enumerates it.
struct Monitor {
    quint64 handle = 0;  // stable for as long as the monitor stays connected
    QString deviceName;  // the system's name of the monitor output
    QRect physical;      // whole monitor (not the work area), physical virtual-screen pixels
    QString screenName;  // QScreen::name() of the Qt screen showing this monitor
};

// One display device attached to a monitor output.
struct DisplayDevice {
    QString id; // device interface path; may be empty
    bool active = false;
};

class Monitors {
public:
    virtual ~Monitors() = default;

    // Every monitor in the system's order; empty when the enumeration failed.
    virtual QList<Monitor> connectedMonitors() const = 0;
    // The display devices on the output named deviceName, in the system's order.
    virtual QList<DisplayDevice> displayDevices(const QString& deviceName) const = 0;
    // The X display and screen the monitors belong to, as screen grabs name
    // it (":0.0"); empty when there is no screen to grab.
    virtual QString display() const = 0;
};

} // namespace orvanthelix::os
