#include "video/recording/FfmpegSpellings.h"

namespace orvanthelix {

QStringList fileInputArguments(const QString& path, const QString& demuxer, const QString& protocols,
    const QStringList& inputOptions)
{
    QStringList arguments{QStringLiteral("-protocol_whitelist"), protocols};
    arguments += inputOptions;
    arguments += {QStringLiteral("-f"), demuxer, QStringLiteral("-i"), path};
    return arguments;
}

} // namespace orvanthelix
