#pragma once

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace orvanthelix::os::x11 {

// Frees what xcb allocates for a reply or an event.
struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// Waits a bounded time for a reply on a connection that others read too (Qt's
// own, or this backend's from several threads); null on error or timeout.
void* waitForReply(xcb_connection_t* connection, unsigned int sequence, int timeoutMs);

// The atoms the backend reads and writes; names in X11Connection.cpp.
enum class Atom {
    NetSupportingWmCheck,
    NetClientListStacking,
    NetActiveWindow,
    NetCurrentDesktop,
    NetFrameExtents,
    GtkFrameExtents,
    GtkThemeVariant,
    NetWmState,
    NetWmStateHidden,
    NetWmStateAbove,
    NetWmDesktop,
    NetWmPid,
    NetWmWindowType,
    NetWmWindowTypeDesktop,
    NetWmWindowTypeDock,
    NetWmWindowTypeToolbar,
    NetWmWindowTypeMenu,
    NetWmWindowTypeUtility,
    NetWmWindowTypeSplash,
    NetWmWindowTypeDropdownMenu,
    NetWmWindowTypePopupMenu,
    NetWmWindowTypeTooltip,
    NetWmWindowTypeNotification,
    NetWmWindowTypeCombo,
    NetWmWindowTypeDnd,
    WmState,
    Utf8String,
    XkbRulesNames,
    Count, // keep last
};

// The extensions the backend uses; each is looked up once per connection.
enum class Extension {
    RandR,     // 1.5: monitors
    Composite, // 0.2: window pixmaps
    Damage,    // 1.1
    XFixes,    // 2.0: regions, cursor image
    Shape,     // 1.1: input shapes
    Shm,       // 1.2: image transfer through a shared file descriptor
    XRes,      // 1.2: client process ids
    XInput,    // 2.2: raw pointer buttons
    Count,     // keep last
};

// One connection to the X server with its atoms and extensions. Every wait
// for the server is bounded: a server that does not answer within the reply
// timeout counts as a failed request. Requests from several threads take
// lock() around their sequence of requests and replies.
class X11Connection {
public:
    static constexpr int kReplyTimeoutMs = 2000;

    // Opens the display named like DISPLAY (empty: DISPLAY itself); null with
    // the reason in *error when that fails.
    static std::unique_ptr<X11Connection> open(const QByteArray& display, QString* error);
    ~X11Connection();

    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* get() const { return m_connection; }
    const xcb_screen_t& screen() const { return *m_screen; }
    xcb_window_t root() const { return m_screen->root; }
    int screenNumber() const { return m_screenNumber; }
    QByteArray displayName() const { return m_displayName; }
    xcb_atom_t atom(Atom which) const { return m_atoms[std::size_t(which)]; }
    bool has(Extension which) const { return m_extensions[std::size_t(which)].present; }
    // The first event number of an extension (Damage), 0 when absent.
    quint8 firstEvent(Extension which) const { return m_extensions[std::size_t(which)].firstEvent; }
    // Whether the server shares this machine's memory (a local socket), so
    // that shared-memory transfers can work.
    bool isLocal() const { return m_local; }
    // The part of a resource id that names its client.
    quint32 clientIdMask() const;
    bool hasError() const;

    std::unique_lock<std::mutex> lock() const { return std::unique_lock(m_mutex); }
    // The lock when no other thread holds it; check owns_lock().
    std::unique_lock<std::mutex> tryLock() const { return std::unique_lock(m_mutex, std::try_to_lock); }

    // The reply of a request of this connection; null on error or timeout.
    template <typename T, typename Cookie>
    XcbReply<T> reply(Cookie cookie, int timeoutMs = kReplyTimeoutMs) const
    {
        XcbReply<T> answer(static_cast<T*>(waitForReply(m_connection, cookie.sequence, timeoutMs)));
        // The wait may have queued events off the socket, which would then
        // wake nobody: the sink gets them now.
        if (m_eventSink)
            dropEvents();
        return answer;
    }
    // Whether requests sent with their _checked form all succeeded; one
    // round trip however many there are.
    bool check(std::span<const xcb_void_cookie_t> cookies) const;
    bool check(std::initializer_list<xcb_void_cookie_t> cookies) const
    {
        return check(std::span(cookies.begin(), cookies.size()));
    }
    bool check(xcb_void_cookie_t cookie) const { return check({cookie}); }
    // Waits until the server has handled everything sent so far.
    bool sync() const;
    // Passes the events xcb has queued to the event sink, then frees them
    // with the errors that nobody waits for.
    void dropEvents() const;
    // The same after reading whatever the server has sent meanwhile.
    void readEvents() const;
    // Where events go before they are freed (null: nowhere); the hotkeys
    // read their key events this way. Set with lock() held; the sink is
    // called with it held.
    void setEventSink(std::function<void(const xcb_generic_event_t&)> sink) { m_eventSink = std::move(sink); }

    // Property helpers; nothing when the property is missing or of another
    // type or format.
    std::optional<std::vector<quint32>> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                                  quint32 maxItems = 1024) const;
    std::optional<quint32> cardinal(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const;
    // The 32-bit items of the answer to a property request already sent.
    std::optional<std::vector<quint32>> cardinals(xcb_get_property_cookie_t cookie, xcb_atom_t type) const;
    QByteArray atomName(xcb_atom_t atom) const;

    // The child of the root that holds window (the window itself when no
    // window manager framed it); XCB_NONE when it does not exist.
    xcb_window_t topLevelAncestor(xcb_window_t window) const;

private:
    struct ExtensionState {
        bool present = false;
        quint8 firstEvent = 0;
    };

    X11Connection() = default;
    bool initialise(QString* error);

    xcb_connection_t* m_connection = nullptr;
    const xcb_screen_t* m_screen = nullptr;
    int m_screenNumber = 0;
    QByteArray m_displayName;
    bool m_local = false;
    std::array<xcb_atom_t, std::size_t(Atom::Count)> m_atoms{};
    std::array<ExtensionState, std::size_t(Extension::Count)> m_extensions{};
    mutable std::mutex m_mutex;
    std::function<void(const xcb_generic_event_t&)> m_eventSink;
};

} // namespace orvanthelix::os::x11
