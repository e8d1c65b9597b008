// The accessibility client with its default worker program, the real one
// beside the test, on a private X server and accessibility bus: the window
// of accessible rows of another process is answered with its elements and
// its scroll viewport, under the same ids each time. Run once at 100 % and
// once with QT_SCALE_FACTOR=1.5 in every process.

#include "support/AccessibilityBus.h"
#include "support/TestMain.h"

#include "capture/identity/AccessibleRegionKind.h"
#include "platform/os/ActiveBackend.h"
#include "platform/windows/ElementAccessibilityService.h"
#include "platform/windows/probe/ScrollProbe.h"
#include "platform/windows/probe/WindowIdentity.h"
#include "worker/AccessibleRegions.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <cmath>

using namespace orvanthelix;

namespace {

constexpr int kWaitMs = 20000;
const QRect kClient(100, 80, 400, 300); // the window's logical geometry
constexpr int kRows = 30; // of 24 px: taller than the window, so it scrolls

QStringList regionIds(const AccessibleRegionSnapshot& snapshot)
{
    QStringList ids;
    for (const AccessibleRegion& region : snapshot.regions)
        ids.append(region.id);
    return ids;
}

} // namespace

class WorkerAtspiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void theWorkerAnswersTheWindow();

private:
    AccessibleRegionSnapshots resolve(const QString& requestId, const WindowIdentity& identity);

    test::AccessibilityBus m_bus;
    test::AccessibleWindowProcess m_window;
    windows::ElementAccessibilityService m_service;
};

void WorkerAtspiTest::initTestCase()
{
    QCOMPARE(os::activeBackend().name(), QStringLiteral("x11"));
    QVERIFY(QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/orvanthelix-uia-worker")).isExecutable());
    QVERIFY(m_bus.open());
    QVERIFY(m_window.start(kClient, kRows));
    QVERIFY(m_bus.waitUntilRegistered(m_window.pid()));
    // A worker under the sanitizers, on a loaded machine, starts slowly; its
    // own budget still ends its run.
    m_service.setTimeLimit(kWaitMs);
}

AccessibleRegionSnapshots WorkerAtspiTest::resolve(const QString& requestId, const WindowIdentity& identity)
{
    QSignalSpy resolved(&m_service, &windows::ElementAccessibilityService::resolved);
    m_service.resolve(requestId, {identity}, true, true, true);
    if (!resolved.wait(kWaitMs) || resolved.at(0).at(0).toString() != requestId)
        return {};
    return resolved.at(0).at(1).value<AccessibleRegionSnapshots>();
}

void WorkerAtspiTest::theWorkerAnswersTheWindow()
{
    const WindowIdentity identity = windows::windowIdentity(m_window.handle());
    QVERIFY(isValidWindowIdentity(identity));
    // Both processes read the scale of Qt's screens.
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    QCOMPARE(identity.dpi, int(std::lround(96 * scale)));

    const AccessibleRegionSnapshots first = resolve(QStringLiteral("first"), identity);
    QCOMPARE(first.size(), 1);
    QCOMPARE(first[0].identity, identity);
    QVERIFY(!first[0].regions.isEmpty());
    for (const AccessibleRegion& region : first[0].regions) {
        QCOMPARE(region.kind, int(AccessibleRegionKind::Element));
        QVERIFY2(region.bounds.width() >= 8 && region.bounds.height() >= 8, qPrintable(region.id));
        QVERIFY(identity.frame.contains(region.bounds));
        QVERIFY(region.id.startsWith(windows::regionIdPrefix(identity)));
    }
    QCOMPARE(first[0].website, QString()); // not a browser

    const windows::ScrollProbe probe = windows::probeScrollWindow(windowIdText(identity.handle), false);
    QVERIFY(!probe.viewport.isNull());
    QCOMPARE(first[0].viewport, probe.viewport);

    const AccessibleRegionSnapshots second = resolve(QStringLiteral("second"), identity);
    QCOMPARE(second.size(), 1);
    QCOMPARE(regionIds(second[0]), regionIds(first[0]));
}

ORVANTHELIX_TEST_MAIN(WorkerAtspiTest)
#include "tst_worker_atspi.moc"
