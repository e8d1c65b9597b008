/*
 * Registers both types under their fully qualified names, by which Qt's meta-type system can then
 * find them.
 */
#include "capture/identity/AccessibleRegionSnapshot.h"

namespace orvanthelix {

void registerAccessibleRegionMetaTypes()
{
    qRegisterMetaType<AccessibleRegionSnapshot>("orvanthelix::AccessibleRegionSnapshot");
    qRegisterMetaType<AccessibleRegionSnapshots>("orvanthelix::AccessibleRegionSnapshots");
}

} // namespace orvanthelix
