#pragma once

#include "support/BenchmarkRatios.h"

#include "video/editor/VideoEditor.h"

#include <QApplication>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <functional>

// What the video editor's benchmarks share: an event loop run until
// something holds, the editor's main player, and the main with its
// application and private settings.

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

// The whole main of an editor benchmark: offscreen unless told otherwise,
// settings of its own, then the benchmarks and their ratios. GStreamer
// plays without a sound server.
// prepare runs once the application exists.
inline int runEditorBenchmarks(
    int argc, char** argv, const std::vector<Ratio>& ratios, const std::function<void()>& prepare = {})
{
    defaultToOffscreenPlatform();
    QApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    if (prepare)
        prepare();
    runBenchmarksWithRatios(argc, argv, ratios);
    return 0;
}

} // namespace orvanthelix::bench
