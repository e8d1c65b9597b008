#include "foundation/CompactJson.h"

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
    if (auto* file = qobject_cast<QFileDevice*>(&device))
        file->flush();
    return written;
}

namespace {

QIODevice& streamDevice(FILE* stream)
{
    auto* device = new QFile;
    // Opened once and kept for the process; the file never closes the stream
    // it was opened on.
    device->open(stream, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return *device;
}

} // namespace

QIODevice& standardErrorDevice()
{
    static QIODevice& device = streamDevice(stderr);
    return device;
}

QIODevice& standardOutputDevice()
{
    static QIODevice& device = streamDevice(stdout);
    return device;
}

} // namespace orvanthelix
