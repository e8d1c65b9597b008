// The zoom page: the list of zoom sections, adding and removing them, their
// scale, times and mode, and the focus of a manual zoom in the small preview.

#include "video/tools/VideoToolsPanel.h"

#include "app/AlignFormLayout.h"
#include "video/model/VideoFrameGeometry.h"
#include "video/model/VideoTimeline.h"
#include "video/tools/VideoSettingsPages.h"
#include "video/tools/VideoZoomPreview.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

namespace {

// Starting values for addZoom. The length is an upper limit: the next section or the end of the
// video can cut it short.
constexpr qint64 kNewZoomLengthMs = 3000;
constexpr qint64 kNewZoomTransitionMs = 350;
constexpr double kNewZoomScale = 1.5;

// A section from 1500 to 4500 ms at scale 1.5 reads "1.50–4.50 s · 150 %". The last percent sign
// is literal, as no digit follows it.
QString zoomListText(const VideoZoom& zoom)
{
    return QStringLiteral("%1–%2 s · %3 %")
        .arg(QString::number(zoom.inMs / 1000.0, 'f', 2), QString::number(zoom.outMs / 1000.0, 'f', 2))
        .arg(std::lround(zoom.scale * 100));
}

// Returns a pointer into the given presentation, usable only as long as that presentation lives
// and its list is not changed. An empty or unknown id gives null, which callers treat as "no
// section selected".
const VideoZoom* findZoom(const VideoPresentation& presentation, const QString& id)
{
    if (id.isEmpty())
        return nullptr;
    const auto found = std::find_if(presentation.zooms.cbegin(), presentation.zooms.cend(),
        [&id](const VideoZoom& zoom) { return zoom.id == id; });
    return found == presentation.zooms.cend() ? nullptr : &*found;
}

// The stable sort keeps sections with the same start in their former order, so they do not swap
// places from one edit to the next.
void sortByStart(QList<VideoZoom>& zooms)
{
    std::stable_sort(zooms.begin(), zooms.end(), [](const VideoZoom& a, const VideoZoom& b) { return a.inMs < b.inMs; });
}

// Rounds instead of truncating: 1.005 * 1000 comes out slightly below 1005 in floating point and
// would lose a millisecond.
qint64 secondsFieldMs(const QDoubleSpinBox* spin)
{
    return std::llround(spin->value() * 1000);
}

QDoubleSpinBox* makeTimeSpin(QWidget* parent, const char* objectName)
{
    auto* spin = new QDoubleSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(objectName));
    // Three decimals of a second, so that each whole millisecond can be shown and entered without
    // loss.
    spin->setDecimals(3);
    spin->setSuffix(QStringLiteral(" s"));
    spin->setKeyboardTracking(false);
    spin->setMaximumWidth(100);
    return spin;
}

} // namespace

