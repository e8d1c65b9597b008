/*
 * Reduces an element's accessible role, and for one role its states too, to the few kinds the
 * scroll code tells apart. It makes no accessibility calls, so a caller must have read both values
 * first.
 */
#include "platform/windows/probe/AccessibleControlType.h"

namespace orvanthelix::windows {

AccessibleControlType accessibleControlType(os::AccessibleRole role, os::AccessibleStates states)
{
    using os::AccessibleRole;
    switch (role) {
    case AccessibleRole::Entry:
        return AccessibleControlType::Edit;
    // Toolkits give fields and read-only text the same role (Qt's line edit
    // is "text" with the editable state).
    case AccessibleRole::Text:
        // The states matter for this role alone: with Editable set it counts as a field to type
        // into, without it as plain text.
        return states.testFlag(os::AccessibleState::Editable) ? AccessibleControlType::Edit
                                                                : AccessibleControlType::Text;
    case AccessibleRole::Label:
    case AccessibleRole::Static:
        return AccessibleControlType::Text;
    case AccessibleRole::Link:
        return AccessibleControlType::Hyperlink;
    case AccessibleRole::Image:
        return AccessibleControlType::Image;
    case AccessibleRole::ToolBar:
        return AccessibleControlType::ToolBar;
    case AccessibleRole::Panel:
    case AccessibleRole::Section:
    case AccessibleRole::Grouping:
        return AccessibleControlType::Group;
    case AccessibleRole::DocumentWeb:
    case AccessibleRole::DocumentFrame:
        return AccessibleControlType::Document;
    case AccessibleRole::ComboBox:
        return AccessibleControlType::ComboBox;
    case AccessibleRole::PageTabList:
        return AccessibleControlType::Tab;
    case AccessibleRole::PageTab:
        return AccessibleControlType::TabItem;
    // Roles without a case, scroll bars among them, end here, so code looking for a scroll bar has
    // to test the role itself.
    default:
        return AccessibleControlType::Other;
    }
}

} // namespace orvanthelix::windows
