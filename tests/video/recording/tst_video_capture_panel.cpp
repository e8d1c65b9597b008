/*
 * Drives a VideoCapturePanel through its phases, from options over preparing, countdown and
 * starting to recording, pausing and finalizing, and checks what it shows and which signals it
 * sends. The tests play the recording service: they call onPrepared, onPaused and
 * onRecordingStarted themselves, and a phase that waits for such an answer stays put until the
 * call comes. Time comes from a fake desktop clock, so a typical step advances the clock and then
 * fires the control timer by hand. Widgets, timers and tray entries are found by object name or by
 * German label, so renaming one in the panel breaks the lookup here.
 */
#include "support/TestMain.h"

#include "PanelFixture.h"

#include "video/recording/CornerSurface.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>

using namespace orvanthelix;
using test::PanelFixture;
using Phase = VideoCapturePanel::Phase;

namespace {

QSystemTrayIcon* trayOf(const VideoCapturePanel& panel)
{
    return panel.findChild<QSystemTrayIcon*>();
}

// Matches the whole label, so a lookup also tells which state an entry is in: the pause entry is
// found as "Aufnahme pausieren" or "Aufnahme fortsetzen", depending on the phase. Gives null when
// no label matches. The panel must own a tray icon with a context menu.
QAction* trayAction(const VideoCapturePanel& panel, const QString& text)
{
    for (QAction* action : trayOf(panel)->contextMenu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Gives an empty string while there is no control window, so a comparison with a time fails
// instead of crashing.
QString elapsedText(const PanelFixture& fixture)
{
    QWidget* controls = fixture.controls();
    return controls ? controls->findChild<QLabel*>(QStringLiteral("videoElapsed"))->text() : QString();
}

QList<QWidget*> cornerSurfaces()
{
    // A widget handed to deleteLater stays among the top-level widgets until its deferred delete
    // event runs. Without this flush, marks already dismissed would still be counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QWidget*> corners;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("videoRecordingCorners"))
            corners.append(widget);
    }
    return corners;
}

} // namespace

class VideoCapturePanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void countdownCountsDownAndStartsAfterADelay();
    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once for
    // each row it added.
    void countdownEnd_data();
    void countdownEnd();
    void cancelling_data();
    void cancelling();
    void aDeferredCancelOfAnEarlierSetUpIsDropped();
    void noRoomForTheControlsWithoutATray();
    void screenChangesWhileRecordingStopAndKeep_data();
    void screenChangesWhileRecordingStopAndKeep();
    void screenChangesDuringTheSetUpCancel();
    void trayWhileRecording();
    void elapsedTimeAcrossPauseAndRestart();
    void controlWindowBesideTheRegion();
    void controlWindowFailure_data();
    void controlWindowFailure();
    void discardAndFinalizing();
    void controlsOfferOnlyWhatIsConnected();
};