// Builds the page and connects it in one go. The list selects a section, the editor below shows
// it, and the preview moves its focus or steps its scale; refreshZoomPage later fills in the
// values.
QWidget* VideoToolsPanel::buildZoomPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("videoZoomSettings"));
    auto* layout = new QVBoxLayout(page);
    auto* heading = new QLabel(tr("Zoom"), page);
    heading->setProperty("role", QStringLiteral("propertyHeading"));
    layout->addWidget(heading);

    auto* buttons = new QHBoxLayout;
    m_addZoomButton = new QPushButton(tr("Zoom hinzufügen"), page);
    m_addZoomButton->setObjectName(QStringLiteral("videoAddZoom"));
    m_addZoomButton->setToolTip(tr("Ab dem Abspielkopf einen Zoomabschnitt hinzufügen."));
    m_removeZoomButton = new QPushButton(tr("Entfernen"), page);
    m_removeZoomButton->setObjectName(QStringLiteral("videoRemoveZoom"));
    m_removeZoomButton->setToolTip(tr("Den ausgewählten Zoomabschnitt entfernen."));
    buttons->addWidget(m_addZoomButton);
    buttons->addWidget(m_removeZoomButton);
    layout->addLayout(buttons);

    m_zoomList = new QListWidget(page);
    m_zoomList->setObjectName(QStringLiteral("videoZooms"));
    m_zoomList->setMaximumHeight(86);
    layout->addWidget(m_zoomList);

    // Holds what belongs to one selected section. refreshZoomPage disables it as a whole without a
    // selection, while the list and the add button outside it remain usable.
    m_zoomEditor = new QWidget(page);
    auto* editor = new QVBoxLayout(m_zoomEditor);
    editor->setContentsMargins(0, 0, 0, 0);
    // Scale is stored as a factor but edited in percent, so the limits are multiplied by 100 here
    // and the values converted again in refreshZoomPage.
    addPercentRow(editor, m_zoomEditor, tr("Zoomstufe"), "videoZoomScale", &m_zoomScaleSlider, &m_zoomScaleSpin,
        int(kMinZoomScale * 100), int(kMaxZoomScale * 100));
    // Tick marks exist in QSlider but not in its base class QAbstractSlider, hence the cast.
    if (auto* slider = qobject_cast<QSlider*>(m_zoomScaleSlider)) {
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(50);
    }
    m_zoomScaleSlider->setSingleStep(5);
    m_zoomScaleSlider->setPageStep(25);
    m_zoomScaleSpin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_zoomScaleSpin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = m_zoomScaleSpin->font();
    bold.setBold(true);
    m_zoomScaleSpin->setFont(bold);
    m_zoomScaleSpin->setStyleSheet(QStringLiteral("QSpinBox { background: transparent; border: none; padding: 0; }"));

    m_applyScaleToAllButton = new QPushButton(tr("Zoomstufe auf alle anwenden"), m_zoomEditor);
    m_applyScaleToAllButton->setObjectName(QStringLiteral("videoZoomApplyAll"));
    m_applyScaleToAllButton->setToolTip(
        tr("Nur die Vergrößerung auf alle Zoomabschnitte übertragen. Positionen, Zeiten und Modi bleiben erhalten."));
    editor->addWidget(m_applyScaleToAllButton);
    editor->addSpacing(12);
    editor->addWidget(new QLabel(tr("Zoommodus"), m_zoomEditor));

    auto* modes = new QHBoxLayout;
    modes->setSpacing(8);
    m_followCursorButton = new QPushButton(tr("Cursor folgen"), m_zoomEditor);
    m_followCursorButton->setObjectName(QStringLiteral("videoZoomFollowCursor"));
    m_manualButton = new QPushButton(tr("Manuell"), m_zoomEditor);
    m_manualButton->setObjectName(QStringLiteral("videoZoomManual"));
    m_manualButton->setToolTip(tr("Den Zoomausschnitt in der Vorschau selbst positionieren."));
    auto* modeGroup = new QButtonGroup(m_zoomEditor);
    // Checking one mode releases the other, which is why commitZoomFields can decide the mode from
    // the follow button alone.
    modeGroup->setExclusive(true);
    for (QPushButton* button : {m_followCursorButton, m_manualButton}) {
        button->setCheckable(true);
        modeGroup->addButton(button);
        modes->addWidget(button, 1);
    }
    editor->addLayout(modes);

    m_zoomPreview = new VideoZoomPreview(m_zoomEditor);
    editor->addWidget(m_zoomPreview);
    editor->addSpacing(8);
    auto* times = new QFormLayout;
    m_zoomInSpin = makeTimeSpin(m_zoomEditor, "videoZoomIn");
    m_zoomOutSpin = makeTimeSpin(m_zoomEditor, "videoZoomOut");
    m_zoomTransitionSpin = makeTimeSpin(m_zoomEditor, "videoZoomTransition");
    times->addRow(tr("Beginn"), m_zoomInSpin);
    times->addRow(tr("Ende"), m_zoomOutSpin);
    times->addRow(tr("Übergang"), m_zoomTransitionSpin);
    editor->addLayout(times);
    alignFormLayout(times);
    layout->addWidget(m_zoomEditor);
    layout->addStretch(1);

    connectPercentRow(m_zoomScaleSlider, m_zoomScaleSpin, ZoomScale);
    connect(m_addZoomButton, &QPushButton::clicked, this, &VideoToolsPanel::addZoom);
    connect(m_removeZoomButton, &QPushButton::clicked, this, &VideoToolsPanel::removeZoom);
    connect(m_applyScaleToAllButton, &QPushButton::clicked, this, &VideoToolsPanel::applyZoomScaleToAll);
    connect(m_zoomList, &QListWidget::currentRowChanged, this, &VideoToolsPanel::zoomRowChanged);
    // editingFinished fires on Enter or when the field loses focus, so half-typed times are not
    // committed. All three fields share one slot, which reads the whole set together.
    for (QDoubleSpinBox* spin : {m_zoomInSpin, m_zoomOutSpin, m_zoomTransitionSpin})
        connect(spin, &QDoubleSpinBox::editingFinished, this, &VideoToolsPanel::commitZoomFields);
    // clicked comes from the user only, whereas toggled would also fire when refreshZoomPage calls
    // setChecked.
    connect(m_followCursorButton, &QPushButton::clicked, this, &VideoToolsPanel::commitZoomFields);
    connect(m_manualButton, &QPushButton::clicked, this, &VideoToolsPanel::commitZoomFields);
    // The preview opens a gesture, reports centres with a finished flag, and may cancel. Wheel
    // steps arrive separately and do not depend on the focus gesture.
    connect(m_zoomPreview, &VideoZoomPreview::gestureStarted, this, &VideoToolsPanel::startZoomFocusGesture);
    connect(m_zoomPreview, &VideoZoomPreview::centerRequested, this, &VideoToolsPanel::moveZoomFocus);
    connect(m_zoomPreview, &VideoZoomPreview::gestureCanceled, this, &VideoToolsPanel::cancelZoomFocusGesture);
    connect(m_zoomPreview, &VideoZoomPreview::scaleRequested, this, &VideoToolsPanel::stepZoomScale);
    return page;
}

