/*
 * Drives the capture selection overlay through simulated pointer input and checks the controls it
 * lays over the screens: the confirmation panel beside a pending selection, the target switcher on
 * a hovered window, and the button tooltips. Placement is checked twice, as the rectangle the
 * overlay computes in global coordinates and as the geometry of the widget on the surface of the
 * screen concerned. A test starts the overlay first, since surfaces and their child widgets are
 * looked up afterwards, then hovers, clicks or drags to bring a control up. Colours and icons are
 * compared by pixel.
 */
#include "support/TestMain.h"

#include "OverlayFixture.h"
#include "support/LookGrab.h"

#include "capture/ConfirmationIcon.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>

using namespace orvanthelix;
using test::OverlayHarness;
using test::grabLook;
using test::sameColor;

namespace {

const QString kWindow = QStringLiteral("w");
// The order matters: the state lists compared in the availability test follow it, from the whole
// window to the single element.
const QStringList kTargetButtons{"captureTargetWindow", "captureTargetBrowser", "captureTargetWebPage",
                                 "captureTargetElement"};

QWidget* panelOf(QWidget* surface)
{
    // Gives null while the surface has no such child, so callers that look at a screen without the
    // panel test the pointer first.
    return surface->findChild<QWidget*>(QStringLiteral("captureConfirmationPanel"));
}

QWidget* switcherOf(QWidget* surface)
{
    return surface->findChild<QWidget*>(QStringLiteral("captureTargetSwitcher"));
}

QPushButton* button(QWidget* surface, const QString& name)
{
    return surface->findChild<QPushButton*>(name);
}

QRect globalGeometry(const CaptureSelectionSurface* surface, const QWidget* child)
{
    // A widget's geometry is relative to its parent, so the result is right for direct children of
    // the surface only. On a screen starting at x 1920, a child at x 8 lands at 1928.
    return child->geometry().translated(surface->screenGeometry().topLeft());
}

// The pointer entering a button, as Qt reports it.
void enter(QWidget* widget)
{
    // The local centre is passed as the scene position too; just the global position is mapped.
    const QPointF inside(widget->width() / 2.0, widget->height() / 2.0);
    QEnterEvent event(inside, inside, widget->mapToGlobal(inside));
    QCoreApplication::sendEvent(widget, &event);
}

// A starting selection whose surfaces show their button tooltips at once.
bool startWithQuickTooltips(OverlayHarness& harness, const QList<SnapshotWindow>& windows = {},
                            std::optional<QPointF> cursor = QPointF(100, 100))
{
    // The delay is set on surface widgets, so the overlay has to be started first. The result is
    // kept and returned after the loop for the caller to verify.
    const bool exposed = harness.startExposed(test::bothScreens(), windows, SelectionMode::Standard, cursor);
    for (QWidget* surface : harness.overlay.surfaceWidgets())
        static_cast<CaptureSelectionSurface*>(surface)->setButtonTooltipDelay(1);
    return exposed;
}

} // namespace

class CaptureSelectionControlsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void panelBesideThePendingSelection_data();
    void panelBesideThePendingSelection();
    void switcherPlacement_data();
    void switcherPlacement();
    void switcherFollowsTargetAvailability();
    void suspensionLeavesOnlyCancel();
    void videoButtonTooltip_data();
    void videoButtonTooltip();
    void buttonTooltipShowsAfterItsDelayBesideThePanel();
    void buttonTooltipThatFitsNowhereStaysHidden();
    void iconsAreWhiteLineDrawingsInFourSizes();
    void panelAndSwitcherLooks();
};

