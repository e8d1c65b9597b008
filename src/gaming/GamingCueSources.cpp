// GamingAudioFeedback: where a cue's sound comes from, the built-in
// catalogue or a file of the user's own, and the checks of such a file.
#include "gaming/GamingAudioFeedback.h"

#include "ocr/ExecutableLookup.h"
#include "video/recording/FfmpegSpellings.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

// Q_INIT_RESOURCE declares its function in the enclosing namespace, so the
// registration lives outside the product namespace.
static void registerGamingAudioResources()
{
    Q_INIT_RESOURCE(orvanthelix_gaming_audio);
}

namespace orvanthelix {
namespace {

// Equals 2,097,152 bytes; a file of exactly this size still passes.
constexpr qint64 kMaxCueFileBytes = qint64(2) << 20;
constexpr double kMaxCueSeconds = 5.0;
// The probe blocks the calling thread, so both waits are bounded: about three seconds in the worst
// case, two for the probe and one after killing it.
constexpr int kProbeTimeoutMs = 2000;
constexpr int kKilledProbeWaitMs = 1000;

const QString& cueFolder()
{
    // The leading ":" is the form QFile and QFileInfo read; catalogueEntryUrl cuts it off again to
    // build the "qrc" URL. The trailing slash lets callers append a name directly.
    static const QString folder = QStringLiteral(":/orvanthelix/audio/gaming/");
    return folder;
}

} // namespace

void GamingAudioFeedback::registerCueResources()
{
    // A function-local static is initialised once, thread-safely.
    static const bool registered = [] {
        registerGamingAudioResources();
        return true;
    }();
    Q_UNUSED(registered);
}

// Walks language, then key. A missing level or a wrong type turns into an empty object or string,
// so it ends as an empty URL and needs no check of its own.
QUrl GamingAudioFeedback::catalogueEntryUrl(const QJsonObject& languages, const QString& code, const QString& key)
{
    const QString entry = languages.value(code).toObject().value(key).toString();
    // Keeps the entry below the cue folder: "de/start.mp3" passes, while "/start.mp3",
    // "../start.mp3" and "qrc:start.mp3" do not. The test for ".." is plain text, so "a..b.mp3" is
    // refused too.
    if (entry.isEmpty() || entry.startsWith(QLatin1Char('/')) || entry.contains(QLatin1StringView(".."))
        || entry.contains(QLatin1Char(':')))
        return {};
    const QString resource = cueFolder() + entry;
    if (!QFileInfo(resource).isFile())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("qrc"));
    // Dropping the colon turns ":/orvanthelix/audio/gaming/x.wav" into
    // "/orvanthelix/audio/gaming/x.wav". DecodedMode keeps a "%" in a name literal.
    url.setPath(resource.mid(1), QUrl::DecodedMode);
    return url;
}

// Tries the requested language, then the catalogue's fallback language. The result is empty if
// neither has an existing file, or if the catalogue cannot be opened or parsed.
QUrl GamingAudioFeedback::builtinCueUrl(Cue cue, const QString& languageCode)
{
    registerCueResources();
    QFile file(cueFolder() + QStringLiteral("languages.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject catalogue = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject languages = catalogue.value(QLatin1StringView("languages")).toObject();
    const QString key = cue == Cue::SaveCompleted ? QStringLiteral("saveCompleted") : QStringLiteral("saveStarted");
    const QUrl url = catalogueEntryUrl(languages, languageCode, key);
    if (!url.isEmpty())
        return url;
    // The fallback works per cue, so a language that lacks just one sound keeps its other one.
    return catalogueEntryUrl(languages, catalogue.value(QLatin1StringView("fallback")).toString(), key);
}

// The cheap checks, made without starting a process. The suffix says nothing about the content;
// isPlayableCueFile examines that.
bool GamingAudioFeedback::isAcceptableCueFile(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isAbsolute() || !info.isFile() || !info.isReadable())
        return false;
    if (info.size() < 1 || info.size() > kMaxCueFileBytes)
        return false;
    const QString suffix = info.suffix().toLower();
    return suffix == QLatin1StringView("mp3") || suffix == QLatin1StringView("wav");
}

// Without ffprobe a file cannot be verified and counts as not playable.
bool GamingAudioFeedback::isPlayableCueFile(const QString& path)
{
    if (!isAcceptableCueFile(path))
        return false;
    const QString ffprobe = locateExecutable(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty())
        return false;
    // Requests just the fields that isPlayableCueProbe reads.
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
        QStringLiteral("stream=codec_type:stream_disposition=attached_pic:format=duration"), QStringLiteral("-of"),
        QStringLiteral("json")};
    arguments << ffprobeWhitelistedInput(path, QStringLiteral("wav,mp3"));

    QProcess probe;
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    probe.setStandardErrorFile(QProcess::nullDevice());
    probe.start(ffprobe, arguments, QIODevice::ReadOnly);
    // False also when ffprobe could not be started; the process is then not running and there is
    // nothing to kill.
    if (!probe.waitForFinished(kProbeTimeoutMs)) {
        if (probe.state() != QProcess::NotRunning) {
            probe.kill();
            probe.waitForFinished(kKilledProbeWaitMs);
        }
        return false;
    }
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return false;
    return isPlayableCueProbe(probe.readAllStandardOutput());
}

// Broken or empty JSON yields no streams and a duration of 0, and so false.
bool GamingAudioFeedback::isPlayableCueProbe(const QByteArray& ffprobeJson)
{
    const QJsonObject probe = QJsonDocument::fromJson(ffprobeJson).object();
    // ffprobe writes the duration as a string: "1.250000" becomes 1.25, while a missing or
    // non-numeric one becomes 0 and fails the test below.
    const double duration
        = probe.value(QLatin1StringView("format")).toObject().value(QLatin1StringView("duration")).toString().toDouble();
    int audioStreams = 0;
    for (const QJsonValue& value : probe.value(QLatin1StringView("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        if (stream.value(QLatin1StringView("codec_type")).toString() == QLatin1StringView("audio")) {
            ++audioStreams;
            continue;
        }
        // Cover art is the only other stream a cue may carry.
        const QJsonObject disposition = stream.value(QLatin1StringView("disposition")).toObject();
        if (disposition.value(QLatin1StringView("attached_pic")).toInt() == 0)
            return false;
    }
    return audioStreams == 1 && duration > 0 && duration <= kMaxCueSeconds;
}

} // namespace orvanthelix
