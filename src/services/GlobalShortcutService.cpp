/*
 * Registers GlobalShortcutStatus under its qualified name on construction, so that changed can
 * cross queued connections.
 */
#include "services/GlobalShortcutService.h"

namespace orvanthelix {

GlobalShortcutService::GlobalShortcutService(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<GlobalShortcutStatus>("orvanthelix::GlobalShortcutStatus");
}

GlobalShortcutService::~GlobalShortcutService() = default;

} // namespace orvanthelix
