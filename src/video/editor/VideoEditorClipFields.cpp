// The "Clip-Anfang" and "Clip-Ende" fields of the selected kept segment, and
// the "Lautstärke" of the selected sound clip.

#include "video/editor/VideoEditor.h"

#include "video/editor/TimeFields.h"
#include "video/widgets/VideoFilmstrip.h"

#include <QDoubleSpinBox>
#include <QScopedValueRollback>

namespace orvanthelix {

void VideoEditor::syncClipSpinBoxes()
{
    // The recording's own duration bounds the last segment, also while a
    // rendered preview of other length plays; the timeline took it (and the
    // frame rate) from the probe of the recording.
    const std::optional<ClipFieldRanges> ranges = clipFieldRanges(
        m_timeline.segments(), m_filmstrip->selectedSegment(), m_timeline.sourceDurationMs(), m_timeline.fps());
    if (!ranges)
        return;
    const QScopedValueRollback syncing(m_syncingClipControls, true);
    m_clipInSpin->setRange(ranges->startMinimum, ranges->startMaximum);
    m_clipOutSpin->setRange(ranges->endMinimum, ranges->endMaximum);
    m_clipInSpin->setSingleStep(ranges->step);
    m_clipOutSpin->setSingleStep(ranges->step);
    m_clipInSpin->setValue(ranges->start);
    m_clipOutSpin->setValue(ranges->end);
}

void VideoEditor::trimFromClipSpinBoxes()
{
    if (m_syncingClipControls || isEditingBusy())
        return;
    const QScopedValueRollback trimming(m_clipTrimInProgress, true);
    pause();
    m_timeline.trimSegment(m_filmstrip->selectedSegment(), millisecondsFromSeconds(m_clipInSpin->value()),
        millisecondsFromSeconds(m_clipOutSpin->value()));
    syncClipSpinBoxes();
}

void VideoEditor::setSelectedClipGain(double percent)
{
    // The field follows the model too; only the user's changes are edits.
    if (m_syncingClipControls || isBlocked())
        return;
    m_timeline.setClipGain(selectedClipId(), percent / 100);
}

} // namespace orvanthelix
