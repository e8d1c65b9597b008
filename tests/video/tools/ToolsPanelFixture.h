#pragma once

// A tools panel over a loaded 12-second timeline, with helpers to reach its
// controls by name and to give the recording pointer data.

#include "video/model/VideoTimeline.h"
#include "video/tools/VideoToolsPanel.h"

#include "VideoModelFixtures.h"

#include <QImage>
#include <QTest>
#include <QUndoStack>

#include <memory>

namespace orvanthelix::test {

// Samples every 500 ms over the recording; with pictures, each carries a
// recorded pointer image. Clicks adds two left presses.
inline VideoCursorTrack recordedCursor(bool pictures, bool clicks, QSize sourceSize = QSize(640, 360))
{
    VideoCursorTrack track;
    track.sourceSize = sourceSize;
    QImage shape;
    if (pictures) {
        shape = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::black);
    }
    for (qint64 time = 0; time < 12000; time += 500) {
        VideoCursorSample sample;
        sample.timeMs = time;
        sample.position = QPointF(100 + time / 100.0, 120);
        sample.shape = shape;
        track.samples.append(sample);
    }
    if (clicks) {
        track.inputEvents.append({1000, QPointF(100, 100), 1, 0, 0});
        track.inputEvents.append({4000, QPointF(200, 100), 1, 0, 0});
    }
    return track;
}

struct ToolsPanelFixture {
    std::unique_ptr<EditableTimeline> timeline = loadedTimeline();
    std::unique_ptr<VideoToolsPanel> panel;

    explicit ToolsPanelFixture(QSize sourceSize = QSize(640, 360))
    {
        panel = std::make_unique<VideoToolsPanel>(*timeline);
        panel->resize(320, 900);
        panel->resetForVideo(sourceSize);
    }

    template <typename T>
    T* find(const QString& name) const
    {
        return panel->findChild<T*>(name);
    }

    const VideoPresentation& committed() const { return timeline->presentation(); }
    int steps() const { return timeline->undoStack()->count(); }
    QString lastStepText() const
    {
        const QUndoStack* stack = timeline->undoStack();
        return stack->count() > 0 ? stack->text(stack->count() - 1) : QString();
    }
    // A presentation edit made straight on the timeline, as undo, the editor
    // or another page would make it.
    void commit(const std::function<void(VideoPresentation&)>& change) const
    {
        VideoPresentation presentation = timeline->presentation();
        change(presentation);
        QVERIFY(timeline->setPresentation(presentation, QStringLiteral("setup")));
    }
};

} // namespace orvanthelix::test
