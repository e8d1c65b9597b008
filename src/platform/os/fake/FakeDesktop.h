#pragma once

#include "platform/os/Accessibility.h"
#include "platform/os/Credentials.h"
#include "platform/os/Monitors.h"
#include "platform/os/TopLevelWindows.h"
#include "platform/os/fake/FakeScrollPage.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class QScreen;

namespace orvanthelix::os {

// Every operation the fake backend answers; each one is counted.
enum class FakeCall {
    ConnectedMonitors,
    DisplayDevices,
    TopLevelWindows,
    WindowAttributes,
    ForegroundWindow,
    ExecutableBaseName,
    GrabPhysicalRect,
    CursorPosition,
    MoveCursor,
    CursorShowing,
    KeepAbove,
    BringToForeground,
    ExcludeFromCapture,
    MakeClickThrough,
    SetDarkDecoration,
    WindowRect,
    OpenWindowStream,
    TakeWindowFrame,
    ReadWindowFrame,
    GrabHotkeys,
    ReleaseHotkeys,
    ReadAutostartEntry,
    WriteAutostartEntry,
    OpenAccessibilitySession,
    FindAccessibleWindow,
    ReadAccessibleProcessId,
    ReadAccessibleRole,
    ReadAccessibleStates,
    ReadAccessibleInterfaces,
    ReadAccessibleExtents,
    ReadAccessibleChildren,
    ReadAccessibleAttribute,
    ReadAccessibleText,
    ReadScrollValue,
    SetScrollValue,
    ScrollToPoint,
    SleepUntil,
    WatchButtonPresses,
    ReadButtonPress,
    OpenKeyboardReader,
    ReadKeysDown,
    ReadKeyboardLayouts,
    WatchAccessibleFocus,
    ReadAccessibleFocus,
    ReadSecret,
    StoreSecret,
    RemoveSecret,
    RemoveAutostartEntry, // keep last: kFakeCallKinds counts up to it
};
inline constexpr int kFakeCallKinds = int(FakeCall::RemoveAutostartEntry) + 1;

struct FakeMonitor {
    Monitor monitor;
    QList<DisplayDevice> displayDevices;
    QColor background{0x33, 0x66, 0x99}; // what the monitor shows where no window is
};

// How an accessible element follows its window's scroll page.
enum class FakeScrollBinding {
    None,
    ScrollBar, // its value is the page's offset, 0 to the page's maximum; setting it scrolls
    Content,   // it is the page: its extents move with the offset, its descendants' extents are
               // page coordinates, and scrolling it (or one of them) to a point scrolls the page
};

// One element of a window's scripted accessibility tree. The interfaces it
// offers follow from what it has: extents (or the page), a text, a value.
struct FakeAccessibleNode {
    AccessibleRole role = AccessibleRole::Other;
    AccessibleStates states = AccessibleState::Showing | AccessibleState::Visible;
    std::optional<QRect> extents; // screen pixels; nothing: it has none
    QMap<QString, QString> attributes;
    std::optional<QString> text;
    std::optional<AccessibleScrollValue> value;
    FakeScrollBinding scroll = FakeScrollBinding::None;
    std::vector<FakeAccessibleNode> children;

