// PresentationInput: the shortcut keys, polled for other programs and heard
// from the own windows' key events, and the rules of a safe focus.

#include "platform/windows/PresentationInput.h"

#include "platform/os/ActiveBackend.h"
#include "platform/os/Hotkeys.h"
#include "platform/windows/InputDesktop.h"
#include "platform/windows/WallClock.h"
#include "video/model/VideoCursorTrack.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <array>

namespace orvanthelix::windows {
namespace {

struct PolledKey {
    quint32 keysym;
    int qtKey;
};

// The keys of shortcuts, each one bit of the pressed-key mask in this order:
// F1 to F24 count alone, the others only with Control, Alt or Meta.
constexpr int kFunctionKeys = 24;
constexpr std::array<PolledKey, 50> kShortcutKeys = [] {
    std::array<PolledKey, 50> keys{};
    for (int i = 0; i < kFunctionKeys; ++i)
        keys[std::size_t(i)] = {os::keysym::kF1 + quint32(i), Qt::Key_F1 + i};
    constexpr PolledKey others[] = {
        {'a', Qt::Key_A}, {'c', Qt::Key_C}, {'f', Qt::Key_F}, {'n', Qt::Key_N}, {'o', Qt::Key_O}, {'p', Qt::Key_P},
        {'s', Qt::Key_S}, {'v', Qt::Key_V}, {'w', Qt::Key_W}, {'x', Qt::Key_X}, {'y', Qt::Key_Y}, {'z', Qt::Key_Z},
        {os::keysym::kEscape, Qt::Key_Escape}, {os::keysym::kTab, Qt::Key_Tab},
        {os::keysym::kBackspace, Qt::Key_Backspace}, {os::keysym::kReturn, Qt::Key_Return},
        {os::keysym::kInsert, Qt::Key_Insert}, {os::keysym::kDelete, Qt::Key_Delete},
        {os::keysym::kHome, Qt::Key_Home}, {os::keysym::kEnd, Qt::Key_End}, {os::keysym::kLeft, Qt::Key_Left},
        {os::keysym::kUp, Qt::Key_Up}, {os::keysym::kRight, Qt::Key_Right}, {os::keysym::kDown, Qt::Key_Down},
        {os::keysym::kPageUp, Qt::Key_PageUp}, {os::keysym::kPageDown, Qt::Key_PageDown},
    };
    for (std::size_t i = 0; i < std::size(others); ++i)
        keys[std::size_t(kFunctionKeys) + i] = others[i];
    return keys;
}();

// The modifier keys, asked in the same question after the shortcut keys.
enum ModifierKey { ControlLeft, ControlRight, AltLeft, AltRight, IsoLevel3Shift, SuperLeft, SuperRight, ShiftLeft, ShiftRight };
constexpr quint32 kModifierKeysyms[] = {
    os::keysym::kControlLeft, os::keysym::kControlRight, os::keysym::kAltLeft,
    os::keysym::kAltRight,    os::keysym::kIsoLevel3Shift, os::keysym::kSuperLeft,
    os::keysym::kSuperRight,  os::keysym::kShiftLeft,      os::keysym::kShiftRight,
};

const QList<quint32>& polledKeysyms()
{
    static const QList<quint32> keysyms = [] {
        QList<quint32> all;
        for (const PolledKey& key : kShortcutKeys)
            all.append(key.keysym);
        for (const quint32 modifier : kModifierKeysyms)
            all.append(modifier);
        return all;
    }();
    return keysyms;
}

bool isModifierDown(quint64 down, ModifierKey key)
{
    return down & (quint64(1) << (kShortcutKeys.size() + std::size_t(key)));
}

// AltGr: the right Alt key (or the level-three shift it gives on most
// layouts), or Control with Alt, which Windows-style layouts take for it.
bool isAltGrDown(quint64 down)
{
    const bool control = isModifierDown(down, ControlLeft) || isModifierDown(down, ControlRight);
    return isModifierDown(down, AltRight) || isModifierDown(down, IsoLevel3Shift)
           || (control && isModifierDown(down, AltLeft));
}

// Control with either key, Alt with the left one only, Meta with either
// Super key, Shift.
int modifiersOf(quint64 down)
{
    int modifiers = 0;
    if (isModifierDown(down, ShiftLeft) || isModifierDown(down, ShiftRight))
        modifiers |= Qt::ShiftModifier;
    if (isModifierDown(down, ControlLeft) || isModifierDown(down, ControlRight))
        modifiers |= Qt::ControlModifier;
    if (isModifierDown(down, AltLeft))
        modifiers |= Qt::AltModifier;
    if (isModifierDown(down, SuperLeft) || isModifierDown(down, SuperRight))
        modifiers |= Qt::MetaModifier;
    return modifiers;
}

constexpr int kCommandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool isFunctionKey(int key)
{
    return key >= Qt::Key_F1 && key <= Qt::Key_F24;
}

bool isShortcutKey(int key)
{
    return std::any_of(kShortcutKeys.begin(), kShortcutKeys.end(), [&](const PolledKey& polled) { return polled.qtKey == key; });
}

// Controls of other programs whose keys are commands, never text.
bool isSafeRole(os::AccessibleRole role)
{
    using os::AccessibleRole;
    switch (role) {
    case AccessibleRole::PushButton:
    case AccessibleRole::ToggleButton:
    case AccessibleRole::List:
    case AccessibleRole::ListBox:
    case AccessibleRole::ToolBar:
    case AccessibleRole::Slider:
    case AccessibleRole::PageTabList:
    case AccessibleRole::PageTab:
        return true;
    default:
        return false;
    }
}

// Widgets of the own windows whose keys are commands or the user's own text
// editing of the program's documents.
constexpr const char* kSafeOwnWidgets[] = {
    "QAbstractButton", "QSlider", "QToolBar", "QMenu", "QPlainTextEdit", "QTextEdit", "orvanthelix::EditorView",
};

quint32 ownPid()
{
    static const auto pid = quint32(QCoreApplication::applicationPid());
    return pid;
}

} // namespace

void PresentationInput::poll()
{
    const std::optional<quint64> down = m_keyboard ? m_keyboard->keysDown(polledKeysyms()) : std::nullopt;
    const std::optional<os::AccessibleFocus> focus = m_focus ? m_focus->focus() : std::nullopt;
    // The own windows' keys come through their key events.
    if (focus && focus->pid == ownPid()) {
        m_lastTarget.reset();
        return;
    }
    const std::optional<FocusTarget> target = focus ? otherProgramTarget(*focus) : std::nullopt;
    if (!down || !target || isAltGrDown(*down) || !isDefaultInputDesktop()) {
        m_pressedKeys = 0;
        m_lastTarget.reset();
        return;
    }

    const int modifiers = modifiersOf(*down);
    const bool sameContext = target == m_lastTarget && modifiers == m_lastModifiers;
    quint64 pressed = 0;
    QList<int> fresh;
    for (std::size_t i = 0; i < kShortcutKeys.size(); ++i) {
        const quint64 bit = quint64(1) << i;
        const int key = kShortcutKeys[i].qtKey;
        if (!(*down & bit) || (!isFunctionKey(key) && !(modifiers & kCommandModifiers))
            || !isDisplayableShortcut(key, modifiers))
            continue;
        pressed |= bit;
        if (sameContext && !(m_pressedKeys & bit))
            fresh.append(key);
    }
    // The foreground is asked only when a key is to be noted, so that a poll
    // without one costs one round trip.
    if (!fresh.isEmpty() && !foregroundBelongsTo(target->pid)) {
        m_pressedKeys = 0;
        m_lastTarget.reset();
        return;
    }
    const qint64 now = preciseUnixMicroseconds();
    for (const int key : std::as_const(fresh))
        add({now, QPointF(), 0, key, modifiers});
    m_lastModifiers = modifiers;
    m_pressedKeys = pressed;
    m_lastTarget = target;
}

std::optional<PresentationInput::FocusTarget> PresentationInput::otherProgramTarget(const os::AccessibleFocus& focus)
{
    if (!isSafeRole(focus.role) || focus.states.testFlag(os::AccessibleState::Editable) || focus.extents.isEmpty()
        || !m_captureRect.contains(focus.extents.center()) || layoutRefuses())
        return std::nullopt;
    return FocusTarget{focus.element, focus.pid};
}

bool PresentationInput::foregroundBelongsTo(quint32 pid) const
{
    os::TopLevelWindows& windows = os::activeBackend().windows();
    const quint64 foreground = windows.foregroundWindow();
    if (foreground == 0)
        return false;
    const std::optional<os::WindowAttributes> attributes = windows.windowAttributes(foreground);
    return attributes && attributes->pid != 0 && attributes->pid == pid;
}

bool PresentationInput::layoutRefuses()
{
    // The layouts that come with an input method: keys there compose text.
    std::optional<QStringList> layouts = m_keyboard ? m_keyboard->layouts() : std::nullopt;
    if (layouts == m_judgedLayouts)
        return m_layoutsRefuse;
    m_layoutsRefuse = layouts && std::any_of(layouts->cbegin(), layouts->cend(), [](const QString& layout) {
        const QString name = layout.section(QLatin1Char('('), 0, 0).trimmed();
        return name == QLatin1String("cn") || name == QLatin1String("jp") || name == QLatin1String("kr");
    });
    m_judgedLayouts = std::move(layouts);
    return m_layoutsRefuse;
}

bool PresentationInput::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::InputMethod:
        if (!static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty())
            m_composing = watched;
        else if (m_composing == watched)
            m_composing = nullptr;
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        // A key event travels through the window and up the parents; it
        // counts where it reaches the focus widget.
        if (watched == QApplication::focusWidget())
            ownKeyPressed(*static_cast<QKeyEvent*>(event));
        break;
    default:
        break;
    }
    return false;
}

