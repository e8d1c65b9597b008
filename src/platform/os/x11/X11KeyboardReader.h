#pragma once

#include "platform/os/InputWatch.h"
#include "platform/os/x11/KeySymbolLookup.h"
#include "platform/os/x11/X11Connection.h"

#include <QByteArray>

#include <array>
#include <memory>
#include <optional>

namespace orvanthelix::os::x11 {

// The keyboard read on a connection of its own: the keys held come from the
// server's key map (one round trip), their keycodes from the layout, which
// is asked again after the server reports a new mapping; the layout names
// from the root's _XKB_RULES_NAMES, read again after it changed.
class X11KeyboardReader final : public KeyboardReader {
public:
    // Null when the display cannot be reached.
    static std::unique_ptr<KeyboardReader> open(const QByteArray& display);
    ~X11KeyboardReader() override;

    std::optional<quint64> keysDown(const QList<quint32>& keysyms) override;
    std::optional<QStringList> layouts() override;

private:
    explicit X11KeyboardReader(std::unique_ptr<X11Connection> connection);
    void takeEvent(const xcb_generic_event_t& event);

    std::unique_ptr<X11Connection> m_x;
    KeySymbolLookup m_keys;
    // For the keysyms asked last, looked up once per layout (a poll asks the
    // same list again and again): the answer bits each keycode sets.
    QList<quint32> m_asked;
    std::optional<std::array<quint64, 256>> m_bitsOfKeycode;
    bool m_layoutsKnown = false; // cleared by the event sink on a change
    std::optional<QStringList> m_layouts;
};

// The layouts of an _XKB_RULES_NAMES value (rules, model, layouts, variants
// and options, each ended by a NUL): "us,jp" gives "us" and "jp". Nothing
// when it names none.
std::optional<QStringList> layoutsOfRulesNames(const QByteArray& value);

} // namespace orvanthelix::os::x11
