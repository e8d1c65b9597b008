#include "support/TestMain.h"

#include "PanelFixture.h"
#include "support/DesktopFixture.h"
#include "support/LookGrab.h"

#include "app/SettingsKeys.h"
#include "app/Theme.h"
#include "capture/CapturePanelIcons.h"

#include <QIcon>

using namespace orvanthelix;
using test::PanelHarness;
using test::grabLook;
using test::sameColor;

namespace {

const QColor kRed(0xe5, 0x33, 0x49);

// The panel in the given look, as the application palette changes.
void useTheme(bool dark)
{
    applyTheme(dark);
    QCoreApplication::processEvents();
}

// A point just inside a button's left edge, clear of its icon.
QColor groundOf(const QImage& shot, const QWidget* panel, const QToolButton* button)
{
    return shot.pixelColor(button->mapTo(panel, QPoint(3, button->height() / 2)));
}

} // namespace

class CapturePanelLooksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { useTheme(false); }
    void expandedPanelInBothLooksFollowsThePalette();
    void disabledToolIcons();
    void leftTabShowsAVerticalGripLine();
    void squareCornersWhereTheDesktopDoesNotCompose();
    void slidingBodyAndBackgroundMoveTogether();
};

void CapturePanelLooksTest::expandedPanelInBothLooksFollowsThePalette()
{
    useTheme(false);
    PanelHarness harness;
    harness.panel->setRegionToolsAvailable(true);
    QVERIFY(harness.placed());
    QVERIFY(harness.expand());
    CapturePanel* panel = harness.panel.get();
    QToolButton* capture = harness.button(QStringLiteral("capturePanelCapture"));
    QToolButton* editor = harness.button(QStringLiteral("capturePanelEditor"));
    QToolButton* pick = harness.button(QStringLiteral("capturePanelColorPick")); // not available: disabled
    const QPoint disc = capture->mapTo(panel, QPoint(8, capture->height() / 2));

    struct Look {
        bool dark;
        QColor fill, outline, button, disabledButton;
        const char* name;
    };
    const QPalette light = themePalette(false);
    const Look looks[] = {
        {false, light.color(QPalette::Base), QColor(0xc7, 0xcd, 0xd6), light.color(QPalette::Window),
         light.color(QPalette::AlternateBase), "capture-panel-light"},
        {true, QColor(0x19, 0x1d, 0x25), QColor(0x46, 0x50, 0x5e), QColor(0x27, 0x2e, 0x38), QColor(0x22, 0x28, 0x31),
         "capture-panel-dark"},
        {false, light.color(QPalette::Base), QColor(0xc7, 0xcd, 0xd6), light.color(QPalette::Window),
         light.color(QPalette::AlternateBase), "capture-panel-light-again"},
    };
    for (const Look& look : looks) {
        // Only the palette changes: the panel restyles itself at once.
        useTheme(look.dark);
        const QImage shot = grabLook(panel, QString::fromLatin1(look.name));
        QCOMPARE(shot.size(), QSize(276, 200));
        QVERIFY2(sameColor(shot.pixelColor(6, 100), look.fill), look.name);
        QVERIFY2(sameColor(shot.pixelColor(0, 100), look.outline, 8), look.name);
        QVERIFY2(sameColor(shot.pixelColor(disc), kRed, 4), look.name);
        QVERIFY2(sameColor(groundOf(shot, panel, editor), look.button), look.name);
        QVERIFY2(sameColor(groundOf(shot, panel, pick), look.disabledButton), look.name);
        // The body reaches past the docked top edge: square, no outline there.
        QVERIFY2(sameColor(shot.pixelColor(1, 0), look.fill, 8), look.name);
        QCOMPARE(shot.pixelColor(275, 199).alpha(), 0); // a rounded corner away from the edge
    }
}

void CapturePanelLooksTest::disabledToolIcons()
{
    // Light: drawn in the palette's disabled text colour; dark: the
    // toolkit's own disabled look of the normal drawing.
    useTheme(false);
    PanelHarness harness;
    QToolButton* measure = harness.button(QStringLiteral("capturePanelMeasure"));
    QVERIFY(!measure->isEnabled());
    const QColor disabledText = harness.panel->palette().color(QPalette::Disabled, QPalette::WindowText);
    const QImage drawn = panelIcon(PanelIcon::MeasuringFrame, disabledText).toImage();
    QCOMPARE(measure->icon().pixmap(QSize(32, 32), 3, QIcon::Disabled).toImage(), drawn);

    useTheme(true);
    const QImage normal = panelIcon(PanelIcon::MeasuringFrame, QColor(0xe8, 0xed, 0xf4)).toImage();
    QCOMPARE(measure->icon().pixmap(QSize(32, 32), 3, QIcon::Normal).toImage(), normal);
    QVERIFY(measure->icon().pixmap(QSize(32, 32), 3, QIcon::Disabled).toImage() != normal);
    QVERIFY(harness.panel->findChild<QWidget*>(QStringLiteral("capturePanelBody"))
                ->styleSheet()
                .contains(QLatin1String("QToolButton:disabled {background:#222831;color:#e8edf4;}")));
}