void CaptureSelectionControlsTest::panelBesideThePendingSelection_data()
{
    // Expected positions follow from the drag's rectangle. With room below, the panel is centred
    // at x 800, so its left is 800 - 132 = 668, and its top is 600 + 10 = 610.
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("manualScroll");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QRectF>("expected");

    // Screen A is (0, 0, 1920, 1080), B (1920, 0, 1280, 1024); the panel
    // keeps 8 from the screen's edges and 10 from the selection.
    QTest::newRow("room below") << QPointF(600, 300) << QPointF(1000, 600) << false << "A"
                                << QRectF(668, 610, 264, 78);
    // Below, the panel would start at 1089, past the screen's end at 1080, so it goes above: 700 -
    // 10 - 78 = 612.
    QTest::newRow("touching the bottom: above") << QPointF(600, 700) << QPointF(1000, 1079) << false << "A"
                                                << QRectF(668, 612, 264, 78);
    // Neither above nor below has room. The panel goes to 600 + 10 = 610 and is centred on the
    // selection's middle height: 540 - 39 = 501.
    QTest::newRow("full height: right") << QPointF(200, 5) << QPointF(600, 1075) << false << "A"
                                        << QRectF(610, 501, 264, 78);
    // On the right the panel would start at 1920, already off screen A, so it goes left: 1300 - 10
    // - 264 = 1026.
    QTest::newRow("full height at the right edge: left") << QPointF(1300, 5) << QPointF(1910, 1075) << false << "A"
                                                         << QRectF(1026, 501, 264, 78);
    // No side has room, so the panel covers the selection itself, centred at 960 - 132 = 828 and 8
    // below the screen's top.
    QTest::newRow("whole screen: over its top") << QPointF(2, 2) << QPointF(1918, 1078) << false << "A"
                                                << QRectF(828, 8, 264, 78);
    // The additional button makes the panel 50 wider, and centring moves its left edge by half of
    // that, from 668 to 643.
    QTest::newRow("manual scrolling: wider") << QPointF(600, 300) << QPointF(1000, 600) << true << "A"
                                             << QRectF(643, 610, 314, 78);
    // The selection has 220 of its width on A and 480 on B, so B gets the panel. Centred at x 2050
    // it would start at 1918; the screen margin pushes it to 1920 + 8 = 1928.
    QTest::newRow("two screens: the larger share") << QPointF(1700, 300) << QPointF(2400, 600) << false << "B"
                                                   << QRectF(1928, 610, 264, 78);
}

void CaptureSelectionControlsTest::panelBesideThePendingSelection()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(bool, manualScroll);
    QFETCH(QString, screen);
    QFETCH(QRectF, expected);

    OverlayHarness harness;
    // Set before the start, so that the panel is laid out with the wider button row from the
    // beginning.
    harness.overlay.setManualScrollAvailable(manualScroll);
    QVERIFY(harness.startExposed(test::bothScreens()));
    harness.drag(from, to);
    QVERIFY(harness.overlay.isSelectionPending());
    // This is the overlay's own rectangle in global coordinates; the loop below checks that the
    // widgets agree with it.
    QCOMPARE(harness.overlay.confirmationPanelRect(), expected);

    // Shown on the one screen that holds its centre.
    for (QWidget* widget : harness.overlay.surfaceWidgets()) {
        auto* surface = static_cast<CaptureSelectionSurface*>(widget);
        QWidget* panel = panelOf(surface);
        const bool shown = surface->coveredScreen()->name() == screen;
        // The surface on the other screen may have no panel or a hidden one; both count as not
        // shown.
        QCOMPARE(panel && panel->isVisible(), shown);
        if (!shown)
            continue;
        QCOMPARE(globalGeometry(surface, panel), expected.toAlignedRect());
        QCOMPARE(button(surface, "selectionManualScroll")->isVisible(), manualScroll);
        const QSize pixels = harness.overlay.selectedPixelSize();
        // The label gives the size in snapshot pixels, so it is built from the overlay's pixel
        // size rather than from the dragged distance.
        QCOMPARE(panel->findChild<QLabel*>()->text(),
                 QStringLiteral("%1 × %2 Pixel").arg(pixels.width()).arg(pixels.height()));
    }
}

void CaptureSelectionControlsTest::switcherPlacement_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<QString>("place");

    // The candidates are tried from inside outwards. A place inside must keep 8 from the window's
    // edges, so the 200 by 30 windows offer a height of just 14 there.
    QTest::newRow("room inside: 8 above the window's bottom") << QRectF(200, 100, 800, 600) << "inside";
    QTest::newRow("small window: just below it") << QRectF(300, 300, 200, 30) << "below";
    // The window ends at 1070 and the usable screen at 1080 - 8 = 1072, which leaves 2 below it.
    // The switcher therefore ends at the window's top, 1040.
    QTest::newRow("small window at the bottom: just above it") << QRectF(300, 1040, 200, 30) << "above";
    // A window of width 100 offers 84 inside its margins, and at full height it leaves no space
    // above or below. The switcher then ends at the screen margin, 1072, and may stick out
    // sideways.
    QTest::newRow("narrow full-height window: over its lower part") << QRectF(300, 0, 100, 1080) << "over";
}

