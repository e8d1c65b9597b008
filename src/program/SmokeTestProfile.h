#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace orvanthelix {

// The throw-away profile of a smoke-test run, made before the application
// object: a temporary folder whose "data", "config" and "cache" entries
// become the XDG base folders of this process, "runtime" its runtime
// folder, with the settings as INI files below "config". Qt's test mode of the standard paths is not used: it
// would move every location below ~/.qttest, outside the profile. The
// folder and all it holds go with the object.
class SmokeTestProfile {
public:
    // Null when the folder or the environment cannot be set up.
    static std::unique_ptr<SmokeTestProfile> create();

    QString path() const { return m_folder.path(); }
    QString dataDirectory() const { return entry("data"); }

private:
    explicit SmokeTestProfile(const QString& folderTemplate);
    QString entry(const char* name) const;

    QTemporaryDir m_folder;
};

} // namespace orvanthelix
