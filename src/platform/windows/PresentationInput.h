#pragma once

#include "platform/os/Accessibility.h"
#include "platform/windows/MonitorLayout.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <memory>
#include <optional>

class QKeyEvent;
class QTimer;
class QWidget;

namespace orvanthelix::os {
class ButtonPressWatch;
class KeyboardReader;
struct ButtonPress;
} // namespace orvanthelix::os

namespace orvanthelix::windows {

// One click or shortcut noted during a recording.
struct InputEvent {
    qint64 unixUs = 0;          // wall clock, microseconds since the Unix epoch
    QPointF position;           // physical pixels from the recorded rectangle's top-left; (0, 0) for keys
    int button = 0;             // 1 left, 2 right, 4 middle; 0 for a key
    int key = Qt::Key_unknown;  // the Qt key code of a key; Qt::Key_unknown for a button
    int modifiers = 0;          // Qt modifier bits of a key; 0 for a button
};

// Notes, on the wall clock, where inside the recorded rectangle a mouse
// button went down and which shortcut keys were pressed, for the recorder's
// cursor track; the recording itself stays untouched. Nothing is watched
// unless start() asks for clicks or shortcuts.
//
// Clicks come from the desktop's button watch, in every program. Shortcuts
// are F1 to F24 and 26 keys with Control, Alt or Meta (see
// PresentationInputKeys.cpp), and only while the keyboard focus is in a
// control recognised as safe: in another program the element that the
// accessibility events report (buttons, lists, tool bars, sliders, tabs;
// never text), in the program's own windows the focus widget (buttons,
// sliders, menus, tool bars, its text editors and the editor canvas; never a
// password field or a composing input method). Keys of other programs are
// read from the key map every kPollIntervalMs; a key counts once per press
// and only after the focus and the modifiers held still for one poll. Keys
// of the own windows come from their key events. Chinese, Japanese and
// Korean layouts (input methods) and AltGr refuse every key.
//
// GUI thread; one instance per thread may watch clicks.
class PresentationInput final : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kMaxEvents = 100000;
    static constexpr int kPollIntervalMs = 10;
    // A click read this late (by its own time) is no longer where it was.
    static constexpr qint64 kMaxClickAgeMs = 1000;
    static constexpr int kFocusWatchTimeoutMs = 1000;

    explicit PresentationInput(QObject* parent = nullptr);
    ~PresentationInput() override;

    // Stops what ran and forgets its events, then watches the physical
    // rectangle for what is asked. True with nothing asked; false when the
    // input desktop is not the default one, the rectangle is empty, another
    // instance of this thread watches clicks, or the desktop cannot be
    // watched. Keys of other programs need the accessibility bus; without it
    // only the own windows' keys are noted.
    bool start(const QRect& physicalRect, bool clicks, bool shortcuts);
    // Stops watching; the events stay readable.
    void stop();

    // In the order noted, which is not always the order of their times.
    const QList<InputEvent>& events() const { return m_events; }
    // An event was dropped because kMaxEvents were noted.
    bool overflow() const { return m_overflow; }

    // The cursor track's "inputEvents": the events sorted by time (equal
    // times keep their order), from startUs on, up to the first one whose
    // time is at or past durationMs. {"timeMs", "button", "x", "y"} for a
    // click, with floating-point "x" and "y"; {"timeMs", "key", "modifiers"}
    // for a key.
    QJsonArray inputEventsJson(qint64 startUs, qint64 durationMs) const;

Q_SIGNALS:
    // The first event beyond kMaxEvents was dropped; queued, once per start.
    void eventLimitReached();

protected:
    // Keys of the own windows; nothing is consumed.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The control a key of another program went to: the focused element.
    struct FocusTarget {
        os::AccessibleElement element;
        quint32 pid = 0;
        bool operator==(const FocusTarget&) const = default;
    };
    // A key of the own windows: its shortcut check and its delivery are one
    // press.
    struct OwnKey {
        int key = 0;
        int modifiers = 0;
        bool operator==(const OwnKey&) const = default;
    };

    void buttonPressed(const os::ButtonPress& press);
    void poll();
    std::optional<FocusTarget> otherProgramTarget(const os::AccessibleFocus& focus);
    void ownKeyPressed(const QKeyEvent& event);
    bool ownFocusIsSafe(QWidget* focus);
    bool layoutRefuses();
    bool foregroundBelongsTo(quint32 pid) const;
    void add(const InputEvent& event);

    QRect m_captureRect;
    QList<MonitorGeometry> m_layout; // taken when shortcuts start
    std::unique_ptr<os::ButtonPressWatch> m_buttons;
    std::unique_ptr<os::KeyboardReader> m_keyboard;
    std::unique_ptr<os::AccessibleFocusWatch> m_focus;
    QTimer* m_pollTimer; // "presentationInputPoll"
    bool m_filtering = false;

    QList<InputEvent> m_events;
    bool m_overflow = false;

    quint64 m_pressedKeys = 0; // the keys of the key table down at the last poll
    std::optional<FocusTarget> m_lastTarget;
    int m_lastModifiers = 0;

    // The layouts judged last, which change rarely while polls are many.
    std::optional<QStringList> m_judgedLayouts;
    bool m_layoutsRefuse = false;

    std::optional<OwnKey> m_shortcutChecked; // asked as a shortcut, its key press not seen yet
    QPointer<QObject> m_composing;           // got a preedit text with its last input-method event
};

} // namespace orvanthelix::windows
