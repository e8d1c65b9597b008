/*
 * Writes a recording's options and sound track names into ffmpeg arguments and checks them again
 * in ffprobe's output. Both directions take the handler names from recordingAudioHandlerNames, so
 * its order, system sound before microphone, must match the order in which the audio streams are
 * mapped into the file.
 */
#include "video/recording/RecordingMetadata.h"

#include "video/recording/RecordingOptionsComment.h"

#include <QJsonArray>

namespace orvanthelix {

QString recordingSystemAudioHandlerName()
{
    return QStringLiteral("Orvanthelix System Audio");
}

QString recordingMicrophoneHandlerName()
{
    return QStringLiteral("Orvanthelix Microphone");
}

QStringList recordingAudioHandlerNames(bool systemAudio, bool microphone)
{
    QStringList names;
    if (systemAudio)
        names << recordingSystemAudioHandlerName();
    if (microphone)
        names << recordingMicrophoneHandlerName();
    return names;
}

QString recordingWebcamHandlerName()
{
    return QStringLiteral("Orvanthelix Webcam");
}

QStringList recordingMetadataArguments(const QJsonObject& metadata, bool systemAudio, bool microphone)
{
    QStringList arguments{QStringLiteral("-metadata"), QStringLiteral("comment=") + recordingOptionsComment(metadata)};
    const QStringList names = recordingAudioHandlerNames(systemAudio, microphone);
    // The index counts output audio streams: the microphone is a:0 when alone and a:1 when system
    // sound is recorded too.
    for (qsizetype i = 0; i < names.size(); ++i)
        arguments << QStringLiteral("-metadata:s:a:%1").arg(i) << QStringLiteral("handler_name=") + names.at(i);
    return arguments;
}

bool matchesRecordingMetadata(const QJsonObject& probe, const QJsonObject& metadata, bool systemAudio,
    bool microphone)
{
    if (metadata.isEmpty())
        return true;
    // Absent keys turn into empty objects and an empty string, so a file without tags needs no
    // special case.
    const QString comment = probe.value(QLatin1StringView("format")).toObject().value(QLatin1StringView("tags"))
                                .toObject().value(QLatin1StringView("comment")).toString();
    if (recordingOptionsFromComment(comment) != metadata)
        return false;
    QStringList handlers;
    for (const QJsonValue& stream : probe.value(QLatin1StringView("streams")).toArray()) {
        const QJsonObject object = stream.toObject();
        // An audio stream without a handler name still adds an empty entry, which makes the
        // comparison below fail.
        if (object.value(QLatin1StringView("codec_type")).toString() == QLatin1StringView("audio"))
            handlers << object.value(QLatin1StringView("tags")).toObject().value(QLatin1StringView("handler_name"))
                            .toString();
    }
    return handlers == recordingAudioHandlerNames(systemAudio, microphone);
}

} // namespace orvanthelix
