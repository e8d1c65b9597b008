// The panel's frame: the page stack, the pending presentation and its
// commit, the busy state, the reset for a new video and the shared rows.

#include "video/tools/VideoToolsPanel.h"

#include "editor/BackgroundPanel.h"
#include "video/model/VideoTimeline.h"
#include "video/recording/WheelSafeSlider.h"
#include "video/tools/VideoSettingsPages.h"
#include "video/tools/VideoZoomPreview.h"
#include "video/widgets/TransientErrorLabel.h"

#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace orvanthelix {

// The pages go in by section order, since section values serve as stack indexes elsewhere in this
// class. The signals are connected only after that: the first added page already makes the stack
// report a page change, and switchedPage() must not run on a half-built panel.
VideoToolsPanel::VideoToolsPanel(VideoTimeline& timeline, QWidget* parent)
    : QWidget(parent)
    , m_timeline(timeline)
{
    setObjectName(QStringLiteral("videoToolsPanel"));
    m_backgroundDocument.setObjectName(QStringLiteral("videoBackgroundDocument"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new VideoSettingsPages(this);
    m_pages->setObjectName(QStringLiteral("videoToolsSections"));
    layout->addWidget(m_pages);
    m_errorLabel = new TransientErrorLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("videoToolsError"));
    layout->addWidget(m_errorLabel);

    m_commitTimer = new QTimer(this);
    m_commitTimer->setObjectName(QStringLiteral("commitTimer"));
    m_commitTimer->setSingleShot(true);
    m_commitTimer->setInterval(kWheelCommitDelayMs);

    m_pages->addWidget(buildCursorPage());
    buildBackgroundPage();
    m_pages->addWidget(buildZoomPage());
    m_pages->addWidget(buildWebcamPage());

    connect(m_commitTimer, &QTimer::timeout, this, &VideoToolsPanel::commitPendingPresentation);
    connect(m_pages, &QStackedWidget::currentChanged, this, &VideoToolsPanel::switchedPage);
    // Any change of the timeline drops an open edit, because that edit was based on the old
    // presentation.
    connect(&m_timeline, &VideoTimeline::changed, this, [this] { refreshPages(true); });
    refreshPages(false);
}

// The children go after the members, so nothing they send on their way out
// (the stack's page change, a list's row change) may reach this panel. The
// background panel holds a reference to the private document, a member: it
// goes first.
VideoToolsPanel::~VideoToolsPanel()
{
    disconnect(&m_timeline, nullptr, this, nullptr);
    // Cuts only the connections that lead to this panel; those among the children stay.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    // The member is null before the delete starts, so code that tests it during the destruction
    // does not use a dying panel.
    delete std::exchange(m_backgroundPanel, nullptr);
}

// Ends any open edit and hands it to the timeline. Other edits, page changes and the busy state
// call this first, so that nothing builds on an uncommitted state. With nothing pending it still
// stops the timer, clears the gesture flags and lets the background panel commit its own preview.
void VideoToolsPanel::commitPendingPresentation()
{
    m_commitTimer->stop();
    m_wheelEditPending = false;
    if (m_backgroundPanel)
        m_backgroundPanel->commitPendingPreview();
    m_webcamGestureActive = m_backgroundGestureActive = m_zoomFocusGestureActive = false;
    if (!m_pendingPresentation)
        return;
    // Moved out and cleared before the commit, because a change of the timeline comes back through
    // refreshPages(true), which resets the pending presentation.
    const VideoPresentation pending = std::move(*m_pendingPresentation);
    m_pendingPresentation.reset();
    m_pressedSlider = nullptr;
    // When the timeline refuses the edit, the preview still shows it and has to return to the
    // timeline's presentation.
    if (!commitPresentation(pending, tr("Videodarstellung bearbeiten")))
        Q_EMIT previewChanged();
}

// Returns true only when the timeline took the presentation. On false the callers keep no pending
// edit, so the timeline's state stands.
bool VideoToolsPanel::commitPresentation(const VideoPresentation& presentation, const QString& label)
{
    if (m_timeline.setPresentation(presentation, label))
        return true;
    // An unchanged presentation is refused as well; only an invalid one has
    // something to say.
    QString message;
    if (!presentation.validate(m_timeline.editedDurationMs(), &message))
        showValidationMessage(message);
    return false;
}

void VideoToolsPanel::showValidationMessage(const QString& message)
{
    m_errorLabel->showMessage(message);
}

// An open edit takes precedence over the timeline. The reference into it ends with the next commit
// or discard, so copy it before calling either.
const VideoPresentation& VideoToolsPanel::displayedPresentation() const
{
    return m_pendingPresentation ? *m_pendingPresentation : m_timeline.presentation();
}

// The open edit is committed before the timeline is read; in the opposite order the copy would
// lack that edit and overwrite it. The change works on the copy, so a refused result leaves the
// timeline as it was.
void VideoToolsPanel::applyImmediate(const std::function<void(VideoPresentation&)>& change, const QString& label)
{
    commitPendingPresentation();
    VideoPresentation presentation = m_timeline.presentation();
    change(presentation);
    commitPresentation(presentation, label);
}

void VideoToolsPanel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    // Set before anything else, so that slider and spin box handlers triggered below already see
    // the busy state and return.
    m_busy = busy;
    if (busy) {
        commitPendingPresentation();
        clearZoomDrag();
        for (QSlider* slider : findChildren<QSlider*>()) {
            // Letting go of a slider emits sliderReleased, which would commit once more. The mouse
            // grab is released too, or the drag would go on in the blocked panel.
            const QSignalBlocker blocker(slider);
            slider->setSliderDown(false);
            if (QWidget::mouseGrabber() == slider)
                slider->releaseMouse();
        }
        m_pressedSlider = nullptr;
    }
    m_backgroundPanel->setInteractionBlocked(busy);
}

