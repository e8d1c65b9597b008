/*
 * Changes how Qt's windows are stacked, focused, clicked and decorated, using a connection other
 * than Qt's. The methods that change a window first call syncQtConnection(), then lock the
 * connection and drop pending events; the sync comes first because the two connections have no
 * common order of requests. Stacking and focus depend on isManaged(): a managed window is changed
 * by asking the window manager through sendToWindowManager(), an unmanaged one directly. A true
 * result means the server accepted the requests, not that a window manager acted on them.
 */
#include "platform/os/x11/X11Surfaces.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace orvanthelix::os::x11 {
namespace {

constexpr quint32 kStateAdd = 1;
constexpr quint32 kSourceApplication = 1;
constexpr quint32 kSourcePager = 2; // honoured without focus-stealing rules
// Bit in the first item of WM_HINTS saying that the second item, the input field, is valid.
constexpr quint32 kWmHintsInput = 1;
// Length of a complete WM_HINTS property in 32-bit items.
constexpr quint32 kWmHintsItems = 9;

// Lets everything Qt has asked of the server happen first.
void syncQtConnection()
{
    // Without a Qt GUI application on X11 there is no connection to wait for, and the function
    // does nothing.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* qt = x11 ? x11->connection() : nullptr;
    if (!qt)
        return;
    // The server handles one connection's requests in order, so the reply to this harmless query
    // proves that the earlier ones were processed. The answer itself is of no interest and is only
    // freed; after a timeout the caller carries on all the same.
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(qt);
    std::free(waitForReply(qt, cookie.sequence, X11Connection::kReplyTimeoutMs));
}

} // namespace

X11Surfaces::X11Surfaces(const X11Connection& connection)
    : m_x(connection)
{
}

bool X11Surfaces::isManaged(xcb_window_t window) const
{
    // Window managers set WM_STATE on the windows they manage; the property's type is the same
    // atom as its name.
    return m_x.cardinal(window, m_x.atom(Atom::WmState), m_x.atom(Atom::WmState)).has_value();
}

// Sends the message to the root with the substructure masks, which is where a window manager
// listens; the window it concerns travels inside the event. The array reference fixes the length
// at five items, the 20 bytes a format 32 message holds.
bool X11Surfaces::sendToWindowManager(xcb_window_t window, xcb_atom_t type, const quint32 (&data)[5]) const
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::memcpy(event.data.data32, data, sizeof data);
    return m_x.check(xcb_send_event_checked(m_x.get(), 0, m_x.root(),
                                            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                            reinterpret_cast<const char*>(&event)));
}

bool X11Surfaces::keepAbove(quint64 handle)
{
    syncQtConnection();
    const auto lock = m_x.lock();
    m_x.dropEvents();
    const auto window = xcb_window_t(handle);
    const xcb_atom_t above = m_x.atom(Atom::NetWmStateAbove);

    // A window manager reads the state of a window it does not manage yet
    // from the property, and takes changes of a managed one as messages.
    if (!isManaged(window)) {
        std::vector<quint32> states =
            m_x.cardinals(window, m_x.atom(Atom::NetWmState), XCB_ATOM_ATOM).value_or(std::vector<quint32>{});
        // The whole list is written back, so states already set survive and the new one is not
        // entered twice.
        if (std::find(states.begin(), states.end(), above) == states.end()) {
            states.push_back(above);
            if (!m_x.check(xcb_change_property_checked(m_x.get(), XCB_PROP_MODE_REPLACE, window,
                                                       m_x.atom(Atom::NetWmState), XCB_ATOM_ATOM, 32,
                                                       quint32(states.size()), states.data())))
                return false;
        }
    }
    // Sent in both cases, so a window manager that takes over the window in the meantime still
    // hears of it. The items are the action, the state, no second state, and the source.
    if (!sendToWindowManager(window, m_x.atom(Atom::NetWmState), {kStateAdd, above, 0, kSourceApplication, 0}))
        return false;
    // Raises it at once where no window manager stacks the windows.
    const quint32 stackMode = XCB_STACK_MODE_ABOVE;
    return m_x.check(xcb_configure_window_checked(m_x.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &stackMode));
}

