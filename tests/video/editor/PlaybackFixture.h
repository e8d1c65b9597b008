#pragma once

#include "VideoEditorFixture.h"

#include "video/editor/VideoEditor.h"
#include "video/tools/VideoToolsPanel.h"
#include "video/widgets/VideoFilmstrip.h"

#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// What the tests of playback, scrubbing and the webcam player share: they
// play generated recordings through Qt Multimedia's GStreamer backend.

namespace orvanthelix::test {

// Long enough for a loaded machine; a frame that comes at all comes fast.
inline constexpr int kMediaWaitMs = 15000;

inline QMediaPlayer* mainPlayer(const VideoEditor& editor)
{
    for (QMediaPlayer* player : editor.findChildren<QMediaPlayer*>()) {
        if (player->objectName().isEmpty())
            return player;
    }
    return nullptr;
}

inline QMediaPlayer* webcamPlayer(const VideoEditor& editor)
{
    return named<QMediaPlayer>(editor, "videoWebcamPlayer");
}

inline VideoFilmstrip* filmstrip(const VideoEditor& editor)
{
    return named<VideoFilmstrip>(editor, "videoFilmstrip");
}

// Opens the recording and waits until its first frame is on display.
inline bool openAndShowFirstFrame(VideoEditor& editor, const QString& path)
{
    QSignalSpy opened(&editor, &VideoEditor::videoOpened);
    if (!editor.openVideo(path) || !QTest::qWaitFor([&] { return opened.count() == 1; }, kMediaWaitMs))
        return false;
    return QTest::qWaitFor([&] { return editor.hasCurrentFrame(); }, kMediaWaitMs);
}

// A playhead move as the lanes ask for it.
inline void seekFromPanel(VideoEditor& editor, qint64 timelineMs)
{
    Q_EMIT named<VideoToolsPanel>(editor, "videoToolsPanel")->seekRequested(timelineMs);
}

// Waits until a decoded frame that shows the playhead is on display.
inline bool frameLanded(const VideoEditor& editor)
{
    return QTest::qWaitFor(
        [&] { return editor.hasCurrentFrame() && editor.frameCoversSourceMs(editor.playheadSourceMs()); },
        kMediaWaitMs);
}

inline bool isPlaying(const VideoEditor& editor)
{
    return mainPlayer(editor)->playbackState() == QMediaPlayer::PlayingState;
}

inline QTimer* namedTimer(const VideoEditor& editor, const char* name)
{
    return named<QTimer>(editor, name);
}

} // namespace orvanthelix::test
