#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace orvanthelix::test {

// One entry of the background preset file, written out by hand.
inline QJsonObject presetEntry(const QString& name, const QJsonValue& style = QJsonObject())
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("style"), style}};
}

} // namespace orvanthelix::test
