/*
 * Serialises JSON objects without whitespace and writes them as single lines to a device, for
 * which standard error is available as a shared, unbuffered one.
 */
#include "capture/identity/CompactJson.h"

#include <QFile>
#include <QJsonDocument>

#include <cstdio>

namespace orvanthelix {

QByteArray compactJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool writeJsonLine(QIODevice& device, const QJsonObject& object)
{
    const QByteArray line = compactJson(object) + '\n';
    const bool written = device.write(line) == line.size();
    // Pushes a buffered line out at once; the result reports only whether the write took every
    // byte.
    if (auto* file = qobject_cast<QFileDevice*>(&device))
        file->flush();
    return written;
}

QIODevice& standardErrorDevice()
{
    static QFile device;
    // Opened once; the file never closes the stream it was opened on.
    [[maybe_unused]] static const bool opened = device.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return device;
}

} // namespace orvanthelix
