// The rows of the timeline pane: which rows exist and in which order, their
// sizes, the shared horizontal zoom, the gutter with each row's handle and
// button, and the pane's height beside the preview.

#include "video/editor/VideoEditor.h"

#include "app/ActionIcon.h"
#include "app/SettingsKeys.h"
#include "video/editor/CutMarkers.h"
#include "video/editor/LaneLayoutScheduler.h"
#include "video/editor/TrackGutter.h"
#include "video/editor/TrackHandle.h"
#include "video/editor/VideoEditorSplitter.h"
#include "video/editor/VideoTimelineHandle.h"
#include "video/widgets/TimelineLanes.h"
#include "video/widgets/VideoAudioTrack.h"
#include "video/widgets/VideoFilmstrip.h"
#include "video/widgets/VideoOverlayTrack.h"
#include "video/widgets/VideoZoomTrack.h"

#include "editor/EditorView.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

// Taken off the width of each row and the starting point for the x position of the controls, so
// both have to use the same value.
constexpr int kContentsLeftMargin = 12;
constexpr int kRowSpacing = 4;
constexpr int kControlWidth = 24;
// The pitch is the lane height plus the row spacing, 38 + 4 = 42, so lane 2 of a lane widget
// starts at y = 84. A change to one of the three values has to keep that sum.
constexpr int kLanePitch = 42;
constexpr int kLaneHeight = 38;
// Clears the padding, border and minimum size a style may add, which would not fit buttons of 24
// by 15 pixels.
constexpr const char* kButtonStyle = "QToolButton { padding: 0; margin: 0; border: 0; min-width: 0; min-height: 0; }";

// Returns the button it was given, so that the caller can cast it back to its real type. The box
// becomes its owner and takes it along when it is deleted.
QToolButton* rowButton(QToolButton* button, QWidget* box, int y, int height)
{
    button->setParent(box);
    button->setGeometry(0, y, kControlWidth, height);
    button->setAutoRaise(true);
    button->setStyleSheet(QLatin1String(kButtonStyle));
    button->setIconSize(QSize(14, 14));
    return button;
}

} // namespace

// Video rows come before audio rows, each kind in timeline order: audio-0, video A, audio-1, video
// B becomes video A, video B, audio-0, audio-1. Disabled tracks are left out, and audio also needs
// the audio toggle on and an open video.
QList<MediaTrack> VideoEditor::shownTracks() const
{
    QList<MediaTrack> shown;
    QList<MediaTrack> audio;
    for (const MediaTrack& track : m_timeline.mediaTracks()) {
        if (!track.enabled)
            continue;
        if (track.kind == MediaTrackVideo)
            shown.append(track);
        else if (m_audioTrackVisible && !m_videoPath.isEmpty())
            audio.append(track);
    }
    return shown + audio;
}

