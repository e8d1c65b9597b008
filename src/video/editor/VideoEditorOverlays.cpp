// Overlay editing: the timeline's overlays mirrored into the canvas
// document and every canvas edit written back as one timeline step; one
// overlay selection shared by canvas, overlay lane and sidebar; timing,
// style and deletion; the canvas tool and the split at the playhead.

#include "video/editor/VideoEditor.h"

#include "document/DocumentEnums.h"
#include "document/StyleProperties.h"
#include "video/editor/TimeFields.h"
#include "video/tools/VideoToolsPanel.h"
#include "video/widgets/TimelineLanes.h"
#include "video/widgets/VideoFilmstrip.h"
#include "video/widgets/VideoOverlayTrack.h"
#include "video/widgets/VideoZoomTrack.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>

namespace orvanthelix {
namespace {

// The new overlay's times and fades.
constexpr qint64 kNewOverlayMs = 3000;
// How long the window's status bar shows why an edit was refused.
constexpr int kStatusMessageMs = 5000;

// The pointer points into the list passed in, so it holds only until that list changes. An unknown
// id gives null, and callers here test for it.
const VideoOverlay* findOverlay(const QList<VideoOverlay>& overlays, const QString& id)
{
    const auto found = std::find_if(overlays.cbegin(), overlays.cend(),
        [&](const VideoOverlay& overlay) { return overlay.annotation.id == id; });
    return found == overlays.cend() ? nullptr : &*found;
}

} // namespace

// Replaces the canvas document with what the timeline holds. It does nothing while
// applyOverlayDocumentEdit is handing an edit to the timeline, because the document must not be
// swapped in the middle of its own edit, and nothing without a valid video size.
void VideoEditor::rebuildOverlayDocument()
{
    const QSize size = m_mediaInfo.size;
    if (m_applyingCanvasEdit || !size.isValid())
        return;
    const DocumentState& current = m_overlayDocument.state();
    DocumentState state;
    state.id = QStringLiteral("video-annotations");
    if (current.baseImage.size() == size) {
        state.baseImage = current.baseImage;
    } else {
        // It only fixes the coordinate space; the canvas never shows it.
        state.baseImage = QImage(size, QImage::Format_ARGB32);
        state.baseImage.fill(Qt::transparent);
    }
    for (const VideoOverlay& overlay : m_timeline.overlays())
        state.annotations.append(normalizeOverlayAnnotation(overlay.annotation));
    // The document is left alone only if its id, size and annotations already match and its undo
    // stack is empty. Commands left on that stack force a fresh state even when the annotations
    // are equal.
    if (current.id == state.id && current.baseImage.size() == size && m_overlayDocument.undoStack()->count() == 0
        && annotationsEqual(current.annotations, state.annotations))
        return;
    // While this flag is set, applyOverlayDocumentEdit returns at once, so a state copied from the
    // timeline is not written back to it as an edit.
    m_rebuildingOverlayDocument = true;
    m_overlayDocument.setState(state);
    m_rebuildingOverlayDocument = false;
    Q_EMIT propertiesChanged();
}

// Builds the whole overlay list anew from the canvas annotations. A known id keeps its stored
// times and fades, an unknown id becomes a new overlay, and a stored overlay whose annotation is
// gone drops out because the loop runs over the document alone.
void VideoEditor::applyOverlayDocumentEdit()
{
    if (m_rebuildingOverlayDocument || m_videoPath.isEmpty() || isEditingBusy())
        return;
    const QList<VideoOverlay>& stored = m_timeline.overlays();
    const qint64 duration = m_timeline.editedDurationMs();
    const qint64 frame = m_timeline.frameDurationMs();
    QList<VideoOverlay> overlays;
    QString newId;
    for (const Annotation& annotation : m_overlayDocument.state().annotations) {
        VideoOverlay overlay;
        if (const VideoOverlay* known = findOverlay(stored, annotation.id)) {
            overlay = *known;
            overlay.annotation = annotation;
            // A redaction that stays one keeps the opacity and fill alpha stored in the timeline;
            // what the canvas holds for these two is not taken over.
            if (annotation.kind == AnnotationRedaction && known->annotation.kind == AnnotationRedaction) {
                overlay.annotation.opacity = known->annotation.opacity;
                overlay.annotation.fill.setAlpha(known->annotation.fill.alpha());
            }
        } else {
            overlay.annotation = annotation;
            // A new overlay starts at the playhead, but at the latest one frame before the end.
            // With 10000 ms of edit, 33 ms frames and the playhead at 10000, it runs from 9967 to
            // 10000; from 8500 it gets 1500 ms instead of the full 3000.
            overlay.inMs = std::clamp<qint64>(m_playheadMs, 0, std::max<qint64>(duration - frame, 0));
            overlay.outMs = std::min(overlay.inMs + kNewOverlayMs, duration);
            const qint64 fade = annotation.kind == AnnotationImage ? 0 : kDefaultOverlayFadeMs;
            overlay.fadeInMs = fade;
            overlay.fadeOutMs = fade;
            // Only the last new id is kept, and that one gets the waiting lane and the selection.
            newId = annotation.id;
        }
        overlays.append(overlay);
    }
    // Without a difference there is no timeline step, so nothing is added to undo.
    if (overlays == stored)
        return;

    m_applyingCanvasEdit = true;
    std::optional<QList<QStringList>> lanes;
    if (!newId.isEmpty()) {
        QList<QStringList> assigned = assignTimelineLanes(m_timeline, false);
        // The waiting lane is used only if it exists and is empty; otherwise lanes stays unset. It
        // counts for one new overlay, so it is reset below even when it could not be used.
        if (m_pendingOverlayLane >= 0 && m_pendingOverlayLane < assigned.size()
            && assigned[m_pendingOverlayLane].isEmpty()) {
            assigned[m_pendingOverlayLane].append(newId);
            lanes = assigned;
        }
        m_pendingOverlayLane = -1;
    }
    const bool applied = m_timeline.setOverlays(overlays, tr("Videoobjekt bearbeiten"), lanes);
    m_applyingCanvasEdit = false;
    if (!applied) {
        // The rebuild below puts the canvas back; say why when the model can.
        QString reason;
        if (!m_timeline.canHoldOverlays(overlays, &reason) && !reason.isEmpty())
            statusBar()->showMessage(reason, kStatusMessageMs);
    }

    // Waits for the event loop, so the edit that led here has finished before the document is
    // replaced. The rebuild comes before the selection, which needs the canvas to hold the
    // timeline's state, and it also runs after a refusal to bring back the stored overlays.
    QTimer::singleShot(0, this, [this, applied, newId] {
        rebuildOverlayDocument();
        if (applied && !newId.isEmpty())
            selectOverlay(newId, true);
        Q_EMIT propertiesChanged();
    });
}

// Makes one overlay the selection in the overlay lane, the canvas and the sidebar. An unknown id
// pauses playback and leaves the selection as it was.
void VideoEditor::selectOverlay(const QString& id, bool seekIntoView)
{
    pause();
    const VideoOverlay* overlay = findOverlay(m_timeline.overlays(), id);
    if (!overlay)
        return;
    if (seekIntoView) {
        // Aims at the end of the fade-in, where the overlay is easy to see, but not beyond its
        // middle, and stays at least 1 ms before its end. From 2000 to 5000 with a 300 ms fade
        // this gives 2300; an overlay of just 1 ms at 2000 gives 2000.
        const qint64 half = (overlay->outMs - overlay->inMs) / 2;
        const qint64 target = std::max(overlay->inMs,
            std::min(overlay->inMs + std::max<qint64>(std::min(half, overlay->fadeInMs), 1), overlay->outMs - 1));
        // outMs is exclusive: a playhead standing on it is already outside. Inside, the playhead
        // moves only if the overlay is still too faint there, below 0.2.
        const bool outside = m_playheadMs < overlay->inMs || m_playheadMs >= overlay->outMs;
        if (outside || overlayOpacityAt(*overlay, m_playheadMs) < 0.2)
            seekTimeline(target);
    }
    m_toolsPanel->selectZoom(QString());
    closeToolSection();
    m_selectedOverlayId = id;
    m_overlayTrack->setSelectedOverlay(id);
    m_annotationView->selectAnnotation(id);
    refreshPropertiesPanel();
    Q_EMIT propertiesChanged();
}

void VideoEditor::applyOverlayTimingFields()
{
    // The flag keeps values that the program itself puts into the fields from coming back as a
    // user's edit.
    if (m_updatingOverlayFields || m_selectedOverlayId.isEmpty() || isEditingBusy())
        return;
    const VideoOverlay* found = findOverlay(m_timeline.overlays(), m_selectedOverlayId);
    if (!found)
        return;
    VideoOverlay overlay = *found;
    overlay.inMs = millisecondsFromSeconds(m_overlayInSpin->value());
    overlay.outMs = millisecondsFromSeconds(m_overlayOutSpin->value());
    overlay.fadeInMs = millisecondsFromSeconds(m_overlayFadeInSpin->value());
    overlay.fadeOutMs = millisecondsFromSeconds(m_overlayFadeOutSpin->value());
    // When the timeline refuses the new times, the panel is refreshed to show the stored ones
    // again.
    if (!m_timeline.updateOverlay(m_selectedOverlayId, overlay))
        refreshPropertiesPanel();
}

// Takes new times from the overlay lane. The overlay is selected whether or not the timeline
// accepts them, and the playhead stays where it is.
void VideoEditor::applyOverlayLaneTiming(const QString& id, qint64 inMs, qint64 outMs)
{
    pause();
    const VideoOverlay* found = findOverlay(m_timeline.overlays(), id);
    if (!found)
        return;
    VideoOverlay overlay = *found;
    overlay.inMs = inMs;
    overlay.outMs = outMs;
    m_timeline.updateOverlay(id, overlay);
    selectOverlay(id, false);
}

// Changes one style property on all overlays in a single setOverlays call. True also covers the
// case where no overlay took the property, such as an empty list; false means that editing was
// blocked, a pending canvas edit could not be committed or the timeline refused.
bool VideoEditor::applyStyleToAllOverlays(const QString& property, const QVariant& value)
{
    if (m_videoPath.isEmpty() || isBlocked() || m_canvasPressActive || !m_annotationView->commitPendingEdits())
        return false;
    QList<VideoOverlay> overlays = m_timeline.overlays();
    bool took = false;
    // The call stands left of the || on purpose: the other way round, the first overlay that takes
    // the property would stop the rest from being tried.
    for (VideoOverlay& overlay : overlays)
        took = applyStyleProperty(overlay.annotation, StyleChange{property, value}) || took;
    return !took || m_timeline.setOverlays(overlays);
}

// Text that has the focus but cannot be edited does not count as typing, and without a focused
// item the cast gives null.
bool VideoEditor::isTypingOnCanvas() const
{
    const auto* text = dynamic_cast<const QGraphicsTextItem*>(m_annotationView->scene()->focusItem());
    return text && (text->textInteractionFlags() & Qt::TextEditable);
}

bool VideoEditor::canDeleteSelection() const
{
    if (isBlocked() || m_canvasPressActive || m_videoPath.isEmpty())
        return false;
    // The delete key belongs to a text field while one has the focus. The parents are checked too,
    // so focus on a child inside such a field also counts.
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget)
            || qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget))
            return false;
        if (const auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->isEditable())
            return false;
    }
    if (isTypingOnCanvas())
        return false;
    if (m_annotationView->selectedAnnotation())
        return true;
    if (!m_zoomTrack->selectedId().isEmpty() || !m_selectedOverlayId.isEmpty())
        return true;
    return canRemoveMarkedSegments();
}

