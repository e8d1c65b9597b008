#pragma once

#include "ocr/ExecutableLookup.h"
#include "video/recording/RecordingArguments.h"
#include "video/recording/RecordingOutputReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <algorithm>

// Runs Debian's ffmpeg and ffprobe for the recording tests, and stands lavfi
// sources in for the screen, microphone and camera of a live recording line.

namespace orvanthelix::test {

struct ToolRun {
    bool exitedCleanly = false; // normal exit with code 0
    QByteArray standardOutput;
    QByteArray standardError;
};

inline ToolRun runTool(const QString& name, const QStringList& arguments)
{
    ToolRun run;
    const QString program = locateExecutable(name);
    if (program.isEmpty()) {
        run.standardError = name.toUtf8() + " was not found";
        return run;
    }
    QProcess process;
    process.start(program, arguments);
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(60000);
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    run.exitedCleanly = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

// bytes in pieces of size, as a pipe may deliver them.
inline QList<QByteArrayView> chunksOf(const QByteArray& bytes, qsizetype size)
{
    QList<QByteArrayView> chunks;
    for (qsizetype at = 0; at < bytes.size(); at += size)
        chunks.append(QByteArrayView(bytes).sliced(at, std::min(size, bytes.size() - at)));
    return chunks;
}

// The wall-clock microseconds the stand-in sources start at.
inline constexpr qint64 kLavfiScreenStart = 1798347976078884;
inline constexpr qint64 kLavfiCameraStart = 1798347976090000;
inline constexpr qint64 kLavfiMicrophoneStart = 1798347976100000; // 86320702852800 samples at 48 kHz

// Replaces the device inputs of a live recording line by lavfi sources with
// wall-clock time stamps (the screen and camera in microseconds, the
// microphone in 48 kHz samples, as pulse delivers them) and ends the output
// after seconds. Empty when the line does not hold the inputs it should.
inline QStringList withLavfiSources(QStringList arguments, const QSize& screen, int fps, double seconds)
{
    const auto replaceInput = [&arguments](const QString& device, const QString& source) {
        const qsizetype from = arguments.indexOf(device) - 1;
        const qsizetype input = arguments.indexOf(QStringLiteral("-i"), from);
        if (from < 0 || arguments.at(from) != QStringLiteral("-f") || input < 0 || input + 1 >= arguments.size())
            return false;
        arguments.remove(from, input + 2 - from);
        arguments.insert(from, QStringLiteral("-f"));
        arguments.insert(from + 1, QStringLiteral("lavfi"));
        arguments.insert(from + 2, QStringLiteral("-i"));
        arguments.insert(from + 3, source);
        return true;
    };
    if (!replaceInput(QStringLiteral("x11grab"),
            QStringLiteral("testsrc=size=%1x%2:rate=%3,settb=1/1000000,setpts=PTS+%4")
                .arg(screen.width())
                .arg(screen.height())
                .arg(fps)
                .arg(kLavfiScreenStart)))
        return {};
    if (arguments.contains(QStringLiteral("pulse"))
        && !replaceInput(QStringLiteral("pulse"),
            QStringLiteral("sine=frequency=440:sample_rate=48000,asetpts=PTS+%1")
                .arg(kLavfiMicrophoneStart * 48 / 1000)))
        return {};
    if (arguments.contains(QStringLiteral("v4l2"))
        && !replaceInput(QStringLiteral("v4l2"),
            QStringLiteral("testsrc2=size=320x240:rate=%1,settb=1/1000000,setpts=PTS+%2")
                .arg(fps)
                .arg(kLavfiCameraStart)))
        return {};
    arguments.insert(arguments.size() - 1, QStringLiteral("-t"));
    arguments.insert(arguments.size() - 1, QString::number(seconds, 'f', 3));
    return arguments;
}

// A live recording of options on lavfi sources, and what its output told a reader
// fed in 4 KiB chunks (standard error first, the clock counting chunks).
struct LavfiRecording {
    ToolRun run;
    RecordingOutputReader reader;
};

inline LavfiRecording recordWithLavfi(const VideoRecordingOptions& options, const QRect& captureRect,
    const QString& path, double seconds = 1)
{
    LavfiRecording recording{{}, RecordingOutputReader(options.webcam)};
    const QStringList arguments = withLavfiSources(
        buildRecordingArguments(options, captureRect, path, {QStringLiteral(":0.0"), false}), captureRect.size(),
        options.fps, seconds);
    if (arguments.isEmpty())
        return recording;
    recording.run = runTool(QStringLiteral("ffmpeg"), arguments);
    qint64 clockMs = 0;
    for (const QByteArrayView chunk : chunksOf(recording.run.standardError, 4096))
        recording.reader.readDiagnostics(chunk, ++clockMs);
    for (const QByteArrayView chunk : chunksOf(recording.run.standardOutput, 4096))
        recording.reader.readProgress(chunk);
    return recording;
}

} // namespace orvanthelix::test
