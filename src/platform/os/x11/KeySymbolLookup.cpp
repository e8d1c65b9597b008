#include "platform/os/x11/KeySymbolLookup.h"

#include <cstdlib>

namespace orvanthelix::os::x11 {

KeySymbolLookup::KeySymbolLookup(xcb_connection_t* connection)
    : m_connection(connection)
{
}

KeySymbolLookup::~KeySymbolLookup() = default;

bool KeySymbolLookup::ask()
{
    // Allocating sends the mapping request; a mapping is never refreshed in
    // place, so that a question still unanswered cannot hide a change.
    if (!m_symbols)
        m_symbols.reset(xcb_key_symbols_alloc(m_connection));
    return m_symbols != nullptr;
}

bool KeySymbolLookup::mappingChanged(const xcb_mapping_notify_event_t& event)
{
    if (event.request != XCB_MAPPING_KEYBOARD)
        return false;
    m_symbols.reset();
    m_keycodes.clear();
    return true;
}

const QList<xcb_keycode_t>& KeySymbolLookup::keycodes(quint32 keysym)
{
    static const QList<xcb_keycode_t> none;
    if (!m_symbols)
        return none;
    const auto known = m_keycodes.constFind(keysym);
    if (known != m_keycodes.constEnd())
        return *known;
    QList<xcb_keycode_t> found;
    xcb_keycode_t* keys = xcb_key_symbols_get_keycode(m_symbols.get(), keysym);
    for (const xcb_keycode_t* key = keys; key && *key != XCB_NO_SYMBOL; ++key)
        found.append(*key);
    std::free(keys);
    return *m_keycodes.insert(keysym, found);
}

} // namespace orvanthelix::os::x11
