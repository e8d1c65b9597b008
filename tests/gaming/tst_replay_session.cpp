// The replay session in front of the controller: a gaming start while the
// blackbox records, the blackbox coming back after it, what is dropped, the
// stop for quitting, and the blackbox started from the stored settings.

#include "support/TestMain.h"

#include "GamingControllerFixture.h"

#include "app/SettingsKeys.h"
#include "gaming/ReplaySession.h"

#include <QSettings>
#include <QSignalSpy>

using namespace orvanthelix;
using test::GamingControllerFixture;

namespace {

GamingRecordingOptions blackboxOptions()
{
    GamingRecordingOptions options;
    options.blackbox = true;
    return options;
}

// A session over the fixture's controller, wired as start-up wires it.
struct Session {
    explicit Session(GamingControllerFixture& f)
        : fixture(f)
        , replay(f.controller.get())
        , resumed(&replay, &ReplaySession::resumeBlackbox)
    {
        QObject::connect(&replay, &ReplaySession::resumeBlackbox, &replay, &ReplaySession::startFromSettings);
    }

    // Starts the blackbox through the session and lets it record.
    void recordBlackbox()
    {
        replay.requestStart(5, QStringLiteral("Shift+F8"), blackboxOptions());
        fixture.recorder.answerPrepared();
        Q_EMIT fixture.environment.armed(QStringLiteral("Shift+F8"));
    }
    // The recorder's run has ended after a stop.
    void recordingEnded() { fixture.recorder.finish(0); }
    int starts() const { return int(fixture.recorder.preparedWith.size()); }
    bool lastStartWasBlackbox() const { return fixture.recorder.preparedWith.last().blackbox; }

    GamingControllerFixture& fixture;
    ReplaySession replay;
    QSignalSpy resumed;
};

} // namespace

class ReplaySessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void gamingDuringTheBlackboxWaitsAndTheBlackboxResumesOnce();
    void stoppingTheBlackboxWhileGamingWaitsCancelsTheResume();
    void aParkedStartThatFailsBringsTheBlackboxBackAtOnce();
    void afterTheStopForQuitNothingStarts();
    void storedSettingsStartTheBlackbox_data();
    void storedSettingsStartTheBlackbox();
};

void ReplaySessionTest::init()
{
    QSettings().clear();
}

void ReplaySessionTest::gamingDuringTheBlackboxWaitsAndTheBlackboxResumesOnce()
{
    GamingControllerFixture f;
    Session s(f);
    s.recordBlackbox();
    QVERIFY(f.controller->isGameActive());

    s.replay.requestStart(5, QStringLiteral("F8"), {});
    QCOMPARE(f.recorder.current, VideoRecordingState::Finishing); // the blackbox is stopping
    // A second gaming request, and a blackbox one, are dropped meanwhile.
    s.replay.requestStart(7, QStringLiteral("F9"), {});
    s.replay.requestStart(5, QStringLiteral("F8"), blackboxOptions());

    s.recordingEnded();
    QVERIFY(!f.controller->isActive());
    QCOMPARE(s.starts(), 1); // gaming starts on the next turn, not inside the signal
    QTRY_COMPARE(s.starts(), 2);
    QVERIFY(!s.lastStartWasBlackbox());
    QCOMPARE(f.recorder.preparedWith.last().historySeconds, 300);
    QTest::qWait(20);
    QCOMPARE(s.starts(), 2);
    QCOMPARE(s.resumed.size(), 0);

    // While gaming runs, the blackbox is not started.
    f.recorder.answerPrepared();
    s.replay.requestStart(5, QStringLiteral("Shift+F8"), blackboxOptions());
    QCOMPARE(s.starts(), 2);
    QVERIFY(f.controller->isActive());

    s.replay.stop(false);
    s.recordingEnded();
    QTRY_COMPARE(s.resumed.size(), 1);
    QCOMPARE(s.starts(), 3);
    QVERIFY(s.lastStartWasBlackbox());

    // That blackbox ending asks for nothing more.
    f.controller->stop();
    s.recordingEnded();
    QTest::qWait(20);
    QCOMPARE(s.resumed.size(), 1);
    QCOMPARE(s.starts(), 3);
}

