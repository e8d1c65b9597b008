#pragma once

#include "document/Annotation.h"
#include "document/BackgroundStyle.h"

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QRect>
#include <QString>

namespace orvanthelix {

// The scale that turns pixel lengths of dimension objects into real lengths.
struct DimensionScale {
    QString reference;        // id of the defining dimension; may be empty
    double unitsPerPixel = 0; // 0: the document has no scale
    QString format;           // the trimmed reference measure, e.g. "2,24 m"

    bool operator==(const DimensionScale&) const = default;
};

// The whole value of an image document. Copies share pixels and lists
// implicitly, so every edit can copy the state cheaply.
struct DocumentState {
    QString id;
    QImage baseImage;
    QList<Annotation> annotations; // paint order, last on top
    QRect crop;                    // QRect(): not cropped
    BackgroundStyle background;
    DimensionScale dimensionScale;

    bool operator==(const DocumentState&) const = default;
};

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::DimensionScale)
Q_DECLARE_METATYPE(orvanthelix::DocumentState)