// Removes one kind of selection per call, in the order canvas annotation, zoom, overlay, marked
// clips. canDeleteSelection looks at the same four, so keep both in step.
bool VideoEditor::deleteSelection()
{
    if (!canDeleteSelection())
        return false;
    pause();
    // Pending edits are committed first, and the selection is then read again instead of being
    // taken from the check above.
    m_annotationView->commitPendingEdits();
    m_toolsPanel->commitPendingPresentation();
    if (m_annotationView->selectedAnnotation()) {
        // The document's command removes the overlay through the canvas edit.
        m_annotationView->deleteSelection();
        return true;
    }
    if (const QString zoomId = m_zoomTrack->selectedId(); !zoomId.isEmpty()) {
        VideoPresentation presentation = m_timeline.presentation();
        presentation.zooms.removeIf([&](const VideoZoom& zoom) { return zoom.id == zoomId; });
        return m_timeline.setPresentation(presentation, tr("Zoom entfernen"));
    }
    // Reached when the canvas has no selected annotation although an overlay is still selected, so
    // it is removed by its id.
    if (!m_selectedOverlayId.isEmpty())
        return m_timeline.removeOverlay(m_selectedOverlayId);
    return m_timeline.removeClips(markedClipIds());
}

void VideoEditor::setTool(int tool)
{
    pause();
    clearClipSelection();
    m_toolsPanel->selectZoom(QString());
    closeToolSection();
    // A video cannot be cropped on its canvas.
    m_annotationView->setTool(tool == EditorView::Crop ? EditorView::Select : EditorView::Tool(tool));
}

