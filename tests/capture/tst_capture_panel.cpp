/*
 * Drives the capture panel through its whole life at a screen edge: reading its stored position,
 * being placed by a callback, sliding out and collapsing, being dragged to another monitor, and
 * offering its menu, buttons and notifications. Each test builds its own harness, which holds the
 * panel, records the placement calls and can make them fail. Placement follows from the event loop
 * after the callback is installed, so tests wait for it before they check geometry. Timers and
 * animations are shortened or moved by hand to avoid depending on real time.
 */
#include "support/TestMain.h"

#include "PanelFixture.h"
#include "support/DesktopFixture.h"

#include "app/SettingsKeys.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyleHints>

#include <limits>

using namespace orvanthelix;
using test::PanelHarness;

Q_DECLARE_METATYPE(orvanthelix::PanelEdge)

namespace {

// The first text comes from the panel itself when no callback is installed; the second is handed
// to the panel by the test as the callback's error. Both hold umlauts and are therefore converted
// with fromUtf8() before comparing.
const char kUnsupported[] = "Das Aufnahmepanel wird auf dieser Plattform nicht unterstützt.";
const char kSurfaceMissing[] = "Die Aufnahmefläche ist nicht verfügbar.";

QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts.append(action->text());
    return texts;
}

// Both conditions must hold, so a plain entry with the same title is passed over. Returns null if
// nothing matches, whereas actionTexts() needs a real menu.
QMenu* submenu(const QMenu* menu, const QString& title)
{
    for (const QAction* action : menu->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

QAction* action(const QMenu* menu, const QString& text)
{
    for (QAction* entry : menu->actions()) {
        if (entry->text() == text)
            return entry;
    }
    return nullptr;
}

// A mouse move with the left button held, in the handle's coordinates.
void dragMove(QWidget* handle, const QPointF& local)
{
    // A move has no button that caused it, hence NoButton, while the held button appears in the
    // button state. The global position is worked out from the local one, so a point far outside
    // the handle can stand for a place on another monitor.
    QMouseEvent move(QEvent::MouseMove, local, handle->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent() delivers at once and does not take ownership, so the event may live on the stack
    // and its effects are there when this returns.
    QCoreApplication::sendEvent(handle, &move);
}

} // namespace

class CapturePanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void storedPosition_data();
    void storedPosition();
    void presentationErrorIsReportedOnceUntilASuccess();
    void callbackThatDisablesThePanelIsIgnored();
    void reenteringBeforeTheCollapseKeepsThePanelOpen();
    void collapsingHalfwayTakesTheRemainingFraction();
    void releaseWithinTheStartDragDistanceChangesNothing();
    void dropOnAnotherMonitorsTopEdgeDocksThere();
    void monitorMenu_data();
    void monitorMenu();
    void buttonsEmitTheirRequests_data();
    void buttonsEmitTheirRequests();
    void busyRestoresOnlyAvailableTools_data();
    void busyRestoresOnlyAvailableTools();
    void notifications();
};

void CapturePanelTest::storedPosition_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<PanelEdge>("edge");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("screen");

    const QString enabled = settingKeys::capturePanelEnabled;
    const QString edge = settingKeys::capturePanelEdge;
    const QString offset = settingKeys::capturePanelOffset;
    const QString screen = settingKeys::capturePanelScreen;
    // Each row stores a single key. The other expectations are therefore the defaults: enabled,
    // Top, 0.5 and an empty screen name, which means the primary screen.
    const auto row = [&](const char* name, const QString& key, const QVariant& stored, bool on, PanelEdge atEdge,
                         double at, const QString& on_screen) {
        QTest::newRow(name) << key << stored << on << atEdge << at << on_screen;
    };
    row("enabled as text TRUE keeps true", enabled, QStringLiteral("TRUE"), true, PanelEdge::Top, 0.5, "");
    row("enabled as text 1 keeps true", enabled, QStringLiteral("1"), true, PanelEdge::Top, 0.5, "");
    row("enabled as text false disables", enabled, QStringLiteral("false"), false, PanelEdge::Top, 0.5, "");
    // The edges are numbered from 0 (Top), with Left at 2, and there are four of them, so 4 and -1
    // are the nearest values outside the range.
    row("edge 4 keeps Top", edge, 4, true, PanelEdge::Top, 0.5, "");
    row("edge -1 keeps Top", edge, -1, true, PanelEdge::Top, 0.5, "");
    row("edge 2 is Left", edge, 2, true, PanelEdge::Left, 0.5, "");
    row("offset 1.5 keeps 0.5", offset, 1.5, true, PanelEdge::Top, 0.5, "");
    // NaN needs its own row because every ordered comparison with it is false: a test for "below 0
    // or above 1" alone would let it through.
    row("offset NaN keeps 0.5", offset, QStringLiteral("nan"), true, PanelEdge::Top, 0.5, "");
    row("offset 0.25", offset, 0.25, true, PanelEdge::Top, 0.25, "");
    // The name is not refused merely because no such monitor is connected; the monitor menu test
    // stores "Z", also absent, and that name is kept.
    row("a 257-character screen name keeps the primary screen", screen, QString(257, QLatin1Char('B')), true,
        PanelEdge::Top, 0.5, "");
    row("a screen name with NUL keeps the primary screen", screen, QStringLiteral("B") + QChar(u'\0'), true, PanelEdge::Top,
        0.5, "");
    row("screen B", screen, QStringLiteral("B"), true, PanelEdge::Top, 0.5, "B");
}

