#pragma once

#include "support/BenchmarkRatios.h"
#include "support/WidgetBenchmarks.h"

#include "video/editor/VideoEditor.h"

#include <QEventLoop>
#include <QMediaPlayer>
#include <QTimer>

#include <cstdlib>
#include <functional>

// What the video editor's benchmarks share: an event loop run until
// something holds and the editor's main player; their main is
// runWidgetBenchmarks.

namespace orvanthelix::bench {

// Runs the event loop until done holds or timeoutMs ran out, asking every
// pollMs; whether done holds.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000, int pollMs = 0)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(pollMs);
    loop.exec();
    return done();
}

// The player of the recording: the editor's one player without a name.
inline QMediaPlayer* mainPlayerOf(const VideoEditor& editor)
{
    for (QMediaPlayer* player : editor.findChildren<QMediaPlayer*>()) {
        if (player->objectName().isEmpty())
            return player;
    }
    return nullptr;
}

} // namespace orvanthelix::bench
