// The platform factory's record, the services and the capture service's
// pieces that say what they cannot do yet, and the ones that work on the
// active desktop.

#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "platform/windows/ElementAccessibilityService.h"
#include "platform/windows/PlatformServices.h"
#include "platform/windows/VideoRecorder.h"
#include "video/recording/SegmentedVideoRecording.h"

#include <QSignalSpy>

using namespace orvanthelix;

// The gaming, shortcut and autostart tests use the record that init builds on the scripted
// desktop. The recorder and accessibility tests create their own objects, and the teardown test
// its own record, because it has to choose the moment of destruction.
class PlatformServicesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void recordDiesInReverseFieldOrder();
    void videoRecorderRefusesEveryTake();
    void accessibilityClientWithoutItsWorkerAnswersEmpty();
    void gamingPrepareEndsInOneRefusal();
    void gamingEnvironmentRefusesToArm();
    void shortcutsTakeTheActiveDesktopsKeys();
    void autostartKeepsTheActiveDesktopsEntry();

private:
    std::shared_ptr<os::FakeDesktop> m_desktop;
    // Declared after m_desktop and so destroyed before it: the services go while the test still
    // holds the desktop.
    PlatformServices m_services;
};

void PlatformServicesTest::init()
{
    // Order matters: the previous test's services are destroyed before their desktop is replaced,
    // and the new ones are created once the new desktop is active. Otherwise old services would
    // shut down with a foreign desktop active.
    m_services = {};
    m_desktop = test::installFakeDesktop();
    m_services = createPlatformServices();
}

