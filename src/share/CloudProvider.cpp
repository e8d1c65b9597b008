/*
 * Holds the provider base's plain construction and a file name check that counts UTF-16 units: a
 * character outside the BMP uses two of the 255.
 */
#include "share/CloudProvider.h"

namespace orvanthelix {

CloudProvider::CloudProvider(QObject* parent)
    : QObject(parent)
{
}

CloudProvider::~CloudProvider() = default;

bool isValidCloudFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 255)
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace orvanthelix
