#pragma once

#include <QDateTime>
#include <QString>

namespace orvanthelix::windows {

// Where screen videos go: "Orvanthelix" in the Movies location, or in the
// application-data location when there is no Movies location.
QString screenVideoFolder(const QString& moviesLocation, const QString& appDataLocation);

// "Orvanthelix-<local time>-<8 hex digits>.mp4": the digits come from a new
// UUID on every call, so two names made in the same second differ.
QString newScreenVideoFileName(const QDateTime& time);

} // namespace orvanthelix::windows
