/*
 * Lists the screen's monitors and their outputs over one X connection. Both connectedMonitors()
 * and displayDevices() take the connection's lock, drop pending events and query RandR afresh
 * through randrMonitors(), so no list is kept between calls. A device name from the first is the
 * key for the second. Where RandR yields no monitor, the root window stands in as one, under the
 * same name that display() builds.
 */
#include "platform/os/x11/X11Monitors.h"

#include <xcb/randr.h>

#include <vector>

namespace orvanthelix::os::x11 {
namespace {

struct RandrMonitor {
    Monitor monitor;
    // RandR ids of the outputs that show this monitor; displayDevices() queries them,
    // connectedMonitors() leaves them out.
    std::vector<xcb_randr_output_t> outputs;
};

std::vector<RandrMonitor> randrMonitors(const X11Connection& x)
{
    std::vector<RandrMonitor> monitors;
    if (!x.has(Extension::RandR))
        return monitors;
    // The final 1 asks for active monitors only.
    const auto reply = x.reply<xcb_randr_get_monitors_reply_t>(xcb_randr_get_monitors(x.get(), x.root(), 1));
    if (!reply)
        return monitors;
    std::vector<xcb_get_atom_name_cookie_t> names;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* info = it.data;
        RandrMonitor monitor;
        monitor.monitor.handle = info->name;
        monitor.monitor.physical = QRect(info->x, info->y, info->width, info->height);
        const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(info);
        monitor.outputs.assign(outputs, outputs + xcb_randr_monitor_info_outputs_length(info));
        monitors.push_back(std::move(monitor));
        // Name requests go out while the monitors are walked and are answered in the next loop,
        // which saves a round trip per monitor. names[i] must stay the request for monitors[i].
        names.push_back(xcb_get_atom_name(x.get(), info->name));
    }
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        // A monitor whose name cannot be read stays in the list with empty names.
        const auto name = x.reply<xcb_get_atom_name_reply_t>(names[i]);
        if (!name)
            continue;
        // Qt's xcb platform names each screen after its monitor.
        monitors[i].monitor.deviceName = QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                                             xcb_get_atom_name_name_length(name.get()));
        monitors[i].monitor.screenName = monitors[i].monitor.deviceName;
    }
    return monitors;
}

} // namespace

X11Monitors::X11Monitors(const X11Connection& connection)
    : m_x(connection)
{
}

QString X11Monitors::rootScreenName(const QByteArray& displayName, int screenNumber)
{
    QByteArray display = displayName;
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.lastIndexOf('.');
    // Only a dot after the last colon starts a screen part: ":99.1" is cut to ":99", while in
    // "a.b:1" the dot belongs to the host and nothing is cut.
    if (dot > colon)
        display.truncate(dot);
    return QString::fromLocal8Bit(display) + QLatin1Char('.') + QString::number(screenNumber);
}

QList<Monitor> X11Monitors::connectedMonitors() const
{
    const auto lock = m_x.lock();
    m_x.dropEvents();
    QList<Monitor> monitors;
    for (const RandrMonitor& monitor : randrMonitors(m_x))
        monitors.append(monitor.monitor);
    // After a connection error the list stays empty; the root stands in only while the connection
    // is usable.
    if (monitors.isEmpty() && !m_x.hasError()) {
        const QString name = rootScreenName(m_x.displayName(), m_x.screenNumber());
        monitors.append({m_x.root(), name,
                         QRect(0, 0, m_x.screen().width_in_pixels, m_x.screen().height_in_pixels), name});
    }
    return monitors;
}

QString X11Monitors::display() const
{
    return rootScreenName(m_x.displayName(), m_x.screenNumber());
}

QList<DisplayDevice> X11Monitors::displayDevices(const QString& deviceName) const
{
    const auto lock = m_x.lock();
    m_x.dropEvents();
    QList<DisplayDevice> devices;
    for (const RandrMonitor& monitor : randrMonitors(m_x)) {
        if (monitor.monitor.deviceName != deviceName)
            continue;
        // The resources are fetched for their config_timestamp, which each output query has to
        // carry.
        const auto resources = m_x.reply<xcb_randr_get_screen_resources_current_reply_t>(
            xcb_randr_get_screen_resources_current(m_x.get(), m_x.root()));
        if (!resources)
            return {};
        // Every output is asked before the first answer is read.
        std::vector<xcb_randr_get_output_info_cookie_t> cookies;
        for (const xcb_randr_output_t output : monitor.outputs)
            cookies.push_back(xcb_randr_get_output_info(m_x.get(), output, resources->config_timestamp));
        for (const xcb_randr_get_output_info_cookie_t cookie : cookies) {
            const auto info = m_x.reply<xcb_randr_get_output_info_reply_t>(cookie);
            if (!info)
                continue;
            const QString name = QString::fromLatin1(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                                                     xcb_randr_get_output_info_name_length(info.get()));
            // The flag is true only for an output that is connected and also driven by a CRTC; a
            // plugged but switched-off one is listed with false.
            devices.append({name, info->crtc != XCB_NONE && info->connection == XCB_RANDR_CONNECTION_CONNECTED});
        }
        break;
    }
    return devices;
}

} // namespace orvanthelix::os::x11
