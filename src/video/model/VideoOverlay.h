#pragma once

#include "document/Annotation.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>

// An annotation object of the image document shown on the edited video from
// an in time to an out time, fading in and out linearly. The drawing is the
// document's own; these functions add the timing, the limits of a list and
// the drawing onto video frames. Pure and thread-safe: the only state is a
// small PNG cache per thread.

namespace orvanthelix {

inline constexpr qsizetype kMaxVideoOverlays = 128;
// The decoded pixels of all picture objects of a list together.
inline constexpr qint64 kMaxOverlayImageBytes = 268'435'456;
// The PNG of each picture object.
inline constexpr qint64 kMaxOverlayPngBytes = 2'097'152;
// The default fades of a new overlay.
inline constexpr qint64 kDefaultOverlayFadeMs = 250;

struct VideoOverlay {
    Annotation annotation; // its id is the overlay's id
    qint64 inMs = 0;       // edited time, inclusive
    qint64 outMs = 0;      // exclusive
    qint64 fadeInMs = kDefaultOverlayFadeMs;
    qint64 fadeOutMs = kDefaultOverlayFadeMs;

    // The annotation as a video overlay may hold it: an opacity of 0..1, not
    // a dimension, and (with a redaction made opaque) what the image document
    // accepts. error (may be null) receives the first failure's message.
    bool validate(QString* error = nullptr) const;
    // Equal times and fades, equal pictures and equal annotation JSON (the
    // overlay form without picture data).
    bool operator==(const VideoOverlay& other) const;
};

// The fade factor 0..1 at an edited time: 0 outside [inMs, outMs); fades that
// together pass the overlay's length share it in proportion.
double overlayOpacityAt(const VideoOverlay& overlay, qint64 timelineMs);

// The annotation with a redaction made opaque (opacity 1, fill alpha 255);
// other kinds unchanged. The stored opacity of a redaction is applied to the
// whole drawn layer instead.
Annotation normalizeOverlayAnnotation(Annotation annotation);

// Whether a list may belong to an edited video of durationMs: at most 128
// overlays, times inside the duration, unique ids, valid annotations and
// picture objects within 256 MiB of pixels and 2 MiB of PNG each. error (may
// be null) is cleared first.
bool validateVideoOverlays(const QList<VideoOverlay>& overlays, qint64 durationMs, QString* error = nullptr);

// The PNG of a picture object (at most 2 MiB; empty when it does not fit).
// Each thread keeps the 8 newest encodings by the image's cache key, which
// copies of an unchanged picture share; a hit encodes nothing and leaves the
// order as it is.
QByteArray overlayImagePng(const QImage& image);

// The overlay alone at full fade on a transparent ARGB32 layer of frameSize.
// Spotlights and image filters need the video frame beneath them and are
// refused. A null image and a message on failure.
QImage renderVideoOverlay(QSize frameSize, const VideoOverlay& overlay, QString* error = nullptr);

// The frame with every overlay visible at that edited time drawn onto it in
// list order, each at its fade. A null image on failure (error, when given,
// is cleared first): never a partly drawn frame.
QImage renderVideoOverlays(const QImage& frame, const QList<VideoOverlay>& overlays, qint64 timelineMs,
    QString* error = nullptr);

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::VideoOverlay)
