// The platform factory's record and the services that say what they cannot
// do yet.

#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "platform/windows/PlatformServices.h"

#include <QSignalSpy>

using namespace orvanthelix;

namespace {

const char kNotAvailable[] = "Diese Windows-Aufnahmeart ist noch nicht verfügbar.";

CaptureRequest request(const QString& id, CaptureMode mode)
{
    CaptureRequest request;
    request.id = id;
    request.mode = int(mode);
    return request;
}

} // namespace

class PlatformServicesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void recordDiesInReverseFieldOrder();
    void captureRefusesEveryRequestFromTheEventLoop();
    void gamingPrepareEndsInOneRefusal();
    void gamingEnvironmentRefusesToArm();
    void shortcutsCannotBeEnabled();
    void autostartIsNotAvailable();

private:
    PlatformServices m_services;
};

void PlatformServicesTest::init()
{
    test::installFakeDesktop();
    m_services = createPlatformServices();
}

void PlatformServicesTest::recordDiesInReverseFieldOrder()
{
    auto services = std::make_unique<PlatformServices>(createPlatformServices());
    QVERIFY(services->capture && services->shortcuts && services->desktop && services->autostart
            && services->gamingRecorder && services->gamingEnvironment);
    const std::weak_ptr<AutostartProvider> autostart = services->autostart;

    QStringList order;
    const auto log = [&](QObject* object, const QString& name) {
        QVERIFY(!object->parent());
        connect(object, &QObject::destroyed, this, [&order, name, &autostart] {
            order.append(name);
            if (name == QLatin1String("desktop") && autostart.expired())
                order.append(QStringLiteral("(autostart gone)"));
        });
    };
    log(services->capture.get(), QStringLiteral("capture"));
    log(services->shortcuts.get(), QStringLiteral("shortcuts"));
    log(services->desktop.get(), QStringLiteral("desktop"));
    log(services->gamingRecorder.get(), QStringLiteral("recorder"));
    log(services->gamingEnvironment.get(), QStringLiteral("environment"));

    services.reset();
    QCOMPARE(order, (QStringList{QStringLiteral("environment"), QStringLiteral("recorder"), QStringLiteral("desktop"),
                                 QStringLiteral("(autostart gone)"), QStringLiteral("shortcuts"),
                                 QStringLiteral("capture")}));
}

void PlatformServicesTest::captureRefusesEveryRequestFromTheEventLoop()
{
    CaptureService& capture = *m_services.capture;
    const CaptureCapabilities capabilities = capture.capabilities();
    QCOMPARE(capabilities.backend, QStringLiteral("fake"));
    QCOMPARE(capabilities.platform, QStringLiteral("linux"));
    const int unavailable = int(CaptureAvailability::Unavailable);
    for (int availability : {capabilities.systemPicker, capabilities.windowOrRegion, capabilities.region,
                             capabilities.colorPicker, capabilities.selectionTools})
        QCOMPARE(availability, unavailable);
    QVERIFY(!capture.isRecordingVideo());

    QSignalSpy completed(&capture, &CaptureService::completed);
    capture.capture(request(QString(), CaptureMode::Region));
    capture.capture(request(QStringLiteral("a"), CaptureMode::FullScreen));
    capture.capture(request(QStringLiteral("a"), CaptureMode::Region)); // id used
    capture.capture(request(QStringLiteral("b"), CaptureMode::ColorPick));
    QCOMPARE(completed.size(), 0);
    QTRY_COMPARE(completed.size(), 2);
    QTest::qWait(20);
    QCOMPARE(completed.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(completed.at(i).at(0).toString(), i == 0 ? QStringLiteral("a") : QStringLiteral("b"));
        const auto outcome = completed.at(i).at(1).value<CaptureOutcome>();
        QCOMPARE(outcome.status, int(OutcomeStatus::Failed));
        QCOMPARE(outcome.reason, int(OutcomeReason::Unsupported));
        QCOMPARE(outcome.message, QString::fromUtf8(kNotAvailable));
        QVERIFY(outcome.image.isNull());
    }
}

