/*
 * Keeps named background presets in one JSON file and changes them in a read, edit, write cycle.
 * Storing and removing pass their edit to changePresets, which takes the lock, reads the checked
 * list, runs the edit on that copy and writes it back only if the edit answers Done. The read and
 * write functions take no lock themselves. A file that fails its checks is not overwritten by a
 * change, because the cycle stops at the read.
 */
#include "editor/BackgroundPresetFile.h"

#include "foundation/BoundedFileRead.h"
#include "foundation/SaveFileCommit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <functional>

namespace orvanthelix {
namespace {

const QString NameKey = QStringLiteral("name");
const QString StyleKey = QStringLiteral("style");

// Tried once without waiting; a lock left by a process that is gone is
// taken over by QLockFile's stale-lock rule. Released when it goes out of
// scope, on every path.
class PresetFileLock {
public:
    explicit PresetFileLock(const QString& path)
        : m_lock(path + QStringLiteral(".lock"))
    {
        m_locked = m_lock.tryLock(0);
    }

    bool isLocked() const { return m_locked; }

private:
    QLockFile m_lock;
    bool m_locked = false;
};

// Under the file's lock: reads the list, lets edit change it and writes it
// back when edit answers Done.
PresetFileChange changePresets(const QString& path, QJsonArray* written,
    const std::function<PresetFileChange(QJsonArray&)>& edit)
{
    // Held until the function returns, so the read and the write belong together. Otherwise two
    // panels adding a preset at the same time could each write back their own list, and one
    // addition would be lost.
    const PresetFileLock lock(path);
    if (!lock.isLocked())
        return PresetFileChange::Locked;
    QJsonArray presets;
    if (!readBackgroundPresets(path, presets))
        return PresetFileChange::ReadFailed;
    const PresetFileChange edited = edit(presets);
    if (edited != PresetFileChange::Done)
        return edited;
    if (!writeBackgroundPresets(path, presets))
        return PresetFileChange::WriteFailed;
    if (written)
        *written = presets;
    return PresetFileChange::Done;
}

} // namespace

QString defaultBackgroundPresetFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/background-presets.json");
}

bool readBackgroundPresets(const QString& path, QJsonArray& presets)
{
    presets = QJsonArray();
    if (!QFileInfo::exists(path))
        return true;

    const os::BoundedFileContents contents = os::readBoundedFile(path, maxBackgroundPresetFileBytes);
    if (!contents.isRead())
        return false;

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(contents.data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject top = document.object();
    const QJsonValue version = top.value(QLatin1String("version"));
    const QJsonValue list = top.value(QLatin1String("presets"));
    if (!version.isDouble() || version.toDouble() != 1 || !list.isArray())
        return false;
    const QJsonArray entries = list.toArray();
    if (entries.size() > maxBackgroundPresets)
        return false;

    QSet<QString> names;
    for (const QJsonValue& entry : entries) {
        // An entry that is not an object becomes an empty one here, so its missing name fails the
        // check below.
        const QJsonObject object = entry.toObject();
        const QString name = object.value(NameKey).toString();
        // The name is trimmed only for the blank test. Length and uniqueness use it as stored, so
        // "A" and "A " are two names. One bad entry rejects the whole list.
        if (name.trimmed().isEmpty() || name.size() > maxBackgroundPresetNameLength || names.contains(name)
            || !object.value(StyleKey).isObject())
            return false;
        names.insert(name);
    }
    presets = entries;
    return true;
}

qsizetype indexOfBackgroundPreset(const QJsonArray& presets, const QString& name)
{
    for (qsizetype i = 0; i < presets.size(); ++i) {
        if (presets.at(i).toObject().value(NameKey).toString() == name)
            return i;
    }
    return -1;
}

bool writeBackgroundPresets(const QString& path, const QJsonArray& presets)
{
    const QJsonObject top{{QStringLiteral("version"), 1}, {QStringLiteral("presets"), presets}};
    const QByteArray bytes = QJsonDocument(top).toJson(QJsonDocument::Compact);
    // Tested against the same limit as the read, so a list too large to be read back is not
    // written.
    if (bytes.size() > maxBackgroundPresetFileBytes)
        return false;

    QSaveFile file(path);
    // When no temporary file can be created beside the target, open fails instead of overwriting
    // the old file in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Permissions are narrowed before the first byte goes in. A short write counts as a failure.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file);
}

PresetFileChange storeBackgroundPreset(const QString& path, const QString& name, const QJsonObject& style,
    QJsonArray* written)
{
    // Must come before changePresets: the lock file sits beside the preset file, so in a folder
    // that does not exist locking would fail and be reported as Locked.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return PresetFileChange::FolderFailed;
    return changePresets(path, written, [&](QJsonArray& presets) {
        const QJsonObject entry{{NameKey, name}, {StyleKey, style}};
        const qsizetype existing = indexOfBackgroundPreset(presets, name);
        // The name is looked up before the limit is tested, so with 32 presets an existing one can
        // still be replaced, while a new name gets LimitReached.
        if (existing >= 0)
            presets.replace(existing, entry);
        else if (presets.size() >= maxBackgroundPresets)
            return PresetFileChange::LimitReached;
        else
            presets.append(entry);
        return PresetFileChange::Done;
    });
}

PresetFileChange removeBackgroundPreset(const QString& path, const QString& name, QJsonArray* written)
{
    return changePresets(path, written, [&](QJsonArray& presets) {
        const qsizetype existing = indexOfBackgroundPreset(presets, name);
        if (existing < 0)
            return PresetFileChange::NotFound;
        presets.removeAt(existing);
        return PresetFileChange::Done;
    });
}

} // namespace orvanthelix