const QImage& VideoToolsPanel::zoomPreviewFrame() const
{
    return m_zoomPreview->frame();
}

// Without a picture the time becomes -1, which makes refreshZoomPage use the playhead instead. The
// page is refreshed because the centre of a section can depend on the time of the frame.
void VideoToolsPanel::setZoomPreviewFrame(const QImage& frame, qint64 frameMs)
{
    m_zoomPreviewFrameMs = frame.isNull() ? -1 : frameMs;
    m_zoomPreview->setFrame(frame, m_zoomPreviewFrameMs);
    refreshZoomPage();
}

// Brings the rows in line with the stored sections, then restores the selection by id. The caller
// has to keep m_updatingControls set meanwhile, because setCurrentRow can reach zoomRowChanged,
// which would commit and seek.
void VideoToolsPanel::refreshZoomList()
{
    const QList<VideoZoom>& zooms = m_timeline.presentation().zooms;
    if (zooms != m_listedZooms) {
        // Surplus rows go first, from the end. takeItem hands over ownership, so the item has to
        // be deleted here.
        while (m_zoomList->count() > zooms.size())
            delete m_zoomList->takeItem(m_zoomList->count() - 1);
        // Rows whose section is unchanged keep their item.
        for (qsizetype i = 0; i < zooms.size(); ++i) {
            const bool itemExists = i < m_zoomList->count();
            if (itemExists && i < m_listedZooms.size() && m_listedZooms.at(i) == zooms.at(i))
                continue;
            if (itemExists)
                m_zoomList->item(int(i))->setText(zoomListText(zooms.at(i)));
            else
                m_zoomList->addItem(zoomListText(zooms.at(i)));
        }
        // Updated only after the loop, which compares each section with the list as it was last
        // shown.
        m_listedZooms = zooms;
    }
    // The row is looked up by id because sorting by start time can move a section to another
    // index. An id that no longer exists clears the selection and leaves row -1, meaning no
    // current row.
    int row = -1;
    for (qsizetype i = 0; i < zooms.size() && !m_selectedZoomId.isEmpty(); ++i) {
        if (zooms.at(i).id == m_selectedZoomId) {
            row = int(i);
            break;
        }
    }
    if (row < 0)
        m_selectedZoomId.clear();
    m_zoomList->setCurrentRow(row);
}

