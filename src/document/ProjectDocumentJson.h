#pragma once

#include "document/DocumentState.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

namespace orvanthelix {

// The content of "document.json" for the state. The digests are computed over
// exactly the PNG bytes passed in; objectPngs maps "raster/objects/<n>.png" to
// the PNG of the image object at position n. Fields at their defaults are left
// out where the format allows it.
QJsonObject documentJson(const DocumentState& state, const QByteArray& basePng, const QByteArray& backgroundPng,
    const QMap<QString, QByteArray>& objectPngs);

// The SHA-256 digests of the picture members as lower-case hexadecimal text;
// the background's is empty when the project stores no background picture.
struct PictureDigests {
    QString base;
    QString background;
};

// The same, for a writer that took the pictures' digests while it encoded them.
QJsonObject documentJson(const DocumentState& state, const PictureDigests& pictures,
    const QMap<QString, QByteArray>& objectPngs);

} // namespace orvanthelix
