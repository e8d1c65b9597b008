/*
 * Reads, checks and copies the JSON sidecar that holds a video's cursor samples and input events.
 * parseSidecar makes the checks that need no hashing; readCursorSidecar and copyCursorSidecar then
 * compare the stored digest with the hash of a video file. A missing sidecar is a success, marked
 * by empty bytes in ParsedSidecar. Results are handed out or written only after the digest has
 * matched, and failures share one message.
 */
#include "video/model/CursorSidecar.h"

#include "foundation/BoundedFileRead.h"
#include "foundation/ErrorText.h"
#include "foundation/SaveFileCommit.h"
#include "foundation/Sha256.h"
#include "video/model/VideoPresentation.h"
#include "video/model/VideoTime.h"

#include <QObject>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>
#include <limits>
#include <optional>

namespace orvanthelix {
namespace {

constexpr qint64 DurationToleranceMs = 200;
constexpr qint64 NoKey = 33'554'431; // Qt::Key_unknown
constexpr qint64 MaxModifiers = 503'316'480;

QString damagedMessage()
{
    return QObject::tr("Die getrennten Cursordaten sind beschädigt oder gehören nicht zu diesem Video.");
}

// A JSON number that is finite, whole and inside [low, high].
std::optional<qint64> wholeNumber(const QJsonValue& value, qint64 low, qint64 high)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is tested before the cast, since converting a double outside the range of qint64
    // is undefined. 5.0 passes as 5, while 5.5 is refused.
    if (!std::isfinite(number) || std::floor(number) != number || number < double(low) || number > double(high))
        return std::nullopt;
    return qint64(number);
}

bool readSamples(const QJsonArray& array, qint64 durationMs, qint64 expectedDurationMs, QSize size,
    QList<VideoCursorSample>& samples)
{
    // Starts below 0 so that a first sample at 0 passes the strictly rising test below.
    qint64 previous = -1;
    samples.reserve(array.size());
    for (const QJsonValue& value : array) {
        if (!value.isObject())
            return false;
        const QJsonObject object = value.toObject();
        const auto time = wholeNumber(object.value(QLatin1String("timeMs")), 0, durationMs - 1);
        const QJsonValue x = object.value(QLatin1String("x"));
        const QJsonValue y = object.value(QLatin1String("y"));
        const QJsonValue visible = object.value(QLatin1String("visible"));
        // The exact member count refuses objects with additional members, as the four lookups
        // alone would not notice them.
        if (object.size() != 4 || !time || !x.isDouble() || !y.isDouble() || !visible.isBool())
            return false;
        // Two samples with the same time are refused, not merged. One sample past the expected
        // duration fails the whole sidecar: with 900 expected, 900 passes and 901 does not.
        if (*time <= previous || (expectedDurationMs > 0 && *time > expectedDurationMs))
            return false;
        const QPointF position(x.toDouble(), y.toDouble());
        if (!std::isfinite(position.x()) || !std::isfinite(position.y()))
            return false;
        // Only a visible cursor must lie inside the picture; a hidden one may have any finite
        // position. At a width of 1920, x may be 1919.5 but not 1920.
        if (visible.toBool()
            && (position.x() < 0 || position.y() < 0 || position.x() >= size.width()
                || position.y() >= size.height()))
            return false;
        VideoCursorSample sample;
        sample.timeMs = *time;
        sample.position = position;
        sample.visible = visible.toBool();
        samples.append(sample);
        previous = *time;
    }
    return true;
}

bool readEvents(const QJsonArray& array, qint64 durationMs, QList<VideoInputEvent>& events)
{
    // An empty list is refused, so a version 2 sidecar has at least one event.
    if (array.isEmpty() || array.size() > kCursorSidecarMaxEvents)
        return false;
    events.reserve(array.size());
    for (const QJsonValue& value : array) {
        // A value that is no object becomes an empty object here and fails at the missing time.
        const QJsonObject object = value.toObject();
        const auto time = wholeNumber(object.value(QLatin1String("timeMs")), 0, durationMs - 1);
        if (!time)
            return false;
        VideoInputEvent event;
        event.timeMs = *time;
        // The button member decides the kind of event: with it exactly timeMs, button, x and y are
        // taken, without it exactly timeMs, key and modifiers.
        if (object.contains(QLatin1String("button"))) {
            const auto button = wholeNumber(object.value(QLatin1String("button")), 1, 4);
            const QJsonValue x = object.value(QLatin1String("x"));
            const QJsonValue y = object.value(QLatin1String("y"));
            if (object.size() != 4 || !button || !x.isDouble() || !y.isDouble())
                return false;
            event.button = int(*button);
            event.position = QPointF(x.toDouble(), y.toDouble());
            // Marks a mouse event as having no key, since 0 is accepted as a key value in the
            // other branch.
            event.key = int(NoKey);
        } else {
            const auto key = wholeNumber(object.value(QLatin1String("key")), 0, NoKey);
            const auto modifiers = wholeNumber(object.value(QLatin1String("modifiers")), 0, MaxModifiers);
            if (object.size() != 3 || !key || !modifiers)
                return false;
            event.key = int(*key);
            event.modifiers = int(*modifiers);
        }
        events.append(event);
    }
    return true;
}

// A sidecar read and checked in everything but its binding to a video.
struct ParsedSidecar {
    VideoCursorTrack track;
    bool defaultVisible = true;
    QByteArray bytes;  // empty when there is no sidecar
    QByteArray digest; // the lower-case hex SHA-256 of the video it belongs to
};

// Hashing a video reads all of it, so the callers compare the digest only
// after every cheap check here has passed.
bool parseSidecar(const QString& videoPath, QSize expectedSourceSize, qint64 expectedDurationMs,
    ParsedSidecar& parsed)
{
    const QString path = cursorSidecarPath(videoPath);
    const QFileInfo info(path);
    // Must come before the exists test: QFileInfo follows links, so a dangling link would
    // otherwise pass as a missing sidecar.
    if (info.isSymLink())
        return false;
    if (!info.exists())
        return true;
    const os::BoundedFileContents contents = os::readBoundedFile(path, kCursorSidecarMaxBytes, os::FinalLink::Refuse);
    if (!contents.isRead())
        return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(contents.data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject root = document.object();

    // A missing or unknown version becomes 0. It is held to the member count of version 1 and is
    // refused below even when that count fits; version 2 has one member more, inputEvents.
    const qint64 version = wholeNumber(root.value(QLatin1String("version")), 1, 2).value_or(0);
    if (root.size() != (version == 2 ? 8 : 7))
        return false;
    // Any int here; the size rule of the video model bounds it below.
    const auto width = wholeNumber(root.value(QLatin1String("sourceWidth")), 1, std::numeric_limits<int>::max());
    const auto height = wholeNumber(root.value(QLatin1String("sourceHeight")), 1, std::numeric_limits<int>::max());
    const auto durationMs = wholeNumber(root.value(QLatin1String("durationMs")), 1, kMaxVideoTimeMs);
    const QJsonValue visibleValue = root.value(QLatin1String("defaultVisible"));
    const QJsonValue samplesValue = root.value(QLatin1String("samples"));
    const QJsonValue digestValue = root.value(QLatin1String("sourceSha256"));
    if (version == 0 || !width || !height || !durationMs || !visibleValue.isBool() || !samplesValue.isArray()
        || !digestValue.isString())
        return false;

    const QSize size{int(*width), int(*height)};
    // An invalid expected size means the caller knows none, and the comparison is skipped.
    if (!isValidVideoSize(size) || (expectedSourceSize.isValid() && expectedSourceSize != size))
        return false;
    // The stored length may differ a little from the probed one: with 10000 expected, 10200 passes
    // and 10201 fails. An expected duration of 0 skips the test.
    if (expectedDurationMs > 0 && std::abs(*durationMs - expectedDurationMs) > DurationToleranceMs)
        return false;
    const QByteArray digest = digestValue.toString().toLatin1();
    // This length also guards the later comparison: sha256HexOfFile returns an empty array on
    // failure, which can never equal a digest of 64 characters.
    if (digest.size() != 64)
        return false;

    const QJsonArray sampleArray = samplesValue.toArray();
    // Version 1 carries nothing but samples and needs at least one; version 2 may have none,
    // because its events are required.
    if ((version == 1 && sampleArray.isEmpty()) || sampleArray.size() > kCursorSidecarMaxSamples)
        return false;
    if (version == 2 && !root.value(QLatin1String("inputEvents")).isArray())
        return false;

    // Filled as a local value, so a failure halfway leaves parsed untouched.
    VideoCursorTrack track;
    track.sourceSize = size;
    if (!readSamples(sampleArray, *durationMs, expectedDurationMs, size, track.samples))
        return false;
    if (version == 2 && !readEvents(root.value(QLatin1String("inputEvents")).toArray(), *durationMs,
                            track.inputEvents))
        return false;
    if (!track.isValid())
        return false;

    parsed.track = std::move(track);
    parsed.defaultVisible = visibleValue.toBool();
    parsed.bytes = contents.data;
    parsed.digest = digest;
    return true;
}

} // namespace

bool readCursorSidecar(const QString& videoPath, QSize expectedSourceSize, qint64 expectedDurationMs,
    VideoCursorTrack* track, bool* defaultVisible, QByteArray* rawJson, QString* error)
{
    ParsedSidecar parsed;
    if (!parseSidecar(videoPath, expectedSourceSize, expectedDurationMs, parsed))
        return fail(error, damagedMessage());
    // Without a sidecar the caller gets an empty track and a visible cursor. rawJson is not
    // written in this case, so it keeps whatever the caller had in it.
    if (parsed.bytes.isEmpty()) {
        if (track)
            *track = VideoCursorTrack();
        if (defaultVisible)
            *defaultVisible = true;
        return true;
    }
    // Reads the whole video, so this call can take long for a large file.
    if (parsed.digest != sha256HexOfFile(videoPath))
        return fail(error, damagedMessage());

    // Events were checked against the stored duration only, which may exceed the expected one by
    // the tolerance. With 10150 stored and 10000 expected, a last event at 10000 is dropped and
    // one at 9999 stays. rawJson still holds the dropped events.
    if (expectedDurationMs > 0) {
        QList<VideoInputEvent>& events = parsed.track.inputEvents;
        while (!events.isEmpty() && events.constLast().timeMs >= expectedDurationMs)
            events.removeLast();
    }
    if (track)
        *track = std::move(parsed.track);
    if (defaultVisible)
        *defaultVisible = parsed.defaultVisible;
    if (rawJson)
        *rawJson = parsed.bytes;
    return true;
}

bool loadCursorTrack(const QString& videoPath, QSize expectedSourceSize, qint64 expectedDurationMs,
    VideoCursorTrack* track, bool* defaultVisible, QString* error)
{
    clearError(error);
    // Both outputs are required here, whereas readCursorSidecar accepts null for each of them.
    if (!track || !defaultVisible)
        return fail(error, damagedMessage());
    return readCursorSidecar(videoPath, expectedSourceSize, expectedDurationMs, track, defaultVisible, nullptr, error);
}

bool copyCursorSidecar(const QString& sourceVideoPath, const QString& targetVideoPath, QString* error)
{
    clearError(error);
    ParsedSidecar parsed;
    // The invalid size and the 0 switch off the comparisons with expected values; the sidecar's
    // inner checks still apply.
    if (!parseSidecar(sourceVideoPath, QSize(), 0, parsed))
        return fail(error, damagedMessage());
    // With nothing to copy, a sidecar already beside the target stays as it is.
    if (parsed.bytes.isEmpty())
        return true;

    // The target is a byte-identical copy of the source, so its digest alone
    // binds the sidecar to both; the source is not hashed a second time.
    const QString target = cursorSidecarPath(targetVideoPath);
    // The target video must be completely written before this call, as its content is hashed here.
    if (parsed.digest != sha256HexOfFile(targetVideoPath) || QFileInfo(target).isSymLink())
        return fail(error, damagedMessage());

    QSaveFile file(target);
    // Without the fallback, opening fails where no temporary file can be created, instead of
    // overwriting the target in place.
    file.setDirectWriteFallback(false);
    // The permissions are narrowed to the owner before the first byte is written. If a step fails,
    // the commit is not reached or does not succeed, and QSaveFile drops its temporary file.
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(parsed.bytes) != parsed.bytes.size() || !commitSaveFile(file))
        return fail(error, damagedMessage());
    return true;
}

QString cursorSidecarPath(const QString& videoPath)
{
    // Appended to the full name, extension included: clip.mp4 gives clip.mp4.cursor.json, so
    // clip.mov beside it has its own sidecar.
    return videoPath + QStringLiteral(".cursor.json");
}

QByteArray sha256HexOfFile(const QString& path)
{
    // Refuses directories and missing paths; like the other failures here this yields an empty
    // array, which callers must not take for a digest.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Sha256 hash;
    // A read error midway must not yield the digest of a part of the file, so the file's error
    // state is tested too.
    if (!hash.addData(file) || file.error() != QFileDevice::NoError)
        return {};
    return hash.result().toHex();
}

} // namespace orvanthelix