void ReplaySessionTest::stoppingTheBlackboxWhileGamingWaitsCancelsTheResume()
{
    GamingControllerFixture f;
    Session s(f);
    s.recordBlackbox();
    s.replay.requestStart(5, QStringLiteral("F8"), {});
    s.replay.stop(true); // the capture panel stops the blackbox

    s.recordingEnded();
    QTRY_COMPARE(s.starts(), 2);
    QVERIFY(!s.lastStartWasBlackbox());
    // Stopping the blackbox does not stop gaming.
    s.replay.stop(true);
    QVERIFY(f.controller->isActive());
    QCOMPARE(f.recorder.current, VideoRecordingState::Preparing);
    s.replay.stop(false);
    s.recordingEnded();
    QTest::qWait(20);
    QCOMPARE(s.resumed.size(), 0);
    QCOMPARE(s.starts(), 2);
}

void ReplaySessionTest::aParkedStartThatFailsBringsTheBlackboxBackAtOnce()
{
    GamingControllerFixture f;
    Session s(f);
    s.recordBlackbox();
    GamingRecordingOptions withoutCamera;
    withoutCamera.webcam = true; // the recorder has none
    s.replay.requestStart(5, QStringLiteral("F8"), withoutCamera);

    s.recordingEnded();
    QTRY_COMPARE(s.resumed.size(), 1);
    QVERIFY(f.log.contains(QStringLiteral("error Webcam: Das gewählte Gerät ist nicht verfügbar. Bitte ein Gerät "
                                          "wählen oder die Quelle abwählen.")));
    QCOMPARE(s.starts(), 2);
    QVERIFY(s.lastStartWasBlackbox());
}

void ReplaySessionTest::afterTheStopForQuitNothingStarts()
{
    GamingControllerFixture f;
    Session s(f);
    s.recordBlackbox();
    s.replay.requestStart(5, QStringLiteral("F8"), {});
    s.replay.stopForQuit();
    s.recordingEnded();
    QTest::qWait(20);
    QCOMPARE(s.starts(), 1);
    QCOMPARE(s.resumed.size(), 0);

    // A start asked for while idle is the user's again.
    s.replay.requestStart(5, QStringLiteral("F8"), {});
    QCOMPARE(s.starts(), 2);
    QVERIFY(f.controller->isActive());
}

void ReplaySessionTest::storedSettingsStartTheBlackbox_data()
{
    QTest::addColumn<QVariant>("minutes"); // invalid: not stored
    QTest::addColumn<int>("historySeconds");

    QTest::addRow("not stored") << QVariant() << 300;
    QTest::addRow("0 minutes") << QVariant(0) << 60;
    QTest::addRow("45 minutes") << QVariant(45) << 1800;
    QTest::addRow("12 minutes") << QVariant(12) << 720;
    QTest::addRow("no number") << QVariant(QStringLiteral("viele")) << 300;
}

void ReplaySessionTest::storedSettingsStartTheBlackbox()
{
    QFETCH(QVariant, minutes);
    QFETCH(int, historySeconds);

    if (minutes.isValid())
        QSettings().setValue(settingKeys::blackboxMinutes, minutes);
    QSettings().setValue(settingKeys::blackboxShortcut, QStringLiteral("F9"));
    GamingControllerFixture f;
    Session s(f);
    s.replay.startFromSettings();
    QCOMPARE(s.starts(), 1);
    QVERIFY(s.lastStartWasBlackbox());
    QCOMPARE(f.recorder.preparedWith.first().historySeconds, historySeconds);
    f.recorder.answerPrepared();
    QVERIFY(f.log.contains(QStringLiteral("env armHotkey F9")));
}

ORVANTHELIX_TEST_MAIN(ReplaySessionTest)
#include "tst_replay_session.moc"