void CaptureSelectionControlsTest::switcherPlacement()
{
    QFETCH(QRectF, frame);
    QFETCH(QString, place);

    OverlayHarness harness;
    harness.feedPreviews();
    // The cursor starts at the window's centre, so the window is hovered without a pointer move.
    QVERIFY(harness.startExposed(test::bothScreens(), {{kWindow, frame}}, SelectionMode::Standard, frame.center()));
    QCOMPARE(harness.overlay.state().hoveredWindowId, kWindow);
    CaptureSelectionSurface* surface = harness.surface(0);
    QWidget* switcher = switcherOf(surface);
    QVERIFY(switcher && switcher->isVisible());
    QCOMPARE(surface->switcherWindowId(), kWindow);
    const QRectF rect = harness.overlay.targetSwitcherRect();
    // The overlay places the switcher from a size of its own; a mismatch with the widget's size
    // hint would clip or stretch the buttons.
    QCOMPARE(rect.size(), QSizeF(switcher->sizeHint()));
    QCOMPARE(globalGeometry(surface, switcher), rect.toAlignedRect());

    // Whatever place is chosen, the switcher stays 8 inside the screen, here 8 to 1912 across and
    // 8 to 1072 down.
    const QRectF screen = QRectF(test::screenA()->geometry()).adjusted(8, 8, -8, -8);
    QVERIFY(screen.contains(rect));
    if (place == QLatin1String("inside")) {
        QVERIFY(frame.adjusted(8, 8, -8, -8).contains(rect));
        QCOMPARE(rect.bottom(), frame.bottom() - 8);
        QCOMPARE(rect.center().x(), frame.center().x());
    } else if (place == QLatin1String("below")) {
        QCOMPARE(rect.top(), frame.bottom());
    } else if (place == QLatin1String("above")) {
        QCOMPARE(rect.bottom(), frame.top());
    } else {
        QCOMPARE(rect.bottom(), screen.bottom());
        QVERIFY(rect.intersects(frame));
    }
    // The other screen shows none.
    QWidget* elsewhere = switcherOf(harness.surface(1));
    // As with the panel, a missing switcher and a hidden one are equally acceptable.
    QVERIFY(!elsewhere || !elsewhere->isVisible());
}

void CaptureSelectionControlsTest::switcherFollowsTargetAvailability()
{
    const QRectF frame(200, 100, 800, 600);
    OverlayHarness harness;
    harness.feedPreviews();
    QVERIFY(harness.startExposed(test::bothScreens(), {{kWindow, frame}}, SelectionMode::Standard, QPointF(600, 300)));
    // The region spans 500 to 700 by 200 to 350 and so holds the pointer at (600, 300). That is
    // what makes the element button available.
    harness.overlay.setWindowRegions(kWindow, {{QStringLiteral("e"), QRectF(500, 200, 200, 150), 0, QRect()}});
    QWidget* surface = harness.surface(0);
    // Packs each button into one word, with a star for checked, so that a single comparison covers
    // the row. An enabled and checked button reads "on*".
    const auto states = [&] {
        QStringList result;
        for (const QString& name : kTargetButtons) {
            const QPushButton* target = button(surface, name);
            result.append(QStringLiteral("%1%2").arg(target->isEnabled() ? "on" : "off", target->isChecked() ? "*" : ""));
        }
        return result;
    };
    QCOMPARE(states(), (QStringList{"on*", "off", "off", "on"}));

    button(surface, "captureTargetElement")->click();
    QCOMPARE(harness.overlay.state().target, SelectionTarget::Element);
    QCOMPARE(states(), (QStringList{"on", "off", "off", "on*"}));

    // The chosen target goes away: "Fenster" shows checked.
    harness.overlay.setWindowRegions(kWindow, {});
    // The state keeps the chosen target although no element is left; the buttons alone fall back
    // to the window. Code that reads the target must not take it for the checked button.
    QCOMPARE(harness.overlay.state().target, SelectionTarget::Element);
    QCOMPARE(states(), (QStringList{"on*", "off", "off", "off"}));
}

void CaptureSelectionControlsTest::suspensionLeavesOnlyCancel()
{
    const QRectF frame(200, 100, 800, 600);
    OverlayHarness harness;
    harness.feedPreviews();
    // Manual scrolling and video are both made available first, so that all six panel buttons
    // start enabled and a disabled one below can be put down to the suspension.
    harness.overlay.setManualScrollAvailable(true);
    harness.overlay.setVideoAvailability(true, QString());
    QVERIFY(harness.startExposed(test::bothScreens(), {{kWindow, frame}}, SelectionMode::Standard, QPointF(600, 300)));
    QWidget* surface = harness.surface(0);

    harness.overlay.setInteractionSuspended(true);
    // Suspending disables the switcher's buttons but leaves it on screen.
    QVERIFY(switcherOf(surface)->isVisible());
    for (const QString& name : kTargetButtons)
        QVERIFY2(!button(surface, name)->isEnabled(), qPrintable(name));
    harness.overlay.setInteractionSuspended(false);
    QVERIFY(button(surface, "captureTargetWindow")->isEnabled());

    // A click on the hovered window makes it the pending selection, which brings up the panel.
    harness.click(QPointF(600, 300));
    QVERIFY(harness.overlay.isSelectionPending());
    // The pointers are kept across the suspension below, so the check relies on the same button
    // objects being disabled in place and not replaced.
    const QList<QPushButton*> buttons = panelOf(surface)->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 6);
    for (const QPushButton* panelButton : buttons)
        QVERIFY2(panelButton->isEnabled(), qPrintable(panelButton->objectName()));
    harness.overlay.setInteractionSuspended(true);
    for (const QPushButton* panelButton : buttons) {
        // Cancel has to stay usable, as it is the one button that still leads out of a suspended
        // selection.
        QCOMPARE(panelButton->isEnabled(), panelButton->objectName() == QLatin1String("selectionCancel"));
    }
}

