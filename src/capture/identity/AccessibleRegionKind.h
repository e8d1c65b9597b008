#pragma once

namespace orvanthelix {

// What a region the accessibility worker reports stands for; the numbers are
// those of the worker's answers and of the selection overlay's regions.
enum class AccessibleRegionKind : int {
    Element = 0,        // a user-interface element
    WebPage = 1,        // the visible web page content of a browser
    BrowserContent = 2, // address bar and web page content, without the tab strip
};

} // namespace orvanthelix