// Walks the countdown to each second's edge and then over its end. Confirming asks for preparation
// and hides the surface; onPrepared brings it back with the digit in place of the options box.
void VideoCapturePanelTest::countdownCountsDownAndStartsAfterADelay()
{
    PanelFixture fixture;
    fixture.show();
    fixture.panel->confirmOptions();
    QCOMPARE(fixture.prepared.count(), 1);
    QCOMPARE(fixture.panel->phase(), Phase::Preparing);
    QVERIFY(!fixture.surface()->isVisible());

    fixture.panel->onPrepared();
    QCOMPARE(fixture.panel->phase(), Phase::Countdown);
    auto* digit = fixture.child<QLabel>("videoCountdown");
    QVERIFY(fixture.surface()->isVisible());
    QVERIFY(digit->isVisible());
    QVERIFY(!fixture.child("videoOptionsBox")->isVisible());
    QVERIFY(fixture.timer("videoControlTimer")->isActive());
    QCOMPARE(fixture.timer("videoControlTimer")->interval(), 100);

    // Each number is added to the clock, not an absolute time. The sums are 0, 999, 1000, 1999,
    // 2000 and 2999 ms, so each digit is checked at the first and last millisecond it is shown.
    const QList<std::pair<qint64, QString>> ticks{{0, "3"}, {999, "3"}, {1, "2"}, {999, "2"}, {1, "1"}, {999, "1"}};
    for (const auto& [advance, expected] : ticks) {
        fixture.desktop->advanceClock(advance);
        fixture.fire("videoControlTimer");
        QCOMPARE(digit->text(), expected);
        QCOMPARE(fixture.panel->phase(), Phase::Countdown);
    }
    // This reaches 3000 ms exactly, where the countdown must end rather than show a zero.
    fixture.desktop->advanceClock(1);
    fixture.fire("videoControlTimer");
    QCOMPARE(fixture.panel->phase(), Phase::Starting);
    QVERIFY(!fixture.surface()->isVisible());
    QVERIFY(!fixture.timer("videoControlTimer")->isActive());
    // The start is held back by a second, single-shot timer after the surface is hidden. Unlike
    // the control timer it runs in real time here, so the signal count is still 0 until
    // QTRY_COMPARE lets the event loop run.
    QTimer* delay = fixture.timer("videoCountdownStartDelay");
    QVERIFY(delay->isActive());
    QVERIFY(delay->isSingleShot());
    QCOMPARE(delay->interval(), 180);
    QCOMPARE(fixture.countdownFinished.count(), 0);
    QTRY_COMPARE(fixture.countdownFinished.count(), 1);
    // The end of the countdown only asks for the recording; the phase stays at Starting until
    // onRecordingStarted is called.
    QCOMPARE(fixture.panel->phase(), Phase::Starting);
}

// The last two columns are the expected numbers of countdownFinished and cancel signals. A reset
// is silent and sends neither, while a refused permission counts as one cancel.
void VideoCapturePanelTest::countdownEnd_data()
{
    QTest::addColumn<bool>("resetInTheDelay");
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<int>("finished");
    QTest::addColumn<int>("cancels");
    QTest::newRow("permitted") << false << true << 1 << 0;
    QTest::newRow("reset within the delay") << true << true << 0 << 0;
    QTest::newRow("permission refused") << false << false << 0 << 1;
}

void VideoCapturePanelTest::countdownEnd()
{
    QFETCH(bool, resetInTheDelay);
    QFETCH(bool, permitted);
    QFETCH(int, finished);
    QFETCH(int, cancels);
    PanelFixture fixture;
    fixture.show();
    fixture.panel->confirmOptions();
    fixture.panel->onPrepared();
    // Shortened before the countdown ends, because that is when this timer starts. The 40 ms wait
    // below then covers it.
    fixture.timer("videoCountdownStartDelay")->setInterval(5);
    // One jump over all three seconds is enough, as the countdown goes by the clock and not by the
    // number of ticks.
    fixture.desktop->advanceClock(3000);
    fixture.fire("videoControlTimer");
    QCOMPARE(fixture.panel->phase(), Phase::Starting);
    // Set only once the phase is Starting, so the refusing row shows that permission is still
    // looked at after the countdown has run out.
    fixture.permitted = permitted;
    if (resetInTheDelay)
        fixture.panel->reset();
    // A fixed wait is needed because two rows expect no signal. QTRY_COMPARE with 0 would pass at
    // once, before the timer could fire.
    QTest::qWait(40);
    QCOMPARE(fixture.countdownFinished.count(), finished);
    QCOMPARE(fixture.cancels.count(), cancels);
    QCOMPARE(fixture.panel->phase(), finished ? Phase::Starting : Phase::Idle);
}

// The column atOnce is false for the two ways that arrive as events of the surface itself. For
// those the panel must put the cancel off until the event loop runs again.
void VideoCapturePanelTest::cancelling_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("close request") << "close" << false;
    QTest::newRow("cancel button") << "button" << true;
    QTest::newRow("tray menu") << "tray" << true;
}