void CaptureSelectionControlsTest::videoButtonTooltip_data()
{
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("available") << true << QString() << "Video aufnehmen";
    QTest::newRow("unavailable with a reason") << false << "Kein Aufnahmegerät gefunden."
                                               << "Kein Aufnahmegerät gefunden.";
    // With an empty reason the button falls back to a general text, so a disabled button still
    // explains itself.
    QTest::newRow("unavailable without a reason") << false << QString() << "Videoaufnahme ist nicht verfügbar";
}

void CaptureSelectionControlsTest::videoButtonTooltip()
{
    QFETCH(bool, available);
    QFETCH(QString, reason);
    QFETCH(QString, toolTip);

    OverlayHarness harness;
    // The availability is given before the surfaces come up; the tooltip and the enabled state are
    // read once the panel exists.
    harness.overlay.setVideoAvailability(available, reason);
    QVERIFY(harness.startExposed(test::bothScreens()));
    harness.drag(QPointF(600, 300), QPointF(1000, 600));
    QPushButton* video = button(harness.surface(0), "selectionVideo");
    QCOMPARE(video->toolTip(), toolTip);
    QCOMPARE(video->isEnabled(), available);
}

void CaptureSelectionControlsTest::buttonTooltipShowsAfterItsDelayBesideThePanel()
{
    OverlayHarness harness;
    QVERIFY(startWithQuickTooltips(harness));
    harness.drag(QPointF(600, 300), QPointF(1000, 600));
    CaptureSelectionSurface* surface = harness.surface(0);
    // Replaces the short delay on this surface, so that the state before the tooltip appears can
    // be observed.
    surface->setButtonTooltipDelay(40);
    QPushButton* copy = button(surface, "selectionCopy");

    // Qt's own tooltip is swallowed.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), copy->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(copy, &help);
    QVERIFY(!QToolTip::isVisible());

    enter(copy);
    QLabel* tip = surface->findChild<QLabel*>(QStringLiteral("captureSelectionTooltip"));
    // The label may not exist yet at this point, which counts as not shown.
    QVERIFY(!tip || !tip->isVisible()); // not before its delay
    // The lookup is repeated on each poll, because the label may be created after the first one.
    QTRY_VERIFY((tip = surface->findChild<QLabel*>(QStringLiteral("captureSelectionTooltip"))) && tip->isVisible());
    QCOMPARE(tip->text(), QStringLiteral("In die Zwischenablage kopieren"));
    const QRect panel = panelOf(surface)->geometry();
    // The selection is widened by the tooltip's gap of 7 on each side, to 593 to 1007 across and
    // 293 to 607 down, so merely not touching it is not enough.
    const QRect selection = QRectF(600, 300, 400, 300).adjusted(-7, -7, 7, 7).toAlignedRect();
    QVERIFY(!tip->geometry().intersects(panel));
    QVERIFY(!tip->geometry().intersects(selection));
    // QRect::bottom() is the last row inside, one less than the edge. The panel covers 610 to 687,
    // so the tooltip starts at 687 + 1 + 7 = 695.
    QCOMPARE(tip->geometry().top(), panel.bottom() + 1 + 7); // below the panel
    grabLook(surface, QStringLiteral("selection-surface-tooltip"));

    // A press on the button takes it away.
    QTest::mousePress(copy, Qt::LeftButton);
    QVERIFY(!tip->isVisible());
    QTest::mouseRelease(copy, Qt::LeftButton, {}, QPoint(-50, -50)); // released off the button: no copy
}

