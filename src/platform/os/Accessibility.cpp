/*
 * Translates the roles and states of accessibility elements into names and back, through two
 * constant tables that pair enum values with texts. The public functions only pick the table, and
 * two templates do the searching, one by value and one by text. Both directions read the same
 * rows, so a name given out leads back to the value it came from. Nothing here changes at run
 * time, so calls from several threads do not disturb each other.
 */
#include "platform/os/Accessibility.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace orvanthelix::os {
namespace {

// The names assistive technology shows, which scripted trees use too.
constexpr std::pair<AccessibleRole, const char*> kRoleNames[] = {
    {AccessibleRole::Application, "application"},
    {AccessibleRole::Frame, "frame"},
    {AccessibleRole::Window, "window"},
    {AccessibleRole::Dialog, "dialog"},
    {AccessibleRole::Panel, "panel"},
    {AccessibleRole::Filler, "filler"},
    {AccessibleRole::Section, "section"},
    {AccessibleRole::Grouping, "grouping"},
    {AccessibleRole::Form, "form"},
    {AccessibleRole::Landmark, "landmark"},
    {AccessibleRole::Article, "article"},
    {AccessibleRole::ScrollPane, "scroll pane"},
    {AccessibleRole::ScrollBar, "scroll bar"},
    {AccessibleRole::Viewport, "viewport"},
    {AccessibleRole::SplitPane, "split pane"},
    {AccessibleRole::Label, "label"},
    {AccessibleRole::Static, "static"},
    {AccessibleRole::Text, "text"},
    {AccessibleRole::Paragraph, "paragraph"},
    {AccessibleRole::Heading, "heading"},
    {AccessibleRole::Entry, "entry"},
    {AccessibleRole::PasswordText, "password text"},
    {AccessibleRole::Link, "link"},
    {AccessibleRole::Image, "image"},
    {AccessibleRole::Icon, "icon"},
    {AccessibleRole::Canvas, "canvas"},
    {AccessibleRole::ToolBar, "tool bar"},
    {AccessibleRole::ToolTip, "tool tip"},
    {AccessibleRole::StatusBar, "status bar"},
    {AccessibleRole::MenuBar, "menu bar"},
    {AccessibleRole::Menu, "menu"},
    {AccessibleRole::MenuItem, "menu item"},
    {AccessibleRole::PopupMenu, "popup menu"},
    {AccessibleRole::PushButton, "push button"},
    {AccessibleRole::ToggleButton, "toggle button"},
    {AccessibleRole::CheckBox, "check box"},
    {AccessibleRole::RadioButton, "radio button"},
    {AccessibleRole::ComboBox, "combo box"},
    {AccessibleRole::SpinButton, "spin button"},
    {AccessibleRole::Slider, "slider"},
    {AccessibleRole::ProgressBar, "progress bar"},
    {AccessibleRole::Separator, "separator"},
    {AccessibleRole::List, "list"},
    {AccessibleRole::ListBox, "list box"},
    {AccessibleRole::ListItem, "list item"},
    {AccessibleRole::Table, "table"},
    {AccessibleRole::TableRow, "table row"},
    {AccessibleRole::TableCell, "table cell"},
    {AccessibleRole::Tree, "tree"},
    {AccessibleRole::TreeTable, "tree table"},
    {AccessibleRole::TreeItem, "tree item"},
    {AccessibleRole::PageTabList, "page tab list"},
    {AccessibleRole::PageTab, "page tab"},
    {AccessibleRole::DocumentFrame, "document frame"},
    {AccessibleRole::DocumentWeb, "document web"},
    {AccessibleRole::DocumentText, "document text"},
    {AccessibleRole::Terminal, "terminal"},
    {AccessibleRole::Embedded, "embedded"},
};

// Every enumerator of AccessibleState has a row, which the compiler does not check: a state added
// without one would get an empty name. The texts must stay distinct, since a search by name stops
// at the first match.
constexpr std::pair<AccessibleState, const char*> kStateNames[] = {
    {AccessibleState::Active, "active"},
    {AccessibleState::Busy, "busy"},
    {AccessibleState::Checked, "checked"},
    {AccessibleState::Defunct, "defunct"},
    {AccessibleState::Editable, "editable"},
    {AccessibleState::Enabled, "enabled"},
    {AccessibleState::Expanded, "expanded"},
    {AccessibleState::Focusable, "focusable"},
    {AccessibleState::Focused, "focused"},
    {AccessibleState::Horizontal, "horizontal"},
    {AccessibleState::Iconified, "iconified"},
    {AccessibleState::Modal, "modal"},
    {AccessibleState::MultiLine, "multi line"},
    {AccessibleState::ReadOnly, "read only"},
    {AccessibleState::Selectable, "selectable"},
    {AccessibleState::Selected, "selected"},
    {AccessibleState::Sensitive, "sensitive"},
    {AccessibleState::Showing, "showing"},
    {AccessibleState::SingleLine, "single line"},
    {AccessibleState::Stale, "stale"},
    {AccessibleState::Vertical, "vertical"},
    {AccessibleState::Visible, "visible"},
};

// Taking the array by reference lets N be deduced, so a new row needs no count changed. Key is
// deduced from both arguments, so looking up a role in the state table does not compile.
template <typename Key, std::size_t N>
QString nameOf(const std::pair<Key, const char*> (&table)[N], Key key)
{
    const auto found = std::find_if(std::begin(table), std::end(table), [&](const auto& entry) { return entry.first == key; });
    return found == std::end(table) ? QString() : QString::fromLatin1(found->second);
}

template <typename Key, std::size_t N>
std::optional<Key> keyOf(const std::pair<Key, const char*> (&table)[N], const QString& name)
{
    // The whole text has to match, case and inner space included: "scroll bar" finds ScrollBar,
    // while "Scroll Bar" and "scrollbar" find nothing.
    const auto found = std::find_if(std::begin(table), std::end(table),
                                    [&](const auto& entry) { return name == QLatin1String(entry.second); });
    // The optional is spelled out because std::nullopt and a plain Key have no common type for the
    // conditional operator.
    return found == std::end(table) ? std::nullopt : std::optional<Key>(found->first);
}

} // namespace

// Other has no row in the table, so it gives an empty string, and the text "other" leads to no
// role in the opposite direction.
QString accessibleRoleName(AccessibleRole role)
{
    return nameOf(kRoleNames, role);
}

std::optional<AccessibleRole> accessibleRoleFromName(const QString& name)
{
    return keyOf(kRoleNames, name);
}

// The value is compared as a whole, not bit by bit: Active and Busy combined make 3, which equals
// no row and gives an empty string. A set of states has to be passed one flag at a time.
QString accessibleStateName(AccessibleState state)
{
    return nameOf(kStateNames, state);
}

std::optional<AccessibleState> accessibleStateFromName(const QString& name)
{
    return keyOf(kStateNames, name);
}

} // namespace orvanthelix::os