void VideoToolsPanel::resetForVideo(QSize sourceSize)
{
    // A colour chosen for the old video must not land on the new one.
    for (QColorDialog* dialog : findChildren<QColorDialog*>()) {
        if (dialog->isVisible())
            dialog->reject();
    }
    // Everything tied to the old video is cleared before the refresh, which then discards an open
    // edit rather than committing it, and announces the empty zoom selection if a zoom was
    // selected. The canvas starts out with the size of the source.
    m_requestedZoomLane = -1;
    m_sourceSize = m_canvasSize = sourceSize;
    m_webcamCanvasRect = QRectF();
    m_webcamSourceSize = QSize();
    m_selectedZoomId.clear();
    m_zoomPreviewFrameMs = -1;
    m_zoomPreview->setFrame(QImage(), -1);
    refreshPages(true);
}

void VideoToolsPanel::setCurrentSection(int section)
{
    // An index outside the stack is ignored and the current page stays.
    if (section < 0 || section >= m_pages->count())
        return;
    m_pages->setCurrentIndex(section);
}

void VideoToolsPanel::showWebcamSection()
{
    if (m_pages->count() > Webcam)
        m_pages->setCurrentIndex(Webcam);
}

bool VideoToolsPanel::isZoomSectionShown() const
{
    return m_pages->currentIndex() == Zoom;
}

// The edit begun on the page just left is committed before the new page is announced.
void VideoToolsPanel::switchedPage(int index)
{
    commitPendingPresentation();
    clearZoomDrag();
    // The stack's size hint follows the current page, so the layout has to ask for it again.
    m_pages->updateGeometry();
    Q_EMIT webcamSelectionChanged();
    Q_EMIT zoomPreviewRequested();
    Q_EMIT sectionChanged(Section(index));
}