void CapturePanelLooksTest::leftTabShowsAVerticalGripLine()
{
    PanelHarness harness({{settingKeys::capturePanelEdge, 2}});
    QVERIFY(harness.placed());
    QCOMPARE(harness.panel->geometry(), QRect(0, 500, 10, 80));
    const QImage shot = grabLook(harness.panel.get(), QStringLiteral("capture-panel-left-tab"));
    QCOMPARE(shot.size(), QSize(10, 80));
    // The 2 px line from y 28 to 52 fills the pixels between; its round
    // caps only tint the rows at its ends.
    for (int y = 28; y < 52; ++y) {
        QVERIFY2(sameColor(shot.pixelColor(4, y), QColor(Qt::white), 30), qPrintable(QString::number(y)));
        QVERIFY2(sameColor(shot.pixelColor(5, y), QColor(Qt::white), 30), qPrintable(QString::number(y)));
    }
    QVERIFY(sameColor(shot.pixelColor(5, 24), kRed, 4));
    QVERIFY(sameColor(shot.pixelColor(5, 56), kRed, 4));
    QVERIFY(sameColor(shot.pixelColor(2, 40), kRed, 4));
    QVERIFY(sameColor(shot.pixelColor(8, 40), kRed, 4));
}

void CapturePanelLooksTest::squareCornersWhereTheDesktopDoesNotCompose()
{
    PanelHarness harness({{settingKeys::capturePanelEdge, 2}});
    QVERIFY(harness.placed());
    QVERIFY(harness.panel->hasRoundedCorners());
    // The corners away from the docked edge: clear while rounded, which a
    // desktop without compositing shows black; square ones are opaque.
    const QList<QPoint> corners{QPoint(9, 0), QPoint(9, 79)};
    const QImage rounded = grabLook(harness.panel.get(), QStringLiteral("capture-panel-rounded-tab"));
    for (const QPoint& corner : corners)
        QCOMPARE(qAlpha(rounded.pixel(corner)), 0);
    harness.panel->setRoundedCorners(false);
    const QImage square = grabLook(harness.panel.get(), QStringLiteral("capture-panel-square-tab"));
    for (const QPoint& corner : corners)
        QCOMPARE(qAlpha(square.pixel(corner)), 255);
}

void CapturePanelLooksTest::slidingBodyAndBackgroundMoveTogether()
{
    useTheme(true);
    PanelHarness harness;
    QVERIFY(harness.placed());
    CapturePanel* panel = harness.panel.get();
    QCursor::setPos(panel->geometry().center());
    QTRY_VERIFY(panel->isExpanded());
    QVariantAnimation* reveal = harness.revealAnimation();
    reveal->pause();
    reveal->setCurrentTime(90); // halfway: the body has come 100 of its 200 down

    QWidget* body = panel->findChild<QWidget*>(QStringLiteral("capturePanelBody"));
    QCOMPARE(body->pos(), QPoint(0, -100));
    const QImage shot = grabLook(panel, QStringLiteral("capture-panel-sliding"));
    QCOMPARE(shot.size(), QSize(276, 200));
    const QColor fill(0x19, 0x1d, 0x25);
    QVERIFY(sameColor(shot.pixelColor(6, 60), fill));
    QCOMPARE(shot.pixelColor(6, 110).alpha(), 0); // not yet entered
    QCOMPARE(shot.pixelColor(138, 150).alpha(), 0);
    // The tool buttons, the body's lowest row, sit just above its edge.
    QToolButton* editor = harness.button(QStringLiteral("capturePanelEditor"));
    const QPoint ground = editor->mapTo(panel, QPoint(3, editor->height() / 2));
    QVERIFY(ground.y() > 0 && ground.y() < 100);
    QVERIFY(sameColor(shot.pixelColor(ground), QColor(0x27, 0x2e, 0x38)));
}

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(CapturePanelLooksTest, orvanthelix::test::kTwoScreens)
#include "tst_capture_panel_looks.moc"
