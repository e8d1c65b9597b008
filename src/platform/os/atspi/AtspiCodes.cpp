/*
 * Translates AT-SPI's role numbers, state bits and interface names into the portable accessibility
 * values through three constant tables. Each function scans its table from the start, so the rows
 * need no particular order, and a new value is supported by adding a row. Values without a row
 * never cause an error: a role becomes Other, while states and interfaces are left out of the
 * result. The functions keep no state and can be called in any order.
 */
#include "platform/os/atspi/AtspiCodes.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace orvanthelix::os::atspi {
namespace {

// AT-SPI role numbers (the protocol's role enumeration).
constexpr std::pair<quint32, AccessibleRole> kRoles[] = {
    {6, AccessibleRole::Canvas},
    {7, AccessibleRole::CheckBox},
    {11, AccessibleRole::ComboBox},
    {16, AccessibleRole::Dialog},
    {20, AccessibleRole::Filler},
    {23, AccessibleRole::Frame},
    {26, AccessibleRole::Icon},
    {27, AccessibleRole::Image},
    {29, AccessibleRole::Label},
    {31, AccessibleRole::List},
    {32, AccessibleRole::ListItem},
    {33, AccessibleRole::Menu},
    {34, AccessibleRole::MenuBar},
    {35, AccessibleRole::MenuItem},
    {37, AccessibleRole::PageTab},
    {38, AccessibleRole::PageTabList},
    {39, AccessibleRole::Panel},
    {40, AccessibleRole::PasswordText},
    {41, AccessibleRole::PopupMenu},
    {42, AccessibleRole::ProgressBar},
    {43, AccessibleRole::PushButton},
    {44, AccessibleRole::RadioButton},
    {48, AccessibleRole::ScrollBar},
    {49, AccessibleRole::ScrollPane},
    {50, AccessibleRole::Separator},
    {51, AccessibleRole::Slider},
    {52, AccessibleRole::SpinButton},
    {53, AccessibleRole::SplitPane},
    {54, AccessibleRole::StatusBar},
    {55, AccessibleRole::Table},
    {56, AccessibleRole::TableCell},
    {60, AccessibleRole::Terminal},
    {61, AccessibleRole::Text},
    {62, AccessibleRole::ToggleButton},
    {63, AccessibleRole::ToolBar},
    {64, AccessibleRole::ToolTip},
    {65, AccessibleRole::Tree},
    {66, AccessibleRole::TreeTable},
    {68, AccessibleRole::Viewport},
    {69, AccessibleRole::Window},
    {73, AccessibleRole::Paragraph},
    {75, AccessibleRole::Application},
    {78, AccessibleRole::Embedded},
    {79, AccessibleRole::Entry},
    {82, AccessibleRole::DocumentFrame},
    {83, AccessibleRole::Heading},
    {85, AccessibleRole::Section},
    {87, AccessibleRole::Form},
    {88, AccessibleRole::Link},
    {90, AccessibleRole::TableRow},
    {91, AccessibleRole::TreeItem},
    {94, AccessibleRole::DocumentText},
    {95, AccessibleRole::DocumentWeb},
    {98, AccessibleRole::ListBox},
    {99, AccessibleRole::Grouping},
    {109, AccessibleRole::Article},
    {110, AccessibleRole::Landmark},
    {116, AccessibleRole::Static},
};

// AT-SPI state numbers (bit positions in the state set).
constexpr std::pair<int, AccessibleState> kStates[] = {
    {1, AccessibleState::Active},
    {3, AccessibleState::Busy},
    {4, AccessibleState::Checked},
    {6, AccessibleState::Defunct},
    {7, AccessibleState::Editable},
    {8, AccessibleState::Enabled},
    {10, AccessibleState::Expanded},
    {11, AccessibleState::Focusable},
    {12, AccessibleState::Focused},
    {14, AccessibleState::Horizontal},
    {15, AccessibleState::Iconified},
    {16, AccessibleState::Modal},
    {17, AccessibleState::MultiLine},
    {22, AccessibleState::Selectable},
    {23, AccessibleState::Selected},
    {24, AccessibleState::Sensitive},
    {25, AccessibleState::Showing},
    {26, AccessibleState::SingleLine},
    {27, AccessibleState::Stale},
    {29, AccessibleState::Vertical},
    {30, AccessibleState::Visible},
    {43, AccessibleState::ReadOnly},
};

// The names are the full D-Bus interface names and are compared whole and with case, so
// "org.a11y.atspi.Text" does not also match "org.a11y.atspi.EditableText".
constexpr std::pair<const char*, AccessibleInterface> kInterfaces[] = {
    {"org.a11y.atspi.Component", AccessibleInterface::Component},
    {"org.a11y.atspi.Text", AccessibleInterface::Text},
    {"org.a11y.atspi.EditableText", AccessibleInterface::EditableText},
    {"org.a11y.atspi.Value", AccessibleInterface::Value},
    {"org.a11y.atspi.Action", AccessibleInterface::Action},
    {"org.a11y.atspi.Document", AccessibleInterface::Document},
    {"org.a11y.atspi.Hypertext", AccessibleInterface::Hypertext},
    {"org.a11y.atspi.Selection", AccessibleInterface::Selection},
    {"org.a11y.atspi.Table", AccessibleInterface::Table},
    {"org.a11y.atspi.Image", AccessibleInterface::Image},
};

} // namespace

// Role 43 gives PushButton and 44 RadioButton; 45 has no row and gives Other, as does 0.
AccessibleRole roleFromAtspi(quint32 role)
{
    const auto found =
        std::find_if(std::begin(kRoles), std::end(kRoles), [&](const auto& entry) { return entry.first == role; });
    // The end check has to come before found is read, because the end iterator points past the
    // last row.
    return found == std::end(kRoles) ? AccessibleRole::Other : found->second;
}

// Joins the two words into one 64-bit set and tests it against each row of the table. A low word
// of 0x1100 has bits 8 and 12 set and gives Enabled and Focused; a high word of 0x800 has its bit
// 11 set, which is state 32 + 11 = 43, ReadOnly.
AccessibleStates statesFromAtspi(quint32 low, quint32 high)
{
    // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // The shift binds tighter than the |, so low fills the lower half.
    const quint64 bits = quint64(high) << 32 | low;
    AccessibleStates states;
    for (const auto& [bit, state] : kStates) {
        // The 1 has to be 64 bits wide as well: bit 43 lies outside an int.
        if (bits & (quint64(1) << bit))
            states |= state;
    }
    return states;
}

// Collects a flag for each table row whose name is in the list. An empty list gives no flags,
// repeated names change nothing, and the order of the names does not matter.
AccessibleInterfaces interfacesFromAtspi(const QStringList& names)
{
    AccessibleInterfaces interfaces;
    // The loop runs over the known names, not the given ones, so unknown names from a program are
    // simply never looked at.
    for (const auto& [name, interface] : kInterfaces) {
        if (names.contains(QLatin1String(name)))
            interfaces |= interface;
    }
    return interfaces;
}

} // namespace orvanthelix::os::atspi