void VideoCapturePanelTest::cancelling()
{
    QFETCH(QString, how);
    QFETCH(bool, atOnce);
    PanelFixture fixture;
    fixture.show();
    QWidget* surface = fixture.surface();
    if (how == QLatin1String("escape"))
        QTest::keyClick(surface, Qt::Key_Escape);
    else if (how == QLatin1String("close"))
        QVERIFY(!surface->close());
    else if (how == QLatin1String("button"))
        QTest::mouseClick(fixture.child<QToolButton>("videoCancel"), Qt::LeftButton);
    else
        trayAction(*fixture.panel, QStringLiteral("Videoaufnahme abbrechen"))->trigger();

    // Right after the key or close request nothing may have changed yet. QTRY_COMPARE then runs
    // the event loop, which lets the deferred cancel through.
    if (!atOnce) {
        QCOMPARE(fixture.panel->phase(), Phase::Options);
        QCOMPARE(fixture.cancels.count(), 0);
    }
    QTRY_COMPARE(fixture.cancels.count(), 1);
    QCOMPARE(fixture.panel->phase(), Phase::Idle);
    QCOMPARE(fixture.surface(), nullptr);
    QCOMPARE(fixture.prepared.count(), 0);
}

// Escape leaves a cancel waiting in the event loop, and a second set-up opens before it is
// delivered. The waiting cancel belongs to the first set-up and must not end the second.
void VideoCapturePanelTest::aDeferredCancelOfAnEarlierSetUpIsDropped()
{
    PanelFixture fixture;
    fixture.show();
    QTest::keyClick(fixture.surface(), Qt::Key_Escape);
    fixture.show(QRect(100, 100, 300, 200));
    // Two passes also give work that was queued during the first one its turn, so the zero below
    // is not merely a matter of looking too early.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(fixture.cancels.count(), 0);
    QCOMPARE(fixture.panel->phase(), Phase::Options);
    QVERIFY(fixture.surface()->isVisible());
}

// Without a tray the control window is the only way to stop, so a region that leaves no place for
// it must be refused before anything is prepared. The refusal keeps the surface open for another
// try.
void VideoCapturePanelTest::noRoomForTheControlsWithoutATray()
{
    PanelFixture fixture;
    // Both screens, wholly: no place is left for the control window.
    const QRect everything(0, 0, 4480, 1440);
    fixture.show(everything);
    QCOMPARE(fixture.panel->recordingScreen(), test::screenB());
    // Drops the calls made while opening, so that the list below holds just what confirming
    // caused.
    fixture.calls.clear();
    fixture.panel->confirmOptions();
    QCOMPARE(fixture.panel->phase(), Phase::Error);
    QCOMPARE(fixture.prepared.count(), 0);
    const QList<QLabel*> status = fixture.child("videoOptionsBox")->findChildren<QLabel*>();
    const QString message = QStringLiteral("Für die Stoppsteuerung wird Platz außerhalb des Aufnahmebereichs oder ein "
                                           "Infobereich benötigt. Bitte einen kleineren Bereich wählen.");
    // The label is looked up by its text among all labels of the options box, so the test does not
    // depend on where in the box the message stands.
    const auto shown = std::find_if(status.begin(), status.end(), [&](QLabel* label) { return label->text() == message; });
    QVERIFY(shown != status.end());
    QCOMPARE((*shown)->styleSheet(), QStringLiteral("color:#ffbe7b;"));
    QVERIFY(fixture.surface()->isVisible());
    QCOMPARE(fixture.calls.size(), 1); // the surface again, and no corner marks
    QCOMPARE(fixture.calls.first().window, QStringLiteral("videoCaptureSurface"));
    QVERIFY(fixture.calls.first().activate);

    // Enter does nothing in the Error phase; the record button still works.
    QTest::keyClick(fixture.surface(), Qt::Key_Return);
    QCOMPARE(fixture.panel->phase(), Phase::Error);
    QCOMPARE(fixture.prepared.count(), 0);
    // The tray turns up only now. The same region passes on the next click, so the panel must ask
    // about the tray again on each attempt and not remember the first answer.
    fixture.trayAvailable = true;
    QTest::mouseClick(fixture.child<QToolButton>("videoRecord"), Qt::LeftButton);
    QCOMPARE(fixture.panel->phase(), Phase::Preparing);
    QCOMPARE(fixture.prepared.count(), 1);

    // With a tray the recording starts and the control window stays hidden.
    fixture.runCountdown();
    QVERIFY(!fixture.controls()->isVisible());
    QVERIFY(trayOf(*fixture.panel)->isVisible());
}