void CapturePanelTest::storedPosition()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(bool, enabled);
    QFETCH(PanelEdge, edge);
    QFETCH(double, offset);
    QFETCH(QString, screen);

    PanelHarness harness({{key, stored}});
    CapturePanel& panel = *harness.panel;
    // The stored values are already in effect after construction, before a callback exists.
    QCOMPARE(panel.isPanelEnabled(), enabled);
    QCOMPARE(panel.dockEdge(), edge);
    QCOMPARE(panel.dockOffset(), offset);
    QCOMPARE(panel.dockScreenName(), screen);

    harness.install();
    QCoreApplication::processEvents();
    // A disabled panel must not even ask for a place: the callback is installed, yet it is not
    // called.
    if (!enabled) {
        QVERIFY(harness.calls.isEmpty());
        QVERIFY(!panel.isVisible());
        return;
    }
    QCOMPARE(harness.calls.size(), 1);
    // The empty name is resolved for the callback, which receives the primary screen's real name,
    // while dockScreenName() stays empty.
    QCOMPARE(harness.calls.first().screen,
             screen.isEmpty() ? QGuiApplication::primaryScreen()->name() : screen);
    QCOMPARE(harness.calls.first().edge, edge);
    QCOMPARE(harness.calls.first().offset, offset);
    // A tab of 80 x 10 on the top and bottom edges, 10 x 80 on the sides.
    QCOMPARE(panel.size(), edge == PanelEdge::Left ? QSize(10, 80) : QSize(80, 10));
    QCOMPARE(panel.placedGeometry(), panel.geometry());
}

void CapturePanelTest::presentationErrorIsReportedOnceUntilASuccess()
{
    PanelHarness harness;
    CapturePanel& panel = *harness.panel;
    QSignalSpy errors(&panel, &CapturePanel::presentationError);
    QSignalSpy operational(&panel, &CapturePanel::operationalChanged);

    // No callback: this platform cannot show the panel.
    panel.showAtEdge();
    // The repeated call fails in the same way but must not emit a second error, so the count stays
    // at 1.
    panel.showAtEdge();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QString::fromUtf8(kUnsupported));
    QVERIFY(!panel.isVisible());
    QVERIFY(operational.isEmpty());

    harness.error = QString::fromUtf8(kSurfaceMissing);
    harness.install();
    QTRY_COMPARE(harness.calls.size(), 1);
    // The callback runs again, giving two calls, but its message is the same as before. The error
    // count is 2 in total: one for the missing callback and one for this message.
    panel.showAtEdge();
    QCOMPARE(harness.calls.size(), 2);
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.at(1).at(0).toString(), harness.error);

    harness.error.clear();
    panel.showAtEdge();
    QVERIFY(panel.isOperational());
    QVERIFY(panel.isVisible());
    // The earlier failures emitted no operational change, since the panel was not operational to
    // begin with. Only the real transition to true is signalled.
    QCOMPARE(operational.size(), 1);
    QCOMPARE(operational.at(0).at(0).toBool(), true);

    // The same error once more after the success: reported again.
    harness.error = QString::fromUtf8(kSurfaceMissing);
    panel.showAtEdge();
    QCOMPARE(errors.size(), 3);
    QCOMPARE(errors.at(2).at(0).toString(), harness.error);
    QVERIFY(!panel.isVisible());
    QCOMPARE(operational.size(), 2);
    QCOMPARE(operational.at(1).at(0).toBool(), false);
}

