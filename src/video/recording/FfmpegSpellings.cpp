#include "video/recording/FfmpegSpellings.h"

#include <QRegularExpression>

namespace orvanthelix {

namespace {

QStringList demuxerOptions(FfmpegFileFormat format)
{
    switch (format) {
    case FfmpegFileFormat::Mp4:
        return {QStringLiteral("-f"), QStringLiteral("mp4")};
    case FfmpegFileFormat::Wav:
        return {QStringLiteral("-f"), QStringLiteral("wav")};
    case FfmpegFileFormat::SingleImage:
        return {QStringLiteral("-f"), QStringLiteral("image2"), QStringLiteral("-pattern_type"),
            QStringLiteral("none")};
    }
    Q_UNREACHABLE();
}

} // namespace

QStringList ffmpegFileInput(const QString& path, FfmpegFileFormat format)
{
    QStringList arguments{QStringLiteral("-protocol_whitelist"), QStringLiteral("file")};
    arguments << demuxerOptions(format) << QStringLiteral("-i") << path;
    return arguments;
}

QStringList fileInputArguments(const QString& path, const QString& demuxer, const QString& protocols,
    const QStringList& inputOptions)
{
    QStringList arguments{QStringLiteral("-protocol_whitelist"), protocols};
    arguments += inputOptions;
    arguments += {QStringLiteral("-f"), demuxer, QStringLiteral("-i"), path};
    return arguments;
}

QStringList ffprobeFileInput(const QString& path, FfmpegFileFormat format)
{
    QStringList arguments{QStringLiteral("-protocol_whitelist"), QStringLiteral("file")};
    arguments << demuxerOptions(format) << path;
    return arguments;
}

QStringList ffprobeWhitelistedInput(const QString& path, const QString& demuxers)
{
    return {QStringLiteral("-protocol_whitelist"), QStringLiteral("file"), QStringLiteral("-format_whitelist"),
        demuxers, QStringLiteral("-i"), path};
}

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
    return flag.match(QString::fromLatin1(muxerHelp)).hasMatch();
}

QStringList faststartRemuxArguments(const QString& in, const QString& out)
{
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-n")};
    arguments << ffmpegFileInput(in, FfmpegFileFormat::Mp4);
    arguments << QStringLiteral("-map") << QStringLiteral("0") << QStringLiteral("-c") << QStringLiteral("copy")
              << QStringLiteral("-movflags") << QStringLiteral("+faststart") << out;
    return arguments;
}

} // namespace orvanthelix
