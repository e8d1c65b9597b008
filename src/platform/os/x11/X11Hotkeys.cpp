/*
 * Turns key grabs on the root window into hotkey presses. A hotkey's keysym is resolved to a
 * keycode and grabbed with each of its lock-modifier variants; a key press comes back through the
 * connection's event sink, where takeEvent matches it to a grab and hands the grab's id to the
 * delivery. A keyboard change only marks layout and grabs as outdated there; renewGrabs moves the
 * grabs later, from a queued call or the next grab(). Waiting for a reply can run takeEvent on the
 * same thread, so the flags it writes may change across a wait.
 */
#include "platform/os/x11/X11Hotkeys.h"

#include "platform/os/HotkeyVariants.h"

#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>

#include <algorithm>
#include <utility>

namespace orvanthelix::os::x11 {
namespace {

constexpr quint32 kNumLockKeysym = 0xff7f;
// The eight modifier bits of a key event's state; the rest are buttons.
constexpr quint16 kModifierBits = 0xff;

} // namespace

X11Hotkeys::X11Hotkeys(X11Connection& connection)
    : m_x(connection)
    , m_keys(connection.get())
{
    const auto lock = m_x.lock();
    m_x.setEventSink([this](const xcb_generic_event_t& event) { takeEvent(event); });
}

X11Hotkeys::~X11Hotkeys()
{
    m_notifier.reset();
    m_renewal.reset();
    const auto lock = m_x.lock();
    for (const Grab& grab : m_grabs)
        ungrab(grab);
    xcb_flush(m_x.get());
    // The sink captures this object, so it goes while the lock keeps other threads from calling
    // it.
    m_x.setEventSink(nullptr);
}

bool X11Hotkeys::knowKeyboard()
{
    xcb_connection_t* c = m_x.get();
    // A change reported while the server answers asks again, a few times.
    for (int attempt = 0; attempt < 3 && !m_keyboardKnown; ++attempt) {
        // The layout's request goes first, so its answer is in by the time
        // the modifier map's arrives: the lookups never wait on the server.
        const bool asked = m_keys.ask();
        // Set before the wait, since reply() passes queued events to takeEvent: a mapping change
        // seen there clears the flag and the loop asks again. Set afterwards, it would hide that
        // change.
        m_keyboardKnown = true; // the event sink clears it on a change
        const auto modifiers = m_x.reply<xcb_get_modifier_mapping_reply_t>(xcb_get_modifier_mapping(c));
        if (!asked || !modifiers) {
            m_keyboardKnown = false;
            return false;
        }
        if (m_keyboardKnown)
            m_numLock = numLockModifier(*modifiers);
    }
    return m_keyboardKnown;
}

// The reply lists eight rows of keycodes_per_modifier keycodes, and the row number is the
// modifier's bit. With two per row, a Num Lock keycode at index 8 is in row 4 and gives 1 << 4 =
// 0x10. Zero entries are empty slots; without a match the result is 0 and takeEvent masks Caps
// Lock alone.
quint16 X11Hotkeys::numLockModifier(const xcb_get_modifier_mapping_reply_t& modifiers)
{
    const QList<xcb_keycode_t>& numLockKeys = m_keys.keycodes(kNumLockKeysym);
    const xcb_keycode_t* mapped = xcb_get_modifier_mapping_keycodes(&modifiers);
    const int perModifier = modifiers.keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t keycode = mapped[modifier * perModifier + i];
            if (keycode && numLockKeys.contains(keycode))
                return quint16(1u << modifier);
        }
    }
    return 0;
}

// Takes the first keycode when several keys carry the symbol, and XCB_NO_SYMBOL when none does,
// which callers must test before grabbing.
xcb_keycode_t X11Hotkeys::keycodeOf(quint32 keysym)
{
    return m_keys.keycodes(keysym).value(0, xcb_keycode_t(XCB_NO_SYMBOL));
}

