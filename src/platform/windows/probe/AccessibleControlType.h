#pragma once

#include "platform/os/Accessibility.h"

namespace orvanthelix::windows {

// The kinds of element the scroll probe, the scroll sources and the
// accessibility worker's element walk tell apart, read from an element's
// accessible role and states.
enum class AccessibleControlType {
    Other,
    Edit,      // a field the user types into: an entry, or text that is editable
    Hyperlink,
    Image,
    Text,      // a label, static text or text that is not editable
    ToolBar,
    Group,     // a panel, section or grouping
    Document,  // a web document or a document frame
    ComboBox,  // a field with a list to choose from (Firefox's address field)
    Tab,       // a strip of tabs
    TabItem,   // one tab of it
};

AccessibleControlType accessibleControlType(os::AccessibleRole role, os::AccessibleStates states);

} // namespace orvanthelix::windows