void CapturePanelTest::callbackThatDisablesThePanelIsIgnored()
{
    PanelHarness harness;
    CapturePanel& panel = *harness.panel;
    QSignalSpy operational(&panel, &CapturePanel::operationalChanged);
    QSignalSpy enabled(&panel, &CapturePanel::enabledChanged);
    // Has to be set before install(), because the first placement follows from that. The panel is
    // thus switched off while its own placement request is still under way.
    harness.during = [&] { panel.setPanelEnabled(false); };
    harness.install();
    QTRY_COMPARE(harness.calls.size(), 1);
    QCoreApplication::processEvents();
    // The callback reports no error, yet its success must not count, as the panel was disabled
    // before the callback returned. Otherwise a disabled panel would become visible and
    // operational.
    QVERIFY(!panel.isOperational());
    QVERIFY(operational.isEmpty());
    QVERIFY(panel.placedGeometry().isNull());
    QVERIFY(!panel.isVisible());
    QCOMPARE(enabled.size(), 1);
    QCOMPARE(QSettings().value(settingKeys::capturePanelEnabled).toBool(), false);
}

void CapturePanelTest::reenteringBeforeTheCollapseKeepsThePanelOpen()
{
    PanelHarness harness;
    QVERIFY(harness.placed());
    CapturePanel& panel = *harness.panel;
    // Tab and open panel share their centre at x = 960: 920 + 80 / 2 and 822 + 276 / 2.
    QCOMPARE(panel.geometry(), QRect(920, 0, 80, 10));
    QVERIFY(harness.expand());
    QCOMPARE(panel.geometry(), QRect(822, 0, 276, 200));
    QTimer* collapse = harness.collapseTimer();
    QCOMPARE(collapse->interval(), 350);

    test::parkPointer();
    QVERIFY(collapse->isActive());
    QCursor::setPos(panel.geometry().center());
    // The enter event must be processed before the next check, as it is what stops the timer.
    QCoreApplication::processEvents();
    QVERIFY(!collapse->isActive());
    QVERIFY(panel.isExpanded());

    // Leaving for good: it collapses once the timer runs out.
    collapse->setInterval(0);
    test::parkPointer();
    QTRY_VERIFY(!panel.isExpanded());
    QCOMPARE(harness.revealAnimation()->duration(), 180);
    // Jumps to the end of the 180 ms animation, so the tab's geometry is reached without waiting.
    harness.revealAnimation()->setCurrentTime(180);
    QTRY_COMPARE(panel.geometry(), QRect(920, 0, 80, 10));
}

void CapturePanelTest::collapsingHalfwayTakesTheRemainingFraction()
{
    PanelHarness harness;
    QVERIFY(harness.placed());
    CapturePanel& panel = *harness.panel;
    harness.collapseTimer()->setInterval(0);
    // The pointer opens the panel here directly, because harness.expand() leaves it fully open, as
    // the geometry check after it in the previous test shows, and this test needs the animation
    // still unfinished.
    QCursor::setPos(panel.geometry().center());
    QTRY_VERIFY(panel.isExpanded());
    QVariantAnimation* reveal = harness.revealAnimation();
    QCOMPARE(reveal->duration(), 180);
    // Paused first, so that the clock cannot carry the animation past the midpoint before the
    // pointer leaves.
    reveal->pause();
    reveal->setCurrentTime(90); // eased progress 0.5

    test::parkPointer();
    QTRY_VERIFY(!panel.isExpanded());
    // Only half of the way is left, so half the time is used: 180 * 0.5 = 90 ms. Starting at 0.5
    // rather than 1 keeps the panel from jumping open before it closes.
    QCOMPARE(reveal->duration(), 90);
    QCOMPARE(reveal->startValue().toDouble(), 0.5);
    QCOMPARE(reveal->endValue().toDouble(), 0.0);
}

