#include "program/DisplayCheck.h"

#include "platform/os/x11/X11Connection.h"

#include <QCoreApplication>

namespace orvanthelix {

namespace {

// The plug-in Qt will load: "-platform" on the command line, else
// QT_QPA_PLATFORM, else this build's default (xcb).
QString chosenPlatform(const QStringList& arguments)
{
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--"))
            break;
        if (arguments.at(i) == QLatin1String("-platform"))
            return arguments.at(i + 1);
    }
    const QString fromEnvironment = qEnvironmentVariable("QT_QPA_PLATFORM");
    return fromEnvironment.isEmpty() ? QStringLiteral("xcb") : fromEnvironment;
}

} // namespace

QString missingDisplayReason(const QStringList& arguments)
{
    // QT_QPA_PLATFORM may list fallbacks ("wayland;xcb"): the first decides.
    const QString platform = chosenPlatform(arguments).section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0);
    if (platform == QLatin1String("xcb")) {
        QString error;
        return os::x11::X11Connection::open(QByteArray(), &error) ? QString() : error;
    }
    if (platform.startsWith(QLatin1String("wayland")) && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QCoreApplication::translate("QObject", "Es ist kein Wayland-Display angegeben (WAYLAND_DISPLAY ist leer).");
    return QString();
}

} // namespace orvanthelix