bool X11Surfaces::bringToForeground(quint64 handle)
{
    syncQtConnection();
    const auto lock = m_x.lock();
    m_x.dropEvents();
    const auto window = xcb_window_t(handle);
    // A window manager decides focus and stacking itself, so it is asked rather than bypassed.
    if (isManaged(window))
        return sendToWindowManager(window, m_x.atom(Atom::NetActiveWindow), {kSourcePager, XCB_CURRENT_TIME, 0, 0, 0});
    const quint32 stackMode = XCB_STACK_MODE_ABOVE;
    // The focus is requested only if raising worked. The server refuses it for a window that is
    // not viewable, which makes the result false; should the window vanish later, the focus goes
    // to its parent.
    return m_x.check(xcb_configure_window_checked(m_x.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &stackMode))
           && m_x.check(
               xcb_set_input_focus_checked(m_x.get(), XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME));
}

bool X11Surfaces::excludeFromCapture(quint64)
{
    return false;
}

bool X11Surfaces::isExcludedFromCapture(quint64) const
{
    return false;
}

bool X11Surfaces::compositingManagerRuns() const
{
    // Screen 0 gives "_NET_WM_CM_S0".
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(m_x.screenNumber());
    const auto lock = m_x.lock();
    // The 1 means "only if it exists", so the check does not create the atom.
    const auto atom =
        m_x.reply<xcb_intern_atom_reply_t>(xcb_intern_atom(m_x.get(), 1, quint16(name.size()), name.constData()));
    // An atom no one has made has no owner either.
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const auto owner = m_x.reply<xcb_get_selection_owner_reply_t>(xcb_get_selection_owner(m_x.get(), atom->atom));
    return owner && owner->owner != XCB_NONE;
}

bool X11Surfaces::makeClickThrough(quint64 handle)
{
    if (!m_x.has(Extension::Shape))
        return false;
    syncQtConnection();
    const auto lock = m_x.lock();
    m_x.dropEvents();
    const auto window = xcb_window_t(handle);

    // An empty input shape: every pointer event goes to what lies beneath.
    if (!m_x.check(xcb_shape_rectangles_checked(m_x.get(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                                XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 0, nullptr)))
        return false;

    // The window tells the window manager never to give it the focus.
    std::vector<quint32> hints = m_x.cardinals(window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, kWmHintsItems)
                                     .value_or(std::vector<quint32>{});
    // A missing or short property is filled up with zeros, while the hints already there, such as
    // icon or group, are kept.
    hints.resize(kWmHintsItems, 0);
    // Flags of 2 become 3: the input field is now marked valid, and the zero written next says
    // that the window wants no focus.
    hints[0] |= kWmHintsInput;
    hints[1] = 0;
    if (!m_x.check(xcb_change_property_checked(m_x.get(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS,
                                               XCB_ATOM_WM_HINTS, 32, kWmHintsItems, hints.data())))
        return false;

    // Read back: both must hold.
    const auto shape = m_x.reply<xcb_shape_get_rectangles_reply_t>(
        xcb_shape_get_rectangles(m_x.get(), window, XCB_SHAPE_SK_INPUT));
    const std::optional<std::vector<quint32>> readHints =
        m_x.cardinals(window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, kWmHintsItems);
    // The size test guards the two items read after it.
    return shape && shape->rectangles_len == 0 && readHints && readHints->size() >= 2
           && ((*readHints)[0] & kWmHintsInput) && (*readHints)[1] == 0;
}

bool X11Surfaces::setDarkDecoration(quint64 handle, bool dark)
{
    syncQtConnection();
    const auto lock = m_x.lock();
    m_x.dropEvents();
    // The variant GTK-based window managers and decorations read from the client.
    const QByteArray variant = dark ? QByteArrayLiteral("dark") : QByteArrayLiteral("light");
    // Format 8 counts the length in bytes: 4 for "dark", 5 for "light".
    return m_x.check(xcb_change_property_checked(m_x.get(), XCB_PROP_MODE_REPLACE, xcb_window_t(handle),
                                                 m_x.atom(Atom::GtkThemeVariant), m_x.atom(Atom::Utf8String), 8,
                                                 quint32(variant.size()), variant.constData()));
}

} // namespace orvanthelix::os::x11