void PlatformServicesTest::gamingPrepareEndsInOneRefusal()
{
    GamingRecordingService& recorder = *m_services.gamingRecorder;
    QVERIFY(!recorder.capabilities().available);
    QSignalSpy completed(&recorder, &GamingRecordingService::completed);
    QSignalSpy stateChanged(&recorder, &GamingRecordingService::stateChanged);
    QSignalSpy prepared(&recorder, &GamingRecordingService::prepared);

    recorder.prepare(GamingRecordingOptions());
    QTest::qWait(20);
    QCOMPARE(completed.size(), 1);
    const auto outcome = completed.at(0).at(0).value<VideoRecordingOutcome>();
    QCOMPARE(outcome.status, 2);
    QCOMPARE(outcome.reason, 4);
    QCOMPARE(outcome.message,
             QString::fromUtf8("Ein gewähltes Gaminggerät oder die Quelle ist nicht verfügbar. Bitte Auswahl prüfen."));
    QVERIFY(outcome.videoPath.isEmpty());
    QCOMPARE(recorder.state(), VideoRecordingState::Idle);
    QCOMPARE(stateChanged.size(), 0);
    QCOMPARE(prepared.size(), 0);

    QSignalSpy clipSaved(&recorder, &GamingRecordingService::clipSaved);
    recorder.saveClip(QString(), QStringLiteral("/clips/a.mp4"));
    recorder.saveClip(QStringLiteral("clip-1"), QStringLiteral("/clips/a.mp4"));
    QCOMPARE(clipSaved.size(), 1);
    QCOMPARE(clipSaved.at(0).at(0).toString(), QStringLiteral("clip-1"));
    QCOMPARE(clipSaved.at(0).at(1).value<VideoRecordingOutcome>().reason, 5);
}

void PlatformServicesTest::gamingEnvironmentRefusesToArm()
{
    GamingEnvironment& environment = *m_services.gamingEnvironment;
    QVERIFY(!environment.isSupported());
    QCOMPARE(environment.description(), QString::fromUtf8("Gaming-Modus ist auf diesem System noch nicht verfügbar."));
    QSignalSpy failed(&environment, &GamingEnvironment::failed);
    QSignalSpy armed(&environment, &GamingEnvironment::armed);
    environment.arm(QStringLiteral("Shift+F8"));
    environment.armHotkey(QStringLiteral("Shift+F8"));
    QCOMPARE(failed.size(), 2);
    QCOMPARE(failed.at(1).at(0).toString(), QString::fromUtf8("Die Speichertaste ist ungültig, reserviert oder bereits "
                                                              "belegt. Vorhandene Kürzel bleiben erhalten."));
    QCOMPARE(armed.size(), 0);
    QVERIFY(!environment.confirmActiveGame());
}

void PlatformServicesTest::shortcutsCannotBeEnabled()
{
    GlobalShortcutService& shortcuts = *m_services.shortcuts;
    QSignalSpy changed(&shortcuts, &GlobalShortcutService::changed);
    shortcuts.enable();
    QCOMPARE(changed.size(), 1);
    GlobalShortcutStatus status = changed.at(0).at(0).value<GlobalShortcutStatus>();
    QCOMPARE(status.availability, 1);
    QCOMPARE(status.state, 5);
    QCOMPARE(status.message, QString::fromUtf8("Ein Tastenkürzel ist ungültig oder bereits belegt. Es wurden keine "
                                               "fremden Kürzel geändert."));
    QVERIFY(status.bindings.isEmpty());

    shortcuts.disable();
    status = shortcuts.status();
    QCOMPARE(status.state, 0);
    QVERIFY(status.message.isEmpty());
    QCOMPARE(changed.size(), 2);
}

void PlatformServicesTest::autostartIsNotAvailable()
{
    const AutostartStatus status = m_services.autostart->status();
    QVERIFY(!status.enabled);
    QVERIFY(!status.available);
    QVERIFY(status.message.isEmpty());
    QString error;
    QVERIFY(!m_services.autostart->setEnabled(true, &error));
    QCOMPARE(error, QString::fromUtf8("Der benutzerbezogene Windows-Autostart konnte nicht gespeichert werden."));
}

ORVANTHELIX_TEST_MAIN(PlatformServicesTest)
#include "tst_platform_services.moc"
