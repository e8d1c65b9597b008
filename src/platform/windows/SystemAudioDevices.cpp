/*
 * Lists the recordable sound outputs by running ffmpeg once and keeping the monitor sources from
 * its listing. Nothing is cached: systemAudioAvailable() runs the same query, with the same
 * possible wait, as systemAudioDevices().
 */
#include "platform/windows/SystemAudioDevices.h"

#include "ocr/ExecutableLookup.h"
#include "platform/os/ChildProcess.h"
#include "video/recording/RecordingDeviceProbe.h"

#include <QProcess>

namespace orvanthelix::windows {

QList<QPair<QString, QString>> systemAudioDevices()
{
    const QString ffmpeg = locateExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return {};
    QProcess process;
    os::endChildWithProgram(process);
    process.start(ffmpeg, {QStringLiteral("-hide_banner"), QStringLiteral("-sources"), QStringLiteral("pulse")},
        QIODevice::ReadOnly);
    // This is also false when ffmpeg could not be started. After a timeout the child is killed and
    // waited for, so that the QProcess is not destroyed while it still runs.
    if (!process.waitForFinished(kSystemAudioListTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    QList<QPair<QString, QString>> devices;
    // The output is capped before parsing, which bounds the work however much ffmpeg prints.
    const QByteArray listing = process.readAllStandardOutput().left(RecordingDeviceProbe::kOutputLimit);
    for (const FfmpegSource& source : readFfmpegSources(listing)) {
        if (source.name.endsWith(QLatin1StringView(".monitor")) && devices.size() < kMaxSystemAudioDevices)
            devices.append({source.name, source.description.isEmpty() ? source.name : source.description});
    }
    return devices;
}

bool systemAudioAvailable()
{
    return !systemAudioDevices().isEmpty();
}

} // namespace orvanthelix::windows
