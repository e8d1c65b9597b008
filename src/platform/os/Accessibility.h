#pragma once

#include <QFlags>
#include <QHashFunctions>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace orvanthelix::os {

// One element of another program's accessibility tree: the bus name of the
// program that publishes it and its object path there. An element stays
// valid while that program runs and keeps it; asking a vanished one fails.
struct AccessibleElement {
    QString service;
    QString path;

    bool isNull() const { return service.isEmpty() || path.isEmpty(); }
    bool operator==(const AccessibleElement&) const = default;
};

inline size_t qHash(const AccessibleElement& element, size_t seed = 0)
{
    return qHashMulti(seed, element.service, element.path);
}

// What an element is. The names (accessibleRoleName) are the ones assistive
// technology shows; roles this list lacks come back as Other.
enum class AccessibleRole {
    Other,
    Application,
    Frame,
    Window,
    Dialog,
    Panel,
    Filler,
    Section,
    Grouping,
    Form,
    Landmark,
    Article,
    ScrollPane,
    ScrollBar,
    Viewport,
    SplitPane,
    Label,
    Static,
    Text,
    Paragraph,
    Heading,
    Entry,
    PasswordText,
    Link,
    Image,
    Icon,
    Canvas,
    ToolBar,
    ToolTip,
    StatusBar,
    MenuBar,
    Menu,
    MenuItem,
    PopupMenu,
    PushButton,
    ToggleButton,
    CheckBox,
    RadioButton,
    ComboBox,
    SpinButton,
    Slider,
    ProgressBar,
    Separator,
    List,
    ListBox,
    ListItem,
    Table,
    TableRow,
    TableCell,
    Tree,
    TreeTable,
    TreeItem,
    PageTabList,
    PageTab,
    DocumentFrame,
    DocumentWeb,
    DocumentText,
    Terminal,
    Embedded,
};

// "scroll bar", "document web", …; empty for no known role.
QString accessibleRoleName(AccessibleRole role);
// The role of such a name; nothing for any other text.
std::optional<AccessibleRole> accessibleRoleFromName(const QString& name);

enum class AccessibleState : quint32 {
    Active = 1u << 0,
    Busy = 1u << 1,
    Checked = 1u << 2,
    Defunct = 1u << 3, // the program no longer backs the element
    Editable = 1u << 4,
    Enabled = 1u << 5,
    Expanded = 1u << 6,
    Focusable = 1u << 7,
    Focused = 1u << 8,
    Horizontal = 1u << 9,
    Iconified = 1u << 10,
    Modal = 1u << 11,
    MultiLine = 1u << 12,
    ReadOnly = 1u << 13,
    Selectable = 1u << 14,
    Selected = 1u << 15,
    Sensitive = 1u << 16,
    Showing = 1u << 17, // it and all its ancestors are shown
    SingleLine = 1u << 18,
    Stale = 1u << 19,
    Vertical = 1u << 20,
    Visible = 1u << 21, // meant to be shown, whether or not it is on screen
};
Q_DECLARE_FLAGS(AccessibleStates, AccessibleState)
Q_DECLARE_OPERATORS_FOR_FLAGS(AccessibleStates)

// "showing", "read only", …; empty for anything but one known state.
QString accessibleStateName(AccessibleState state);
std::optional<AccessibleState> accessibleStateFromName(const QString& name);

// The parts of the accessibility protocol an element answers besides the
// basic ones (role, states, children, attributes).
enum class AccessibleInterface : quint32 {
    Component = 1u << 0, // screen extents, scrolling to a point
    Text = 1u << 1,
    EditableText = 1u << 2,
    Value = 1u << 3,     // a current value within a range
    Action = 1u << 4,
    Document = 1u << 5,
    Hypertext = 1u << 6,
    Selection = 1u << 7,
    Table = 1u << 8,
    Image = 1u << 9,
};
Q_DECLARE_FLAGS(AccessibleInterfaces, AccessibleInterface)
Q_DECLARE_OPERATORS_FOR_FLAGS(AccessibleInterfaces)

// The value of a scroll bar (or any element with a value), as the program
// reports it: finite numbers, in no promised order.
struct AccessibleScrollValue {
    double current = 0;
    double minimum = 0;
    double maximum = 0;
    bool operator==(const AccessibleScrollValue&) const = default;
};