void CapturePanelTest::releaseWithinTheStartDragDistanceChangesNothing()
{
    PanelHarness harness;
    QVERIFY(harness.placed());
    QVERIFY(harness.expand());
    CapturePanel& panel = *harness.panel;
    // Placing and expanding may already have called the callback, so the count is compared with
    // this value and not with a fixed number.
    const qsizetype calls = harness.calls.size();
    QToolButton* handle = harness.button(QStringLiteral("capturePanelHandle"));
    const QPoint centre = handle->rect().center();
    // One pixel short of the distance at which a drag begins; with a distance of 10 the pointer
    // moves 9.
    const int near = QGuiApplication::styleHints()->startDragDistance() - 1;

    QTest::mousePress(handle, Qt::LeftButton, {}, centre);
    dragMove(handle, centre + QPointF(near, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, centre + QPoint(near, 0));
    QCoreApplication::processEvents();
    QCOMPARE(panel.dockEdge(), PanelEdge::Top);
    QCOMPARE(panel.dockOffset(), 0.5);
    QCOMPARE(panel.dockScreenName(), QString());
    QCOMPARE(harness.calls.size(), calls);
    // Nothing may be written either: the key must be absent, not merely hold the default edge.
    QVERIFY(!QSettings().contains(settingKeys::capturePanelEdge));
}

void CapturePanelTest::dropOnAnotherMonitorsTopEdgeDocksThere()
{
    PanelHarness harness;
    QVERIFY(harness.placed());
    QVERIFY(harness.expand());
    CapturePanel& panel = *harness.panel;
    QToolButton* handle = harness.button(QStringLiteral("capturePanelHandle"));
    const QPoint grab = handle->rect().center();
    const QRect placed = panel.placedGeometry();
    const QPointF handleOrigin(handle->mapTo(&panel, QPoint(0, 0)));

    // To the right half of B's top edge (B is 2560 wide, right of A).
    const QRect b = QGuiApplication::screens().at(1)->geometry();
    // Three quarters along B is 2560 * 0.75 = 1920 pixels from its left edge, and three pixels
    // below the top keeps the drop close to that edge.
    const QPointF drop(b.left() + b.width() * 0.75, b.top() + 3);
    // Turns the global drop point into handle coordinates by taking off the panel's origin and
    // then the handle's place in the panel; dragMove() maps it back to a global point.
    const QPointF local = drop - QPointF(placed.topLeft()) - handleOrigin;
    QTest::mousePress(handle, Qt::LeftButton, {}, grab);
    dragMove(handle, local);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, local.toPoint());

    // The panel centre's place along B, as it was held.
    const QPointF grabOffset = handleOrigin + QPointF(grab) - QPointF(placed.width() / 2.0, placed.height() / 2.0);
    // The offset describes the panel's centre, not the pointer. Grabbed exactly at the centre it
    // would be 1920 / 2560 = 0.75; grabbed 64 pixels to the right of it, (1920 - 64) / 2560 =
    // 0.725.
    const double offset = (drop.x() - grabOffset.x() - b.left()) / b.width();
    QCOMPARE(panel.dockScreenName(), QStringLiteral("B"));
    QCOMPARE(panel.dockEdge(), PanelEdge::Top);
    QCOMPARE(panel.dockOffset(), offset);
    // The dock values change with the release, but the new placement may come later from the event
    // loop, so this check waits.
    QTRY_COMPARE(harness.calls.last().screen, QStringLiteral("B"));
    QCOMPARE(harness.calls.last().offset, offset);
    QTRY_VERIFY(b.contains(panel.geometry()));
    QCOMPARE(panel.geometry().top(), b.top());

    QSettings settings;
    QCOMPARE(settings.value(settingKeys::capturePanelEdge).toInt(), 0);
    QCOMPARE(settings.value(settingKeys::capturePanelOffset).toDouble(), offset);
    QCOMPARE(settings.value(settingKeys::capturePanelScreen).toString(), QStringLiteral("B"));
}

void CapturePanelTest::monitorMenu_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("entries");
    // An index into the entries: 0 is the primary screen, 1 is A, 2 is B. An unplugged monitor is
    // appended as 3 and stays checked but disabled, so the stored choice remains visible without
    // being selectable.
    QTest::addColumn<int>("checked");
    QTest::addColumn<bool>("checkedEnabled");

    QTest::newRow("none stored: the primary screen")
        << QString() << QStringList{"Primärer Bildschirm", "A", "B"} << 0 << true;
    QTest::newRow("B stored") << "B" << QStringList{"Primärer Bildschirm", "A", "B"} << 2 << true;
    QTest::newRow("unplugged monitor")
        << "Z" << QStringList{"Primärer Bildschirm", "A", "B", "Z (derzeit nicht verbunden)"} << 3 << false;
}