// The column screen is an index into the list of screens, with 0 as the one being recorded. An
// empty message means that the recording must go on, which holds only for the removal of the other
// screen.
void VideoCapturePanelTest::screenChangesWhileRecordingStopAndKeep_data()
{
    QTest::addColumn<bool>("removal");
    QTest::addColumn<int>("screen");
    QTest::addColumn<QString>("message");
    QTest::newRow("recording screen removed") << true << 0 << "Der Aufnahmebildschirm wurde getrennt.";
    QTest::newRow("recording screen changed")
        << false << 0 << "Die Bildschirmgeometrie hat sich geändert. Bitte erneut auswählen.";
    QTest::newRow("other screen changed")
        << false << 1 << "Die Bildschirmgeometrie hat sich geändert. Bitte erneut auswählen.";
    QTest::newRow("other screen removed") << true << 1 << QString();
}

void VideoCapturePanelTest::screenChangesWhileRecordingStopAndKeep()
{
    QFETCH(bool, removal);
    QFETCH(int, screen);
    QFETCH(QString, message);
    PanelFixture fixture;
    fixture.startRecording();
    // Both signals write into one list, because two separate spies would show that each came but
    // not which came first. The reason has to arrive before the stop.
    QStringList order;
    QObject::connect(fixture.panel.get(), &VideoCapturePanel::presentationFailed,
                     [&](const QString& text) { order.append(text); });
    QObject::connect(fixture.panel.get(), &VideoCapturePanel::stopRequested, [&] { order.append("stop"); });

    // The signals are emitted by hand and no screen really changes. The geometry passed is the
    // current one, so the panel has to act on the signal itself and not on a difference in size.
    QScreen* changed = QGuiApplication::screens().at(screen);
    if (removal)
        Q_EMIT qGuiApp->screenRemoved(changed);
    else
        Q_EMIT changed->geometryChanged(changed->geometry());

    if (message.isEmpty()) {
        QVERIFY(order.isEmpty());
        QCOMPARE(fixture.panel->phase(), Phase::Recording);
        return;
    }
    QCOMPARE(order, QStringList({message, "stop"}));
    QCOMPARE(fixture.panel->phase(), Phase::Finalizing);
    // The part recorded so far is kept: the panel asks for a stop, and neither cancels nor
    // discards.
    QCOMPARE(fixture.cancels.count(), 0);
    QCOMPARE(fixture.discards.count(), 0);
    QVERIFY(cornerSurfaces().isEmpty());
}

// Before a recording exists there is nothing to keep, so the same screen change ends in one
// failure message and a cancel instead of a stop.
void VideoCapturePanelTest::screenChangesDuringTheSetUpCancel()
{
    PanelFixture fixture;
    fixture.show();
    Q_EMIT test::screenB()->geometryChanged(test::screenB()->geometry());
    QCOMPARE(fixture.failures.count(), 1);
    QCOMPARE(fixture.cancels.count(), 1);
    QCOMPARE(fixture.panel->phase(), Phase::Idle);
    // The watchers went with the set-up.
    Q_EMIT test::screenB()->geometryChanged(test::screenB()->geometry());
    QCOMPARE(fixture.failures.count(), 1);
}

