#include "services/ActivationMessage.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orvanthelix {

QByteArray ActivationMessage::toBytes() const
{
    // QJsonObject sorts its keys, and "command" comes before "path".
    const QJsonObject object{{QStringLiteral("command"), command}, {QStringLiteral("path"), path}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

ActivationMessage ActivationMessage::fromBytes(const QByteArray& bytes)
{
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    return {object.value(QLatin1String("command")).toString(), object.value(QLatin1String("path")).toString()};
}

} // namespace orvanthelix
