#include "platform/os/OpenWithChooser.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace orvanthelix::os {
namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
constexpr int kPortalCallTimeoutMs = 5000;

bool portalReachable(const QDBusConnection& bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(kPortalService).value())
        return true;
    return bus.interface()->activatableServiceNames().value().contains(kPortalService);
}

QString portalParent(quint64 parentWindow)
{
    if (parentWindow == 0 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return QStringLiteral("x11:%1").arg(parentWindow, 0, 16);
}

// The portal takes the file as an open descriptor, so the path never
// travels as text and names exactly the file that was checked.
bool offerThroughPortal(const QDBusConnection& bus, const QString& file, quint64 parentWindow)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const QDBusUnixFileDescriptor descriptor(fd); // keeps a duplicate
    ::close(fd);

    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                       QStringLiteral("org.freedesktop.portal.OpenURI"),
                                                       QStringLiteral("OpenFile"));
    const QVariantMap options{{QStringLiteral("ask"), true}};
    call << portalParent(parentWindow) << QVariant::fromValue(descriptor) << options;
    return bus.call(call, QDBus::Block, kPortalCallTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

bool offerThroughXdgOpen(const QString& file)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    auto process = std::make_unique<QProcess>();
    process->setProgram(opener);
    process->setArguments({file});
    // No pipes: a program the opener starts must not die writing to one.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted())
        return false;
    if (!process->waitForFinished(kOpenerWaitMs)) {
        // Left to end on its own, never killed: the program it started is the user's.
        QProcess* running = process.release();
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        return true;
    }
    return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

} // namespace

bool openWithChooser(const QString& file, quint64 parentWindow)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (portalReachable(bus))
        return offerThroughPortal(bus, file, parentWindow);
    return offerThroughXdgOpen(file);
}

} // namespace orvanthelix::os