// Shows the displayed presentation, including the selected section, with m_updatingControls set so
// that the writes do not come back as edits. Calls before the page is built return at once.
void VideoToolsPanel::refreshZoomPage()
{
    if (!m_zoomPreview)
        return;
    const bool wasUpdating = m_updatingControls;
    m_updatingControls = true;
    const VideoPresentation& presentation = displayedPresentation();
    const VideoZoom* zoom = findZoom(presentation, m_selectedZoomId);
    m_zoomEditor->setEnabled(zoom);
    m_removeZoomButton->setEnabled(zoom);
    m_applyScaleToAllButton->setEnabled(zoom && presentation.zooms.size() >= 2);
    const double durationSeconds = m_timeline.editedDurationMs() / 1000.0;
    // The range has to be set before the values, since a spin box clamps to it: with an old limit
    // of 10 s, an end at 12 s would show as 10.
    for (QDoubleSpinBox* spin : {m_zoomInSpin, m_zoomOutSpin, m_zoomTransitionSpin})
        spin->setRange(0, durationSeconds);
    const bool hasCursorData = !m_timeline.cursorTrack().samples.isEmpty();
    m_followCursorButton->setEnabled(hasCursorData);
    m_followCursorButton->setToolTip(hasCursorData
            ? tr("Den getrennt aufgezeichneten Cursor im Zoomausschnitt halten.")
            : tr("Dieses Video enthält keine getrennten Cursordaten. Wähle den Ausschnitt manuell."));
    QPointF center(0.5, 0.5);
    if (zoom) {
        const int percent = int(std::lround(zoom->scale * 100));
        m_zoomScaleSlider->setValue(percent);
        m_zoomScaleSpin->setValue(percent);
        m_zoomInSpin->setValue(zoom->inMs / 1000.0);
        m_zoomOutSpin->setValue(zoom->outMs / 1000.0);
        m_zoomTransitionSpin->setValue(zoom->transitionMs / 1000.0);
        m_followCursorButton->setChecked(zoom->followCursor);
        m_manualButton->setChecked(!zoom->followCursor);
        // Prefers the time of the picture actually on show over the playhead, so that the outlined
        // area fits the picture even when the two differ. The time passes through
        // segmentSourceTimeAt before it is used with the cursor track.
        const qint64 timeMs = m_zoomPreviewFrameMs >= 0 ? m_zoomPreviewFrameMs : m_playheadMs;
        center = zoomCenterAt(m_sourceSize, *zoom, m_timeline.cursorTrack(), m_timeline.segmentSourceTimeAt(timeMs));
    }
    m_zoomPreview->setZoom(m_sourceSize, zoom, center);
    m_updatingControls = wasUpdating;
}

// A section includes its start but not its end: for one from 1000 to 4000 ms, a playhead at 1000
// blocks the button and one at 4000 does not. addZoom applies the same rule.
void VideoToolsPanel::updateAddZoomButton()
{
    const QList<VideoZoom>& zooms = m_timeline.presentation().zooms;
    const bool insideSection = std::any_of(zooms.cbegin(), zooms.cend(),
        [this](const VideoZoom& zoom) { return zoom.inMs <= m_playheadMs && m_playheadMs < zoom.outMs; });
    m_addZoomButton->setEnabled(isEnabled() && m_playheadMs < m_timeline.editedDurationMs() && !insideSection);
}

void VideoToolsPanel::zoomRowChanged(int row)
{
    if (m_updatingControls)
        return;
    // Pending edits belong to the section selected so far, so they are committed before the
    // selection changes and before the list is read.
    commitPendingPresentation();
    const QList<VideoZoom>& zooms = m_timeline.presentation().zooms;
    if (row < 0 || row >= zooms.size()) {
        m_selectedZoomId.clear();
        refreshZoomPage();
        announceZoomSelection();
        return;
    }
    // A copy, not a reference, because it is still needed after the refresh and the announcement,
    // during which the list might change.
    const VideoZoom zoom = zooms.at(row);
    m_selectedZoomId = zoom.id;
    refreshZoomPage();
    announceZoomSelection();
    seekIntoZoom(zoom);
}

// Moves to the point where the zoom has built up. For 1000 to 4000 ms with a transition of 350 the
// target is 1350; for 1000 to 1400 it is the middle, 1200. The last limit keeps the target before
// the exclusive end.
void VideoToolsPanel::seekIntoZoom(const VideoZoom& zoom)
{
    const qint64 target
        = std::min(zoom.inMs + std::min((zoom.outMs - zoom.inMs) / 2, zoom.transitionMs), zoom.outMs - 1);
    if (target != m_playheadMs)
        Q_EMIT seekRequested(target);
}

