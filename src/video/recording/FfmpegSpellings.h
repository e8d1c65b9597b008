#pragma once

#include <QString>
#include <QStringList>

// How this program spells the parts of ffmpeg and ffprobe command lines that
// every caller must spell the same way for the ffmpeg 5.1 it runs.

namespace orvanthelix {

// The arguments that open one file as an input: only the given protocols
// ("file", or "file,pipe" where a pipe is used as well), then the input
// options (a seek, for example), then the fixed demuxer, so the format is
// never guessed from the content, and the path as one argument of its own.
QStringList fileInputArguments(const QString& path, const QString& demuxer, const QString& protocols,
    const QStringList& inputOptions = {});

} // namespace orvanthelix