void CapturePanelTest::monitorMenu()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, entries);
    QFETCH(int, checked);
    QFETCH(bool, checkedEnabled);

    PanelHarness harness(stored.isEmpty() ? QVariantMap() : QVariantMap{{settingKeys::capturePanelScreen, stored}});
    QVERIFY(harness.placed());
    QVERIFY(harness.expand());
    CapturePanel& panel = *harness.panel;
    harness.button(QStringLiteral("capturePanelOptions"))->click();
    auto* menu = panel.findChild<QMenu*>(QStringLiteral("capturePanelMenu"));
    QVERIFY(menu);
    QCOMPARE(actionTexts(menu), (QStringList{"Bildschirmrand", "Monitor", "", "Aufnahmepanel ausblenden",
                                             "Orvanthelix beenden"}));
    QMenu* monitors = submenu(menu, QStringLiteral("Monitor"));
    QCOMPARE(actionTexts(monitors), entries);
    // Compares each entry, which also proves that no second one is checked.
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(monitors->actions().at(i)->isChecked(), i == checked);
    QCOMPARE(monitors->actions().at(checked)->isEnabled(), checkedEnabled);
    // The menu holds the panel open.
    test::parkPointer();
    QVERIFY(!harness.collapseTimer()->isActive());

    // Another edge, at the same offset and on the same monitor.
    QMenu* edges = submenu(menu, QStringLiteral("Bildschirmrand"));
    QCOMPARE(actionTexts(edges), (QStringList{"Oben", "Unten", "Links", "Rechts"}));
    QVERIFY(edges->actions().at(0)->isChecked());
    // Triggering the action directly leaves the menu open, so the dock values can be checked
    // before it is closed.
    action(edges, QStringLiteral("Rechts"))->trigger();
    QCOMPARE(panel.dockEdge(), PanelEdge::Right);
    QCOMPARE(panel.dockScreenName(), stored);
    menu->close();
    // The menu disappears from the panel's children only after closing, possibly once events have
    // run. With it gone nothing holds the panel open, and the collapse timer starts.
    QTRY_VERIFY(!panel.findChild<QMenu*>(QStringLiteral("capturePanelMenu")));
    QVERIFY(harness.collapseTimer()->isActive()); // the pointer is away
}

void CapturePanelTest::buttonsEmitTheirRequests_data()
{
    QTest::addColumn<QString>("button");
    // Signals are kept as SIGNAL() text so that they fit in a data column; QSignalSpy accepts that
    // form as well as a member pointer.
    QTest::addColumn<QByteArray>("signal");

    QTest::newRow("capture") << "capturePanelCapture" << QByteArray(SIGNAL(captureRequested()));
    QTest::newRow("editor") << "capturePanelEditor" << QByteArray(SIGNAL(editorRequested()));
    QTest::newRow("colour pick") << "capturePanelColorPick" << QByteArray(SIGNAL(colorPickRequested()));
    QTest::newRow("measure") << "capturePanelMeasure" << QByteArray(SIGNAL(measureRequested()));
    QTest::newRow("direct text recognition") << "capturePanelDirectOcr" << QByteArray(SIGNAL(directOcrRequested()));
    QTest::newRow("gaming") << "capturePanelGaming" << QByteArray(SIGNAL(gamingRequested()));
    QTest::newRow("archive") << "capturePanelArchive" << QByteArray(SIGNAL(archiveRequested()));
}

void CapturePanelTest::buttonsEmitTheirRequests()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, signal);

    PanelHarness harness;
    // click() does nothing on a disabled button, so the tools that depend on availability must be
    // switched on first. The panel need not be placed for this.
    harness.panel->setColorPickAvailable(true);
    harness.panel->setRegionToolsAvailable(true);
    QSignalSpy spy(harness.panel.get(), signal.constData());
    harness.button(button)->click();
    QCOMPARE(spy.size(), 1);
}

