#include "platform/os/x11/X11Connection.h"

#include "platform/os/BackendText.h"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace orvanthelix::os::x11 {
namespace {

constexpr const char* kAtomNames[] = {
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_ACTIVE_WINDOW",
    "_NET_CURRENT_DESKTOP",
    "_NET_FRAME_EXTENTS",
    "_GTK_FRAME_EXTENTS",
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
    case Extension::Count: break;
    }
    return {nullptr, ""};
}

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Polls for a reply until the deadline. The socket is watched in short
// slices: another thread of the same connection may read our reply off the
// socket into xcb's queue, and then the socket itself stays quiet.
void* pollForReply(xcb_connection_t* connection, unsigned int sequence, int timeoutMs)
{
    xcb_flush(connection);
    const qint64 deadline = nowMs() + timeoutMs;
    const int fd = xcb_get_file_descriptor(connection);
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(connection, sequence, &reply, &error)) {
            if (!error)
                return reply;
            std::free(error);
            std::free(reply);
            return nullptr;
        }
        if (xcb_connection_has_error(connection))
            return nullptr;
        const qint64 remaining = deadline - nowMs();
        if (remaining <= 0) {
            xcb_discard_reply(connection, sequence);
            return nullptr;
        }
        pollfd watched{fd, POLLIN, 0};
        ::poll(&watched, 1, int(std::min<qint64>(remaining, 5)));
    }
}

} // namespace

void* waitForForeignReply(xcb_connection_t* connection, unsigned int sequence, int timeoutMs)
{
    return pollForReply(connection, sequence, timeoutMs);
}

std::unique_ptr<X11Connection> X11Connection::open(const QByteArray& display, QString* error)
{
    std::unique_ptr<X11Connection> connection(new X11Connection);
    connection->m_displayName = display.isEmpty() ? qgetenv("DISPLAY") : display;
    if (connection->m_displayName.isEmpty()) {
        if (error)
            *error = backendText("Es ist kein X-Display angegeben (DISPLAY ist leer).");
        return nullptr;
    }
    connection->m_connection = xcb_connect(connection->m_displayName.constData(), &connection->m_screenNumber);
    if (xcb_connection_has_error(connection->m_connection)) {
        if (error)
            *error = backendText("Das X-Display „%1“ ist nicht erreichbar.")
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
            *error = backendText("Der X-Server hat den angegebenen Bildschirm nicht.");
        return false;
    }
    m_screen = screens.data;

    sockaddr_storage address{};
    socklen_t length = sizeof address;
    m_local = ::getsockname(xcb_get_file_descriptor(m_connection), reinterpret_cast<sockaddr*>(&address), &length)
                  == 0
              && address.ss_family == AF_UNIX;

    // Everything is asked at once and then collected, so that start-up costs
    // one round trip.
    std::array<xcb_intern_atom_cookie_t, std::size_t(Atom::Count)> atomCookies{};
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
                *error = backendText("Der X-Server antwortet nicht.");
            return false;
        }
        m_atoms[i] = reply->atom;
    }
    for (std::size_t i = 0; i < extensionCookies.size(); ++i) {
        const auto reply = this->reply<xcb_query_extension_reply_t>(extensionCookies[i]);
        m_extensions[i] = {reply && reply->present, reply ? reply->first_event : quint8(0)};
    }

    // Each extension counts only in the version the backend needs; asking
    // for the version is also what enables XFixes and Damage for this client.
    const auto require = [&](Extension which, const auto& reply, quint32 gotMajor, quint32 gotMinor, quint32 major,
                             quint32 minor) {
        m_extensions[std::size_t(which)].present =
            reply && (gotMajor > major || (gotMajor == major && gotMinor >= minor));
    };
    const auto present = [&](Extension which) { return m_extensions[std::size_t(which)].present; };
    if (present(Extension::RandR)) {
        const auto r = reply<xcb_randr_query_version_reply_t>(xcb_randr_query_version(m_connection, 1, 5));
        require(Extension::RandR, r, r ? r->major_version : 0, r ? r->minor_version : 0, 1, 5);
    }
    if (present(Extension::Composite)) {
        const auto r = reply<xcb_composite_query_version_reply_t>(xcb_composite_query_version(m_connection, 0, 4));
        require(Extension::Composite, r, r ? r->major_version : 0, r ? r->minor_version : 0, 0, 2);
    }
    if (present(Extension::Damage)) {
        const auto r = reply<xcb_damage_query_version_reply_t>(xcb_damage_query_version(m_connection, 1, 1));
        require(Extension::Damage, r, r ? r->major_version : 0, r ? r->minor_version : 0, 1, 1);
    }
    if (present(Extension::XFixes)) {
        const auto r = reply<xcb_xfixes_query_version_reply_t>(xcb_xfixes_query_version(m_connection, 5, 0));
        require(Extension::XFixes, r, r ? r->major_version : 0, r ? r->minor_version : 0, 2, 0);
    }
    if (present(Extension::Shape)) {
        const auto r = reply<xcb_shape_query_version_reply_t>(xcb_shape_query_version(m_connection));
        require(Extension::Shape, r, r ? r->major_version : 0, r ? r->minor_version : 0, 1, 1);
    }
    if (present(Extension::Shm)) {
        const auto r = reply<xcb_shm_query_version_reply_t>(xcb_shm_query_version(m_connection));
        require(Extension::Shm, r, r ? r->major_version : 0, r ? r->minor_version : 0, 1, 2);
    }
    if (present(Extension::XRes)) {
        const auto r = reply<xcb_res_query_version_reply_t>(xcb_res_query_version(m_connection, 1, 2));
        require(Extension::XRes, r, r ? r->server_major : 0, r ? r->server_minor : 0, 1, 2);
    }
    // Composite frames need Damage to know when a new one exists.
    if (!present(Extension::Damage))
        m_extensions[std::size_t(Extension::Composite)].present = false;
    return true;
}

quint32 X11Connection::clientIdMask() const
{
    return xcb_get_setup(m_connection)->resource_id_mask ^ 0xffffffffu;
}

bool X11Connection::hasError() const
{
    return xcb_connection_has_error(m_connection) != 0;
}

void* X11Connection::waitForReply(unsigned int sequence) const
{
    return pollForReply(m_connection, sequence, kReplyTimeoutMs);
}

bool X11Connection::check(xcb_void_cookie_t cookie) const
{
    // A later request's reply means the server has handled this one, and a
    // checked request's error then waits in xcb's reply queue.
    if (!sync())
        return false;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(m_connection, cookie.sequence, &reply, &error))
        return false;
    std::free(reply);
    const bool failed = error != nullptr;
    std::free(error);
    return !failed;
}

bool X11Connection::sync() const
{
    return reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus(m_connection)) != nullptr;
}

void X11Connection::dropEvents() const
{
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_connection))
        std::free(event);
}

std::optional<std::vector<quint32>> X11Connection::cardinals(xcb_window_t window, xcb_atom_t property,
                                                              xcb_atom_t type, quint32 maxItems) const
{
    const auto reply =
        this->reply<xcb_get_property_reply_t>(xcb_get_property(m_connection, 0, window, property, type, 0, maxItems));
    if (!reply || reply->type != type || reply->format != 32)
        return std::nullopt;
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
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
    return QByteArray(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

} // namespace orvanthelix::os::x11