void PresentationInput::ownKeyPressed(const QKeyEvent& event)
{
    if (event.isAutoRepeat())
        return;
    // Shift+Tab arrives as Backtab; the track knows it as Tab with Shift.
    const int key = event.key() == Qt::Key_Backtab ? int(Qt::Key_Tab) : event.key();
    const int modifiers = int(event.modifiers());
    const OwnKey press{key, modifiers};
    // Qt asks the focus widget whether a key is a shortcut before it
    // delivers the key (when no shortcut took it): one press, noted once.
    if (event.type() == QEvent::ShortcutOverride) {
        m_shortcutChecked = press;
    } else if (m_shortcutChecked == press) {
        m_shortcutChecked.reset();
        return;
    }

    if (!isFunctionKey(key) && (!isShortcutKey(key) || !(modifiers & kCommandModifiers)))
        return;
    if ((modifiers & Qt::ControlModifier) && (modifiers & Qt::AltModifier))
        return; // AltGr
    if (!isDisplayableShortcut(key, modifiers) || !isDefaultInputDesktop() || !m_keyboard)
        return;
    // The right Alt key shows in no modifier of Qt's when it is AltGr.
    const std::optional<quint64> altGr = m_keyboard->keysDown({os::keysym::kAltRight, os::keysym::kIsoLevel3Shift});
    if (!altGr || *altGr != 0 || !ownFocusIsSafe(QApplication::focusWidget()))
        return;
    add({preciseUnixMicroseconds(), QPointF(), 0, key, modifiers});
}

bool PresentationInput::ownFocusIsSafe(QWidget* focus)
{
    if (!focus || !focus->hasFocus() || (m_composing && m_composing == focus))
        return false;
    const QWidget* window = focus->window();
    if (window->internalWinId() == 0 || window->internalWinId() != os::activeBackend().windows().foregroundWindow())
        return false;
    if (focus->inputMethodHints() & (Qt::ImhHiddenText | Qt::ImhSensitiveData))
        return false;
    if (const auto* field = qobject_cast<const QLineEdit*>(focus)) {
        if (field->echoMode() != QLineEdit::Normal)
            return false;
    } else if (std::none_of(std::begin(kSafeOwnWidgets), std::end(kSafeOwnWidgets),
                            [&](const char* name) { return focus->inherits(name); })) {
        return false;
    }
    if (layoutRefuses())
        return false;
    // The widget's centre on its monitor, in physical pixels.
    const QPointF centre = focus->mapToGlobal(QPointF(focus->width() / 2.0, focus->height() / 2.0));
    const QRect physical = logicalToPhysicalRect(QRectF(centre, QSizeF(2, 2)), m_layout);
    return !physical.isEmpty() && m_captureRect.contains(physical.topLeft());
}

} // namespace orvanthelix::windows