void X11Hotkeys::ungrab(const Grab& grab) const
{
    // Releases only this client's grabs, never another program's.
    for (const quint16 variant : grab.variants)
        xcb_ungrab_key(m_x.get(), grab.keycode, m_x.root(), variant);
}

// Adds all the hotkeys or none: a symbol without a key, a duplicate or a grab the server refuses
// fails the whole call.
bool X11Hotkeys::grab(const QList<Hotkey>& hotkeys)
{
    const auto lock = m_x.lock();
    // Queued presses are matched against the old grabs first; handled later, one could be credited
    // to a new hotkey on the same key.
    m_x.dropEvents();
    QList<int> ids;
    for (const Hotkey& hotkey : hotkeys)
        ids.append(hotkey.id);
    m_delivery.discard(ids);
    // What the ids held goes back first, in the same write as the new grabs.
    const auto replaced = std::remove_if(m_grabs.begin(), m_grabs.end(), [&](const Grab& grab) {
        return std::any_of(hotkeys.cbegin(), hotkeys.cend(), [&](const Hotkey& hotkey) { return hotkey.id == grab.id; });
    });
    for (auto grab = replaced; grab != m_grabs.end(); ++grab)
        ungrab(*grab);
    m_grabs.erase(replaced, m_grabs.end());
    const auto refuse = [this] {
        xcb_flush(m_x.get());
        return false;
    };
    if (!knowKeyboard())
        return refuse();
    // Held grabs move to the present layout before the duplicate test, which compares keycodes and
    // would be wrong across two layouts.
    renewGrabs();

    std::vector<Grab> added;
    const auto taken = [&](const auto& matches) {
        return std::any_of(m_grabs.cbegin(), m_grabs.cend(), matches)
               || std::any_of(added.cbegin(), added.cend(), matches);
    };
    for (const Hotkey& hotkey : hotkeys) {
        const xcb_keycode_t keycode = keycodeOf(hotkey.keysym);
        // Symbols that share a key clash too, as an event carries the keycode and not the symbol:
        // where 1 and ! are on one key, the two with the same modifiers could not be told apart.
        if (keycode == XCB_NO_SYMBOL || taken([&](const Grab& grab) { return grab.id == hotkey.id; })
            || taken([&](const Grab& grab) {
                   return grab.keycode == keycode && grab.modifiers == hotkey.modifiers;
               }))
            return refuse();
        added.push_back(
            {hotkey.id, hotkey.keysym, keycode, hotkey.modifiers, lockVariants(hotkey.modifiers, m_numLock)});
    }

    // Every grab goes out before the one wait for all their answers.
    std::vector<xcb_void_cookie_t> cookies;
    for (const Grab& grab : added) {
        for (const quint16 variant : grab.variants)
            cookies.push_back(xcb_grab_key_checked(m_x.get(), 1, m_x.root(), variant, grab.keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    if (!m_x.check(cookies)) {
        for (const Grab& grab : added)
            ungrab(grab);
        return refuse();
    }
    m_grabs.insert(m_grabs.end(), added.cbegin(), added.cend());
    return true;
}

void X11Hotkeys::renewGrabs()
{
    // Cleared before the work, so a change reported during the waits below marks the grabs again.
    if (!std::exchange(m_grabsStale, false) || m_grabs.empty())
        return;
    if (!knowKeyboard()) {
        m_grabsStale = true; // asked again at the next chance
        return;
    }
    std::vector<Grab> renewed;
    for (Grab grab : m_grabs) {
        const xcb_keycode_t keycode = keycodeOf(grab.keysym);
        const QList<quint16> variants = lockVariants(grab.modifiers, m_numLock);
        // An unchanged grab costs no round trip and is not let go in between. The variants count
        // too: if Num Lock moves from 0x10 to 0x20, the keycode can stay while the modifier sets
        // differ.
        if (keycode == grab.keycode && variants == grab.variants) {
            renewed.push_back(grab);
            continue;
        }
        ungrab(grab);
        if (keycode == XCB_NO_SYMBOL)
            continue; // the symbol left the keyboard
        grab.keycode = keycode;
        grab.variants = variants;
        std::vector<xcb_void_cookie_t> cookies;
        for (const quint16 variant : grab.variants)
            cookies.push_back(xcb_grab_key_checked(
                m_x.get(), 1, m_x.root(), variant, grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (m_x.check(cookies))
            renewed.push_back(grab);
        else
            ungrab(grab); // another program holds the key now
    }
    m_grabs = std::move(renewed);
    xcb_flush(m_x.get());
}

void X11Hotkeys::release(const QList<int>& ids)
{
    const auto lock = m_x.lock();
    m_x.dropEvents();
    m_delivery.discard(ids);
    const auto released = std::remove_if(m_grabs.begin(), m_grabs.end(),
                                          [&](const Grab& grab) { return ids.contains(grab.id); });
    for (auto grab = released; grab != m_grabs.end(); ++grab)
        ungrab(*grab);
    m_grabs.erase(released, m_grabs.end());
    xcb_flush(m_x.get());
}

void X11Hotkeys::setPressHandler(const QList<int>& ids, std::function<void(int)> handler)
{
    m_delivery.setHandler(ids, std::move(handler));
    if (m_delivery.hasHandlers() && !m_notifier) {
        // Reads what the server sends while no other thread reads the
        // connection.
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_x.get()), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [this] { readWhenIdle(); });
        const auto lock = m_x.lock();
        m_renewal = std::make_unique<QObject>();
        // Destroying an earlier context also drops its queued call, which would leave this flag
        // set and keep later renewals from being queued.
        m_renewalQueued = false;
    } else if (!m_delivery.hasHandlers()) {
        m_notifier.reset();
        const auto lock = m_x.lock();
        m_renewal.reset();
    }
}

void X11Hotkeys::takeEvent(const xcb_generic_event_t& event)
{
    switch (event.response_type & 0x7f) {
    case XCB_KEY_PRESS: {
        const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
        if (!m_repeats.press(press.detail, press.time))
            return;
        // Leaves the modifiers to compare with the hotkey's own. Control (0x04) with Num Lock
        // (0x10) and the left button (0x100) down is 0x114; the first mask gives 0x14, the second
        // 0x04.
        const auto modifiers = quint16(press.state & kModifierBits & ~(kCapsLockModifier | m_numLock));
        const auto grab = std::find_if(m_grabs.cbegin(), m_grabs.cend(), [&](const Grab& held) {
            return held.keycode == press.detail && held.modifiers == modifiers;
        });
        if (grab == m_grabs.cend())
            return;
        m_delivery.press(grab->id);
        return;
    }
    case XCB_KEY_RELEASE: {
        const auto& release = reinterpret_cast<const xcb_key_release_event_t&>(event);
        m_repeats.release(release.detail, release.time);
        return;
    }
    case XCB_MAPPING_NOTIFY: {
        const auto& mapping = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
        if (mapping.request == XCB_MAPPING_POINTER)
            return;
        m_keys.mappingChanged(mapping);
        m_keyboardKnown = false;
        m_grabsStale = true;
        // Not here: the renewal waits for the server's answers, and this may
        // run inside another wait of the connection.
        if (m_renewal && !std::exchange(m_renewalQueued, true)) {
            QMetaObject::invokeMethod(m_renewal.get(), [this] {
                const auto lock = m_x.lock();
                // Cleared first, so a change arriving while renewGrabs waits can queue another
                // run.
                m_renewalQueued = false;
                renewGrabs();
            }, Qt::QueuedConnection);
        }
        return;
    }
    default:
        return;
    }
}

void X11Hotkeys::readWhenIdle()
{
    // A thread that holds the connection reads its events itself; waiting
    // for it here would stall the delivering thread's event loop.
    const auto lock = m_x.tryLock();
    // Skipping loses nothing: the notifier fires again while unread data is left on the socket.
    if (lock.owns_lock())
        m_x.readEvents();
}

} // namespace orvanthelix::os::x11
