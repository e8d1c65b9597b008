#pragma once

#include <QString>

namespace orvanthelix {

// The canvas header's title of a capture filed in the archive: "Aufnahme"
// with the local day and time ("dd.MM. · HH:mm") of the UTC stamp that
// starts the entry id ("yyyyMMddTHHmmsszzz"); name when the id does not
// start with a valid stamp.
QString archiveCaptureTitle(const QString& archiveEntryId, const QString& name);

} // namespace orvanthelix