    bool operator==(const FakeAccessibleNode&) const = default;
};

struct FakeWindow {
    WindowAttributes attributes;
    QString executable; // full path of the process image; empty: the process does not answer
    QColor color;       // fills the frame where there is no image; invalid: nothing drawn
    QImage image;       // drawn unscaled at the frame's top-left, clipped to the frame
    // The window's top-level accessible element with its tree; nothing: the
    // window publishes none. Each window with a tree is one application of
    // its process.
    std::optional<FakeAccessibleNode> accessible;
    // What its scroll-bound elements show, drawn over the window at the
    // page's viewport; nothing: no page.
    std::optional<FakeScrollPage> scrollPage;
};

// A visible window of another program (pid 4242, thread 7, 96 dpi) with the
// given frame and client area, as scripted desktops usually show one.
inline FakeWindow otherProgramWindow(quint64 handle, const QRect& frame, const QRect& client)
{
    FakeWindow window;
    window.attributes.handle = handle;
    window.attributes.pid = 4242;
    window.attributes.threadId = 7;
    window.attributes.visible = true;
    window.attributes.dpi = 96;
    window.attributes.frame = frame;
    window.attributes.client = client;
    return window;
}

// What the desktop did to one of the program's surfaces.
struct FakeSurface {
    bool above = false;
    bool clickThrough = false;
    bool excluded = false;
    std::optional<bool> darkDecoration; // the frame variant last asked for
};

// One picture of a captured window's content.
struct FakeFrame {
    QImage image;         // the whole content; a size other than the source's is a resized window
    int pendingReads = 0; // reads of its copy that answer "not yet" before it arrives
};

// What the isolated capture of one window sees.
struct FakeFrameSource {
    QSize contentSize;
    std::optional<QRect> windowRect; // empty optional: not readable
    QList<FakeFrame> frames;         // shown next, oldest first; a take keeps the newest of up to three
};

// A key pressed together with modifiers, as the fake keyboard sends it:
// HotkeyModifier flags with Caps Lock (kCapsLockModifier) and Num Lock
// (kFakeNumLock).
struct FakeKeyCombination {
    quint32 keysym = 0;
    quint16 modifiers = 0;
    bool operator==(const FakeKeyCombination&) const = default;
};
inline constexpr quint16 kFakeNumLock = 0x10; // Mod2, as on most X keyboards

// One combination the program holds: a hotkey takes one per lock variant.
struct FakeHotkeyGrab {
    int id = 0;
    FakeKeyCombination combination;
    bool operator==(const FakeHotkeyGrab&) const = default;
};

// One record of the fake secret store, as the store holds it.
struct FakeSecret {
    QString account; // empty: the record has none
    QString label;
    QByteArray secret;
    bool operator==(const FakeSecret&) const = default;
};

// 2027-01-01 00:00:00 UTC, where the fake wall clock starts.
inline constexpr qint64 kFakeWallClockOriginUs = 1798761600000000;

struct FakeDesktopState {
    QList<FakeMonitor> monitors;
    QString display; // where screen grabs read the monitors; none by default
    QList<FakeWindow> windows; // top of the z-order first
    quint64 foreground = 0;
    std::optional<QPoint> cursor;
    QImage cursorImage; // drawn with its top-left at the cursor into frames that ask for it
    bool cursorShowing = true;

    QHash<quint64, FakeSurface> surfaces;
    bool captureExclusion = false; // whether windows can be kept out of captures
    bool compositing = true;       // whether a compositing manager runs
    bool windowCapture = true;     // whether single windows can be captured
    QHash<quint64, FakeFrameSource> frameSources;
    // The clocks: the monotonic one moves only when a test advances it or a
    // sleep reaches its deadline (at once); the wall clock runs with it and
    // can be set to any time.
    qint64 clockNs = 0;
    qint64 wallClockAtZeroUs = kFakeWallClockOriginUs; // the wall clock when clockNs was 0

    QList<FakeKeyCombination> takenKeys; // held by other programs
    QList<quint32> missingKeys;          // keysyms no key of the keyboard has
    QList<FakeHotkeyGrab> hotkeyGrabs;   // what the program holds
    QList<quint32> keysDown;             // keysyms of the keys held down now
    QStringList keyboardLayouts{QStringLiteral("us")}; // empty: the desktop lists none
    // Where the accessibility events last put the keyboard focus; nothing:
    // no program reported one, or it was lost.
    std::optional<AccessibleFocus> accessibleFocus;
    std::optional<QByteArray> autostartEntry; // nothing: there is none
    QMap<QString, FakeSecret> secrets;         // by target name
    // What every secret-store operation answers instead of touching the
    // records; nothing: they work on the records.
    std::optional<SecretAnswer> secretAnswer;
};

// A scripted desktop: monitors, windows with pixels in z-order and their
// accessibility trees, the foreground window and the cursor, a keyboard with
// the keys other programs hold, the autostart entry, plus failures to
// inject, the secret store, costs in clock time, hooks that run when an operation is called,
// and a counter per operation. Tests change it
// at run time; it is safe to use from several threads.
class FakeDesktop {
public:
    FakeDesktop();

