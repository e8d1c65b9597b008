// The editor's filter on the whole application: Delete and Backspace for the
// editor's selection, presses that deselect or switch the canvas back to
// Select, the hover button and click-to-play on the picture. It acts only on
// its own window's widgets and consumes nothing but the keys it handles.

#include "video/editor/VideoEditor.h"

#include "document/Annotation.h"
#include "video/editor/PlaybackHoverOverlay.h"
#include "video/tools/VideoToolsPanel.h"
#include "video/widgets/VideoFilmstrip.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTextEdit>
#include <QTimer>

namespace orvanthelix {
namespace {

// How far around an overlay's drawn bounds a click belongs to the overlay.
constexpr double kOverlayClickMargin = 6;

// The keypad modifier is masked out, so Delete on the number pad counts, while Shift+Delete or
// Ctrl+Backspace does not.
bool isDeleteKey(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && modifiers == Qt::NoModifier;
}

// A press here belongs to a control, not to empty space.
bool isControl(const QWidget* widget)
{
    // Climbs through the parents, because a press often lands on an inner child, such as the
    // viewport of a text edit. A null widget ends the loop at once and is no control.
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
            || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)
            || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QSlider*>(widget)
            || qobject_cast<const QScrollBar*>(widget) || qobject_cast<const QComboBox*>(widget))
            return true;
    }
    return false;
}

} // namespace

// Returns true only for a key that handleEditorKey() took. Everything else is merely observed and
// still reaches its receiver, after the handlers here have run.
bool VideoEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the program passes here: leave at once for the types
    // nothing below acts on, and for mouse moves outside the canvas.
    switch (event->type()) {
    case QEvent::MouseMove:
        // Moves skip both followLaneEvent() and the base class; the lanes need none of them.
        if (watched == m_annotationView->viewport())
            followCanvasViewport(watched, event);
        return false;
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        // The filter also sees objects that are no widgets, so the type test has to come before
        // the cast.
        if (watched->isWidgetType() && isWidgetOfWindow(static_cast<QWidget*>(watched))
            && handleEditorKey(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::MouseButtonPress:
        if (watched->isWidgetType() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
            && isWidgetOfWindow(static_cast<QWidget*>(watched)))
            handleWindowPress(static_cast<QWidget*>(watched));
        break;
    // Nothing to do at this point, but these types must not fall into the default branch: the lane
    // and canvas handlers below act on them.
    case QEvent::MouseButtonRelease:
    case QEvent::UngrabMouse:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
    case QEvent::EnabledChange:
    case QEvent::LayoutRequest:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Enter:
    case QEvent::Leave:
        break;
    default:
        return false;
    }
    followLaneEvent(watched, event);
    if (watched == m_annotationView->viewport())
        followCanvasViewport(watched, event);
    return QMainWindow::eventFilter(watched, event);
}

// One key stroke can come through twice: first as ShortcutOverride, where accepting claims it,
// then as KeyPress, where the deletion happens. The first pass must therefore only ask whether
// there is something to delete.
bool VideoEditor::handleEditorKey(QKeyEvent* event)
{
    if (!isDeleteKey(event))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Delivered as a key press then, instead of firing a shortcut.
        if (!canDeleteSelection())
            return false;
        event->accept();
        return true;
    }
    // With nothing deleted the key is not consumed and goes on to the focused widget.
    if (!deleteSelection())
        return false;
    event->accept();
    return true;
}

// Sorts a left press into two cases: on a lane it may reset the canvas and zoom selection, on
// empty space it drops the clip selection. Presses on controls or inside m_clipGroup change
// nothing.
void VideoEditor::handleWindowPress(QWidget* widget)
{
    if (isLaneWidget(widget)) {
        // Narrower than isLaneWidget(): the cut marker row, the zoom track and the overlay track
        // are lanes as well, but a press on them leaves the tool and the selections alone.
        const bool trackWidget = widget == m_filmstrip || m_filmstrip->isAncestorOf(widget)
            || widget->property("mediaTrackId").isValid();
        if (trackWidget && isNothingBusy()) {
            m_annotationView->setTool(EditorView::Select);
            m_annotationView->selectAnnotation(QString());
            m_toolsPanel->selectZoom(QString());
            closeToolSection();
        }
        return;
    }
    if (m_clipGroup->isAncestorOf(widget) || widget == m_clipGroup || isControl(widget) || !isNothingBusy())
        return;
    // Focus leaves the group before the selection is cleared, so a field that commits its value on
    // losing focus still does so with the selection in place.
    if (m_clipGroup->isAncestorOf(QApplication::focusWidget()))
        m_annotationView->setFocus(Qt::MouseFocusReason);
    clearClipSelection();
}

