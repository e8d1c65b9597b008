#pragma once

#include "document/DocumentState.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace orvanthelix {

// The second half of readProject: turns the collected members into a
// document. backgroundPng is empty when the archive had no background member;
// objectPngs maps each "raster/objects/<n>.png" member to its bytes.
std::optional<DocumentState> parseDocumentJson(const QByteArray& json, const QByteArray& basePng,
    const QByteArray& backgroundPng, const QMap<QString, QByteArray>& objectPngs, QString* error = nullptr);

} // namespace orvanthelix
