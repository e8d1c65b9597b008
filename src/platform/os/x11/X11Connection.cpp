/*
 * Opens an X display over xcb, settles at start-up which atoms and extensions can be used, and
 * offers helpers for replies, errors, events and properties. open connects and calls initialise,
 * which sends its questions in batches before reading the answers. waitForReply puts a deadline on
 * a wait that xcb's own blocking calls would leave open-ended. check and sync rely on the server
 * handling one connection's requests in order. Events go to the event sink, if one is set, and are
 * then freed.
 */
#include "platform/os/x11/X11Connection.h"

#include "platform/os/Clock.h"

#include <QCoreApplication>

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <poll.h>
#include <sys/socket.h>

namespace orvanthelix::os::x11 {
namespace {

// Entry i is interned into m_atoms[i], so the order must follow the Atom enumeration; the
// assertion below compares only the counts.
constexpr const char* kAtomNames[] = {
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_ACTIVE_WINDOW",
    "_NET_CURRENT_DESKTOP",
    "_NET_FRAME_EXTENTS",
    "_GTK_FRAME_EXTENTS",
    "_GTK_THEME_VARIANT",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_DESKTOP",
    "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_DND",
    "WM_STATE",
    "UTF8_STRING",
    "_XKB_RULES_NAMES",
};
static_assert(std::size(kAtomNames) == std::size_t(Atom::Count));

struct ExtensionInfo {
    xcb_extension_t* id;
    const char* name;
};

ExtensionInfo extensionInfo(Extension which)
{
    switch (which) {
    case Extension::RandR: return {&xcb_randr_id, "RANDR"};
    case Extension::Composite: return {&xcb_composite_id, "Composite"};
    case Extension::Damage: return {&xcb_damage_id, "DAMAGE"};
    case Extension::XFixes: return {&xcb_xfixes_id, "XFIXES"};
    case Extension::Shape: return {&xcb_shape_id, "SHAPE"};
    case Extension::Shm: return {&xcb_shm_id, "MIT-SHM"};
    case Extension::XRes: return {&xcb_res_id, "X-Resource"};
    case Extension::XInput: return {&xcb_input_id, "XInputExtension"};
    case Extension::Count: break;
    }
    return {nullptr, ""};
}

// Whether an extension's answer to its version question names at least
// major.minor; false when it did not answer.
template <typename Reply, typename Cookie, typename Field>
bool answersAtLeast(const X11Connection& x, Cookie cookie, Field Reply::*majorField, Field Reply::*minorField,
                    quint32 major, quint32 minor)
{
    const XcbReply<Reply> reply = x.reply<Reply>(cookie);
    if (!reply)
        return false;
    const quint32 gotMajor = (*reply).*majorField;
    const quint32 gotMinor = (*reply).*minorField;
    // A higher major wins whatever its minor, so 5.0 satisfies 2.0; with equal majors 1.6
    // satisfies 1.5 and 1.4 does not.
    return gotMajor > major || (gotMajor == major && gotMinor >= minor);
}

} // namespace

// Polls for a reply until the deadline. The socket is watched in short
// slices: another thread of the same connection may read our reply off the
// socket into xcb's queue, and then the socket itself stays quiet.
void* waitForReply(xcb_connection_t* connection, unsigned int sequence, int timeoutMs)
{
    // A request still in the output buffer would never be answered.
    xcb_flush(connection);
    const qint64 deadline = steadyClockMs() + timeoutMs;
    const int fd = xcb_get_file_descriptor(connection);
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // True means the request is settled, and the caller owns what came back. Polling precedes
        // the deadline test, so even a timeout of 0 picks up a reply already there.
        if (xcb_poll_for_reply(connection, sequence, &reply, &error)) {
            if (!error)
                return reply;
            std::free(error);
            std::free(reply);
            return nullptr;
        }
        if (xcb_connection_has_error(connection))
            return nullptr;
        const qint64 remaining = deadline - steadyClockMs();
        if (remaining <= 0) {
            // xcb then frees the reply should it still arrive, instead of keeping it queued.
            xcb_discard_reply(connection, sequence);
            return nullptr;
        }
        // With 200 ms left the poll lasts at most 5 ms, with 3 ms left at most 3. Its result is
        // not needed, since the loop asks xcb again either way.
        pollfd watched{fd, POLLIN, 0};
        ::poll(&watched, 1, int(std::min<qint64>(remaining, 5)));
    }
}

