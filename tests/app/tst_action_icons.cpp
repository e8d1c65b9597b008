/*
 * Tests the action icons by drawing them and examining the pixels, and the tips of decorated
 * actions by comparing strings. inkOf reduces a drawing to the number of touched pixels, the set
 * of fully opaque colours and the bounding rectangle, and the icon tests judge those and not
 * stored pictures. The tip tests go through decorateAction and then read the action's status tip
 * and tool tip. The theme is global state, so the light one is applied again before each test.
 */
#include "support/TestMain.h"

#include "app/ActionIcon.h"
#include "app/Theme.h"

#include <QAction>
#include <QDir>
#include <QKeySequence>
#include <QMetaEnum>
#include <QPainter>

using namespace orvanthelix;

namespace {

// Pixels that the icon drew at all, and the colours of those fully covered.
struct Ink {
    int touched = 0;
    // Smoothed edge pixels are partly transparent and stay out of this set, so an icon drawn in
    // one colour yields exactly one entry.
    QSet<QRgb> solid;
    QRect bounds;
};

Ink inkOf(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            ++ink.touched;
            // Uniting with a null rectangle returns the other one, so the first touched pixel
            // starts the bounds. A blank image leaves them null.
            ink.bounds |= QRect(x, y, 1, 1);
            // The alpha byte is masked off so that entries compare directly with 0xRRGGBB literals
            // and with rgbOf.
            if (qAlpha(pixel) == 255)
                ink.solid.insert(pixel & 0xffffff);
        }
    }
    return ink;
}

Ink inkOf(const QIcon& icon, QIcon::Mode mode = QIcon::Normal, QIcon::State state = QIcon::Off, int size = 48)
{
    return inkOf(icon.pixmap(QSize(size, size), mode, state).toImage());
}

// QColor::rgb() sets the alpha byte to 255; without the mask no value would match an entry of
// Ink::solid.
QRgb rgbOf(const QColor& colour)
{
    return colour.rgb() & 0xffffff;
}

} // namespace

class ActionIconsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before every test function and data row, so a test that switches to the
    // dark look does not affect the next.
    void init() { applyTheme(false); }

    // Also writes one sheet of every icon in both looks for a human look.
    void everyIconDrawsInBothLooks()
    {
        constexpr int cell = 56;
        constexpr int columns = 10;
        // Rounds up, so a last row that is only partly filled still counts: 21 icons in 10 columns
        // give (21 + 9) / 10 = 3 rows.
        const int rows = (actionIconCount + columns - 1) / columns;
        // Doubled in width for the light and dark blocks, and in height because each icon row has
        // a disabled row below it.
        QImage sheet(columns * cell * 2, rows * cell * 2, QImage::Format_ARGB32);
        QPainter painter(&sheet);
        for (const bool dark : {false, true}) {
            applyTheme(dark);
            // The light block starts at x 0, the dark one at 10 · 56 = 560.
            const QRect block(dark ? columns * cell : 0, 0, columns * cell, rows * cell * 2);
            painter.fillRect(block, themeColors(dark).window);
            for (int value = 0; value < actionIconCount; ++value) {
                const QIcon icon = actionIcon(static_cast<ActionIcon>(value));
                for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                    const Ink ink = inkOf(icon, mode);
                    // Asking for more than 20 pixels, and not just one, also catches a drawing
                    // that is nearly empty. The message names icon, mode and look, since the loops
                    // would otherwise hide which one failed.
                    QVERIFY2(ink.touched > 20, qPrintable(QStringLiteral("icon %1 mode %2 look %3").arg(value).arg(mode).arg(dark)));
                    QVERIFY(QRect(0, 0, 48, 48).contains(ink.bounds));
                }
                // Counts in cell rows, two per icon row. Icon 23 gives 23 / 10 · 2 = 4 and column
                // 3, so it is drawn at (172, 228) within the light block, with its disabled form
                // 56 pixels lower.
                const int row = value / columns * 2;
                const QPoint at(block.left() + value % columns * cell + 4, row * cell + 4);
                icon.paint(&painter, QRect(at, QSize(48, 48)), Qt::AlignCenter, QIcon::Normal);
                icon.paint(&painter, QRect(at + QPoint(0, cell), QSize(48, 48)), Qt::AlignCenter, QIcon::Disabled);
            }
        }
        // Painting has to be finished before the image is saved.
        painter.end();
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("action-icons.png"));
        // The sheet goes to the current directory, so a run where that cannot be written fails
        // here.
        QVERIFY(sheet.save(path));
        qInfo("Icon sheet (light left, dark right; disabled below each row): %s", qPrintable(path));
    }

    void anUnknownValueDrawsNothing()
    {
        // The loop above treats 0 to actionIconCount − 1 as the valid values, so the count itself
        // and −1 are the nearest ones outside on either side.
        const QIcon icon = actionIcon(static_cast<ActionIcon>(actionIconCount));
        QCOMPARE(inkOf(icon).touched, 0);
        QCOMPARE(inkOf(actionIcon(static_cast<ActionIcon>(-1))).touched, 0);
        QVERIFY(defaultToolHelp(static_cast<ActionIcon>(actionIconCount)).isEmpty());
    }

    void theDrawingIsASquareCentredInTheRectangle()
    {
        // Wider than high on purpose: the square then has a side of 32 and spans x 8 to 40, which
        // shows whether it is centred or stretched.
        QImage image(48, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        actionIcon(ActionIcon::WindowMaximize).paint(&painter, image.rect());
        painter.end();
        const QRect bounds = inkOf(image).bounds;
        // A 14 by 14 frame at (5,5) of 24, scaled by 32/24, 8 pixels in.
        QVERIFY(bounds.left() >= 8 + 5);
        // The frame's right edge lies at 19 of 24 units, 8 + 19 · 32/24, about 33.3. The limit of
        // 36 leaves room for the stroke.
        QVERIFY(bounds.right() < 40 - 4);
        // QRect::right() is the last pixel inside, hence 40 − 1. With bounds from 14 to 33 both
        // margins are 6; one pixel of difference is allowed for rounding.
        QVERIFY(std::abs((bounds.left() - 8) - (40 - 1 - bounds.right())) <= 1);
        QVERIFY(std::abs(bounds.top() - (31 - bounds.bottom())) <= 1);
    }

    void smallPixmapsKeepTransparentCorners()
    {
        const QPixmap pixmap = actionIcon(ActionIcon::Cancel).pixmap(QSize(16, 16));
        QCOMPARE(pixmap.size(), QSize(16, 16));
        const QImage image = pixmap.toImage();
        for (const QPoint corner : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(15, 15)})
            QCOMPARE(qAlpha(image.pixel(corner)), 0);
        // Transparent corners alone would also be found in a blank pixmap, so some ink is required
        // too.
        QVERIFY(inkOf(image).touched > 0);
    }

    void theIconColourFollowsTheState_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void theIconColourFollowsTheState()
    {
        QFETCH(bool, dark);
        applyTheme(dark);
        QAction action(QStringLiteral("Abbrechen"));
        action.setCheckable(true);
        decorateAction(&action, ActionIcon::Cancel);
        // Read only after applyTheme, because the expected colours must come from the look being
        // tested.
        const QPalette palette = QGuiApplication::palette();
        // Comparing whole sets also fails if any second opaque colour turns up beside the expected
        // one.
        QCOMPARE(inkOf(action.icon(), QIcon::Normal, QIcon::Off).solid,
                 QSet<QRgb>{rgbOf(palette.color(QPalette::Active, QPalette::ButtonText))});
        action.setChecked(true);
        QCOMPARE(inkOf(action.icon(), QIcon::Normal, QIcon::On).solid,
                 QSet<QRgb>{rgbOf(palette.color(QPalette::Active, QPalette::Link))});
        QCOMPARE(inkOf(action.icon(), QIcon::Disabled, QIcon::Off).solid,
                 QSet<QRgb>{rgbOf(palette.color(QPalette::Disabled, QPalette::ButtonText))});
        // Other roles ignore the checked state.
        QCOMPARE(inkOf(actionIcon(ActionIcon::Cancel, QPalette::HighlightedText), QIcon::Normal, QIcon::On).solid,
                 QSet<QRgb>{rgbOf(palette.color(QPalette::Active, QPalette::HighlightedText))});
    }

    void thePaletteSourceIsFollowedWhileItLives()
    {
        // Created on the heap because the test has to end its life while the icon still exists.
        auto* source = new QWidget;
        QPalette palette = source->palette();
        palette.setColor(QPalette::Active, QPalette::WindowText, QColor(0x12, 0x80, 0x34));
        source->setPalette(palette);
        const QIcon icon = actionIcon(ActionIcon::Cancel, QPalette::WindowText, source);
        QCOMPARE(inkOf(icon).solid, QSet<QRgb>{0x128034});
        // The same icon is drawn again after its source is gone. It has to fall back to the
        // application's palette, using neither the dead widget nor the pixmap rendered before.
        delete source;
        QCOMPARE(inkOf(icon).solid, QSet<QRgb>{rgbOf(QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText))});
    }

    void theStepBadgeLosesItsColoursWhenDisabled()
    {
        applyTheme(true);
        const QIcon step = actionIcon(ActionIcon::Step);
        const QSet<QRgb> normal = inkOf(step).solid;
        QVERIFY(normal.contains(0xdc3545));
        QVERIFY(normal.contains(0xffffff));
        const QSet<QRgb> disabled = inkOf(step, QIcon::Disabled).solid;
        // Checked first, since a blank drawing would pass both of the following checks without
        // proving anything.
        QVERIFY(!disabled.isEmpty());
        QVERIFY(!disabled.contains(0xdc3545));
        QVERIFY(!disabled.contains(0xffffff));
    }

    void tipsJoinTextHelpAndShortcuts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("toolHelp");
        QTest::addColumn<QStringList>("shortcuts");
        QTest::addColumn<QString>("statusTip");
        QTest::addColumn<QString>("toolTip");
        // Written out and not taken from defaultToolHelp, so these rows also pin the wording of
        // the default help.
        const QString saveHelp = QStringLiteral("Das fertige Bild oder Video als Datei speichern.");
        QTest::newRow("no shortcut") << QStringLiteral("&Speichern") << int(ActionIcon::Save) << QString() << QStringList()
                                     << QStringLiteral("Speichern\n") + saveHelp << QStringLiteral("Speichern\n") + saveHelp;
        // Both mnemonic marks have to vanish from the tips, and with no help text there must be no
        // trailing line break.
        QTest::newRow("no help at all") << QStringLiteral("&Eigen&schaften") << int(ActionIcon::Properties) << QString()
                                        << QStringList() << QStringLiteral("Eigenschaften") << QStringLiteral("Eigenschaften");
        // The shortcut is expected in the tool tip only; the status tip stays the same as without
        // one.
        QTest::newRow("one shortcut") << QStringLiteral("Speichern") << int(ActionIcon::Save) << QString()
                                      << QStringList{QStringLiteral("Ctrl+S")} << QStringLiteral("Speichern\n") + saveHelp
                                      << QStringLiteral("Speichern\n") + saveHelp + QStringLiteral(" (Ctrl+S)");
        QTest::newRow("two shortcuts in order")
            << QStringLiteral("Rückgängig") << int(ActionIcon::Properties) << QString()
            << QStringList{QStringLiteral("Ctrl+Z"), QStringLiteral("Alt+Backspace")} << QStringLiteral("Rückgängig")
            << QStringLiteral("Rückgängig (Ctrl+Z, Alt+Backspace)");
        // The icon has a default help of its own, so this row shows that the property takes
        // precedence over it.
        QTest::newRow("own help replaces the default")
            << QStringLiteral("Zoom") << int(ActionIcon::Save) << QStringLiteral("Eigene Hilfe.") << QStringList()
            << QStringLiteral("Zoom\nEigene Hilfe.") << QStringLiteral("Zoom\nEigene Hilfe.");
    }

    void tipsJoinTextHelpAndShortcuts()
    {
        QFETCH(QString, text);
        QFETCH(int, icon);
        QFETCH(QString, toolHelp);
        QFETCH(QStringList, shortcuts);
        QFETCH(QString, statusTip);
        QFETCH(QString, toolTip);
        QAction action(text);
        // Left unset when the row gives no help, so that the default applies.
        if (!toolHelp.isEmpty())
            action.setProperty("toolHelp", toolHelp);
        QList<QKeySequence> sequences;
        for (const QString& shortcut : shortcuts)
            sequences.append(QKeySequence(shortcut));
        action.setShortcuts(sequences);
        decorateAction(&action, static_cast<ActionIcon>(icon));
        QCOMPARE(action.statusTip(), statusTip);
        QCOMPARE(action.toolTip(), toolTip);
        QVERIFY(!action.icon().isNull());
    }

    void tipsFollowLaterChanges()
    {
        QAction action(QStringLiteral("Speichern"));
        decorateAction(&action, ActionIcon::Save);
        const QString help = defaultToolHelp(ActionIcon::Save);

        // From here on decorateAction is not called again: the tips have to follow the changed
        // property, text and shortcut by themselves.
        action.setProperty("toolHelp", QStringLiteral("Nur dieses Mal."));
        QCOMPARE(action.statusTip(), QStringLiteral("Speichern\nNur dieses Mal."));
        QCOMPARE(action.toolTip(), QStringLiteral("Speichern\nNur dieses Mal."));

        // Clearing the property brings the default help back.
        action.setProperty("toolHelp", QString());
        QCOMPARE(action.statusTip(), QStringLiteral("Speichern\n") + help);

        action.setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
        // Text and shortcut change one after the other before the checks, so the final tips must
        // reflect both.
        action.setText(QStringLiteral("&Sichern"));
        QCOMPARE(action.statusTip(), QStringLiteral("Sichern\n") + help);
        QCOMPARE(action.toolTip(), QStringLiteral("Sichern\n") + help + QStringLiteral(" (Ctrl+S)"));
    }
};

ORVANTHELIX_TEST_MAIN(ActionIconsTest)
#include "tst_action_icons.moc"
