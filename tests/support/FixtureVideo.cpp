/*
 * Produces recordings for tests: a small H.264 video of ffmpeg's synthetic pictures and tones, and
 * the cursor file that sits beside it. makeFixtureVideo() turns a spec into one ffmpeg command
 * line and runs it to the end. writeCursorSidecarFor() stores a digest of the video's bytes, so it
 * must be called after the video has its final content. Failures come back as an empty path or
 * false, without a reason.
 */
#include "support/FixtureVideo.h"

#include "ocr/ExecutableLookup.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

namespace orvanthelix::test {
namespace {

// Milliseconds win over seconds when positive. The remainder is padded to three digits: 1250 gives
// "1.250" and 2005 gives "2.005", which unpadded would read as 2.5 seconds.
QString lengthOf(const FixtureVideoSpec& spec)
{
    if (spec.milliseconds > 0)
        return QStringLiteral("%1.%2")
            .arg(spec.milliseconds / 1000)
            .arg(spec.milliseconds % 1000, 3, 10, QLatin1Char('0'));
    return QString::number(spec.seconds);
}

} // namespace

QString makeFixtureVideo(const QString& path, const FixtureVideoSpec& spec)
{
    const QString ffmpeg = locateExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return {};
    const QString length = lengthOf(spec);
    const QString size = QStringLiteral("%1x%2").arg(spec.size.width()).arg(spec.size.height());
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
        QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc=duration=%1:size=%2:rate=%3").arg(length, size, spec.rate)};
    // Collected apart from the arguments because ffmpeg takes -map as an output option, so the
    // maps must follow the last input.
    QStringList maps{QStringLiteral("-map"), QStringLiteral("0:v")};
    // Index of the next ffmpeg input; 0 is the screen picture. A webcam and two sounds give 1:v,
    // 2:a and 3:a; without the webcam the sounds are 1:a and 2:a.
    int input = 1;
    if (spec.webcamSize.isValid()) {
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("testsrc2=duration=%1:size=%2x%3:rate=%4")
                         .arg(length)
                         .arg(spec.webcamSize.width())
                         .arg(spec.webcamSize.height())
                         .arg(spec.rate);
        maps << QStringLiteral("-map") << QStringLiteral("%1:v").arg(input++);
    }
    for (const FixtureSound& sound : spec.sounds) {
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << (sound.silent ? QStringLiteral("anullsrc=r=48000:cl=mono")
                                   : QStringLiteral("sine=frequency=440:sample_rate=48000"));
        maps << QStringLiteral("-map") << QStringLiteral("%1:a").arg(input++);
    }
    // The sound sources have no duration of their own, so -t is what ends the file.
    arguments << maps << QStringLiteral("-t") << length << QStringLiteral("-c:v") << QStringLiteral("libx264")
              << QStringLiteral("-preset") << spec.preset << QStringLiteral("-pix_fmt")
              << QStringLiteral("yuv420p");
    if (!spec.sounds.isEmpty())
        arguments << QStringLiteral("-c:a") << QStringLiteral("aac");
    if (spec.webcamSize.isValid())
        arguments << QStringLiteral("-metadata:s:v:1") << QStringLiteral("handler_name=Orvanthelix Webcam");
    // Here i counts the audio streams of the output from 0, whatever their input index was, so it
    // relies on the sounds having been mapped in list order.
    for (int i = 0; i < spec.sounds.size(); ++i) {
        if (!spec.sounds[i].handlerName.isEmpty())
            arguments << QStringLiteral("-metadata:s:a:%1").arg(i)
                      << QStringLiteral("handler_name=") + spec.sounds[i].handlerName;
    }
    if (!spec.recordingOptions.isEmpty()) {
        arguments << QStringLiteral("-metadata")
                  << QStringLiteral("comment=Orvanthelix recording options ")
                + QString::fromUtf8(QJsonDocument(spec.recordingOptions).toJson(QJsonDocument::Compact));
    }
    arguments << path;

    QProcess process;
    process.start(ffmpeg, arguments);
    // Also covers an ffmpeg that does not start or runs longer than 60 seconds.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QFileInfo(path).size() > 0 ? path : QString();
}

QJsonObject fixtureRecordingOptions(const QJsonObject& changes)
{
    QJsonObject options{{"cursor", true}, {"webcam", true}, {"systemAudio", true}, {"microphone", true},
        {"clickHighlight", true}, {"shortcutOverlay", true}};
    // insert() replaces an existing key, so changes can turn off a default or add an option that
    // is not listed above.
    for (auto change = changes.begin(); change != changes.end(); ++change)
        options.insert(change.key(), change.value());
    return options;
}

// Writes the sidecar with one fixed cursor sample at time 0. The whole video is read into memory
// for the SHA-256 digest, which suits short fixtures.
bool writeCursorSidecarFor(const QString& video, const FixtureCursorData& data)
{
    QFile file(video);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    // Version 2 is used only when there are input events, and the inputEvents key is left out
    // otherwise.
    QJsonObject sidecar{{"version", data.inputEvents.isEmpty() ? 1 : 2},
        {"sourceWidth", data.sourceSize.width()}, {"sourceHeight", data.sourceSize.height()},
        {"durationMs", data.durationMs}, {"defaultVisible", data.defaultVisible},
        {"samples", QJsonArray{QJsonObject{{"timeMs", 0}, {"x", 5}, {"y", 5}, {"visible", true}}}},
        {"sourceSha256", digest}};
    if (!data.inputEvents.isEmpty())
        sidecar.insert(QStringLiteral("inputEvents"), data.inputEvents);
    // The suffix is added to the full name: clip.mp4 becomes clip.mp4.cursor.json. An existing
    // sidecar is overwritten.
    QFile target(video + QStringLiteral(".cursor.json"));
    const QByteArray bytes = QJsonDocument(sidecar).toJson(QJsonDocument::Compact);
    return target.open(QIODevice::WriteOnly | QIODevice::Truncate) && target.write(bytes) == bytes.size();
}

} // namespace orvanthelix::test
