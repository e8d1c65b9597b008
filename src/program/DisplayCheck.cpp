/*
 * Predicts from the arguments, the environment and the plug-in metadata whether Qt could reach a
 * display, without making an application object. missingDisplayReason collects the requested
 * platform names and the installed ones, takes the first requested name that is installed and then
 * looks at its display: xcb by a connection attempt, wayland by its environment variable. For
 * other platforms an installed plug-in is enough. withoutGuiOptions is independent of this and
 * only filters a list.
 */
#include "program/DisplayCheck.h"

#include "platform/os/x11/X11Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>

namespace orvanthelix {

namespace {

// A Qt option's value: "-name value" or "--name value", as QGuiApplication reads them.
QString optionValue(const QStringList& arguments, QLatin1String name)
{
    // Stops one short of the end, since an option without a following argument has no value. The
    // first match is returned.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        // One dash is cut from the double form so that a single comparison serves both:
        // "--platform" becomes "-platform", 9 characters, one more than the name.
        const QStringView bare = argument.startsWith(QLatin1String("--")) ? QStringView(argument).mid(1) : argument;
        if (bare.size() == name.size() + 1 && bare.startsWith(QLatin1Char('-')) && bare.mid(1) == name)
            return arguments.at(i + 1);
    }
    return QString();
}

// The plug-ins Qt will try, in order: "-platform" on the command line, else
// QT_QPA_PLATFORM (which may list fallbacks, "wayland;xcb"), else this
// build's default (xcb). Options after ":" do not name the plug-in.
QStringList requestedPlatforms(const QStringList& arguments)
{
    QString requested = optionValue(arguments, QLatin1String("platform"));
    if (requested.isEmpty())
        requested = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (requested.isEmpty())
        requested = QStringLiteral("xcb");
    // "wayland:a;xcb" gives "wayland" and "xcb", still in the order of preference.
    QStringList platforms;
    for (const QString& entry : requested.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        platforms.append(entry.section(QLatin1Char(':'), 0, 0));
    return platforms;
}

// The folders Qt searches for platform plug-ins, as QGuiApplication does.
QStringList platformPluginFolders(const QStringList& arguments)
{
    // The order of the folders does not affect the check, because installedPlatforms merges and
    // sorts the names it finds in them.
    QStringList folders;
    const QString fromArgument = optionValue(arguments, QLatin1String("platformpluginpath"));
    if (!fromArgument.isEmpty())
        folders.append(fromArgument);
    const QString fromEnvironment = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!fromEnvironment.isEmpty())
        folders.append(fromEnvironment);
    for (const QString& root : qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts))
        folders.append(root + QStringLiteral("/platforms"));
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return folders;
}

// The names the installed platform plug-ins answer to, read from their
// metadata without loading any of them.
QStringList installedPlatforms(const QStringList& folders)
{
    QStringList keys;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files)) {
            // A file that is no Qt plug-in has empty metadata; the lookups below then end in an
            // empty array and the file adds nothing.
            const QJsonObject metaData = QPluginLoader(dir.filePath(file)).metaData();
            for (const QJsonValue key : metaData.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray()) {
                // Lower case here matches the lower-cased candidate in missingDisplayReason, so
                // the case of a requested name does not matter.
                const QString name = key.toString().toLower();
                if (!name.isEmpty() && !keys.contains(name))
                    keys.append(name);
            }
        }
    }
    keys.sort();
    return keys;
}

} // namespace

QStringList withoutGuiOptions(const QStringList& arguments)
{
    // These options take the following argument as their value, so both have to go; a value left
    // behind would later be read as a file to open.
    static const QStringList withValue{QStringLiteral("platform"), QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"), QStringLiteral("display"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"), QStringLiteral("qwindowtitle"),
        QStringLiteral("style"), QStringLiteral("stylesheet"), QStringLiteral("session")};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--")) {
            // Copied with the separator itself, so that names after it that look like options stay
            // positional for the next parser.
            kept += arguments.mid(i);
            break;
        }
        // "--style" and "-style" both become "style". An argument without a dash gives an empty
        // name, which matches no option and is kept.
        const QString bare = argument.startsWith(QLatin1String("--")) ? argument.mid(2)
            : argument.startsWith(QLatin1Char('-'))                   ? argument.mid(1)
                                                                      : QString();
        // Index 0, the program's name, is never dropped. "-platform offscreen a.png" loses its
        // first two arguments and keeps the third; a listed option at the very end has no value
        // and stays.
        if (i > 0 && withValue.contains(bare) && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        // This option has no value, so the argument after it is kept.
        if (i > 0 && bare == QLatin1String("reverse"))
            continue;
        kept.append(argument);
    }
    return kept;
}

QString missingDisplayReason(const QStringList& arguments)
{
    const QStringList requested = requestedPlatforms(arguments);
    const QStringList installed = installedPlatforms(platformPluginFolders(arguments));
    QString platform;
    // With "wayland;xcb" requested and only xcb installed, the result is xcb, and only its display
    // is checked.
    for (const QString& candidate : requested) {
        if (installed.contains(candidate.toLower())) {
            platform = candidate.toLower();
            break;
        }
    }
    // Qt would abort the process here.
    if (platform.isEmpty()) {
        // value(0) gives an empty text when the request held nothing but separators, where first()
        // would not be allowed.
        return QCoreApplication::translate("QObject", "Das Qt-Plattform-Plug-in „%1“ ist nicht installiert (vorhanden: %2).")
            .arg(requested.value(0), installed.join(QStringLiteral(", ")));
    }
    if (platform == QLatin1String("xcb")) {
        QString error;
        return os::x11::X11Connection::open(QByteArray(), &error) ? QString() : error;
    }
    // The prefix covers names such as "wayland-egl" as well. Only the variable is looked at; no
    // connection is tried.
    if (platform.startsWith(QLatin1String("wayland")) && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QCoreApplication::translate("QObject", "Es ist kein Wayland-Display angegeben (WAYLAND_DISPLAY ist leer).");
    return QString();
}

} // namespace orvanthelix