// Null on failure, with the reason in error if the caller passed one. The half-built object owns
// the xcb connection from the moment of connecting, so each early return after that closes it
// through the destructor.
std::unique_ptr<X11Connection> X11Connection::open(const QByteArray& display, QString* error)
{
    std::unique_ptr<X11Connection> connection(new X11Connection);
    connection->m_displayName = display.isEmpty() ? qgetenv("DISPLAY") : display;
    if (connection->m_displayName.isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("orvanthelix::os::Backend",
                "Es ist kein X-Display angegeben (DISPLAY ist leer).");
        return nullptr;
    }
    // A failed xcb_connect does not return null but a connection in an error state, which still
    // has to be released with xcb_disconnect. The screen number comes from the display name, 1 for
    // :0.1.
    connection->m_connection = xcb_connect(connection->m_displayName.constData(), &connection->m_screenNumber);
    if (xcb_connection_has_error(connection->m_connection)) {
        if (error)
            *error = QCoreApplication::translate("orvanthelix::os::Backend", "Das X-Display „%1“ ist nicht erreichbar.")
                         .arg(QString::fromLocal8Bit(connection->m_displayName));
        return nullptr;
    }
    if (!connection->initialise(error))
        return nullptr;
    return connection;
}

X11Connection::~X11Connection()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool X11Connection::initialise(QString* error)
{
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < m_screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        if (error)
            *error = QCoreApplication::translate("orvanthelix::os::Backend",
                "Der X-Server hat den angegebenen Bildschirm nicht.");
        return false;
    }
    m_screen = screens.data;

    // File descriptors can be passed only over a Unix socket, so a TCP connection or a failed
    // getsockname counts as not local.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    m_local = ::getsockname(xcb_get_file_descriptor(m_connection), reinterpret_cast<sockaddr*>(&address), &length)
                  == 0
              && address.ss_family == AF_UNIX;

    // Everything is asked at once and then collected, so that start-up costs
    // one round trip.
    std::array<xcb_intern_atom_cookie_t, std::size_t(Atom::Count)> atomCookies{};
    // The 0 is only_if_exists: names nobody has interned yet are created, so a successful answer
    // carries a usable atom.
    for (std::size_t i = 0; i < atomCookies.size(); ++i)
        atomCookies[i] = xcb_intern_atom(m_connection, 0, quint16(std::strlen(kAtomNames[i])), kAtomNames[i]);
    std::array<xcb_query_extension_cookie_t, std::size_t(Extension::Count)> extensionCookies{};
    for (std::size_t i = 0; i < extensionCookies.size(); ++i) {
        const ExtensionInfo info = extensionInfo(Extension(i));
        // xcb's own cache is filled by the same round trip, so the
        // extension calls later never wait on it unbounded.
        xcb_prefetch_extension_data(m_connection, info.id);
        extensionCookies[i] = xcb_query_extension(m_connection, quint16(std::strlen(info.name)), info.name);
    }
    for (std::size_t i = 0; i < atomCookies.size(); ++i) {
        const auto reply = this->reply<xcb_intern_atom_reply_t>(atomCookies[i]);
        if (!reply) {
            if (error)
                *error = QCoreApplication::translate("orvanthelix::os::Backend", "Der X-Server antwortet nicht.");
            return false;
        }
        m_atoms[i] = reply->atom;
    }
    for (std::size_t i = 0; i < extensionCookies.size(); ++i) {
        const auto reply = this->reply<xcb_query_extension_reply_t>(extensionCookies[i]);
        m_extensions[i] = {reply && reply->present, reply ? reply->first_event : quint8(0)};
    }

    // Each extension counts only in the version the backend needs; asking
    // for the version is also what enables XFixes and Damage for this
    // client. Every question goes out before the first answer is read.
    std::array<std::function<bool()>, std::size_t(Extension::Count)> answers;
    // query() runs while the inner lambda is being created, so the request is issued at once and
    // only the reading waits for the loop below.
    const auto ask = [&](Extension which, auto query, auto majorField, auto minorField, quint32 major,
                         quint32 minor) {
        // xcb shuts down the connection on a request for an extension the server lacks, so absent
        // ones must not be asked.
        if (m_extensions[std::size_t(which)].present)
            answers[std::size_t(which)] = [=, this, cookie = query()] {
                return answersAtLeast(*this, cookie, majorField, minorField, major, minor);
            };
    };
    xcb_connection_t* c = m_connection;
    ask(Extension::RandR, [&] { return xcb_randr_query_version(c, 1, 5); },
        &xcb_randr_query_version_reply_t::major_version, &xcb_randr_query_version_reply_t::minor_version, 1, 5);
    // Asks for 0.4 but settles for 0.2: an answer of 0.3 is enough.
    ask(Extension::Composite, [&] { return xcb_composite_query_version(c, 0, 4); },
        &xcb_composite_query_version_reply_t::major_version, &xcb_composite_query_version_reply_t::minor_version, 0,
        2);
    ask(Extension::Damage, [&] { return xcb_damage_query_version(c, 1, 1); },
        &xcb_damage_query_version_reply_t::major_version, &xcb_damage_query_version_reply_t::minor_version, 1, 1);
    ask(Extension::XFixes, [&] { return xcb_xfixes_query_version(c, 5, 0); },
        &xcb_xfixes_query_version_reply_t::major_version, &xcb_xfixes_query_version_reply_t::minor_version, 2, 0);
    ask(Extension::Shape, [&] { return xcb_shape_query_version(c); },
        &xcb_shape_query_version_reply_t::major_version, &xcb_shape_query_version_reply_t::minor_version, 1, 1);
    ask(Extension::Shm, [&] { return xcb_shm_query_version(c); }, &xcb_shm_query_version_reply_t::major_version,
        &xcb_shm_query_version_reply_t::minor_version, 1, 2);
    ask(Extension::XRes, [&] { return xcb_res_query_version(c, 1, 2); }, &xcb_res_query_version_reply_t::server_major,
        &xcb_res_query_version_reply_t::server_minor, 1, 2);
    ask(Extension::XInput, [&] { return xcb_input_xi_query_version(c, 2, 2); },
        &xcb_input_xi_query_version_reply_t::major_version, &xcb_input_xi_query_version_reply_t::minor_version, 2,
        2);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (answers[i])
            m_extensions[i].present = answers[i]();
    }
    // Composite frames need Damage to know when a new one exists.
    if (!has(Extension::Damage))
        m_extensions[std::size_t(Extension::Composite)].present = false;
    return true;
}

