#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <memory>

namespace orvanthelix::os::x11 {

// The keys of the keyboard's layout in force, by keysym: the server's
// keyboard mapping (xcb-keysyms) with every answer kept, asked again after
// the server reported a new mapping. Used by one thread at a time (under the
// owner's lock where the connection is shared).
class KeySymbolLookup {
public:
    explicit KeySymbolLookup(xcb_connection_t* connection);
    ~KeySymbolLookup();

    KeySymbolLookup(const KeySymbolLookup&) = delete;
    KeySymbolLookup& operator=(const KeySymbolLookup&) = delete;

    // Sends the question for the mapping unless its answer is known and
    // current. The answer arrives before the reply to any later request, so
    // lookups after a bounded wait for such a reply never wait on the server
    // themselves (xcb-keysyms would wait without bound). False when xcb
    // cannot ask.
    bool ask();
    // Whether a question was sent and no change reported since.
    bool isAsked() const { return m_symbols != nullptr; }
    // The server reported a change: the next ask() asks again when it was the
    // keyboard's mapping. True when it was.
    bool mappingChanged(const xcb_mapping_notify_event_t& event);
    // Every key that gives keysym in some group and level, lowest first;
    // empty when none does or nothing was asked. Only after the wait that
    // follows ask().
    const QList<xcb_keycode_t>& keycodes(quint32 keysym);

private:
    struct Free {
        void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
    };

    xcb_connection_t* m_connection;
    std::unique_ptr<xcb_key_symbols_t, Free> m_symbols;
    // The lookup runs through the whole mapping, so each answer is kept.
    QHash<quint32, QList<xcb_keycode_t>> m_keycodes;
};

} // namespace orvanthelix::os::x11