void CapturePanelTest::busyRestoresOnlyAvailableTools_data()
{
    QTest::addColumn<bool>("colorPick");
    QTest::addColumn<bool>("regionTools");

    QTest::newRow("nothing available") << false << false;
    QTest::newRow("colour pick only") << true << false;
    QTest::newRow("region tools only") << false << true;
    QTest::newRow("both") << true << true;
}

void CapturePanelTest::busyRestoresOnlyAvailableTools()
{
    QFETCH(bool, colorPick);
    QFETCH(bool, regionTools);

    PanelHarness harness;
    CapturePanel& panel = *harness.panel;
    const auto enabled = [&](const char* name) { return harness.button(QLatin1String(name))->isEnabled(); };
    QToolButton* pick = harness.button(QStringLiteral("capturePanelColorPick"));
    // Checked before any setter runs: colour picking counts as unavailable until the panel is told
    // otherwise.
    QCOMPARE(pick->toolTip(), QStringLiteral("Farbauswahl ist auf dieser Sitzung nicht verfügbar."));
    panel.setColorPickAvailable(colorPick);
    panel.setRegionToolsAvailable(regionTools);
    QCOMPARE(pick->toolTip(), colorPick ? QStringLiteral("Farbe kopieren")
                                        : QStringLiteral("Farbauswahl ist auf dieser Sitzung nicht verfügbar."));

    panel.setBusy(true);
    for (const char* name : {"capturePanelCapture", "capturePanelColorPick", "capturePanelMeasure",
                             "capturePanelDirectOcr", "capturePanelArchive"})
        QVERIFY2(!enabled(name), name);
    // These stay usable while busy, so the panel can still be moved and its options opened.
    for (const char* name : {"capturePanelEditor", "capturePanelOptions", "capturePanelGaming", "capturePanelHandle"})
        QVERIFY2(enabled(name), name);

    panel.setBusy(false);
    QVERIFY(enabled("capturePanelCapture"));
    // Leaving the busy state must restore what was available, not enable everything. In the row
    // "colour pick only" the picker comes back while measuring and text recognition stay disabled.
    QCOMPARE(enabled("capturePanelColorPick"), colorPick);
    QCOMPARE(enabled("capturePanelMeasure"), regionTools);
    QCOMPARE(enabled("capturePanelDirectOcr"), regionTools);

    panel.setBlackboxActive(true);
    QCOMPARE(harness.button(QStringLiteral("capturePanelOptions"))->toolTip(),
             QStringLiteral("Panel-Optionen · Blackbox aktiv"));
}

void CapturePanelTest::notifications()
{
    PanelHarness harness;
    QVERIFY(harness.placed());
    CapturePanel& panel = *harness.panel;
    auto* label = panel.findChild<QLabel*>(QStringLiteral("capturePanelNotification"));
    // isHidden() reads the label's own state. isVisible() would also be false whenever the panel
    // around it is hidden, and so could not show that the label itself was left alone.
    const auto ignored = [&] { return !panel.isExpanded() && label->isHidden(); };

    panel.showNotification(QString());
    QVERIFY(ignored());
    panel.setSuppressed(true);
    panel.showNotification(QStringLiteral("Text kopiert"));
    QVERIFY(ignored());
    // Lifted before the panel is disabled, so that each refusal has just one possible cause.
    panel.setSuppressed(false);
    panel.setPanelEnabled(false);
    panel.showNotification(QStringLiteral("Text kopiert"));
    QVERIFY(ignored());
    panel.setPanelEnabled(true);
    QVERIFY(panel.isVisible());

    // Shown: the panel slides out with it and stays out while it shows.
    panel.setNotificationDuration(60);
    panel.showNotification(QStringLiteral("Text kopiert"));
    QVERIFY(panel.isExpanded());
    QVERIFY(!label->isHidden());
    QCOMPARE(label->text(), QStringLiteral("Text kopiert"));
    // The pointer is not on the panel, so only the message keeps it open; the timer may start once
    // the label is hidden.
    QVERIFY(!harness.collapseTimer()->isActive());
    QTRY_VERIFY(label->isHidden());
    QVERIFY(harness.collapseTimer()->isActive()); // the pointer is away
}

// The tests count on two screens named A and B, with B second in the list and 2560 wide, so the
// list given here and the expectations above have to change together.
ORVANTHELIX_TEST_MAIN_WITH_SCREENS(CapturePanelTest, orvanthelix::test::kTwoScreens)
#include "tst_capture_panel.moc"
