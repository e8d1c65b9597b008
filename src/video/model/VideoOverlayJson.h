#pragma once

#include "video/model/VideoOverlay.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The overlays as the saved edit state stores them: one object of exactly
// five keys per overlay, the annotation in the overlay form (27 keys at most,
// no dimension fields). The reader refuses with a message of its own for each
// kind of fault.

namespace orvanthelix {

// The overlay form of an annotation; "imagePng" (the Base64 of
// overlayImagePng) only with includeImage and for a picture object.
QJsonObject videoOverlayAnnotationToJson(const Annotation& annotation, bool includeImage);

QJsonArray videoOverlaysToJson(const QList<VideoOverlay>& overlays);

// Reads the overlays of an edited video of durationMs. On success *overlays is
// replaced; on failure it stays as it was and error (may be null) holds the
// message.
bool videoOverlaysFromJson(const QJsonArray& array, qint64 durationMs, QList<VideoOverlay>* overlays,
    QString* error = nullptr);

} // namespace orvanthelix