void VideoToolsPanel::setPlayhead(qint64 timelineMs)
{
    // A focus drag in the zoom preview belongs to the frame it began on. If the playhead moves on
    // meanwhile, the edit is dropped, not committed; a call with the same time leaves the drag
    // alone. The new time is stored before previewChanged(), so receivers do not work with the old
    // one.
    if (timelineMs != m_playheadMs && m_zoomFocusGestureActive) {
        m_playheadMs = timelineMs;
        m_zoomFocusGestureActive = false;
        clearZoomDrag();
        m_pendingPresentation.reset();
        Q_EMIT previewChanged();
    } else {
        m_playheadMs = timelineMs;
    }
    updateAddZoomButton();
    refreshZoomPage();
}

void VideoToolsPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Concerns only a pending wheel edit at the moment the panel becomes disabled; a pending
    // slider drag is not touched here.
    if (event->type() != QEvent::EnabledChange || isEnabled() || !m_wheelEditPending)
        return;
    // A wheel run that the host interrupts by disabling the panel is dropped,
    // not committed behind the user's back.
    m_commitTimer->stop();
    m_wheelEditPending = false;
    m_pendingPresentation.reset();
    clearZoomDrag();
    refreshZoomPage();
    Q_EMIT previewChanged();
}

// Brings all pages in line with the timeline. With discardLiveState, open edits, gestures and the
// commit timer are dropped first, so the pages show only committed values.
void VideoToolsPanel::refreshPages(bool discardLiveState)
{
    // While this is set, the handlers of the percent rows return at once, so values written into
    // the controls do not come back as edits of the user.
    m_updatingControls = true;
    bool forceBackgroundSync = false;
    if (discardLiveState) {
        // Read before the flag is cleared below: after a live preview the background document may
        // differ from the timeline, so its sync is forced.
        forceBackgroundSync = m_backgroundPreviewActive;
        m_pendingPresentation.reset();
        m_pressedSlider = nullptr;
        m_backgroundPreviewActive = false;
        m_webcamGestureActive = m_backgroundGestureActive = m_zoomFocusGestureActive = false;
        m_wheelEditPending = false;
        m_commitTimer->stop();
        clearZoomDrag();
    }
    refreshCursorPage();
    // While the panel itself applies a background change, syncing the document would interfere
    // with the edit it comes from.
    if (!m_applyingBackground)
        syncBackgroundDocument(forceBackgroundSync);
    refreshZoomList();
    m_updatingControls = false;
    refreshZoomPage();
    refreshWebcamPage();
    updateAddZoomButton();
    // Comes last, so receivers find the pages already refreshed.
    announceZoomSelection();
}

void VideoToolsPanel::announceZoomSelection()
{
    if (m_selectedZoomId == m_announcedZoomId)
        return;
    // Stored before the signal, so a refresh started by a receiver does not announce the same
    // selection again.
    m_announcedZoomId = m_selectedZoomId;
    Q_EMIT zoomSelectionChanged(m_selectedZoomId);
}

void VideoToolsPanel::clearZoomDrag()
{
    if (m_zoomPreview)
        m_zoomPreview->clearDrag();
}

// Puts label and spin box in one row with the slider below, both over the same range, and returns
// the two through the out pointers, which must not be null. The spin box gets the slider's object
// name with "Value" appended. Nothing is connected yet; connectPercentRow() does that.
void VideoToolsPanel::addPercentRow(QVBoxLayout* layout, QWidget* page, const QString& label,
    const char* objectName, QAbstractSlider** slider, QSpinBox** spin, int minimum, int maximum)
{
    const QString name = QString::fromLatin1(objectName);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label, page), 1);
    auto* spinBox = new QSpinBox(page);
    spinBox->setRange(minimum, maximum);
    spinBox->setSuffix(QStringLiteral(" %"));
    // Reports a typed number only when the entry is finished; otherwise typing 150 could commit 15
    // on the way.
    spinBox->setKeyboardTracking(false);
    spinBox->setObjectName(name + QStringLiteral("Value"));
    spinBox->setAccessibleName(label);
    spinBox->setMaximumWidth(90);
    row->addWidget(spinBox);
    layout->addLayout(row);
    auto* sliderWidget = new WheelSafeSlider(Qt::Horizontal, page);
    sliderWidget->setRange(minimum, maximum);
    sliderWidget->setObjectName(name);
    sliderWidget->setAccessibleName(label);
    sliderWidget->setToolTip(label);
    layout->addWidget(sliderWidget);
    *slider = sliderWidget;
    *spin = spinBox;
}