// Brings the row widgets in line with the timeline. Widgets are reused by track id, created for
// new tracks and dropped for removed ones; then the layout order, the widths and the total height
// are set, and only after that are the controls built and placed, as they read the final
// positions.
void VideoEditor::arrangeTracks()
{
    // Resizing and showing widgets below can lead back here. A nested call is dropped, not queued;
    // the outer one finishes the work.
    if (m_arranging)
        return;
    m_arranging = true;
    auto* lanes = static_cast<QVBoxLayout*>(m_timelineContents->layout());
    // Made once, on the first pass. The gutter stays outside the layout, because
    // positionTrackControls places it by hand.
    if (!m_cutMarkers) {
        m_cutMarkers = new CutMarkers(m_timeline, m_timelineContents);
        m_cutMarkers->hide();
        lanes->addWidget(m_cutMarkers);
        m_trackGutter = new TrackGutter(m_timelineContents);
        m_trackGutter->show();
    }

    const QList<MediaTrack> tracks = m_timeline.mediaTracks();
    // A viewport of 800 pixels at zoom 3 gives 2400; the floor of 300 keeps the rows usable while
    // the viewport has no proper width yet.
    const int width = std::max(300, m_filmstripScroll->viewport()->width() * m_trackZoomSlider->value());
    const bool audioShown = m_audioTrackVisible && !m_videoPath.isEmpty();
    const bool cutRowShown = audioShown
        && std::any_of(tracks.begin(), tracks.end(),
            [](const MediaTrack& track) { return track.kind == MediaTrackAudio && track.enabled; });
    const qint64 editedMs = m_timeline.editedDurationMs();

    QList<QWidget*> rowWidgets;
    QList<TimelineRow> rows;
    QSet<QString> shownIds;
    QList<QPointer<VideoFilmstrip>> strips;
    QList<qint64> cutTimes;
    for (const MediaTrack& track : shownTracks()) {
        QWidget* widget = m_trackWidgets.value(track.id);
        if (!widget) {
            if (track.kind == MediaTrackVideo)
                widget = new VideoFilmstrip(m_timeline, m_timelineContents);
            else if (track.id == QLatin1String("audio-0"))
                widget = m_audioTrack;
            else
                widget = new VideoAudioTrack(&m_timeline, m_timelineContents);
            // Stored at once, so later passes find the widget and its signals are connected a
            // single time.
            m_trackWidgets.insert(track.id, widget);
            connectTrackWidget(widget, track.id);
        }
        shownIds.insert(track.id);
        // An effectRow of -1 marks a media row, while lanes count from 0. Offset and height are
        // still 0 here and are filled in by widget type below.
        TimelineRow row{track.id, widget, -1, 0, 0, track.clips.isEmpty(), track.kind, false};
        if (auto* strip = qobject_cast<VideoFilmstrip*>(widget)) {
            const bool first = strips.isEmpty();
            strips.append(strip);
            strip->setTrack(track, first, first && !cutRowShown);
            // Only the first strip carries the time ruler, so its band starts below it; the offset
            // makes the controls centre on the band rather than on the whole widget.
            row.offset = first ? VideoFilmstrip::kRulerHeight : 0;
            row.height = VideoFilmstrip::kBandHeight;
        } else if (auto* audio = qobject_cast<VideoAudioTrack*>(widget)) {
            audio->setTrack(track, m_videoPath, m_mediaInfo.durationMs);
            row.silent = !audio->clipIdsWithSilentSource().isEmpty();
            row.height = audio->minimumHeight();
        }
        for (const MediaClip& clip : track.clips) {
            // The start and end of the edited video are no cuts. Clips of 0 to 4000 and 4000 to
            // 9000 ms in a 9000 ms edit give 4000 twice, which is reduced to one below.
            if (clip.startMs > 0)
                cutTimes.append(clip.startMs);
            if (clip.endMs() < editedMs)
                cutTimes.append(clip.endMs());
        }
        widget->setEnabled(!isEditingBusy());
        widget->show();
        rowWidgets.append(widget);
        rows.append(row);
    }

    // Holds the ids of disabled tracks too, unlike shownIds: a track that is merely hidden keeps
    // its widget for later, one that is gone from the timeline loses it.
    QSet<QString> existing;
    for (const MediaTrack& track : tracks)
        existing.insert(track.id);
    for (auto it = m_trackWidgets.begin(); it != m_trackWidgets.end();) {
        QWidget* widget = it.value();
        if (shownIds.contains(it.key())) {
            ++it;
            continue;
        }
        widget->hide();
        // The main filmstrip and audio track are members used beyond this loop, so they are hidden
        // but not deleted.
        if (!existing.contains(it.key()) && widget != m_filmstrip && widget != m_audioTrack) {
            // deleteLater leaves the widget alive until control returns to the event loop, so it
            // has to leave the layout now to stop taking up a place.
            lanes->removeWidget(widget);
            widget->deleteLater();
            it = m_trackWidgets.erase(it);
            continue;
        }
        ++it;
    }
    // This widget may not be in the map yet, in which case the loop above could not hide it.
    if (!shownIds.contains(QStringLiteral("audio-0")))
        m_audioTrack->hide();

    // An empty timeline still shows the filmstrip with an unnamed, empty track. It gets no
    // TimelineRow and therefore no controls.
    if (tracks.isEmpty()) {
        m_filmstrip->setTrack(MediaTrack{QString(), QString(), MediaTrackVideo, true, {}}, true, true);
        m_filmstrip->show();
        rowWidgets.append(m_filmstrip);
    }

    m_cutMarkers->setVisible(cutRowShown);
    if (cutRowShown) {
        // Sorted first, because std::unique removes only equal neighbours.
        std::sort(cutTimes.begin(), cutTimes.end());
        cutTimes.erase(std::unique(cutTimes.begin(), cutTimes.end()), cutTimes.end());
        m_cutMarkers->setCuts(cutTimes, strips);
        rowWidgets.append(m_cutMarkers);
    }

    const QList<QStringList> zoomLanes = assignTimelineLanes(m_timeline, true);
    const QList<QStringList> overlayLanes = assignTimelineLanes(m_timeline, false);
    m_zoomTrack->setFixedWidth(width - kContentsLeftMargin);
    m_overlayTrack->setFixedWidth(width - kContentsLeftMargin);
    // One widget draws all lanes of its kind, so it enters the layout once but adds a TimelineRow
    // per lane. Without lanes it is hidden and adds nothing.
    const auto addLaneRows = [&](QWidget* widget, const QList<QStringList>& laneIds, const QString& id) {
        widget->setVisible(!laneIds.isEmpty());
        if (laneIds.isEmpty())
            return;
        rowWidgets.append(widget);
        for (int i = 0; i < laneIds.size(); ++i)
            rows.append({id, widget, i, i * kLanePitch, kLaneHeight, laneIds.at(i).isEmpty(), MediaTrackVideo, false});
    };
    addLaneRows(m_zoomTrack, zoomLanes, QStringLiteral("zoom"));
    addLaneRows(m_overlayTrack, overlayLanes, QStringLiteral("overlay"));

    int contentsHeight = 0;
    for (int i = 0; i < rowWidgets.size(); ++i) {
        QWidget* widget = rowWidgets.at(i);
        widget->setProperty("videoTrackWithGutter", true);
        // A widget already in its place is left alone; the others move to index i, which pushes
        // widgets that are no longer shown behind the visible rows.
        if (lanes->indexOf(widget) != i) {
            lanes->removeWidget(widget);
            lanes->insertWidget(i, widget);
        }
        widget->setFixedWidth(width - kContentsLeftMargin);
        contentsHeight += widget->minimumHeight();
    }
    // Only gaps between rows count: three rows have two, 8 pixels in all.
    contentsHeight += kRowSpacing * std::max<qsizetype>(rowWidgets.size() - 1, 0);
    // The first row is the one positionTrackControls treats as pinned.
    m_videoLaneRow = rowWidgets.value(0, m_filmstrip);
    m_timelineContents->setFixedSize(width, contentsHeight);
    // Leaves room for the top row and, if there are more, one further lane height, plus the frame
    // and the horizontal scroll bar.
    m_filmstripScroll->setMinimumHeight((rowWidgets.size() > 1 ? kLaneHeight : 0) + m_videoLaneRow->minimumHeight()
        + 2 * m_filmstripScroll->frameWidth() + m_filmstripScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Applies the layout right away, because buildTrackControls reads the y positions of the rows
    // next.
    lanes->activate();

    buildTrackControls(rows);
    syncClipSelection();
    positionTrackControls();
    m_arranging = false;
}

// Makes a box per row with a button to add or remove a track and, where there are rows to trade
// places with, a drag handle. Boxes are only created here; positionTrackControls moves them.
void VideoEditor::buildTrackControls(const QList<TimelineRow>& rows)
{
    QStringList signature;
    for (const TimelineRow& row : rows) {
        signature << row.trackId << QString::number(row.effectRow) << QString::number(row.offset)
                  << QString::number(int(row.empty)) << QString::number(int(row.silent));
    }
    // While the rows and their states are the same, the boxes stay, so a mere change of zoom does
    // not replace a button under the mouse.
    if (signature == m_trackControlsSignature)
        return;
    m_trackControlsSignature = signature;
    for (QWidget* box : std::as_const(m_trackControls)) {
        // Hidden at once, since deletion waits for the event loop. That delay matters because the
        // click that led here may come from a button inside one of these boxes.
        box->hide();
        box->deleteLater();
    }
    m_trackControls.clear();

    // A row's group: the rows of its kind, or the lanes of its lane widget.
    const auto sameGroup = [](const TimelineRow& a, const TimelineRow& b) {
        return a.effectRow < 0 ? b.effectRow < 0 && a.kind == b.kind : a.widget == b.widget;
    };
    int videoRows = 0;
    for (const TimelineRow& row : rows)
        videoRows += row.effectRow < 0 && row.kind == MediaTrackVideo;

    for (const TimelineRow& row : rows) {
        QList<int> centres;
        int ownIndex = -1;
        for (const TimelineRow& other : rows) {
            if (!sameGroup(row, other))
                continue;
            // Compares addresses, which works because both loops run over the same list; ownIndex
            // is then the row's place within centres.
            if (&other == &row)
                ownIndex = int(centres.size());
            // The middle of the row in the coordinates of the timeline contents: lane 1 of a
            // widget at y = 200 has it at 200 + 42 + 19 = 261.
            centres.append(other.widget->y() + other.offset + other.height / 2);
        }
        const int groupSize = int(centres.size());
        const bool laneRow = row.effectRow >= 0;
        // A handle and a button in a lane share its 38 pixels, 15 each; media rows and rows
        // without a handle use 20.
        const int buttonHeight = groupSize < 2 || !laneRow ? 20 : 15;
        const TrackRowAction action{row.trackId, row.effectRow, row.trackId == QLatin1String("zoom"), laneRow,
            row.empty, row.silent};

        auto* box = new QWidget(m_timelineContents);
        box->setFixedSize(kControlWidth, groupSize < 2 ? buttonHeight : 2 * buttonHeight);
        // The box carries what positionTrackControls needs, as the list of rows is gone by then.
        box->setProperty("trackId", row.trackId);
        box->setProperty("effectRow", row.effectRow);
        box->setProperty("trackWidget", QVariant::fromValue(row.widget));
        box->setProperty("trackOffset", row.offset + row.height / 2);
        if (groupSize >= 2) {
            auto* handle = static_cast<TrackHandle*>(rowButton(new TrackHandle, box, 0, buttonHeight));
            handle->setIcon(actionIcon(ActionIcon::DragHandle, QPalette::ButtonText, handle));
            handle->setToolTip(tr("Spur nach oben oder unten ziehen"));
            handle->setAccessibleName(handle->toolTip());
            handle->setCursor(Qt::SizeVerCursor);
            // The lambda keeps copies of the centres and the index, so it stays valid after this
            // method returns. A drag too short to reach another row yields 0 steps and changes
            // nothing.
            handle->onMove = [this, action, centres, ownIndex](int delta) {
                if (const int steps = trackMoveSteps(centres, ownIndex, delta))
                    applyTrackAction(action, steps);
            };
        }
        QToolButton* button = rowButton(new QToolButton, box, groupSize < 2 ? 0 : buttonHeight, buttonHeight);
        if (row.empty || row.silent) {
            button->setObjectName(QStringLiteral("videoRemoveEmptyTrack"));
            button->setToolTip(row.empty ? tr("Leere Spur entfernen") : tr("Stumme Audiospur entfernen"));
            button->setIcon(actionIcon(ActionIcon::DeleteObject, QPalette::ButtonText, button));
        } else {
            button->setObjectName(QStringLiteral("videoAddTrack"));
            button->setToolTip(tr("Spur darunter hinzufügen"));
            button->setIcon(actionIcon(ActionIcon::Add, QPalette::ButtonText, button));
        }
        button->setAccessibleName(button->toolTip());
        // The one main video track cannot go, however empty.
        button->setVisible(!(row.empty && row.trackId == kMainVideoTrackId && videoRows == 1));
        // The handle calls this with a non-zero step count only, so 0 stands for a click on the
        // button.
        connect(button, &QToolButton::clicked, this, [this, action] { applyTrackAction(action, 0); });

        // The lane number keeps lanes of one widget apart, as in zoom0 and zoom1, which share the
        // track id.
        m_trackControls.insert(row.trackId + QString::number(row.effectRow), box);
        box->show();
    }
}

// Places the gutter and the boxes for the current scroll position and also updates whether they
// can be used, which is why setHostBusy calls it as well.
void VideoEditor::positionTrackControls()
{
    // There is no gutter before the first pass of arrangeTracks.
    if (!m_trackGutter)
        return;
    const int scroll = m_filmstripScroll->horizontalScrollBar()->value();
    m_trackGutter->setGeometry(scroll, 0, TrackGutter::kWidth, m_timelineContents->height());
    // Raised above the rows first; each box is raised after it and so ends up on top.
    m_trackGutter->raise();
    m_trackGutter->update();
    const auto* strip = qobject_cast<VideoFilmstrip*>(m_videoLaneRow);
    const int x0 = kContentsLeftMargin + (strip ? strip->rulerLabelLeftInset() : 0);
    for (QWidget* box : std::as_const(m_trackControls)) {
        auto* row = box->property("trackWidget").value<QWidget*>();
        if (!row)
            continue;
        // Adding the scroll value cancels the movement of the contents, so the boxes stay at the
        // left edge of the view. Both axes are centred: a box 40 high on a centre of 261 starts at
        // y = 241.
        box->move(x0 + scroll - box->width() / 2, box->property("trackOffset").toInt() + row->y() - box->height() / 2);
        // Boxes of rows that scroll under the pinned top row are hidden.
        const bool underPinnedRow = m_videoLaneRow && row != m_videoLaneRow
            && box->y() < m_videoLaneRow->geometry().y() + m_videoLaneRow->height();
        box->setVisible(!underPinnedRow);
        box->setEnabled(!isBlocked());
        box->raise();
    }
}

// Position is in the coordinates of the scrolled contents. With a viewport of 844 pixels at zoom 1
// the filmstrip is 832 wide, so x = 216 is a quarter of the way between its 16-pixel insets. At
// zoom 2 it is 1676 wide, that quarter lies at 427, and scrolling to 211 puts it back at 216 in
// the view.
void VideoEditor::zoomTimelineAt(int steps, QPointF position)
{
    if (steps == 0 || isBlocked() || m_laneLayout->isInteractionActive() || m_timeline.editedDurationMs() <= 0)
        return;
    const double x = position.x();
    // Measured before the slider changes, as the old width is gone afterwards. The lower bound of
    // 1 avoids a division by zero on a very narrow strip.
    const double fraction = (x - 16) / std::max(m_filmstrip->width() - 32, 1);
    QScrollBar* scrollBar = m_filmstripScroll->horizontalScrollBar();
    const int scroll = scrollBar->value();
    const int zoom = std::clamp(m_trackZoomSlider->value() + steps, m_trackZoomSlider->minimum(),
        m_trackZoomSlider->maximum());
    // At either end of the zoom range nothing changes, so the scroll position is left alone too.
    if (zoom == m_trackZoomSlider->value())
        return;
    // The slider's change lays the rows out at the new width.
    m_trackZoomSlider->setValue(zoom);
    // The time under the pointer stays under it.
    const int width = m_filmstrip->width();
    // A pointer in one of the insets is treated as the very start or end. x - scroll is its place
    // in the view, and the scroll bar limits the result to its own range.
    scrollBar->setValue(
        int(std::lround((width - 32) * std::clamp(fraction, 0.0, 1.0) + 16 - (x - scroll))));
}

// Gives the timeline pane the height the user chose or, without one, the height its rows need. It
// holds back while the handle is dragged, so as not to work against the user.
void VideoEditor::applyTimelineHeight()
{
    if (!m_splitter || !isVisible() || isBlocked() || m_timelineHandle->isDragging())
        return;
    const int available = m_splitter->height() - m_splitter->handleWidth();
    const int paneMinimum = m_timelinePane->minimumSizeHint().height();
    const int previewMinimum = m_annotationView->minimumHeight();
    // If both minimums do not fit, the division is left to the splitter.
    if (available < paneMinimum + previewMinimum)
        return;
    // Every media row shows, but only the first zoom and overlay lane.
    const auto extraLanes = [](const QWidget* lane) {
        // A lane widget 122 high, room for three lanes, has 84 pixels beyond its first; a hidden
        // one counts for nothing.
        return lane->isHidden() ? 0 : std::max(0, lane->height() - kLaneHeight);
    };
    const int natural = 2 * m_filmstripScroll->frameWidth()
        + m_filmstripScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + m_transportBar->sizeHint().height()
        + 10 + m_timelineContents->height() - extraLanes(m_zoomTrack) - extraLanes(m_overlayTrack);
    const int wanted = m_timelineHeightPreference > 0 ? m_timelineHeightPreference : natural;
    // The preview's minimum comes first: of 800 available with 300 for the preview, a wish for 600
    // gets 500. Otherwise the pane's own minimum holds, so a wish for 100 with a minimum of 180
    // gets 180.
    const int height = available - previewMinimum < wanted ? available - previewMinimum : std::max(wanted, paneMinimum);
    const QList<int> sizes = m_splitter->sizes();
    // A difference of one pixel is ignored, so rounding in the splitter does not cause another
    // resize.
    if (sizes.size() != 2 || std::abs(sizes.at(1) - height) <= 1)
        return;
    m_splitter->setSizes({available - height, height});
}

// Once stored, a height above 0 takes precedence over the natural one in applyTimelineHeight. A
// hidden window is skipped, as its sizes need not reflect a choice.
void VideoEditor::saveTimelineHeight()
{
    if (!m_splitter || !isVisible() || m_splitter->sizes().size() != 2)
        return;
    m_timelineHeightPreference = m_splitter->sizes().at(1);
    QSettings settings;
    settings.setValue(settingKeys::videoTimelineHeight, m_timelineHeightPreference);
    settings.sync();
}

} // namespace orvanthelix