// Selects a section by id, and an empty id clears the selection. The page is switched only for a
// real id and only once the zoom page exists. An unknown id leads to no seek, since findZoom
// returns null.
void VideoToolsPanel::selectZoom(const QString& zoomId, bool seekToZoom)
{
    commitPendingPresentation();
    m_selectedZoomId = zoomId;
    if (!zoomId.isEmpty() && m_pages->count() > Zoom)
        m_pages->setCurrentIndex(Zoom);
    refreshPages(false);
    if (!seekToZoom)
        return;
    if (const VideoZoom* zoom = findZoom(m_timeline.presentation(), zoomId))
        seekIntoZoom(*zoom);
}

// Adds a section at the playhead and selects it. With the playhead at 2000 ms, a video of 10000 ms
// and the next section at 4000, the end is first 5000 and is then cut to 4000, so sections do not
// overlap.
void VideoToolsPanel::addZoom()
{
    commitPendingPresentation();
    VideoPresentation presentation = m_timeline.presentation();
    const qint64 start = m_playheadMs;
    qint64 end = std::min(start + kNewZoomLengthMs, m_timeline.editedDurationMs());
    QList<VideoZoom> sorted = presentation.zooms;
    sortByStart(sorted);
    for (const VideoZoom& zoom : std::as_const(sorted)) {
        if (start < zoom.inMs)
            end = std::min(end, zoom.inMs);
        else if (start < zoom.outMs)
            return; // the playhead lies inside a section
    }
    // Reached with an empty span when the playhead stands at or behind the end of the video.
    if (start >= end)
        return;
    VideoZoom zoom;
    zoom.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    zoom.inMs = start;
    zoom.outMs = end;
    zoom.transitionMs = kNewZoomTransitionMs;
    zoom.scale = kNewZoomScale;
    zoom.center = QPointF(0.5, 0.5);
    zoom.followCursor = false;
    // Set before the commit, so that a refresh following it already finds the new section
    // selected.
    m_selectedZoomId = zoom.id;
    // A requested lane is used only if its index is valid and the lane is still empty. The request
    // is cleared afterwards, so the next addition does not inherit it.
    if (m_requestedZoomLane >= 0 && m_requestedZoomLane < presentation.zoomLanes.size()
        && presentation.zoomLanes.at(m_requestedZoomLane).isEmpty())
        presentation.zoomLanes[m_requestedZoomLane].append(zoom.id);
    m_requestedZoomLane = -1;
    presentation.zooms.append(zoom);
    sortByStart(presentation.zooms);
    commitPresentation(presentation, tr("Zoom hinzufügen"));
    // The same target as in seekIntoZoom: a new section from 2000 to 4000 ms moves the playhead to
    // 2350.
    Q_EMIT seekRequested(std::min(start + std::min((end - start) / 2, kNewZoomTransitionMs), end - 1));
}

void VideoToolsPanel::removeZoom()
{
    commitPendingPresentation();
    VideoPresentation presentation = m_timeline.presentation();
    // Copied because the member is cleared before the commit. An id without a matching section
    // removes nothing.
    const QString id = m_selectedZoomId;
    presentation.zooms.removeIf([&id](const VideoZoom& zoom) { return zoom.id == id; });
    m_selectedZoomId.clear();
    commitPresentation(presentation, tr("Zoom entfernen"));
}

void VideoToolsPanel::applyZoomScaleToAll()
{
    if (!isEnabled())
        return;
    commitPendingPresentation();
    VideoPresentation presentation = m_timeline.presentation();
    const VideoZoom* selected = findZoom(presentation, m_selectedZoomId);
    if (!selected)
        return;
    // Copied out before the loop, because the pointer leads into the list being written, and
    // iterating a non-const QList may detach its shared storage.
    const double scale = selected->scale;
    for (VideoZoom& zoom : presentation.zooms)
        zoom.scale = scale;
    commitPresentation(presentation, tr("Zoomstufe auf alle anwenden"));
}