QComboBox* VideoToolsPanel::addComboRow(QVBoxLayout* layout, QWidget* page, const QString& label,
    const char* objectName)
{
    auto* row = new QHBoxLayout;
    auto* text = new QLabel(label, page);
    row->addWidget(text, 1);
    auto* combo = new QComboBox(page);
    combo->setObjectName(QString::fromLatin1(objectName));
    combo->setAccessibleName(label);
    text->setBuddy(combo);
    row->addWidget(combo);
    layout->addLayout(row);
    return combo;
}

void VideoToolsPanel::startSliderEdit(QAbstractSlider* slider)
{
    // Must come first: committing clears both the pending presentation and the pressed slider,
    // which are set afresh below.
    commitPendingPresentation();
    m_pressedSlider = slider;
    m_pendingPresentation = m_timeline.presentation();
}

// A drag opens an edit on press, updates it live and commits on release. A slider change without a
// drag, such as by keyboard, and a change in the spin box are committed at once.
void VideoToolsPanel::connectPercentRow(QAbstractSlider* slider, QSpinBox* spin, PercentControl control)
{
    connect(slider, &QAbstractSlider::sliderPressed, this, [this, slider] {
        if (!m_busy && slider->isEnabled())
            startSliderEdit(slider);
    });
    connect(slider, &QAbstractSlider::valueChanged, this, [this, slider, spin, control](int value) {
        // The last condition ignores the rest of a drag whose edit has ended. If the timeline
        // changes in mid-drag, refreshPages() clears m_pressedSlider, and further moves must not
        // open a new edit unnoticed.
        if (m_updatingControls || m_busy || !slider->isEnabled()
            || (slider->isSliderDown() && slider != m_pressedSlider))
            return;
        {
            // Without the blocker the spin box would report the value as its own change and commit
            // every step of the drag.
            const QSignalBlocker blocker(spin);
            spin->setValue(value);
        }
        applyPercentValue(control, value, slider->isSliderDown());
    });
    connect(slider, &QAbstractSlider::sliderReleased, this, &VideoToolsPanel::commitPendingPresentation);
    connect(spin, &QSpinBox::valueChanged, this, [this, spin, control](int value) {
        if (m_updatingControls || m_busy || !spin->isEnabled())
            return;
        applyPercentValue(control, value, false);
    });
}

void VideoToolsPanel::applyPercentValue(PercentControl control, int percent, bool live)
{
    // A change that is not live first closes the open edit, so the copy below comes from the
    // timeline. A live one continues from the pending presentation and keeps its earlier steps.
    if (!live)
        commitPendingPresentation();
    VideoPresentation presentation = displayedPresentation();
    // The model holds factors, so 125 percent becomes 1.25.
    const double factor = percent / 100.0;
    switch (control) {
    case CursorScale: presentation.cursorScale = factor; break;
    case ClickScale: presentation.cursorEffects.clickScale = factor; break;
    case ZoomScale:
        // Only the selected zoom changes. If no id matches, the presentation stays as it was, and
        // the timeline refuses it without a message.
        for (VideoZoom& zoom : presentation.zooms) {
            if (zoom.id == m_selectedZoomId)
                zoom.scale = factor;
        }
        break;
    }
    if (live) {
        // Stored before the signal, so that receivers asking for the displayed presentation get
        // the new value. The timeline is not touched until the commit.
        m_pendingPresentation = std::move(presentation);
        Q_EMIT previewChanged();
        refreshZoomPage();
    } else {
        commitPresentation(presentation, tr("Videodarstellung bearbeiten"));
    }
}

} // namespace orvanthelix
