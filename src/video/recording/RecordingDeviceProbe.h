#pragma once

#include "video/recording/RecordingArguments.h"
#include "video/recording/VideoRecordingRecords.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvanthelix {

// One line of `ffmpeg -sources <device>`: "<*|blank> <name> [<description>] (<types>)".
struct FfmpegSource {
    QString name;
    QString description;
    bool isDefault = false; // marked "*"
};

// The sources listed after "Auto-detected sources for …:"; none when ffmpeg
// could not list them.
QList<FfmpegSource> readFfmpegSources(const QByteArray& output);

// What the screen recorder can do on this machine, learnt from five ffmpeg
// runs one after the other. The probe starts no process: its owner runs each
// step's arguments, guarded by kStepTimeoutMs, and hands back what the run
// printed (standard output and error, at most kOutputLimit bytes of it).
//
// 1 "-devices" must list x11grab, 2 "-encoders" libx264 (both must exit
// cleanly, or the probe ends with recording unavailable); 3 the MP4 muxer's
// help tells whether "+hybrid_fragmented" exists (a failed run: it does not);
// 4 the PulseAudio sources: monitors (names ending ".monitor") make system
// sound possible, the others are microphones; 5 the v4l2 cameras. Steps 4
// and 5 read what was printed whatever the exit code; a run of them that
// crashes or times out ends the probe without any device.
class RecordingDeviceProbe {
    Q_DECLARE_TR_FUNCTIONS(orvanthelix::RecordingDeviceProbe)

public:
    static constexpr int kStepCount = 5;
    static constexpr int kStepTimeoutMs = 10000;
    static constexpr qsizetype kOutputLimit = 262144;

    // display: the X display recordings grab; inputDesktopAvailable: whether
    // clicks and shortcuts can be collected in this session.
    RecordingDeviceProbe(const QString& display, bool inputDesktopAvailable);

    // 1..kStepCount while a step is to run; 0 once the probe has ended.
    int step() const { return m_step; }
    bool finished() const { return m_step == 0; }
    // The ffmpeg arguments of the current step; empty once finished.
    QStringList arguments() const;
    // The current step's process ended. normalExit false: it failed to start,
    // crashed or was killed for taking too long.
    void stepEnded(bool normalExit, int exitCode, const QByteArray& output);

    // As far as the probe got; before the first step all false, with the
    // text that names what recording needs.
    const VideoRecordingCapabilities& capabilities() const { return m_capabilities; }
    const RecordingTools& tools() const { return m_tools; }

    static QString requirementText();
    static QString availableText();

private:
    void readEncoders(const QByteArray& output);
    void readPulseSources(const QByteArray& output);
    void readCameras(const QByteArray& output);
    void end();
    void endWithoutDevices();

    bool m_inputDesktopAvailable;
    int m_step = 1;
    VideoRecordingCapabilities m_capabilities;
    RecordingTools m_tools;
};

} // namespace orvanthelix
