#pragma once

// Media files the benchmarks make for themselves with ffmpeg. Benchmarks
// that include this link the program's lookup of outside programs
// (orvanthelix-ocr).

#include "ocr/ExecutableLookup.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdlib>

namespace orvanthelix::bench {

// ffmpeg as the program finds it, looked up the first time only.
inline const QString& ffmpegProgram()
{
    static const QString program = locateExecutable(QStringLiteral("ffmpeg"));
    return program;
}

// Runs ffmpeg with arguments (its inputs and options) and path last; whether
// it made the file within timeoutMs.
inline bool makeWithFfmpeg(const QStringList& arguments, const QString& path, int timeoutMs)
{
    QProcess make;
    make.start(ffmpegProgram(), QStringList(arguments) << path);
    return make.waitForFinished(timeoutMs) && make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0;
}

// The same within ten minutes, giving the file's canonical path; aborts when
// ffmpeg cannot make it, as the benchmark would measure nothing.
inline QString makeWithFfmpegOrAbort(const QStringList& arguments, const QString& path)
{
    if (!makeWithFfmpeg(arguments, path, 600000))
        std::abort();
    return QFileInfo(path).canonicalFilePath();
}

} // namespace orvanthelix::bench
