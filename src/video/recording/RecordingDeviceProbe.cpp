/*
 * Steps through five ffmpeg runs and turns their output into recording capabilities. The owner
 * alternates arguments() and stepEnded(), and m_step decides both which command is next and how
 * its output is read. Screen recording is settled by the first two steps; the sound and camera
 * flags are set in the last one, because they combine that result with the device lists gathered
 * on the way. A step either advances m_step or sets it to 0, after which further results are
 * ignored.
 */
#include "video/recording/RecordingDeviceProbe.h"

#include "video/recording/FfmpegSpellings.h"

#include <QRegularExpression>

namespace orvanthelix {

namespace {

// The values are the run order, since stepEnded moves on with ++m_step; 0 is left free to mean
// ended.
enum Step { Devices = 1, Encoders, Mp4Muxer, PulseSources, CameraSources };

// The one system-sound device offered: the monitor of whichever output is
// the default ("@DEFAULT_MONITOR@" to PulseAudio).
const QString kSystemSoundDevice = QStringLiteral("default");

RecordingDevice deviceOf(const FfmpegSource& source)
{
    return {source.name, source.description};
}

} // namespace

QList<FfmpegSource> readFfmpegSources(const QByteArray& output)
{
    // The name runs to the first " [" that lets the rest match, the description to the last "] (".
    // The line "* mic0 [USB Mic] (audio)" yields "mic0", "USB Mic" and default.
    static const QRegularExpression line(QStringLiteral(R"(^([* ]) (.+?) \[(.*)\] \(([^()]*)\)$)"));
    QList<FfmpegSource> sources;
    bool listed = false;
    for (QString text : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        // The heading itself is skipped too; once it is seen, listed stays true and lines of
        // another shape are passed over by the pattern.
        if (!listed) {
            listed = text.startsWith(QLatin1StringView("Auto-detected sources for "));
            listed = listed && text.endsWith(QLatin1Char(':'));
            continue;
        }
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            sources.append({match.captured(2), match.captured(3), match.captured(1) == QLatin1StringView("*")});
    }
    return sources;
}

RecordingDeviceProbe::RecordingDeviceProbe(const QString& display, bool inputDesktopAvailable)
    : m_inputDesktopAvailable(inputDesktopAvailable)
{
    m_capabilities.description = requirementText();
    m_tools.display = display;
}

QString RecordingDeviceProbe::requirementText()
{
    return tr("FFmpeg mit x11grab und libx264 ist für die Videoaufnahme erforderlich.");
}

QString RecordingDeviceProbe::availableText()
{
    return tr("Linux (X11): Videoaufnahme mit PulseAudio-Systemton; Kamera und Mikrofon hängen von verfügbaren Geräten ab.");
}

QStringList RecordingDeviceProbe::arguments() const
{
    const QString hideBanner = QStringLiteral("-hide_banner");
    switch (m_step) {
    case Devices:
        return {hideBanner, QStringLiteral("-devices")};
    case Encoders:
        return {hideBanner, QStringLiteral("-encoders")};
    case Mp4Muxer:
        return {hideBanner, QStringLiteral("-h"), QStringLiteral("muxer=mp4")};
    case PulseSources:
        return {hideBanner, QStringLiteral("-sources"), QStringLiteral("pulse")};
    case CameraSources:
        return {hideBanner, QStringLiteral("-sources"), QStringLiteral("v4l2")};
    }
    return {};
}

void RecordingDeviceProbe::stepEnded(bool normalExit, int exitCode, const QByteArray& output)
{
    const bool clean = normalExit && exitCode == 0;
    switch (m_step) {
    case Devices:
        if (!clean)
            return end();
        m_capabilities.available = output.contains("x11grab");
        break;
    case Encoders:
        if (!clean) {
            // The devices step may already have set this, so it has to be withdrawn.
            m_capabilities.available = false;
            return end();
        }
        readEncoders(output);
        break;
    case Mp4Muxer:
        // A failed run here costs just this option; the probe goes on.
        m_tools.hybridFragmented = clean && mp4MuxerListsHybridFragmented(output);
        break;
    case PulseSources:
        if (!normalExit)
            return endWithoutDevices();
        readPulseSources(output);
        break;
    case CameraSources:
        if (!normalExit)
            return endWithoutDevices();
        readCameras(output);
        return end();
    // An ended probe stays ended: a late result changes nothing.
    default:
        return;
    }
    ++m_step;
}

void RecordingDeviceProbe::readEncoders(const QByteArray& output)
{
    VideoRecordingCapabilities& c = m_capabilities;
    // A missing x11grab or libx264 does not end the probe when the run itself succeeded; the flag
    // is carried on as false.
    c.available = c.available && output.contains("libx264");
    c.cursor = c.separateCursor = c.available;
    c.clickHighlight = c.available && m_inputDesktopAvailable;
    c.shortcutOverlay = c.clickHighlight;
    c.shortcutOverlayNote = tr("Kürzel werden in erkannten Bedienelementen im Aufnahmebereich angezeigt. "
                               "Passworteingaben, Eingabemethoden und nicht erkennbare Felder werden übersprungen.");
}

void RecordingDeviceProbe::readPulseSources(const QByteArray& output)
{
    // One monitor is enough to offer the default output; the monitors' own names are not kept.
    bool monitor = false;
    for (const FfmpegSource& source : readFfmpegSources(output)) {
        if (source.name.endsWith(QLatin1StringView(".monitor")))
            monitor = true;
        else
            m_capabilities.microphones.append(deviceOf(source));
    }
    if (monitor)
        m_capabilities.systemAudioDevices = {{kSystemSoundDevice, tr("Standard-Ausgabegerät (PulseAudio)")}};
}

void RecordingDeviceProbe::readCameras(const QByteArray& output)
{
    VideoRecordingCapabilities& c = m_capabilities;
    for (const FfmpegSource& source : readFfmpegSources(output))
        c.cameras.append(deviceOf(source));
    // A source counts only if the screen can be recorded and a device was found; microphones and
    // system sound were listed by the step before.
    c.webcam = c.available && !c.cameras.isEmpty();
    c.microphone = c.available && !c.microphones.isEmpty();
    c.systemAudio = c.available && !c.systemAudioDevices.isEmpty();
    if (!c.systemAudio)
        c.systemAudioDevices.clear();
    c.description = c.available ? availableText() : requirementText();
}

void RecordingDeviceProbe::endWithoutDevices()
{
    // Microphones read by the Pulse step are dropped if the camera run crashes, while the result
    // for the screen stays.
    VideoRecordingCapabilities& c = m_capabilities;
    c.cameras.clear();
    c.microphones.clear();
    c.systemAudioDevices.clear();
    c.webcam = c.microphone = c.systemAudio = false;
    end();
}

void RecordingDeviceProbe::end()
{
    m_step = 0;
}

} // namespace orvanthelix
