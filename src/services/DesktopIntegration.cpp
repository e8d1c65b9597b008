/*
 * Constructs the common base of desktop integrations, owned by any parent.
 */
#include "services/DesktopIntegration.h"

namespace orvanthelix {

DesktopIntegration::DesktopIntegration(QObject* parent)
    : QObject(parent)
{
}

DesktopIntegration::~DesktopIntegration() = default;

} // namespace orvanthelix