// The bits of a resource id that name its owner. A resource_id_mask of 0x001fffff gives
// 0xffe00000, and window 0x02400007 masked with that is 0x02400000, the same for all ids of that
// client.
quint32 X11Connection::clientIdMask() const
{
    return xcb_get_setup(m_connection)->resource_id_mask ^ 0xffffffffu;
}

bool X11Connection::hasError() const
{
    return xcb_connection_has_error(m_connection) != 0;
}

bool X11Connection::check(std::span<const xcb_void_cookie_t> cookies) const
{
    // A later request's reply means the server has handled these, and a
    // checked request's error then waits in xcb's reply queue.
    if (!sync())
        return false;
    bool succeeded = true;
    // Every answer is collected, so that no error stays queued.
    for (const xcb_void_cookie_t cookie : cookies) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // After the sync, a request that succeeded polls as settled with neither reply nor error;
        // a queued error means the server refused it.
        if (!xcb_poll_for_reply(m_connection, cookie.sequence, &reply, &error))
            succeeded = false;
        std::free(reply);
        if (error)
            succeeded = false;
        std::free(error);
    }
    return succeeded;
}

// Requests are handled in order, so the answer to this small question proves that the ones sent
// before it are done. False means no answer came.
bool X11Connection::sync() const
{
    return reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus(m_connection)) != nullptr;
}

// Takes only events xcb has already queued and does not read the socket. The sink's reference is
// freed right after the call, so it has to copy what it keeps.
void X11Connection::dropEvents() const
{
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_connection)) {
        if (m_eventSink)
            m_eventSink(*event);
        std::free(event);
    }
}

// Unlike dropEvents this also reads what waits on the socket, without blocking.
void X11Connection::readEvents() const
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        if (m_eventSink)
            m_eventSink(*event);
        std::free(event);
    }
}

std::optional<std::vector<quint32>> X11Connection::cardinals(xcb_window_t window, xcb_atom_t property,
                                                              xcb_atom_t type, quint32 maxItems) const
{
    // Offset and length count 32-bit units, so maxItems is the number of values; the 0 after the
    // connection leaves the property in place.
    return cardinals(xcb_get_property(m_connection, 0, window, property, type, 0, maxItems), type);
}

// Taking a cookie lets a caller send several requests before reading the first answer.
std::optional<std::vector<quint32>> X11Connection::cardinals(xcb_get_property_cookie_t cookie, xcb_atom_t type) const
{
    const auto reply = this->reply<xcb_get_property_reply_t>(cookie);
    // A property that is not set comes back with type None and format 0, one of another type
    // without its data; both give nullopt, whereas a set but empty one gives an empty vector.
    if (!reply || reply->type != type || reply->format != 32)
        return std::nullopt;
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes make 3 values. They are copied because the reply dies with
    // this function.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<quint32>(values, values + count);
}

std::optional<quint32> X11Connection::cardinal(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const
{
    const std::optional<std::vector<quint32>> values = cardinals(window, property, type, 1);
    if (!values || values->empty())
        return std::nullopt;
    return values->front();
}

QByteArray X11Connection::atomName(xcb_atom_t atom) const
{
    const auto reply = this->reply<xcb_get_atom_name_reply_t>(xcb_get_atom_name(m_connection, atom));
    if (!reply)
        return {};
    // The name in the reply has no terminating zero, hence the explicit length.
    return QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

// Climbs to the ancestor that is a direct child of the root, with one round trip per level; for a
// client reparented by a window manager that is its frame. The root itself and a window that has
// gone give XCB_NONE.
xcb_window_t X11Connection::topLevelAncestor(xcb_window_t window) const
{
    for (int depth = 0; depth < 64; ++depth) {
        const auto tree = reply<xcb_query_tree_reply_t>(xcb_query_tree(m_connection, window));
        if (!tree || window == root())
            return XCB_NONE;
        if (tree->parent == root())
            return window;
        window = tree->parent;
    }
    return XCB_NONE;
}

} // namespace orvanthelix::os::x11
