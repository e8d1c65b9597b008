/*
 * Builds the argument lists for ffmpeg and ffprobe and works out which MP4 flags a recording uses.
 * The input helpers put the protocol and format limits ahead of the path, because ffmpeg applies
 * options to the input that follows them. ffmpegFileInputOptions is the shared base for both
 * programs, and the remux list is put together from it too. Only filterGraphScriptArguments
 * touches the disk.
 */
#include "video/recording/FfmpegSpellings.h"

#include <QRegularExpression>
#include <QFile>

namespace orvanthelix {

namespace {

// User media may be any of the listed formats, and ffmpeg detects which; the other cases name one
// demuxer, so the content is not guessed.
QStringList demuxerOptions(FfmpegFileFormat format)
{
    switch (format) {
    case FfmpegFileFormat::UserMedia:
        return {QStringLiteral("-format_whitelist"),
            QStringLiteral("mov,matroska,webm,avi,wav,mp3,flac,ogg,aac,aiff,asf,mpeg,mpegts,flv,ac3,eac3,amr,opus")};
    case FfmpegFileFormat::Mp4:
        return {QStringLiteral("-f"), QStringLiteral("mp4")};
    case FfmpegFileFormat::Wav:
        return {QStringLiteral("-f"), QStringLiteral("wav")};
    case FfmpegFileFormat::Gif:
        return {QStringLiteral("-f"), QStringLiteral("gif")};
    case FfmpegFileFormat::Matroska:
        return {QStringLiteral("-f"), QStringLiteral("matroska")};
    case FfmpegFileFormat::SingleImage:
        // Without this a % in the file name could be read as the pattern of an image sequence.
        return {QStringLiteral("-f"), QStringLiteral("image2"), QStringLiteral("-pattern_type"),
            QStringLiteral("none")};
    }
    Q_UNREACHABLE();
}

} // namespace

QStringList ffmpegFileInputOptions(FfmpegFileFormat format)
{
    // The limit also covers what the file itself refers to, so an input cannot make ffmpeg open a
    // network address.
    return QStringList{QStringLiteral("-protocol_whitelist"), QStringLiteral("file")} + demuxerOptions(format);
}

QStringList ffmpegFileInput(const QString& path, FfmpegFileFormat format)
{
    return ffmpegFileInputOptions(format) << QStringLiteral("-i") << path;
}

// For callers that choose the demuxer and protocols themselves. inputOptions must stay ahead of -i
// to apply to this input.
QStringList fileInputArguments(const QString& path, const QString& demuxer, const QString& protocols,
    const QStringList& inputOptions)
{
    QStringList arguments{QStringLiteral("-protocol_whitelist"), protocols};
    arguments += inputOptions;
    arguments += {QStringLiteral("-f"), demuxer, QStringLiteral("-i"), path};
    return arguments;
}

// ffprobe takes its input as a plain argument, so no -i is added.
QStringList ffprobeFileInput(const QString& path, FfmpegFileFormat format)
{
    return ffmpegFileInputOptions(format) << path;
}

// Moves the text of the first -filter_complex into a file, which keeps a long graph off the
// command line. Arguments without that option come back unchanged; an empty list means failure.
// The file has to stay until ffmpeg has read it.
QStringList filterGraphScriptArguments(const QStringList& arguments, const QString& scriptPath)
{
    const qsizetype option = arguments.indexOf(QStringLiteral("-filter_complex"));
    if (option < 0)
        return arguments;
    if (option + 1 >= arguments.size())
        return {};
    // Whatever lies at scriptPath goes first, and a new file is made there:
    // never written through a link (a save file would follow it).
    const QByteArray graph = arguments.at(option + 1).toUtf8();
    QFile::remove(scriptPath);
    QFile script(scriptPath);
    // A short write or a failed flush counts as failure, since ffmpeg would otherwise run with a
    // truncated graph.
    if (!script.open(QIODevice::WriteOnly | QIODevice::NewOnly) || script.write(graph) != graph.size()
        || !script.flush())
        return {};
    script.close();
    // Closing can still report a write error, so the state is checked once more.
    if (script.error() != QFileDevice::NoError)
        return {};
    QStringList result = arguments;
    // Option and value are replaced in place, so the list keeps its length and the other arguments
    // their positions.
    result[option] = QStringLiteral("-filter_complex_script");
    result[option + 1] = scriptPath;
    return result;
}

QStringList ffprobeWhitelistedInput(const QString& path, const QString& demuxers)
{
    return {QStringLiteral("-protocol_whitelist"), QStringLiteral("file"), QStringLiteral("-format_whitelist"),
        demuxers, QStringLiteral("-i"), path};
}

// Both choices start a fragment at each key frame, so a recording that breaks off keeps its
// finished fragments. The hybrid form becomes an ordinary MP4 when it is closed properly, but
// needs an ffmpeg that knows the flag; mp4MuxerListsHybridFragmented tells from the muxer's help.
QString fragmentedRecordingMovflags(bool hybridFragmented)
{
    return hybridFragmented ? QStringLiteral("+hybrid_fragmented+frag_keyframe")
                            : QStringLiteral("+frag_keyframe+empty_moov");
}

bool mp4MuxerListsHybridFragmented(const QByteArray& muxerHelp)
{
    // The flags of an option are listed one a line, indented, name first.
    static const QRegularExpression flag(QStringLiteral("^[ \\t]+hybrid_fragmented\\b"),
        QRegularExpression::MultilineOption);
    // The name must follow the indent at the start of a line, so a mention within another option's
    // description does not match. The word boundary rules out longer names that begin the same
    // way.
    return flag.match(QString::fromLatin1(muxerHelp)).hasMatch();
}

QStringList faststartRemuxArguments(const QString& in, const QString& out)
{
    // -n makes ffmpeg refuse an existing output instead of overwriting it or asking.
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-n")};
    arguments << ffmpegFileInput(in, FfmpegFileFormat::Mp4);
    // -map 0 takes all streams rather than one of each type, and copying them avoids a new encode.
    // +faststart moves the index to the front, so playback can begin before the whole file is
    // read.
    arguments << QStringLiteral("-map") << QStringLiteral("0") << QStringLiteral("-c") << QStringLiteral("copy")
              << QStringLiteral("-movflags") << QStringLiteral("+faststart") << out;
    return arguments;
}

} // namespace orvanthelix
