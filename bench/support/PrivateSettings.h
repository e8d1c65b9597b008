#pragma once

#include <QSettings>
#include <QTemporaryDir>

namespace orvanthelix::bench {

// While it lives, the program's settings are an INI file in a temporary
// folder of the run's own, never the user's: what a benchmark changes or
// reads stays inside the run. Made after the application object.
class PrivateSettings {
public:
    PrivateSettings()
    {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.path());
    }

    PrivateSettings(const PrivateSettings&) = delete;
    PrivateSettings& operator=(const PrivateSettings&) = delete;

private:
    QTemporaryDir m_folder;
};

} // namespace orvanthelix::bench