void CaptureSelectionControlsTest::buttonTooltipThatFitsNowhereStaysHidden()
{
    OverlayHarness harness;
    QVERIFY(startWithQuickTooltips(harness));
    // A selection over nearly all of screen A leaves no room beside it.
    harness.drag(QPointF(2, 2), QPointF(1918, 1078));
    // The selection leaves 2 units free on each side of the screen and the panel lies over it, so
    // no spot is clear of both.
    CaptureSelectionSurface* surface = harness.surface(0);
    enter(button(surface, "selectionCopy"));
    QLabel* tip = nullptr;
    // Waiting for the label to exist shows that the delay has run out; without this, a hidden
    // tooltip could simply be one that is not due yet.
    QTRY_VERIFY((tip = surface->findChild<QLabel*>(QStringLiteral("captureSelectionTooltip"))));
    QCOMPARE(tip->text(), QStringLiteral("In die Zwischenablage kopieren"));
    QVERIFY(!tip->isVisible());
}

void CaptureSelectionControlsTest::iconsAreWhiteLineDrawingsInFourSizes()
{
    // Kinds 0 to 5 have drawings of their own range; 6 lies just past it and is included to
    // exercise the fallback.
    for (int kind = 0; kind <= 6; ++kind) {
        const QIcon icon = confirmationIcon(kind);
        QCOMPARE(icon.availableSizes(), (QList<QSize>{{24, 24}, {32, 32}, {48, 48}, {64, 64}}));
        // At 48 by 48 there are 2304 pixels, so the lower bound of 1200 clear ones means that more
        // than half stay empty.
        const QImage drawn = icon.pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32);
        int white = 0;
        int clear = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                // Only fully opaque white counts as line and only full transparency as clear;
                // smoothed edge pixels fall into neither count.
                white += pixel.alpha() == 255 && pixel == QColor(Qt::white) ? 1 : 0;
                clear += pixel.alpha() == 0 ? 1 : 0;
            }
        }
        QVERIFY2(white > 40, qPrintable(QString::number(kind)));  // lines, not dots
        QVERIFY2(clear > 1200, qPrintable(QString::number(kind))); // and no fill
    }
    // Unknown kinds draw the cancel cross.
    QCOMPARE(confirmationIcon(6).pixmap(24).toImage(), confirmationIcon(5).pixmap(24).toImage());
}

void CaptureSelectionControlsTest::panelAndSwitcherLooks()
{
    const QRectF frame(200, 100, 800, 600);
    OverlayHarness harness;
    harness.feedPreviews();
    // Video is made unavailable so that the panel shows a disabled button whose colour can be
    // compared.
    harness.overlay.setVideoAvailability(false, QString());
    QVERIFY(harness.startExposed(test::bothScreens(), {{kWindow, frame}}, SelectionMode::Standard, QPointF(600, 300)));
    CaptureSelectionSurface* surface = harness.surface(0);
    // A point just inside a button's left edge, clear of its icon or text.
    const auto ground = [&](const QImage& shot, const QString& name) {
        const QPushButton* target = button(surface, name);
        // The button sits inside a container, so its position is mapped to the surface, whose
        // coordinates the grabbed image uses.
        const QPoint point = target->mapTo(surface, QPoint(3, target->height() / 2));
        return shot.pixelColor(point);
    };

    const QImage switcher = grabLook(surface, QStringLiteral("selection-surface-switcher"));
    // The tolerance of 0 asks for the exact colour, which works because the sampled points lie on
    // flat ground away from text and edges.
    QVERIFY(sameColor(ground(switcher, "captureTargetWindow"), QColor(0x08, 0x7f, 0xba), 0));    // checked
    QVERIFY(sameColor(ground(switcher, "captureTargetBrowser"), QColor(0x29, 0x2d, 0x32), 0)); // disabled

    // The switcher had to be grabbed before this click, which turns the hovered window into a
    // pending selection and shows the panel.
    harness.click(QPointF(600, 300));
    const QImage panel = grabLook(surface, QStringLiteral("selection-surface-panel"));
    QVERIFY(sameColor(ground(panel, "selectionConfirm"), QColor(0x08, 0x7f, 0xba), 0));
    QVERIFY(sameColor(ground(panel, "selectionCancel"), QColor(0x37, 0x3c, 0x43), 0));
    QVERIFY(sameColor(ground(panel, "selectionVideo"), QColor(0x29, 0x2d, 0x32), 0)); // disabled
    // This point lies 3 in from the panel's left edge and 30 down, in the padding beside the
    // buttons, so it shows the panel's own ground.
    const QPoint corner = panelOf(surface)->geometry().topLeft() + QPoint(3, 30);
    QVERIFY(sameColor(panel.pixelColor(corner), QColor(0x17, 0x1a, 0x1f), 0));
}

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(CaptureSelectionControlsTest, orvanthelix::test::kSurfaceScreens)
#include "tst_capture_selection_controls.moc"
