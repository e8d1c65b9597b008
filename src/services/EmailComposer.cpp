/*
 * Registers EmailComposeResult with Qt's meta-type system, so that completed can cross queued
 * connections.
 */
#include "services/EmailComposer.h"

namespace orvanthelix {

EmailComposer::EmailComposer(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<EmailComposeResult>("orvanthelix::EmailComposeResult");
}

EmailComposer::~EmailComposer() = default;

} // namespace orvanthelix
