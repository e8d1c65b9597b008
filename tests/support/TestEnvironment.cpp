/*
 * Gives a test process its own temporary folder and points its environment and Qt's global
 * defaults there. prepareProcess creates the folder and stores its path in privateRoot(), from
 * which the settings path and the file helpers build theirs, so it has to run first, before
 * QApplication reads the environment. prepareApplication then sets the process-wide Qt defaults.
 * The folder goes away at normal exit.
 */
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QImageReader>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace orvanthelix::test {
namespace {

std::string& privateRoot()
{
    static std::string root;
    return root;
}

void removePrivateRoot()
{
    std::error_code ignored;
    if (!privateRoot().empty())
        std::filesystem::remove_all(privateRoot(), ignored);
}

} // namespace

void prepareProcess(const char* offscreenScreensJson)
{
    // The application object does not exist yet, so plain C++ and POSIX here.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanthelix-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so from here on pattern names the real folder.
    if (!mkdtemp(pattern.data()))
        std::abort();
    privateRoot() = pattern;
    // Registered after privateRoot() built its static string: exit handlers and static destructors
    // run in reverse order, so the string still exists when the folder is removed.
    std::atexit(removePrivateRoot);

    const std::string home = pattern + "/home";
    const std::string runtime = pattern + "/runtime";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // With these unset, lookups fall back to folders below the new HOME.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        unsetenv(name);

    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // A prefix test: unset, empty, "offscreen" and "offscreen:configfile=a" all count, while "xcb"
    // leaves the platform as it is.
    const bool offscreen = !platform || !*platform || std::string(platform).rfind("offscreen", 0) == 0;
    if (offscreen && offscreenScreensJson) {
        const std::string config = pattern + "/screens.json";
        FILE* file = std::fopen(config.c_str(), "w");
        if (!file)
            std::abort();
        std::fputs(offscreenScreensJson, file);
        std::fclose(file);
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    } else if (offscreen) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
}

void prepareApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orvanthelix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvanthelix"));
    QStandardPaths::setTestModeEnabled(true);

    QSettings::setDefaultFormat(QSettings::IniFormat);
    // Only QSettings objects created later use this path. With the names set above, a default one
    // lands in settings/Orvanthelix/Orvanthelix.ini below the private folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsPath());

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QImageReader::setAllocationLimit(256);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
}

QString sourceDir()
{
    const QString fromEnvironment = qEnvironmentVariable("ORVANTHELIX_SOURCE_DIR");
    return fromEnvironment.isEmpty() ? QDir::currentPath() : fromEnvironment;
}

QString settingsPath()
{
    return QString::fromStdString(privateRoot()) + QStringLiteral("/settings");
}

QString writeTemporaryFile(const QString& name, const QByteArray& contents)
{
    const QString path = QString::fromStdString(privateRoot()) + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        return {};
    return path;
}

QString installStandInProgram(const QString& program, const QString& scriptPath)
{
    const QString folder = QString::fromStdString(privateRoot()) + QStringLiteral("/stand-ins");
    const QString installed = folder + QLatin1Char('/') + program;
    // QFile::copy does not overwrite, so installing the same program name twice in one process
    // returns an empty string.
    if (!QDir().mkpath(folder) || !QFile::copy(sourceDir() + QLatin1Char('/') + scriptPath, installed)
        || !QFile::setPermissions(installed, QFile::ReadOwner | QFile::ExeOwner))
        return {};
    qputenv("PATH", QFile::encodeName(folder) + ':' + qgetenv("PATH"));
    return folder;
}

} // namespace orvanthelix::test
