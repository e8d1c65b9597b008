/*
 * Gives each region a one-line text of kind and rectangle, so that comparing whole lists checks
 * order and number too and a mismatch is readable.
 */
#pragma once

// Regions as short texts for comparisons: "web 100,132 600x368".

#include "capture/identity/AccessibleRegionKind.h"
#include "capture/identity/AccessibleRegionSnapshot.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace orvanthelix::test {

inline QString regionText(int kind, const QRect& bounds)
{
    // A kind outside the enum becomes "unknown" and fails the comparison visibly.
    const char* name = kind == int(AccessibleRegionKind::Element)    ? "element"
                       : kind == int(AccessibleRegionKind::WebPage) ? "web"
                       : kind == int(AccessibleRegionKind::BrowserContent) ? "browser"
                                                                           : "unknown";
    return QStringLiteral("%1 %2,%3 %4x%5")
        .arg(QLatin1String(name))
        .arg(bounds.x())
        .arg(bounds.y())
        .arg(bounds.width())
        .arg(bounds.height());
}

// Keeps the order of the regions but leaves out their ids, which need a check of their own.
inline QStringList regionTexts(const QList<AccessibleRegion>& regions)
{
    QStringList texts;
    for (const AccessibleRegion& region : regions)
        texts.append(regionText(region.kind, region.bounds));
    return texts;
}

} // namespace orvanthelix::test
