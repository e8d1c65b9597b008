#include "platform/windows/ElementAccessibilityService.h"

namespace orvanthelix::windows {

ElementAccessibilityService::ElementAccessibilityService(QObject* parent)
    : QObject(parent)
{
    registerAccessibleRegionMetaTypes();
}

ElementAccessibilityService::~ElementAccessibilityService() = default;

void ElementAccessibilityService::resolve(const QString& requestId, const QList<WindowIdentity>&, bool, bool, bool)
{
    Q_EMIT resolved(requestId, {});
}

void ElementAccessibilityService::cancel()
{
    // Every request was answered inside its resolve(): none is left.
}

} // namespace orvanthelix::windows