void VideoEditor::splitAtPlayhead()
{
    // Open canvas edits must be in the timeline before the clip is split; if they cannot be
    // committed, there is no split.
    if (isBlocked() || !m_annotationView->commitPendingEdits())
        return;
    pause();
    if (!m_timeline.splitAt(m_playheadMs)) {
        statusBar()->showMessage(tr("Zum Teilen eine Position innerhalb des Clips wählen."), kStatusMessageMs);
        return;
    }
    pause();
    clearClipSelection();
    m_toolsPanel->selectZoom(QString());
    closeToolSection();
    m_annotationView->setTool(EditorView::Select);
    m_annotationView->selectAnnotation(QString());
}

void VideoEditor::closeToolSection()
{
    // During a switch from one section to another, calls that would close the section have no
    // effect.
    if (m_switchingToolSection)
        return;
    // The section is reset before the refreshes, so they already see it closed. The signal goes
    // out only if one was open.
    const int previous = m_toolSection;
    m_toolSection = -1;
    refreshPropertiesPanel();
    updatePlaybackHover();
    if (previous >= 0)
        Q_EMIT videoToolSectionChanged(-1);
}

// Takes over a selection made on the canvas without setting it there again. An empty id leaves an
// open tool section open; a real one closes it, and closeToolSection then does the refreshes of
// the other branch.
void VideoEditor::followCanvasSelection(const QString& id)
{
    m_selectedOverlayId = id;
    m_overlayTrack->setSelectedOverlay(id);
    if (id.isEmpty() || m_toolSection < 0) {
        refreshPropertiesPanel();
        updatePlaybackHover();
    } else {
        m_toolsPanel->selectZoom(QString());
        closeToolSection();
    }
    Q_EMIT propertiesChanged();
}

void VideoEditor::followCanvasTool(EditorView::Tool)
{
    // The canvas keeps the tool; what it allows is read from there.
    pause();
    closeToolSection();
    // Still needed after closeToolSection, which returns before its own hover update while
    // sections are being switched.
    updatePlaybackHover();
}

} // namespace orvanthelix
