#include "document/ProjectFormat.h"

#include <QRegularExpression>

namespace orvanthelix {

QString projectObjectMember(qsizetype position)
{
    return QStringLiteral("raster/objects/%1.png").arg(position);
}

bool isProjectObjectMember(const QString& name)
{
    // Anchored as a whole: "$" alone would also match before a final line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("raster/objects/(0|[1-9][0-9]{0,3})\\.png")));
    return pattern.match(name).hasMatch();
}

} // namespace orvanthelix
