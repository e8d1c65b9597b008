/*
 * Points this process's XDG variables and the default QSettings paths into a temporary folder. The
 * order is template, folder, environment, settings paths; a failure in one of the checked steps
 * gives null and drops the folder, while variables already set keep their new values.
 */
#include "program/SmokeTestProfile.h"

#include "foundation/TemporaryFolder.h"

#include <QDir>
#include <QSettings>

namespace orvanthelix {

SmokeTestProfile::SmokeTestProfile(const QString& folderTemplate)
    : m_folder(folderTemplate)
{
}

QString SmokeTestProfile::entry(const char* name) const
{
    return m_folder.filePath(QString::fromLatin1(name));
}

std::unique_ptr<SmokeTestProfile> SmokeTestProfile::create()
{
    const QString folderTemplate = temporaryFolderTemplate(QStringLiteral("orvanthelix-smoke-XXXXXX"));
    if (folderTemplate.isEmpty())
        return nullptr;
    // std::make_unique cannot reach the private constructor.
    std::unique_ptr<SmokeTestProfile> profile(new SmokeTestProfile(folderTemplate));
    if (!profile->m_folder.isValid())
        return nullptr;
    for (const auto& [variable, name] : {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CONFIG_HOME", "config"},
             std::pair{"XDG_CACHE_HOME", "cache"}}) {
        if (!qputenv(variable, profile->entry(name).toUtf8()))
            return nullptr;
    }
    // Qt falls back to a runtime folder in the temporary folder, outside
    // the profile, when the session has none; it must be private.
    const QString runtime = profile->entry("runtime");
    // Only this entry is created here; the three above are just named in the environment.
    if (!QDir().mkdir(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || !qputenv("XDG_RUNTIME_DIR", runtime.toUtf8()))
        return nullptr;
    // setPath does not affect QSettings objects that already exist, so create must run before the
    // first one.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile->entry("config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, profile->entry("system-config"));
    return profile;
}

} // namespace orvanthelix
