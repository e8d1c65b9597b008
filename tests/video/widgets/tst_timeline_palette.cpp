/*
 * Checks the timeline's colours in two tables: one builds a QPalette per row and compares the
 * derived palette field by field, the other pins blendColor on its own. The light rows compute
 * their expected mixes with blendColor itself, so a wrong blend would pass there and shows up just
 * in the blend table. The dark rows spell out their colours as fixed numbers instead. Both tables
 * follow Qt Test's pairing, in which the _data slot fills the columns that the slot of the same
 * name fetches.
 */
#include "support/TestMain.h"

#include "video/widgets/VideoTimelinePalette.h"

#include <QWidget>

using namespace orvanthelix;
using detail::blendColor;
using detail::VideoTimelinePalette;

namespace {

// Sets the five roles the rows vary, in all colour groups at once, because setColor without a
// group covers active, inactive and disabled. Other roles keep the default palette's colours, so
// an expectation must not depend on them.
QPalette paletteOf(QColor window, QColor base, QColor text, QColor alternateBase, QColor highlight)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::AlternateBase, alternateBase);
    palette.setColor(QPalette::Highlight, highlight);
    return palette;
}

// Flattens the struct in a fixed order that the expected lists have to follow. The index in a
// failure message counts along this list, so field 4 is accent. A field left out here is not
// compared.
QList<QColor> fields(const VideoTimelinePalette& p)
{
    return {p.base, p.text, p.raised, p.sunken, p.accent, p.strongText, p.accentFill, p.accentBorder, p.accentTint,
        p.selectedText, p.accentLine, p.marker};
}

QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

} // namespace

Q_DECLARE_METATYPE(QList<QColor>)

class TimelinePaletteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paletteFollowsLightnessOfTheWindow_data();
    void paletteFollowsLightnessOfTheWindow();
    void blendIsPerChannelAndOpaque_data();
    void blendIsPerChannelAndOpaque();
};

void TimelinePaletteTest::paletteFollowsLightnessOfTheWindow_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<QList<QColor>>("expected");

    const QColor base = rgb(255, 255, 255);
    const QColor text = rgb(0, 0, 0);
    const QColor alternate = rgb(240, 240, 240);
    // A dark highlight is the accent as it is.
    const QColor deepBlue = rgb(0, 0, 200);
    QTest::newRow("light, dark highlight")
        << paletteOf(rgb(239, 239, 239), base, text, alternate, deepBlue)
        << QList<QColor>{base, text, alternate, blendColor(base, text, 0.09), deepBlue, text,
               blendColor(base, deepBlue, 0.13), blendColor(text, deepBlue, 0.45), blendColor(base, deepBlue, 0.26),
               text, blendColor(text, deepBlue, 0.45), rgb(0xfe, 0xa4, 0x2e)};
    // A pale highlight would vanish on the light lanes; the blends still
    // take the highlight itself.
    const QColor paleBlue = rgb(150, 190, 255);
    // A grey of 128 is the darkest window that still counts as light here; 127 in the last row
    // gives the dark colours. The accent is darkened by darker(170), which divides the HSV value
    // by 1.7, here 255 to 150.
    QTest::newRow("light, pale highlight")
        << paletteOf(rgb(128, 128, 128), base, text, alternate, paleBlue)
        << QList<QColor>{base, text, alternate, blendColor(base, text, 0.09), paleBlue.darker(170), text,
               blendColor(base, paleBlue, 0.13), blendColor(text, paleBlue, 0.45), blendColor(base, paleBlue, 0.26),
               text, blendColor(text, paleBlue, 0.45), rgb(0xfe, 0xa4, 0x2e)};
    // Dark: only Base comes from the palette.
    const QColor darkBase = rgb(20, 24, 30);
    const QList<QColor> dark{darkBase, rgb(0x9c, 0xa5, 0xb5), rgb(0x2d, 0x34, 0x40), rgb(0x0c, 0x0f, 0x14),
        rgb(0xf1, 0xf5, 0xfc), rgb(0xad, 0xb7, 0xc9), rgb(0x51, 0x42, 0x6d), rgb(0x7d, 0x72, 0xaa),
        QColor(170, 152, 225, 60), rgb(255, 255, 255), rgb(0xb2, 0xa9, 0xcd), rgb(0xfe, 0xa4, 0x2e)};
    QTest::newRow("dark") << paletteOf(rgb(30, 34, 40), darkBase, rgb(230, 230, 230), rgb(40, 40, 40), deepBlue)
                          << dark;
    // Takes the pale highlight where the row before takes the deep one, yet expects the same list,
    // so the highlight has no say in the dark colours.
    QTest::newRow("dark just below the middle")
        << paletteOf(rgb(127, 127, 127), darkBase, rgb(230, 230, 230), rgb(40, 40, 40), paleBlue) << dark;
}

void TimelinePaletteTest::paletteFollowsLightnessOfTheWindow()
{
    QFETCH(QPalette, palette);
    QFETCH(QList<QColor>, expected);
    const QList<QColor> actual = fields(detail::videoTimelinePalette(palette));
    // Guards the loop below, which indexes both lists by the length of the actual one.
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        QVERIFY2(actual[i] == expected[i],
            qPrintable(QStringLiteral("field %1: %2 instead of %3")
                           .arg(i)
                           .arg(actual[i].name(QColor::HexArgb), expected[i].name(QColor::HexArgb))));
}

void TimelinePaletteTest::blendIsPerChannelAndOpaque_data()
{
    QTest::addColumn<QColor>("from");
    QTest::addColumn<QColor>("to");
    QTest::addColumn<double>("t");
    QTest::addColumn<QColor>("expected");
    const QColor halfRed(200, 0, 0, 128);
    const QColor clearBlue(0, 0, 100, 0);
    // Both ends are translucent, so a blend that carried alpha along would give 128 here and 0 in
    // the next row instead of 255.
    QTest::newRow("0 is from, opaque") << halfRed << clearBlue << 0.0 << QColor(200, 0, 0);
    QTest::newRow("1 is to, opaque") << halfRed << clearBlue << 1.0 << QColor(0, 0, 100);
    // Red rises from 0 to 200, blue falls from 200 to 0 and green stays at 100, so each channel
    // meets at 100.
    QTest::newRow("half way") << QColor(0, 100, 200) << QColor(200, 100, 0) << 0.5 << QColor(100, 100, 100);
}

void TimelinePaletteTest::blendIsPerChannelAndOpaque()
{
    QFETCH(QColor, from);
    QFETCH(QColor, to);
    QFETCH(double, t);
    QFETCH(QColor, expected);
    const QColor blended = blendColor(from, to, t);
    // Compared as 8-bit values, so that a rounding difference in QColor's 16-bit channels does not
    // count.
    QCOMPARE(blended.rgba(), expected.rgba());
    QCOMPARE(blended.alpha(), 255);
}

ORVANTHELIX_TEST_MAIN(TimelinePaletteTest)
#include "tst_timeline_palette.moc"
