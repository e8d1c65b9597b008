/*
 * Checks the name of a shared file and builds a default one from the local time, with the
 * extension chosen by whether it is a video.
 */
#include "share/ShareFileName.h"

#include <QDateTime>
#include <QRegularExpression>

namespace orvanthelix {

bool isValidShareFileName(const QString& name, const QString& extension)
{
    // Static, so the pattern is compiled once; one forbidden character anywhere in the name is
    // enough for a match.
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:\\x00-\\x1f\\x7f]"));
    return !name.isEmpty() && !name.contains(forbidden) && name.endsWith(extension, Qt::CaseInsensitive)
        && name != extension;
}

QString shareFileExtension(bool video)
{
    return video ? QStringLiteral(".mp4") : QStringLiteral(".png");
}

QString proposedShareFileName(bool video)
{
    return QStringLiteral("Orvanthelix-%1.%2")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
            video ? QStringLiteral("mp4") : QStringLiteral("png"));
}

} // namespace orvanthelix
