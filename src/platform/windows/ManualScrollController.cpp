#include "platform/windows/ManualScrollController.h"

namespace orvanthelix::windows {

ManualScrollController::ManualScrollController(QObject* parent)
    : QObject(parent)
{
}

ManualScrollController::~ManualScrollController() = default;

void ManualScrollController::cancel()
{
    // Never running: there is no capture to end.
}

} // namespace orvanthelix::windows