// Follows the tray menu through set-up, recording, pause and finalizing. The cancel entry and the
// four recording entries take turns in being visible.
void VideoCapturePanelTest::trayWhileRecording()
{
    PanelFixture fixture;
    fixture.trayAvailable = true;
    QSystemTrayIcon* tray = trayOf(*fixture.panel);
    QVERIFY(!tray->isVisible());
    fixture.show();
    QVERIFY(tray->isVisible());
    QVERIFY(trayAction(*fixture.panel, "Videoaufnahme abbrechen")->isVisible());
    QVERIFY(!trayAction(*fixture.panel, "Aufnahme beenden")->isVisible());

    fixture.panel->confirmOptions();
    fixture.runCountdown();
    QVERIFY(!trayAction(*fixture.panel, "Videoaufnahme abbrechen")->isVisible());
    for (const char* text : {"Aufnahme beenden", "Aufnahme pausieren", "Neu anfangen", "Aufnahme verwerfen"}) {
        QAction* action = trayAction(*fixture.panel, QString::fromUtf8(text));
        QVERIFY2(action && action->isVisible() && action->isEnabled(), text);
    }

    // togglePause only asks for the pause. The entry changes its label and can be used again once
    // onPaused confirms it.
    fixture.panel->togglePause();
    fixture.panel->onPaused();
    QVERIFY(trayAction(*fixture.panel, "Aufnahme fortsetzen"));
    QVERIFY(trayAction(*fixture.panel, "Aufnahme fortsetzen")->isEnabled());

    // A Context activation comes from opening the menu and must not stop the recording, or the
    // other entries could not be reached. Trigger, the plain click, does stop it.
    Q_EMIT tray->activated(QSystemTrayIcon::Context);
    QCOMPARE(fixture.stops.count(), 0);
    Q_EMIT tray->activated(QSystemTrayIcon::Trigger);
    QCOMPARE(fixture.stops.count(), 1);
    QCOMPARE(fixture.panel->phase(), Phase::Finalizing);
    QCOMPARE(tray->toolTip(), QStringLiteral("Orvanthelix – Video wird gespeichert"));
    QVERIFY(!trayAction(*fixture.panel, "Aufnahme beenden")->isEnabled());

    fixture.panel->reset();
    QVERIFY(!tray->isVisible());
}

