#include "archive/CaptureArchiveEntry.h"

#include "archive/ArchiveDateLabel.h"

namespace orvanthelix {

QString CaptureArchiveEntry::label() const
{
    if (m_label.isEmpty())
        m_label = archiveDateLabel(created);
    return m_label;
}

} // namespace orvanthelix
