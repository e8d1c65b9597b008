#include "platform/os/OpenWithChooser.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace orvanthelix::os {
namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");

QString portalParent(quint64 parentWindow)
{
    if (parentWindow == 0 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return QStringLiteral("x11:%1").arg(parentWindow, 0, 16);
}

} // namespace

OpenWithChooser::OpenWithChooser(QObject* parent)
    : QObject(parent)
    , m_openerWait(new QTimer(this))
{
    m_openerWait->setObjectName(QStringLiteral("openerWait"));
    m_openerWait->setSingleShot(true);
    m_openerWait->setInterval(kOpenerWaitMs);
    connect(m_openerWait, &QTimer::timeout, this, [this] { openerEnded(true); });
}

OpenWithChooser::~OpenWithChooser()
{
    // An opener still running belongs to the program it started: left to end.
    if (m_opener) {
        m_opener->disconnect(this);
        m_opener->setParent(nullptr);
        connect(m_opener, &QProcess::finished, m_opener, &QObject::deleteLater);
    }
}

void OpenWithChooser::offer(const QStringList& files, quint64 parentWindow)
{
    if (!m_files.isEmpty() || m_ended)
        return;
    m_files = files;
    m_parentWindow = parentWindow;
    // From the event loop, so that the caller has connected to finished.
    QTimer::singleShot(0, this, &OpenWithChooser::offerNext);
}

void OpenWithChooser::offerNext()
{
    if (m_ended)
        return;
    if (m_next >= m_files.size())
        return end(true, QString());
    const QString file = m_files.at(m_next++);
    if (!m_portalMissing && QDBusConnection::sessionBus().isConnected())
        offerThroughPortal(file);
    else
        offerThroughXdgOpen(file);
}

// The portal takes the file as an open descriptor, so the path never
// travels as text and names exactly the file that was checked.
void OpenWithChooser::offerThroughPortal(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return end(false, file);
    const QDBusUnixFileDescriptor descriptor(fd); // keeps a duplicate
    ::close(fd);

    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
    const QVariantMap options{{QStringLiteral("ask"), true}};
    call << portalParent(m_parentWindow) << QVariant::fromValue(descriptor) << options;
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kPortalCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, file](QDBusPendingCallWatcher* answered) { portalAnswered(answered, file); });
}

void OpenWithChooser::portalAnswered(QDBusPendingCallWatcher* call, const QString& file)
{
    call->deleteLater();
    if (!call->isError())
        return offerNext();
    // No portal on this bus, nor one the bus can start: the opener serves.
    if (call->error().type() == QDBusError::ServiceUnknown) {
        m_portalMissing = true;
        return offerThroughXdgOpen(file);
    }
    end(false, file);
}

void OpenWithChooser::offerThroughXdgOpen(const QString& file)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty())
        return end(false, file);
    m_opener = new QProcess(this);
    m_opener->setProgram(program);
    m_opener->setArguments({file});
    // No pipes: a program the opener starts must not die writing to one.
    m_opener->setStandardInputFile(QProcess::nullDevice());
    m_opener->setStandardOutputFile(QProcess::nullDevice());
    m_opener->setStandardErrorFile(QProcess::nullDevice());
    connect(m_opener, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        openerEnded(status == QProcess::NormalExit && code == 0);
    });
    connect(m_opener, &QProcess::errorOccurred, this, [this, file](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            openerEnded(false);
    });
    m_failedFileOfOpener = file;
    m_opener->start();
    m_openerWait->start();
}

void OpenWithChooser::openerEnded(bool succeeded)
{
    QProcess* opener = std::exchange(m_opener, nullptr);
    if (!opener)
        return;
    m_openerWait->stop();
    opener->disconnect(this);
    if (opener->state() == QProcess::NotRunning) {
        opener->deleteLater();
    } else {
        // Past its time: it has done its part, and ends by itself.
        opener->setParent(nullptr);
        connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    }
    if (!succeeded)
        return end(false, m_failedFileOfOpener);
    offerNext();
}

void OpenWithChooser::end(bool offered, const QString& failedFile)
{
    if (std::exchange(m_ended, true))
        return;
    Q_EMIT finished(offered, failedFile);
}

} // namespace orvanthelix::os