// The casts rely on the caller: eventFilter() passes only the viewport of m_annotationView.
void VideoEditor::followCanvasViewport(QObject* watched, QEvent* event)
{
    QWidget* viewport = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
        m_viewportHovered = true;
        // An Enter event is no QMouseEvent, so its position comes from the cursor instead of the
        // cast.
        m_hoverPosition = event->type() == QEvent::Enter ? viewport->mapFromGlobal(QCursor::pos())
                                                         : static_cast<QMouseEvent*>(event)->position().toPoint();
        // Once the pointer has gone too far, the click stays disarmed even if it returns to the
        // start. With a drag distance of 10, a move by (6, 5) adds up to 11 and disarms.
        if (m_clickToPlayArmed
            && (m_hoverPosition - m_pressPosition).manhattanLength() > QApplication::startDragDistance())
            m_clickToPlayArmed = false;
        updatePlaybackHover();
        break;
    case QEvent::Leave:
        m_viewportHovered = false;
        if (m_hoverOverlay)
            m_hoverOverlay->hide();
        break;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool left = mouse->button() == Qt::LeftButton;
        const QPoint position = mouse->position().toPoint();
        // This and the next line must come before pause(), which would otherwise make every press
        // look like one on a paused video.
        m_clickToPlayArmed = left && isPlaybackClickPoint(position);
        m_playingAtPress = left && isPlaying();
        m_pressLoadGeneration = m_loadGeneration;
        m_pressPosition = position;
        // While this is set, updatePlaybackHover() keeps the button hidden; a press that picks a
        // colour does not count.
        m_canvasPressActive = left && !m_annotationView->isColorPickActive();
        // Applies to every mouse button, not only to the left one that can become a click.
        pause();
        updatePlaybackHover();
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool click = mouse->button() == Qt::LeftButton && m_clickToPlayArmed
            && (mouse->position().toPoint() - m_pressPosition).manhattanLength()
                <= QApplication::startDragDistance();
        // Both flags fall before the hover update below, or the button could not come back after
        // the release.
        m_clickToPlayArmed = false;
        m_canvasPressActive = false;
        // The state of the press travels as copies, because a second press could overwrite the
        // members before the timer fires.
        if (click) {
            // After the release has been delivered, and only if still fitting then.
            QTimer::singleShot(0, this, [this, playing = m_playingAtPress, generation = m_pressLoadGeneration] {
                runClickAction(playing, generation);
            });
        }
        updatePlaybackHover();
        break;
    }
    case QEvent::Resize:
        updatePlaybackHover();
        break;
    default:
        break;
    }
}

// Checks everything again, since the release may have selected an annotation, or another load may
// have begun, after the click was queued. A changed load generation makes the click void.
void VideoEditor::runClickAction(bool playingAtPress, qint64 pressLoadGeneration)
{
    if (m_loadGeneration != pressLoadGeneration || !isNothingBusy()
        || m_annotationView->currentTool() != EditorView::Select || m_annotationView->selectedAnnotation())
        return;
    // A playing video was paused by the press already.
    if (!playingAtPress)
        togglePlayback();
    updatePlaybackHover();
}

// Decides for both the press and the hover button, so the button shows only where a click would
// work. The tests run from plain state to geometry, and the overlays are walked last but one.
bool VideoEditor::isPlaybackClickPoint(QPoint viewportPos) const
{
    if (isBlocked() || m_videoPath.isEmpty())
        return false;
    if (!m_annotationView->isEnabled() || m_annotationView->currentTool() != EditorView::Select
        || m_annotationView->isColorPickActive())
        return false;
    if (m_annotationView->selectedAnnotation() || !m_displayIsPreview || isTypingOnCanvas())
        return false;
    const QPointF scenePos = m_annotationView->mapToScene(viewportPos);
    bool invertible = false;
    // Goes back from the scene to source pixels. A transform without an inverse gives no usable
    // point, so the flag is tested before the position. The point must then lie in the displayed
    // section as well as in the picture itself.
    const QPointF sourcePos = m_displayTransform.inverted(&invertible).map(scenePos);
    if (!invertible || !m_displaySourceRect.contains(sourcePos)
        || !QRectF(QPointF(0, 0), QSizeF(m_mediaInfo.size)).contains(sourcePos))
        return false;
    // A negative display time means that none is set; the time of the frame on display takes its
    // place.
    const qint64 t = m_displayTimeMs >= 0 ? m_displayTimeMs : displayedTimelineMs();
    for (const VideoOverlay& overlay : m_timeline.overlays()) {
        // An overlay that is invisible at this time does not block the click.
        if (overlayOpacityAt(overlay, t) <= 0)
            continue;
        const Annotation& annotation = overlay.annotation;
        QRectF rect = annotation.bounds;
        // The points can reach beyond the stored bounds, so both areas are joined.
        if (!annotation.points.isEmpty())
            rect = rect.united(EditorView::pointsBounds(annotation.points));
        // First the annotation's own transform, then the one of the display. The result is an
        // upright box in scene units, so a rotated overlay also claims its empty corners. A box
        // from 100 to 200 takes clicks from 94 to 206 with the margin.
        const QRectF drawn = m_displayTransform.mapRect(annotationTransform(annotation).mapRect(rect));
        if (drawn.adjusted(-kOverlayClickMargin, -kOverlayClickMargin, kOverlayClickMargin, kOverlayClickMargin)
                .contains(scenePos))
            return false;
    }
    return !m_annotationView->isOverPresentationElement(viewportPos);
}

void VideoEditor::updatePlaybackHover()
{
    if (!m_hoverOverlay || !m_player)
        return;
    // The last known pointer position is tested again on each call, so the button also follows
    // changes that come without a mouse move, such as a resize.
    if (!m_viewportHovered || m_canvasPressActive || !isPlaybackClickPoint(m_hoverPosition)) {
        m_hoverOverlay->hide();
        return;
    }
    QWidget* viewport = m_annotationView->viewport();
    // Only the visible part counts: in a viewport 800 wide, a video from -200 to 400 gets its
    // button near 200, not at its own middle of 100.
    const QRect video = m_annotationView->mapFromScene(m_displayTransform.mapRect(m_displaySourceRect))
                            .boundingRect()
                            .intersected(viewport->rect());
    // Without a visible part the button is centred in the viewport.
    const QRect area = video.isEmpty() ? viewport->rect() : video;
    const bool playing = isPlaying();
    m_hoverOverlay->setPlaying(playing);
    m_hoverOverlay->setAccessibleName(playing ? tr("Pause") : tr("Abspielen"));
    m_hoverOverlay->move(area.center() - QPoint(m_hoverOverlay->width() / 2, m_hoverOverlay->height() / 2));
    m_hoverOverlay->raise();
    m_hoverOverlay->show();
}

} // namespace orvanthelix
