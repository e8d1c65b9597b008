/*
 * Reads and updates the JSON sidecar of an archive entry. Both applySidecar variants add the
 * file's size to the entry and pass the parsed object to applySidecarObject, which accepts version
 * 1 only. writeOrigin goes the other way: it loads the stored object through sidecarForRewrite,
 * changes its own keys and writes the whole object back, so tags and other keys survive.
 */
#include "archive/ArchiveSidecar.h"

#include "archive/ArchiveFiles.h"
#include "foundation/CompactJson.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace orvanthelix {
namespace {

constexpr qsizetype MaxOriginWriteLength = 512;
constexpr qsizetype MaxApplicationReadLength = 512;
// Wider than the write limit, so a stored website of 513 to 2048 code units is still shown whole.
constexpr qsizetype MaxWebsiteReadLength = 2048;

bool isAcceptableOrigin(const QString& text)
{
    return text.size() <= MaxOriginWriteLength && !hasControlCharacter(text);
}

} // namespace

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// The count is checked before blanks and repeats are dropped, so 65 empty strings fail. Repeats
// are compared after trimming and with case: " a", "a" and "A" become "a" and "A". On failure
// output is left untouched.
bool normalizeTags(const QStringList& input, QStringList* output)
{
    if (input.size() > MaxTags)
        return false;
    QStringList tags;
    for (const QString& raw : input) {
        const QString tag = raw.trimmed();
        if (tag.size() > MaxTagLength || hasControlCharacter(tag))
            return false;
        if (!tag.isEmpty() && !tags.contains(tag))
            tags.append(tag);
    }
    if (output)
        *output = tags;
    return true;
}

namespace {

void applySidecarObject(const QJsonObject& object, CaptureArchiveEntry& entry)
{
    if (object.value(QLatin1String("version")).toInt() != 1)
        return;

    const QJsonArray tagArray = object.value(QLatin1String("tags")).toArray();
    // Too many tags, or one that normalizeTags refuses, leave entry.tags as it was; the origin and
    // step mark are still applied. Values that are not strings are skipped but count towards the
    // limit.
    if (tagArray.size() <= MaxTags) {
        QStringList strings;
        for (const QJsonValue& value : tagArray) {
            if (value.isString())
                strings.append(value.toString());
        }
        QStringList tags;
        if (normalizeTags(strings, &tags))
            entry.tags = tags;
    }
    // A hand-edited origin with a control character is not shown at all, as
    // the writers never store one.
    const auto origin = [&object](QLatin1String key, qsizetype length) {
        // Cut before the check, so a control character beyond the length limit does not hide the
        // text.
        const QString text = object.value(key).toString().left(length);
        return hasControlCharacter(text) ? QString() : text;
    };
    entry.application = origin(QLatin1String("application"), MaxApplicationReadLength);
    entry.website = origin(QLatin1String("website"), MaxWebsiteReadLength);
    entry.stepCapture = object.value(QLatin1String("stepCapture")).toBool(false);
}

} // namespace

void applySidecar(const QString& root, CaptureArchiveEntry& entry)
{
    qint64 size = -1;
    const QJsonObject object =
        readPrivateJsonObjectBelow(root, QFileInfo(sidecarPath(root, entry.id)), MaxSidecarBytes, &size);
    if (size < 0)
        return;
    entry.sizeBytes += size;
    applySidecarObject(object, entry);
}

void applySidecarContents(const os::BoundedFileContents& contents, CaptureArchiveEntry& entry)
{
    if (contents.fileSize < 0)
        return;
    // The size counts even when the contents were not read or do not parse.
    entry.sizeBytes += contents.fileSize;
    // Damaged JSON yields an empty object, whose version reads as 0, so applySidecarObject then
    // changes nothing.
    if (contents.isRead())
        applySidecarObject(QJsonDocument::fromJson(contents.data).object(), entry);
}

bool sidecarForRewrite(const QString& path, QJsonObject* object)
{
    if (!isLinkFreePath(path) || !isPlainFileSlot(path))
        return false;
    *object = QJsonObject();
    if (!QFileInfo::exists(path))
        return true;
    *object = readPrivateJsonObject(path, MaxSidecarBytes);
    // An empty object has version 0 and is refused here; only a sidecar that does not exist may
    // start from an empty one.
    return object->value(QLatin1String("version")).toInt() == 1;
}

bool writeOrigin(const QString& root, const QString& id, const QString& application, const QString& website)
{
    if (application.isEmpty() && website.isEmpty())
        return true;
    if (!isSafeArchiveRoot(root) || !isValidEntryId(id) || !isAcceptableOrigin(application)
        || !isAcceptableOrigin(website))
        return false;
    const QString path = sidecarPath(root, id);
    QJsonObject object;
    if (!sidecarForRewrite(path, &object))
        return false;
    object.insert(QLatin1String("version"), 1);
    if (!application.isEmpty())
        object.insert(QLatin1String("application"), application);
    if (!website.isEmpty())
        object.insert(QLatin1String("website"), website);
    // Keys already stored count towards the limit too. The readers are given the same bound, so a
    // larger sidecar is not written.
    if (compactJson(object).size() > MaxSidecarBytes)
        return false;
    return writePrivateJsonObject(path, object);
}

} // namespace orvanthelix
