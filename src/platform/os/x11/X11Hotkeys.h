#pragma once

#include "platform/os/HotkeyDelivery.h"
#include "platform/os/Hotkeys.h"
#include "platform/os/x11/KeyRepeatFilter.h"
#include "platform/os/x11/KeySymbolLookup.h"
#include "platform/os/x11/X11Connection.h"

#include <memory>
#include <vector>

class QSocketNotifier;

namespace orvanthelix::os::x11 {

// Hotkeys as passive key grabs on the root window, held by the backend's
// connection, whose key events are read there (by its event sink): by
// whichever thread reads the connection, and by a socket notifier on the
// delivering thread when none does. The keyboard's layout and its Num Lock
// modifier are asked once and again after the server reports a change; the
// grabs held then move to the keys that now carry their symbols, soon on the
// delivering thread and at the latest with the next grab.
class X11Hotkeys final : public Hotkeys {
public:
    explicit X11Hotkeys(X11Connection& connection);
    ~X11Hotkeys() override;

    bool grab(const QList<Hotkey>& hotkeys) override;
    void release(const QList<int>& ids) override;
    void setPressHandler(const QList<int>& ids, std::function<void(int id)> handler) override;

private:
    struct Grab {
        int id = 0;
        quint32 keysym = 0;
        xcb_keycode_t keycode = 0;
        quint16 modifiers = 0;
        QList<quint16> variants; // the modifier sets taken
    };
    // With the connection's lock held.
    bool knowKeyboard();
    quint16 numLockModifier(const xcb_get_modifier_mapping_reply_t& modifiers);
    xcb_keycode_t keycodeOf(quint32 keysym);
    void ungrab(const Grab& grab) const;
    void takeEvent(const xcb_generic_event_t& event);
    // With the connection's lock held: after a layout change, each grab on
    // the key its symbol now has; one that cannot be taken there is dropped.
    void renewGrabs();

    void readWhenIdle();

    X11Connection& m_x;
    // Below, up to m_repeats: only with the connection's lock held.
    KeySymbolLookup m_keys;
    bool m_keyboardKnown = false;
    bool m_grabsStale = false; // the layout changed since the grabs were taken
    bool m_renewalQueued = false;
    quint16 m_numLock = 0;

    std::vector<Grab> m_grabs;
    KeyRepeatFilter m_repeats;

    HotkeyDelivery m_delivery;
    std::unique_ptr<QSocketNotifier> m_notifier; // on the delivering thread
    std::unique_ptr<QObject> m_renewal;          // the same thread's context for renewals
};

} // namespace orvanthelix::os::x11
