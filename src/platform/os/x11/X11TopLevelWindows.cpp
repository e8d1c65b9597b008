/*
 * Lists top-level windows and describes them in the terms of the common window interface.
 * topLevelWindows() and foregroundWindow() use the window manager's root properties when
 * windowManagerRuns() finds one alive, and otherwise ask the server directly. windowAttributes()
 * gathers everything about one window in a batch of requests and derives state, process,
 * rectangles and dpi from the answers. Queries run under the connection's lock after pending
 * events are dropped; the screen scales have a mutex of their own, because they come from Qt and
 * not from the server.
 */
#include "platform/os/x11/X11TopLevelWindows.h"

#include "platform/os/ScreenGeometry.h"
#include "platform/os/x11/ProcessImage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <xcb/res.h>

#include <algorithm>
#include <cmath>

namespace orvanthelix::os::x11 {
namespace {

// Values of the first WM_STATE item; a window without the property is given state 0, which matches
// neither.
constexpr quint32 kWmStateNormal = 1;
constexpr quint32 kWmStateIconic = 3;
// Desktop number of a window that is shown on every desktop.
constexpr quint32 kAllDesktops = 0xffffffff;

// Only sends the request; items() reads the answer later. The length counts 32-bit items, and the
// property is left in place.
xcb_get_property_cookie_t askProperty(const X11Connection& x, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type, quint32 items)
{
    return xcb_get_property(x.get(), 0, window, property, type, 0, items);
}

// The 32-bit items of a property reply; empty when it is missing or of
// another type.
std::vector<quint32> items(const X11Connection& x, xcb_get_property_cookie_t cookie, xcb_atom_t type)
{
    return x.cardinals(cookie, type).value_or(std::vector<quint32>{});
}

bool contains(const std::vector<quint32>& values, quint32 value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace

X11TopLevelWindows::X11TopLevelWindows(const X11Connection& connection)
    : m_x(connection)
{
}

bool X11TopLevelWindows::windowManagerRuns() const
{
    // The root names a check window, and that window must name itself in the same property. If the
    // root says 0x400001, window 0x400001 has to say so too; a missing answer is an empty optional
    // and compares unequal. No lock is taken here, as the callers in this class already hold it.
    const std::optional<quint32> check = m_x.cardinal(m_x.root(), m_x.atom(Atom::NetSupportingWmCheck), XCB_ATOM_WINDOW);
    // A window manager that ended leaves its property behind, but not its
    // check window.
    return check && *check != XCB_NONE
           && m_x.cardinal(*check, m_x.atom(Atom::NetSupportingWmCheck), XCB_ATOM_WINDOW) == check;
}

QList<quint64> X11TopLevelWindows::topLevelWindows() const
{
    const auto lock = m_x.lock();
    m_x.dropEvents();
    QList<quint64> handles;
    if (windowManagerRuns()) {
        // Read up to a limit of 65536 windows. If the property is missing, the root's children are
        // used instead.
        const std::optional<std::vector<quint32>> stacking =
            m_x.cardinals(m_x.root(), m_x.atom(Atom::NetClientListStacking), XCB_ATOM_WINDOW, 65536);
        if (stacking) {
            // The property runs from bottom to top; callers get the topmost window first.
            for (auto it = stacking->rbegin(); it != stacking->rend(); ++it)
                handles.append(*it);
            return handles;
        }
    }

    // Without a window manager the top-level windows are the root's
    // children, bottom first; menus and other override-redirect popups are
    // not among them.
    const auto tree = m_x.reply<xcb_query_tree_reply_t>(xcb_query_tree(m_x.get(), m_x.root()));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // All attribute requests are sent before any reply is read, and cookies[i] belongs to
    // children[i].
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        cookies.push_back(xcb_get_window_attributes(m_x.get(), children[i]));
    // Walks from the last child, which is the topmost, to keep the same order as above.
    for (int i = count - 1; i >= 0; --i) {
        const auto attributes = m_x.reply<xcb_get_window_attributes_reply_t>(cookies[std::size_t(i)]);
        // A window destroyed since the tree was read has no attributes and is skipped. Input-only
        // windows show nothing and are left out; unmapped ones are kept.
        if (attributes && !attributes->override_redirect && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
            handles.append(children[i]);
    }
    return handles;
}

std::optional<WindowAttributes> X11TopLevelWindows::windowAttributes(quint64 handle) const
{
    // X window ids have 32 bits; a larger handle would be cut down to the id of some other window.
    if (handle == 0 || handle > 0xffffffffu)
        return std::nullopt;
    const auto lock = m_x.lock();
    m_x.dropEvents();
    xcb_connection_t* c = m_x.get();
    const auto window = xcb_window_t(handle);

    // Every question is sent before the first answer is read: one round trip.
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const auto geometryCookie = xcb_get_geometry(c, window);
    // Translating the window's own origin gives its place on the root even when a window manager
    // has put it inside a frame; the geometry's position is relative to the parent.
    const auto originCookie = xcb_translate_coordinates(c, window, m_x.root(), 0, 0);
    const auto wmStateCookie = askProperty(m_x, window, m_x.atom(Atom::WmState), m_x.atom(Atom::WmState), 2);
    const auto netStateCookie = askProperty(m_x, window, m_x.atom(Atom::NetWmState), XCB_ATOM_ATOM, 64);
    const auto desktopCookie = askProperty(m_x, window, m_x.atom(Atom::NetWmDesktop), XCB_ATOM_CARDINAL, 1);
    const auto currentDesktopCookie =
        askProperty(m_x, m_x.root(), m_x.atom(Atom::NetCurrentDesktop), XCB_ATOM_CARDINAL, 1);
    const auto extentsCookie = askProperty(m_x, window, m_x.atom(Atom::NetFrameExtents), XCB_ATOM_CARDINAL, 4);
    const auto gtkExtentsCookie = askProperty(m_x, window, m_x.atom(Atom::GtkFrameExtents), XCB_ATOM_CARDINAL, 4);
    const auto typeCookie = askProperty(m_x, window, m_x.atom(Atom::NetWmWindowType), XCB_ATOM_ATOM, 32);
    const auto netPidCookie = askProperty(m_x, window, m_x.atom(Atom::NetWmPid), XCB_ATOM_CARDINAL, 1);
    std::optional<xcb_res_query_client_ids_cookie_t> clientIdsCookie;
    if (m_x.has(Extension::XRes)) {
        const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        clientIdsCookie = xcb_res_query_client_ids(c, 1, &spec);
    }

    const auto attributes = m_x.reply<xcb_get_window_attributes_reply_t>(attributesCookie);
    const auto geometry = m_x.reply<xcb_get_geometry_reply_t>(geometryCookie);
    const auto origin = m_x.reply<xcb_translate_coordinates_reply_t>(originCookie);
    const std::vector<quint32> wmState = items(m_x, wmStateCookie, m_x.atom(Atom::WmState));
    const std::vector<quint32> netState = items(m_x, netStateCookie, XCB_ATOM_ATOM);
    const std::vector<quint32> desktop = items(m_x, desktopCookie, XCB_ATOM_CARDINAL);
    const std::vector<quint32> currentDesktop = items(m_x, currentDesktopCookie, XCB_ATOM_CARDINAL);
    const std::vector<quint32> extents = items(m_x, extentsCookie, XCB_ATOM_CARDINAL);
    const std::vector<quint32> gtkExtents = items(m_x, gtkExtentsCookie, XCB_ATOM_CARDINAL);
    const std::vector<quint32> types = items(m_x, typeCookie, XCB_ATOM_ATOM);
    const std::vector<quint32> netPid = items(m_x, netPidCookie, XCB_ATOM_CARDINAL);
    quint32 clientPid = 0;
    if (clientIdsCookie) {
        const auto ids = m_x.reply<xcb_res_query_client_ids_reply_t>(*clientIdsCookie);
        // Without a reply the iterator is zeroed, so its rem is 0 and the loop does not run.
        for (auto it = ids ? xcb_res_query_client_ids_ids_iterator(ids.get()) : xcb_res_client_id_value_iterator_t{};
             it.rem; xcb_res_client_id_value_next(&it)) {
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)
                && xcb_res_client_id_value_value_length(it.data) >= 1)
                clientPid = *xcb_res_client_id_value_value(it.data);
        }
    }
    // Tested only after every reply has been fetched, so none stays queued in the connection when
    // the window is gone.
    if (!attributes || !geometry)
        return std::nullopt;

    WindowAttributes result;
    result.handle = handle;
    // The server knows the process of local clients; the window's own claim
    // serves for remote ones.
    result.pid = clientPid != 0 ? clientPid : (netPid.empty() ? 0 : netPid.front());
    // The upper bits of an X id belong to the client that made it, so windows of one client share
    // this value. With a mask of 0xffe00000, window 0x01a00007 gives 0x01a00000.
    result.threadId = window & m_x.clientIdMask();
    const quint32 state = wmState.empty() ? 0 : wmState.front();
    result.minimised = state == kWmStateIconic;
    // A window manager unmaps the windows of other desktops and minimised
    // ones; they still count as shown windows, as long as it manages them.
    result.visible =
        attributes->map_state != XCB_MAP_STATE_UNMAPPED || state == kWmStateNormal || state == kWmStateIconic;
    // A window on desktop 1 while 0 is current is on another desktop; one with kAllDesktops is
    // not, nor is one for which either property is missing.
    const bool otherDesktop = !desktop.empty() && !currentDesktop.empty() && desktop.front() != kAllDesktops
                              && desktop.front() != currentDesktop.front();
    // Independent of visible: a minimised window can be both visible and cloaked.
    result.cloaked = otherDesktop || contains(netState, m_x.atom(Atom::NetWmStateHidden));
    result.shellWindow = window == m_x.root() || contains(types, m_x.atom(Atom::NetWmWindowTypeDesktop));
    // Override-redirect windows count as tools whatever type they declare; the loop below can only
    // add to that.
    result.toolWindow = attributes->override_redirect != 0;
    for (const Atom tool : {Atom::NetWmWindowTypeDock, Atom::NetWmWindowTypeToolbar, Atom::NetWmWindowTypeMenu,
                            Atom::NetWmWindowTypeUtility, Atom::NetWmWindowTypeSplash,
                            Atom::NetWmWindowTypeDropdownMenu, Atom::NetWmWindowTypePopupMenu,
                            Atom::NetWmWindowTypeTooltip, Atom::NetWmWindowTypeNotification,
                            Atom::NetWmWindowTypeCombo, Atom::NetWmWindowTypeDnd})
        result.toolWindow = result.toolWindow || contains(types, m_x.atom(tool));

    // Without an origin the rectangles keep their defaults and the dpi is 96.
    if (origin) {
        const QRect client(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        result.client = client;
        const int border = geometry->border_width;
        // Extents come as left, right, top, bottom. A client of 800 x 600 at (100, 100) with
        // extents 1, 1, 30, 1 gets a frame of 802 x 631 at (99, 70). Without them the X border is
        // added on all sides.
        QRect frame = extents.size() == 4 ? client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]),
                                                            int(extents[3]))
                                          : client.adjusted(-border, -border, border, border);
        // Client-side decorations draw their shadow inside the window.
        if (gtkExtents.size() == 4)
            frame.adjust(int(gtkExtents[0]), int(gtkExtents[2]), -int(gtkExtents[1]), -int(gtkExtents[3]));
        result.frame = frame;
        // The monitor under the frame's centre decides: a scale of 1.25 gives 120, and 1.5 gives
        // 144.
        result.dpi = int(std::lround(96.0 * scaleAt(frame.center())));
    } else {
        result.dpi = 96;
    }
    return result;
}