    FakeDesktopState state() const;
    void setState(FakeDesktopState state);
    void update(const std::function<void(FakeDesktopState&)>& change);
    void setMonitors(QList<FakeMonitor> monitors);
    void setWindows(QList<FakeWindow> windows);
    // Changes the window with that handle; false when there is none.
    bool updateWindow(quint64 handle, const std::function<void(FakeWindow&)>& change);
    std::optional<FakeWindow> window(quint64 handle) const;
    void advanceClock(qint64 ms);
    // The clocks, read and moved without copying the state.
    qint64 monotonicNs() const;
    qint64 wallClockUs() const;
    void setWallClockUs(qint64 us);
    void advanceClockTo(qint64 monotonicNs); // never back

    // One monitor per Qt screen, named like it, its physical rectangle at the
    // screen's logical origin with the screen's size times its scale.
    static QList<FakeMonitor> monitorsForScreens(const QList<QScreen*>& screens);
    // Those of the running GUI application's screens; none without one.
    static QList<FakeMonitor> monitorsForQtScreens();

    // Replaces the whole state with a JSON script (see FakeDesktopScript.cpp
    // for the format); on failure the state stays as it was.
    bool loadScript(const QByteArray& json, QString* error = nullptr);
    bool loadScriptFile(const QString& path, QString* error = nullptr);

    // A failing operation answers as a system that has nothing to say.
    void setFailing(FakeCall call, bool failing);
    // What one call of an operation costs in milliseconds of the clock (0 at
    // first); a call with a time limit below its cost fails, costing the
    // limit.
    void setCallCost(FakeCall call, qint64 ms);
    // Runs hook(n) when an operation is called for the n-th time (counting
    // from 1), before it answers; the hook may change the desktop.
    void setCallHook(FakeCall call, std::function<void(int)> hook);
    int callCount(FakeCall call) const;
    void resetCallCounts();

    // For the backend: counts the call, runs its hook and tells whether the
    // operation answers (false: it fails).
    bool beginCall(FakeCall call);
    // The same for an operation with a time limit: it also moves the clock
    // by its cost and fails when the cost passes the limit.
    bool beginTimedCall(FakeCall call, int timeoutMs);

    // A key press: true when one of the program's grabs took it, and then
    // the backend's hotkeys deliver it from their event loop.
    bool pressKey(const FakeKeyCombination& pressed);
    // For the backend: the one function told the grab id of each press
    // (null: none).
    void setHotkeyPressListener(std::function<void(int id)> listener);

    // A pointer button went down at a server time, in milliseconds of the
    // monotonic clock (monotonicNs() / 1,000,000); the button watches read
    // it from their event loops, with the cursor as it is then. False when
    // no watch heard it.
    bool pressButton(int button, qint64 serverTimeMs);
    // For the backend: the one function told of each press (null: none); it
    // answers whether a watch heard it.
    void setButtonPressListener(std::function<bool(int button, qint64 serverTimeMs)> listener);

private:
    bool begin(FakeCall call, std::optional<int> timeoutMs);
    void reindexLocked();

    mutable std::mutex m_mutex;
    FakeDesktopState m_state;
    QHash<quint64, qsizetype> m_windowIndex;
    std::array<int, kFakeCallKinds> m_counts{};
    std::array<bool, kFakeCallKinds> m_failing{};
    std::array<qint64, kFakeCallKinds> m_costs{};
    std::array<std::function<void(int)>, kFakeCallKinds> m_hooks;
    std::function<void(int)> m_hotkeyPressListener;
    std::function<bool(int, qint64)> m_buttonPressListener;
};

} // namespace orvanthelix::os
