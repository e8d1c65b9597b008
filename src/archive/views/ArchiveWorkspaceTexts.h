#pragma once

#include "archive/CaptureArchiveEntry.h"

#include <QList>
#include <QSet>
#include <QString>

namespace orvanthelix {

// The texts the archive workspace makes from its entries: the status line,
// the cards' tool tips and the properties of a selection. Sizes are written
// by the default locale in IEC units with two decimals, dates in local time.

QString archiveDataSize(qint64 bytes);

// "Video · label" or "Bild · label", the size and the tags, as a rich-text
// tool tip that shows the label and the tags exactly as written.
QString archiveCardToolTip(const CaptureArchiveEntry& entry);

// The first that applies: the archive's last error, its busy state, an
// empty archive, a filter without match, else the counts.
QString archiveWorkspaceStatus(const QString& lastError, bool busy, int entryCount, int shownCount);

// "n Dateien · size im Archiv".
QString archivePropertiesSummary(int count, qint64 bytes);
// One block per entry whose id is in ids, in the order of entries.
QString archivePropertiesText(const QList<CaptureArchiveEntry>& entries, const QSet<QString>& ids);

} // namespace orvanthelix
