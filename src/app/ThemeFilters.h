#pragma once

namespace orvanthelix {

// Installs the application-wide menu-separator and combo-popup filters once
// per process (children of the application); a later call does nothing while
// they live. Needs an application object.
void installThemeFilters();

} // namespace orvanthelix