// One conversation with the desktop's accessibility tree (one bus
// connection). Used by one thread at a time; any thread, no event loop
// needed. Every call waits at most timeoutMs and answers nothing (an empty
// optional, a null element, false) when it fails, times out or the answer
// breaks the limits of AccessibleAnswerLimits.h. Answers come from other
// programs: texts are plain text, never markup, and are shown as such.
class AccessibilitySession {
public:
    virtual ~AccessibilitySession() = default;

    // The element that stands for a top-level window: of the applications of
    // the window's process, the one top-level element whose extents equal the
    // window's client rectangle, else the one that equals its frame. A null
    // element when there is not exactly one.
    virtual AccessibleElement windowElement(quint64 window, int timeoutMs) = 0;

    // The process that publishes the element.
    virtual std::optional<quint32> processId(const AccessibleElement& element, int timeoutMs) = 0;
    virtual std::optional<AccessibleRole> role(const AccessibleElement& element, int timeoutMs) = 0;
    virtual std::optional<AccessibleStates> states(const AccessibleElement& element, int timeoutMs) = 0;
    virtual std::optional<AccessibleInterfaces> interfaces(const AccessibleElement& element, int timeoutMs) = 0;
    // Where the element lies on the screen, in physical pixels; not clipped
    // to its parents (a row scrolled out of view keeps its place). A program
    // that reports its own scaled coordinates (a Qt program under
    // QT_SCALE_FACTOR) is answered in physical pixels once its window was
    // found through windowElement in this session.
    virtual std::optional<QRect> extents(const AccessibleElement& element, int timeoutMs) = 0;
    // Its children in order, in one call.
    virtual std::optional<QList<AccessibleElement>> children(const AccessibleElement& element, int timeoutMs) = 0;
    // One of its object attributes ("id" for a web element's id); nothing
    // too when it has no attribute of that name.
    virtual std::optional<QString> attribute(const AccessibleElement& element, const QString& name,
                                             int timeoutMs) = 0;
    // Its whole text (a field's content, a label's words).
    virtual std::optional<QString> text(const AccessibleElement& element, int timeoutMs) = 0;
    virtual std::optional<AccessibleScrollValue> scrollValue(const AccessibleElement& element, int timeoutMs) = 0;
    // Asks the element to take the value; true when it accepted the request
    // (reading the value back tells where it went).
    virtual bool setScrollValue(const AccessibleElement& element, double value, int timeoutMs) = 0;
    // Asks the element's scrolling parents to move it so that its top-left
    // corner comes to the screen point (physical pixels, converted as for
    // extents); true when the program reports that it did. Qt programs do
    // not offer it.
    virtual bool scrollToPoint(const AccessibleElement& element, const QPoint& screen, int timeoutMs) = 0;
};

struct AccessibilitySessionOpening {
    std::unique_ptr<AccessibilitySession> session; // null when it could not open
    QString failure;                               // why, in German; empty when open
};

// The element of another program that has the keyboard focus, with what
// that program answered about it.
struct AccessibleFocus {
    AccessibleElement element;
    quint32 pid = 0; // the process that publishes it
    AccessibleRole role = AccessibleRole::Other;
    AccessibleStates states;
    QRect extents; // physical screen pixels; empty when it has none

    bool operator==(const AccessibleFocus&) const = default;
};

// Follows the keyboard focus through the programs that publish their trees,
// by the events they send when it moves. Lives on the thread that opened it
// and hears the programs through that thread's event loop.
class AccessibleFocusWatch {
public:
    virtual ~AccessibleFocusWatch() = default;

    // The element that has the focus as far as the events tell, with its
    // answers; never waits. Nothing while no program has reported a focus
    // since the watch began, when the element lost it, while the answers
    // about the newest focus are not all in, and when they have grown old (a
    // program that stopped answering).
    virtual std::optional<AccessibleFocus> focus() = 0;
};

struct AccessibleFocusWatchOpening {
    std::unique_ptr<AccessibleFocusWatch> watch; // null when it could not open
    QString failure;                             // why, in German; empty when open
};

// Reading other programs' accessibility trees. The program only reads what
// the desktop already publishes: it never switches the desktop's
// accessibility on.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Opens a session within timeoutMs; without an accessibility bus it fails
    // at once, saying why. Nothing connects before the first session, and
    // nothing stays connected after the last one ended.
    virtual AccessibilitySessionOpening openSession(int timeoutMs) = 0;

    // Starts following the keyboard focus within timeoutMs: it asks the
    // programs to report focus changes (they send only the events someone
    // listens for) until the watch goes. Without an accessibility bus it
    // fails at once, saying why.
    virtual AccessibleFocusWatchOpening watchFocus(int timeoutMs) = 0;
};

} // namespace orvanthelix::os