// Only time spent recording may count. With 65.5 s before the pause and 5 s after it the sum is
// 70.5 s, shown as 00:01:10; the 10 s of pause and 2 s of resuming are left out.
void VideoCapturePanelTest::elapsedTimeAcrossPauseAndRestart()
{
    PanelFixture fixture;
    fixture.trayAvailable = true;
    fixture.startRecording();
    QCOMPARE(elapsedText(fixture), QStringLiteral("00:00:00"));
    fixture.desktop->advanceClock(65'000);
    fixture.fire("videoControlTimer");
    QCOMPARE(elapsedText(fixture), QStringLiteral("00:01:05"));
    QCOMPARE(trayOf(*fixture.panel)->toolTip(), QStringLiteral("Orvanthelix – Aufnahme 00:01:05 · Klick zum Beenden"));

    // This half second is not visible by itself, since the label drops fractions and stays at
    // 00:01:05 while paused.
    fixture.desktop->advanceClock(500);
    fixture.panel->togglePause();
    QCOMPARE(fixture.panel->phase(), Phase::Pausing);
    QCOMPARE(fixture.pauses.count(), 1);
    fixture.panel->onPaused();
    QCOMPARE(fixture.panel->phase(), Phase::Paused);
    auto* pause = fixture.controls()->findChild<QToolButton*>(QStringLiteral("videoPause"));
    QCOMPARE(pause->accessibleName(), QStringLiteral("Aufnahme fortsetzen"));
    fixture.desktop->advanceClock(10'000);
    fixture.fire("videoControlTimer");
    QCOMPARE(elapsedText(fixture), QStringLiteral("00:01:05"));

    fixture.panel->togglePause();
    QCOMPARE(fixture.panel->phase(), Phase::Resuming);
    QCOMPARE(fixture.resumes.count(), 1);
    fixture.desktop->advanceClock(2000); // resuming takes a while, not recorded
    fixture.panel->onRecordingStarted();
    QCOMPARE(fixture.panel->phase(), Phase::Recording);
    QCOMPARE(pause->accessibleName(), QStringLiteral("Aufnahme pausieren"));
    fixture.desktop->advanceClock(5000);
    fixture.fire("videoControlTimer");
    QCOMPARE(elapsedText(fixture), QStringLiteral("00:01:10"));

    // A restart hides the controls and goes through preparation and countdown again. The elapsed
    // time must then begin at zero and not carry on from 70.5 s.
    fixture.panel->restartCapture();
    QCOMPARE(fixture.panel->phase(), Phase::Restarting);
    QCOMPARE(fixture.restarts.count(), 1);
    QVERIFY(!fixture.controls()->isVisible());
    fixture.runCountdown();
    QVERIFY(fixture.controls()->isVisible());
    QCOMPARE(elapsedText(fixture), QStringLiteral("00:00:00"));
    fixture.desktop->advanceClock(1000);
    fixture.fire("videoControlTimer");
    QCOMPARE(elapsedText(fixture), QStringLiteral("00:00:01"));
}

void VideoCapturePanelTest::controlWindowBesideTheRegion()
{
    PanelFixture fixture;
    fixture.startRecording();
    QWidget* controls = fixture.controls();
    QVERIFY(controls->isVisible());
    const test::PresentCall call = fixture.calls.last();
    QCOMPARE(call.window, QStringLiteral("videoRecordingControls"));
    QCOMPARE(call.screen, test::screenA());
    // Activating the control window would take the keyboard focus away from whatever is being
    // recorded.
    QVERIFY(!call.activate);
    // Above the region, left-aligned with it, 8 px clear of it.
    QCOMPARE(call.geometry.left(), test::kRegionOnA.left());
    QCOMPARE(call.geometry.bottom(), test::kRegionOnA.top() - 10);
    QCOMPARE(call.geometry.size(), controls->sizeHint());
    const QStringList buttons{"videoStop", "videoPause", "videoRestart", "videoDiscard"};
    for (const QString& name : buttons) {
        auto* button = controls->findChild<QToolButton*>(name);
        QVERIFY2(button && button->isEnabled(), qPrintable(name));
        QCOMPARE(button->size(), QSize(38, 38));
    }
    // The corner marks came up while preparing and paint once recording.
    const QList<QWidget*> corners = cornerSurfaces();
    QCOMPARE(corners.size(), 1);
    // The cast relies on the object name alone, as cornerSurfaces() picks its widgets by that name
    // and hands them back as plain QWidget pointers.
    QVERIFY(static_cast<CornerSurface*>(corners.first())->isActive());

    QTest::mouseClick(controls->findChild<QToolButton*>("videoStop"), Qt::LeftButton);
    QCOMPARE(fixture.stops.count(), 1);
    QCOMPARE(fixture.panel->phase(), Phase::Finalizing);
    // The window may still be there while the video is finished, so every button has to be
    // disabled to keep a second request from being made.
    for (const QString& name : buttons)
        QVERIFY(!controls->findChild<QToolButton*>(name)->isEnabled());
}

void VideoCapturePanelTest::controlWindowFailure_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("with a tray") << true;
    QTest::newRow("without a tray") << false;
}

// The control window cannot be shown here. With a tray there is still a way to stop, so the
// recording goes on without a message; without one it is reported and stopped at once.
void VideoCapturePanelTest::controlWindowFailure()
{
    QFETCH(bool, tray);
    PanelFixture fixture;
    fixture.trayAvailable = tray;
    fixture.failingWindows = {QStringLiteral("videoRecordingControls")};
    // The second argument is the phase expected after the start. Without a tray the failure has
    // already moved the panel on to Finalizing by then.
    fixture.startRecording(test::kRegionOnA, tray ? Phase::Recording : Phase::Finalizing);
    QVERIFY(!fixture.controls()->isVisible());
    if (tray) {
        QCOMPARE(fixture.failures.count(), 0);
        QCOMPARE(fixture.panel->phase(), Phase::Recording);
        QVERIFY(fixture.timer("videoControlTimer")->isActive());
    } else {
        QCOMPARE(fixture.failures.count(), 1);
        QCOMPARE(fixture.failures.first().first().toString(), QStringLiteral("nicht gezeigt"));
        QCOMPARE(fixture.stops.count(), 1);
        QCOMPARE(fixture.panel->phase(), Phase::Finalizing);
        QVERIFY(!fixture.timer("videoControlTimer")->isActive());
    }
}

void VideoCapturePanelTest::discardAndFinalizing()
{
    PanelFixture fixture;
    fixture.startRecording();
    fixture.panel->discardCapture();
    QCOMPARE(fixture.discards.count(), 1);
    QCOMPARE(fixture.stops.count(), 0);
    QCOMPARE(fixture.panel->phase(), Phase::Finalizing);
    QVERIFY(cornerSurfaces().isEmpty());
    // Nothing more is asked of a recording being finished.
    fixture.panel->cancelCapture();
    fixture.panel->requestStop();
    fixture.panel->togglePause();
    fixture.panel->restartCapture();
    // Counts cannot be negative, so a sum of 0 proves that none of the four signals was sent.
    QCOMPARE(fixture.cancels.count() + fixture.stops.count() + fixture.pauses.count() + fixture.restarts.count(), 0);
    fixture.panel->reset();
    QCOMPARE(fixture.panel->phase(), Phase::Idle);
    QCOMPARE(fixture.controls(), nullptr);
    QCOMPARE(fixture.surface(), nullptr);

    // The recording service finishing a recording that is still starting.
    const int finished = fixture.countdownFinished.count();
    fixture.show();
    fixture.panel->confirmOptions();
    fixture.panel->onPrepared();
    fixture.desktop->advanceClock(3000);
    fixture.fire("videoControlTimer");
    // Finalizing arrives in the gap between the end of the countdown and the start. Even if the
    // delay timer still fires, no start may be announced.
    fixture.panel->markFinalizing();
    QCOMPARE(fixture.panel->phase(), Phase::Finalizing);
    fixture.fire("videoCountdownStartDelay");
    QCOMPARE(fixture.countdownFinished.count(), finished);
}

// Builds the panel without the fixture, so that nothing is connected to its pause, restart and
// discard signals. Their buttons must then be missing and their menu entries hidden, which leaves
// stop alone.
void VideoCapturePanelTest::controlsOfferOnlyWhatIsConnected()
{
    // Declared before the panel, so it is destroyed after it and the fake desktop lasts as long as
    // the panel does.
    const auto desktop = test::installFakeDesktop();
    VideoCapturePanel panel;
    QSignalSpy finished(&panel, &VideoCapturePanel::countdownFinished);
    panel.setCapabilities(test::fullCapabilities());
    panel.showOptions(QRectF(test::kRegionOnA), test::kRegionOnA.size(), true, {});
    panel.confirmOptions();
    panel.onPrepared();
    desktop->advanceClock(3000);
    // QTimer::timeout is a private signal that other code cannot emit, so it is invoked by name.
    QVERIFY(QMetaObject::invokeMethod(panel.findChild<QTimer*>("videoControlTimer"), "timeout"));
    QTRY_COMPARE(finished.count(), 1);
    panel.onRecordingStarted();
    QCOMPARE(panel.phase(), Phase::Recording);

    QWidget* controls = PanelFixture::topLevel("videoRecordingControls");
    QVERIFY(controls->isVisible());
    QCOMPARE(controls->findChildren<QToolButton*>().size(), 1);
    QVERIFY(controls->findChild<QToolButton*>("videoStop"));
    QVERIFY(trayAction(panel, "Aufnahme beenden")->isVisible());
    for (const char* text : {"Aufnahme pausieren", "Neu anfangen", "Aufnahme verwerfen"})
        QVERIFY2(!trayAction(panel, QString::fromUtf8(text))->isVisible(), text);
    // Shown directly, the panel puts no icon into a tray.
    QVERIFY(!trayOf(panel)->isVisible());
}

// The tests pick screens by index 0 and 1 and use a region that spans both, so they need this
// two-screen set-up.
ORVANTHELIX_TEST_MAIN_WITH_SCREENS(VideoCapturePanelTest, orvanthelix::test::kTwoScreens)
#include "tst_video_capture_panel.moc"