void PlatformServicesTest::recordDiesInReverseFieldOrder()
{
    auto services = std::make_unique<PlatformServices>(createPlatformServices());
    // Services that can only refuse for now are still real objects, so each pointer in the record
    // is set.
    QVERIFY(services->capture && services->shortcuts && services->desktop && services->autostart
            && services->gamingRecorder && services->gamingEnvironment);
    // The autostart provider is followed by expiry instead of a destroyed signal. A weak pointer
    // does not keep it alive, which would falsify the order.
    const std::weak_ptr<AutostartProvider> autostart = services->autostart;

    QStringList order;
    const auto log = [&](QObject* object, const QString& name) {
        // A parent would be a second owner that could delete the service outside the record's
        // field order.
        QVERIFY(!object->parent());
        // The name is captured by value because the parameter is gone when the signal fires during
        // reset; the list is captured by reference so that all handlers append to the same one.
        connect(object, &QObject::destroyed, this, [&order, name, &autostart] {
            order.append(name);
            // The extra entry appears only if the provider is already gone when the desktop
            // service dies, which places its destruction before that of the desktop service.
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
    // C++ destroys members in reverse order of declaration, so reordering the record's fields
    // changes this list. The environment goes first and capture last.
    QCOMPARE(order, (QStringList{QStringLiteral("environment"), QStringLiteral("recorder"), QStringLiteral("desktop"),
                                 QStringLiteral("(autostart gone)"), QStringLiteral("shortcuts"),
                                 QStringLiteral("capture")}));
}

void PlatformServicesTest::videoRecorderRefusesEveryTake()
{
    windows::VideoRecorder recorder;
    // Works through a pointer to the recorder, which is declared first and therefore outlives it.
    SegmentedVideoRecording recording(&recorder);
    QVERIFY(!recording.capabilities().available);
    // Before the first probe there is no explanation yet; the text arrives with the refresh below.
    QVERIFY(recording.capabilities().description.isEmpty());
    QCOMPARE(recording.state(), VideoRecordingState::Idle);

    // Without a display to grab the probe finds nothing, and says what recording needs.
    QSignalSpy capabilities(&recording, &VideoRecordingService::capabilitiesChanged);
    recording.refreshCapabilities();
    // The probe's result comes by signal, so the test waits for it instead of reading the
    // capabilities straight away.
    QTRY_COMPARE(capabilities.size(), 1);
    QVERIFY(!capabilities.at(0).at(0).value<VideoRecordingCapabilities>().available);
    QVERIFY(!capabilities.at(0).at(0).value<VideoRecordingCapabilities>().description.isEmpty());

    QSignalSpy completed(&recording, &VideoRecordingService::completed);
    QSignalSpy prepared(&recording, &VideoRecordingService::prepared);
    VideoRecordingOptions options;
    options.region = QRect(0, 0, 640, 480);
    options.outputPath = QStringLiteral("/tmp/take.mp4");
    // The refused prepare ends the take. The start, stop and cancel that follow find nothing to
    // act on and must not report a second outcome.
    recording.prepare(options);
    recording.start();
    recording.stop();
    recording.cancel();
    // Lets queued signals arrive, so that the counts below would also catch a late prepared or a
    // second completed.
    QTest::qWait(10);
    QCOMPARE(prepared.size(), 0);
    QCOMPARE(completed.size(), 1);
    const auto outcome = completed.at(0).at(0).value<VideoRecordingOutcome>();
    QCOMPARE(outcome.status, 2);
    QCOMPARE(outcome.reason, 1);
    QCOMPARE(outcome.message, QString::fromUtf8("Der Videobereich muss vollständig auf einem Monitor liegen und alle "
                                                "gewählten Geräte müssen verfügbar sein."));
    QVERIFY(outcome.videoPath.isEmpty());
    QCOMPARE(recording.state(), VideoRecordingState::Idle);
}

void PlatformServicesTest::accessibilityClientWithoutItsWorkerAnswersEmpty()
{
    // No worker lies beside this test: its start fails.
    windows::ElementAccessibilityService accessibility;
    QSignalSpy resolved(&accessibility, &windows::ElementAccessibilityService::resolved);
    const WindowIdentity window{0xa1, 4242, 7, 96, QRect(0, 0, 200, 100), QRect(1, 1, 198, 98)};
    // A worker that cannot start still leads to an answer with the request's own id and no
    // snapshots, so the caller is not left waiting.
    accessibility.resolve(QStringLiteral("first"), {window}, true, true, true);
    QCOMPARE(resolved.size(), 0); // never from inside the call when a worker is started
    QTRY_COMPARE(resolved.size(), 1);
    QCOMPARE(resolved.at(0).at(0).toString(), QStringLiteral("first"));
    QVERIFY(resolved.at(0).at(1).value<AccessibleRegionSnapshots>().isEmpty());

    accessibility.resolve(QStringLiteral("cancelled"), {window}, true, true, true);
    // Withdraws the request before its answer is delivered. The count stays at 1 after the wait,
    // and that one belongs to the first request.
    accessibility.cancel();
    QTest::qWait(20);
    QCOMPARE(resolved.size(), 1);
}

void PlatformServicesTest::gamingPrepareEndsInOneRefusal()
{
    GamingRecordingService& recorder = *m_services.gamingRecorder;
    QVERIFY(!recorder.capabilities().available);
    QSignalSpy completed(&recorder, &GamingRecordingService::completed);
    QSignalSpy stateChanged(&recorder, &GamingRecordingService::stateChanged);
    QSignalSpy prepared(&recorder, &GamingRecordingService::prepared);

    // Default options name neither a device nor a source, so the refusal comes from prepare
    // itself.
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
    // The service does not leave Idle on the way to the refusal; a listener learns of it through
    // completed alone.
    QCOMPARE(stateChanged.size(), 0);
    QCOMPARE(prepared.size(), 0);

    QSignalSpy clipSaved(&recorder, &GamingRecordingService::clipSaved);
    // A request without a clip id is dropped silently, while one with an id gets a refusal
    // carrying that id. Hence one signal for two calls, and its first argument is clip-1.
    recorder.saveClip(QString(), QStringLiteral("/clips/a.mp4"));
    recorder.saveClip(QStringLiteral("clip-1"), QStringLiteral("/clips/a.mp4"));
    QCOMPARE(clipSaved.size(), 1);
    QCOMPARE(clipSaved.at(0).at(0).toString(), QStringLiteral("clip-1"));
    // Differs from the reason 4 of the refused prepare, so the two refusals can be told apart.
    QCOMPARE(clipSaved.at(0).at(1).value<VideoRecordingOutcome>().reason, 5);
}

void PlatformServicesTest::gamingEnvironmentRefusesToArm()
{
    // The scripted desktop has no monitors, so there is no game to follow.
    GamingEnvironment& environment = *m_services.gamingEnvironment;
    QVERIFY(!environment.isSupported());
    QCOMPARE(environment.description(), QString::fromUtf8("Gaming verwendet ein bestätigtes Vollbildfenster und eine "
                                                          "regulär registrierte Speichertaste."));
    QSignalSpy failed(&environment, &GamingEnvironment::failed);
    QSignalSpy armed(&environment, &GamingEnvironment::armed);
    environment.arm(QStringLiteral("Shift+F8"));
    environment.armHotkey(QStringLiteral("Shift+F8"));
    // Both calls report before they return, as no event loop runs in between. Index 1 below is
    // therefore the answer to armHotkey.
    QCOMPARE(failed.size(), 2);
    QCOMPARE(failed.at(1).at(0).toString(), QString::fromUtf8("Die Speichertaste ist ungültig, reserviert oder bereits "
                                                              "belegt. Vorhandene Kürzel bleiben erhalten."));
    QCOMPARE(armed.size(), 0);
    // A refused arming must leave no key grabbed on the desktop.
    QVERIFY(m_desktop->state().hotkeyGrabs.isEmpty());
    QVERIFY(!environment.confirmActiveGame());
}

void PlatformServicesTest::shortcutsTakeTheActiveDesktopsKeys()
{
    GlobalShortcutService& shortcuts = *m_services.shortcuts;
    QSignalSpy changed(&shortcuts, &GlobalShortcutService::changed);
    shortcuts.enable();
    // The signal comes from inside enable, and its argument already holds the final status.
    QCOMPARE(changed.size(), 1);
    GlobalShortcutStatus status = changed.at(0).at(0).value<GlobalShortcutStatus>();
    QCOMPARE(status.availability, 2);
    QCOMPARE(status.state, 2);
    QCOMPARE(status.bindings.size(), 2);
    // Two bindings lead to eight grabs, so the number of grabs is not the number of shortcuts.
    QCOMPARE(m_desktop->state().hotkeyGrabs.size(), 8);

    shortcuts.disable();
    status = shortcuts.status();
    QCOMPARE(status.state, 0);
    QVERIFY(status.message.isEmpty());
    // Disabling has to release all eight grabs; one left over would keep its key taken on the
    // desktop.
    QVERIFY(m_desktop->state().hotkeyGrabs.isEmpty());
}

void PlatformServicesTest::autostartKeepsTheActiveDesktopsEntry()
{
    const AutostartStatus status = m_services.autostart->status();
    // Not enabled but available: a missing entry is a normal state and carries no message.
    QVERIFY(!status.enabled);
    QVERIFY(status.available);
    QVERIFY(status.message.isEmpty());
    QString error;
    QVERIFY(m_services.autostart->setEnabled(true, &error));
    // Checks the desktop's own state first and then a fresh status, so the change is seen both
    // where it is stored and where it is read back.
    QVERIFY(m_desktop->state().autostartEntry);
    QVERIFY(m_services.autostart->status().enabled);
}

ORVANTHELIX_TEST_MAIN(PlatformServicesTest)
#include "tst_platform_services.moc"
