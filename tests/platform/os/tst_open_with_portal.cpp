// Files offered through the desktop portal: a private session bus on which
// a stand-in portal answers, on a thread of its own.

#include "support/TestMain.h"

#include "platform/os/OpenWithChooser.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <memory>

using namespace orvanthelix;

namespace {

// A session bus of its own: no service activation, so no real portal starts.
const char kBusConfig[] =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>session</type>\n"
    "  <listen>unix:dir=%1</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
    "    <allow eavesdrop=\"true\"/>\n"
    "    <allow own=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

// One call the stand-in portal received.
struct PortalCall {
    // Empty when the caller named no parent.
    QString parentWindow;
    QString file; // what the passed descriptor names
    QVariantMap options;
};

} // namespace

// Answers OpenURI.OpenFile like the portal, refusing files named "refused.png".
class StandInPortal final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")

public:
    // Called from the test thread while OpenFile() appends on the portal's thread, hence the lock
    // and the returned copy.
    QList<PortalCall> calls() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_calls;
    }

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString& parentWindow, const QDBusUnixFileDescriptor& fd, const QVariantMap& options)
    {
        // The link under /proc/self/fd names the open file behind the descriptor. It is read
        // during the call, while the descriptor is still held.
        const QString file =
            QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd.fileDescriptor())).symLinkTarget();
        {
            // Recorded before the refusal is decided, so refused offers show up in calls() too.
            const QMutexLocker lock(&m_mutex);
            m_calls.append({parentWindow, file, options});
        }
        if (QFileInfo(file).fileName() == QLatin1String("refused.png"))
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("refused"));
        // Qt D-Bus ignores this value once an error reply has been sent. For accepted files no
        // Response signal follows, so the method's reply is all that the chooser gets.
        return QDBusObjectPath("/org/freedesktop/portal/desktop/request/1/t");
    }

private:
    mutable QMutex m_mutex;
    QList<PortalCall> m_calls;
};

namespace {

class PortalThread final : public QThread {
public:
    explicit PortalThread(QString address)
        : m_address(std::move(address))
    {
        start();
        m_ready.acquire();
    }
    ~PortalThread() override
    {
        // The event loop must end and run() must return before the members go, since destroying a
        // running QThread is fatal.
        quit();
        wait();
    }
    bool registered() const { return m_registered; }
    QList<PortalCall> calls() const
    {
        const StandInPortal* portal = m_portal.load();
        return portal ? portal->calls() : QList<PortalCall>();
    }

protected:
    void run() override
    {
        // Created inside run() so that it belongs to this thread and its slots run in the loop
        // below.
        StandInPortal portal;
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("portal"));
        // The object is exported before the name is claimed, so whoever finds the name also finds
        // the object. If the export fails, the name is not claimed.
        m_registered = bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                          QDBusConnection::ExportAllSlots)
                       && bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
        m_portal = &portal;
        // Releasing after both writes lets the waiting constructor's thread read m_registered
        // without a lock.
        m_ready.release();
        exec();
        // The portal lives on this stack, so the pointer is cleared before it goes; calls() then
        // returns an empty list.
        m_portal = nullptr;
        bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }

private:
    QString m_address;
    QSemaphore m_ready;
    std::atomic<StandInPortal*> m_portal = nullptr;
    bool m_registered = false;
};

// Offers files through a chooser and waits for its end.
bool offered(const QStringList& files, quint64 parentWindow)
{
    os::OpenWithChooser chooser;
    QSignalSpy finished(&chooser, &os::OpenWithChooser::finished);
    chooser.offer(files, parentWindow);
    // The spy's wait() notices only signals that arrive while it runs, so finished must come after
    // offer() has returned. No signal within ten seconds counts as false, like a reported failure.
    return finished.wait(10000) && finished.at(0).at(0).toBool();
}

} // namespace

// The tests share one portal, whose list of calls grows through the run. The expected counts
// therefore depend on the order in which the tests are declared.
class OpenWithPortalTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void filesGoToThePortalsChooser();
    void aRefusedOfferIsAFailure();

private:
    QProcess m_bus;
    std::unique_ptr<PortalThread> m_portal;
    QString m_openerLog;
};

void OpenWithPortalTest::initTestCase()
{
    // The file serves only to create the folder in which the bus puts its socket.
    const QString folder = QFileInfo(test::writeTemporaryFile(QStringLiteral("bus/.keep"), {})).absolutePath();
    const QString config = test::writeTemporaryFile(QStringLiteral("bus/session.conf"),
                                                    QString::fromLatin1(kBusConfig).arg(folder).toUtf8());
    // With --nofork the daemon stays this process's child, so terminate() reaches it. With
    // --print-address it writes its address to standard output, where the first line is read.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    QVERIFY2(m_bus.waitForReadyRead(10000), "dbus-daemon did not start");
    const QByteArray address = m_bus.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    // Set before the first offer, because session bus connections take their address from this
    // variable.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    // An xdg-open that would tell if the offer took the other road.
    const QString bin = test::installStandInProgram(QStringLiteral("xdg-open"),
                                                    QStringLiteral("tests/platform/windows/fake-xdg-open.sh"));
    QVERIFY(!bin.isEmpty());
    // The tests never create this file; its absence later shows that xdg-open was not run.
    m_openerLog = bin + QStringLiteral("/opener.log");
    qputenv("ORVANTHELIX_FAKE_OPENER_LOG", QFile::encodeName(m_openerLog));

    m_portal = std::make_unique<PortalThread>(QString::fromUtf8(address));
    QVERIFY(m_portal->registered());
}

void OpenWithPortalTest::cleanupTestCase()
{
    // The portal leaves the bus while the daemon is still running.
    m_portal.reset();
    m_bus.terminate();
    m_bus.waitForFinished(5000);
}

void OpenWithPortalTest::filesGoToThePortalsChooser()
{
    // The space and the dollar sign would show up in the recorded path if the name were altered on
    // its way.
    const QString file = test::writeTemporaryFile(QStringLiteral("files/a b$c.png"), "png");
    QVERIFY(offered({file}, 0));
    QVERIFY(offered({file}, 0x2a00007));

    const QList<PortalCall> calls = m_portal->calls();
    QCOMPARE(calls.size(), 2);
    for (const PortalCall& call : calls) {
        // The descriptor's link gives the resolved path, so the expected path must have its
        // symbolic links resolved as well.
        QCOMPARE(call.file, QFileInfo(file).canonicalFilePath());
        QCOMPARE(call.options.value(QStringLiteral("ask")), QVariant(true));
        // A parent is named only to a window system the portal knows.
        QCOMPARE(call.parentWindow, QString());
    }
    QVERIFY(!QFileInfo::exists(m_openerLog));
}

void OpenWithPortalTest::aRefusedOfferIsAFailure()
{
    const QString file = test::writeTemporaryFile(QStringLiteral("files/refused.png"), "png");
    QVERIFY(!offered({file}, 0));
    // Two calls from the test before and the refused one. The refusal is final: the missing log
    // shows no second attempt through xdg-open.
    QCOMPARE(m_portal->calls().size(), 3);
    QVERIFY(!QFileInfo::exists(m_openerLog));
}

ORVANTHELIX_TEST_MAIN(OpenWithPortalTest)
#include "tst_open_with_portal.moc"