quint64 X11TopLevelWindows::foregroundWindow() const
{
    const auto lock = m_x.lock();
    m_x.dropEvents();
    // A running window manager has the last word: if it names no active window the result is 0,
    // and the input focus is not consulted.
    if (windowManagerRuns())
        return m_x.cardinal(m_x.root(), m_x.atom(Atom::NetActiveWindow), XCB_ATOM_WINDOW).value_or(0);

    // Without a window manager: the root child holding the input focus.
    const auto focus = m_x.reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus(m_x.get()));
    // These values name no window of an application: no focus, focus following the pointer, or the
    // root itself.
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT
        || focus->focus == m_x.root())
        return 0;
    // The focus may sit in a nested child window, so its top-level ancestor is returned to match
    // the handles of topLevelWindows().
    return m_x.topLevelAncestor(focus->focus);
}

QString X11TopLevelWindows::executableBaseName(quint32 pid) const
{
    return processImageBaseName(pid);
}

double X11TopLevelWindows::scaleAt(const QPoint& physical) const
{
    // Calls may come from several threads, and the list is rebuilt in place.
    std::lock_guard lock(m_scalesMutex);
    const QCoreApplication* application = QCoreApplication::instance();
    // Qt's screens may be read only on the GUI thread. A call there refreshes the list; other
    // threads use the one left by the last such call, and get 1.0 if there has been none. The cast
    // fails for an application without a GUI, which has no screens.
    if (qobject_cast<const QGuiApplication*>(application) && QThread::currentThread() == application->thread()) {
        m_scales.clear();
        for (const QScreen* screen : QGuiApplication::screens())
            m_scales.append({physicalScreenRect(*screen), screen->devicePixelRatio()});
    }
    for (const auto& [rect, scale] : std::as_const(m_scales)) {
        if (rect.contains(physical))
            return scale;
    }
    // Also the answer for a point outside the known screens.
    return 1.0;
}

} // namespace orvanthelix::os::x11