// Writes all fields of the selected section at once, whichever of them was changed. The result is
// validated against the edited duration before the timeline gets it; on failure the refresh
// replaces the rejected input.
void VideoToolsPanel::commitZoomFields()
{
    if (m_updatingControls || !isEnabled() || !m_zoomEditor->isEnabled())
        return;
    commitPendingPresentation();
    VideoPresentation presentation = m_timeline.presentation();
    for (VideoZoom& zoom : presentation.zooms) {
        if (zoom.id != m_selectedZoomId)
            continue;
        zoom.inMs = secondsFieldMs(m_zoomInSpin);
        zoom.outMs = secondsFieldMs(m_zoomOutSpin);
        zoom.transitionMs = secondsFieldMs(m_zoomTransitionSpin);
        zoom.followCursor = m_followCursorButton->isChecked();
    }
    // A new start time may move the section past its neighbours, so the order is restored before
    // validation.
    sortByStart(presentation.zooms);
    QString message;
    const bool valid = presentation.validate(m_timeline.editedDurationMs(), &message);
    // An unchanged section is refused by the timeline as well; the fields
    // then show the stored values again.
    if (!valid || !m_timeline.setPresentation(presentation, tr("Zoom bearbeiten")))
        refreshPages(false);
    showValidationMessage(message);
}

void VideoToolsPanel::startZoomFocusGesture()
{
    commitPendingPresentation();
    // Only a manual section has a focus to drag; in follow mode the flag stays false and
    // moveZoomFocus ignores the requests.
    m_zoomFocusGestureActive = isEnabled() && !m_selectedZoomId.isEmpty() && m_manualButton->isChecked();
}

// Puts each reported centre into the pending copy, which is previewed during the drag and
// committed with the last call. Following sections are left alone here too, as their focus comes
// from the cursor.
void VideoToolsPanel::moveZoomFocus(QPointF center, bool finished)
{
    if (!m_zoomFocusGestureActive || !isEnabled())
        return;
    VideoPresentation presentation = displayedPresentation();
    for (VideoZoom& zoom : presentation.zooms) {
        if (zoom.id == m_selectedZoomId && !zoom.followCursor)
            zoom.center = center;
    }
    m_pendingPresentation = std::move(presentation);
    if (finished)
        commitPendingPresentation();
    else
        Q_EMIT previewChanged();
    refreshZoomPage();
}

// Drops the pending centre before refreshing, so page and preview return to the stored one.
// Without an active gesture other pending edits stay untouched.
void VideoToolsPanel::cancelZoomFocusGesture()
{
    if (!m_zoomFocusGestureActive)
        return;
    m_zoomFocusGestureActive = false;
    m_pendingPresentation.reset();
    refreshZoomPage();
    Q_EMIT previewChanged();
}

// Collects wheel steps in one pending copy. Each step restarts the timer, so a quick series is
// held together, and a finished scroll commits without waiting. Zero points with finished set
// changes no scale and only commits.
void VideoToolsPanel::stepZoomScale(int percentagePoints, bool finished)
{
    if (!isEnabled() || !m_zoomEditor->isEnabled())
        return;
    if (percentagePoints != 0) {
        // The first step of a series commits whatever else is pending and starts from the stored
        // state; later steps continue on the same copy.
        if (!m_wheelEditPending || !m_pendingPresentation) {
            commitPendingPresentation();
            m_wheelEditPending = true;
            m_pendingPresentation = m_timeline.presentation();
        }
        for (VideoZoom& zoom : m_pendingPresentation->zooms) {
            if (zoom.id != m_selectedZoomId)
                continue;
            // Counts in whole percent so that repeated steps do not gather rounding errors: 1.5
            // plus 5 points gives 155 and is stored as 1.55. At the limits further steps have no
            // effect.
            const long percent = std::clamp(std::lround(zoom.scale * 100) + percentagePoints,
                long(kMinZoomScale * 100), long(kMaxZoomScale * 100));
            zoom.scale = percent / 100.0;
        }
        refreshZoomPage();
        Q_EMIT previewChanged();
        m_commitTimer->start();
    }
    if (finished && m_wheelEditPending)
        commitPendingPresentation();
}

} // namespace orvanthelix
