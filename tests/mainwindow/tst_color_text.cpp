/*
 * Checks colorText() with a table in which each row gives a colour, a format name and the exact
 * string expected back. The rows cover hue rounding, conversion from other colour specs and
 * ignored alpha. Format names are case-sensitive: "HEX" and "RGB" both yield upper-case hex.
 */
#include "support/TestMain.h"

#include "mainwindow/ColorText.h"

using namespace orvanthelix;

class ColorTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formats_data();
    void formats();
};

void ColorTextTest::formats_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("hsl red") << QColor(Qt::red) << "hsl" << "hsl(0, 100%, 50%)";
    // Qt reports hue -1 for a grey, which must come out as 0. Lightness is 128 / 255, about 50.2%,
    // shown as 50%.
    QTest::newRow("hsl grey has hue 0") << QColor(128, 128, 128) << "hsl" << "hsl(0, 0%, 50%)";
    QTest::newRow("hsl blue") << QColor(0, 0, 255) << "hsl" << "hsl(240, 100%, 50%)";
    // 359.9° rounds to 360, which is 0.
    QTest::newRow("hsl hue just below a turn") << QColor::fromHslF(0.99985f, 1, 0.5f) << "hsl" << "hsl(0, 100%, 50%)";
    QTest::newRow("hsl from another spec") << QColor::fromHsv(120, 255, 255) << "hsl" << "hsl(120, 100%, 50%)";
    QTest::newRow("rgb white") << QColor(Qt::white) << "rgb" << "rgb(255, 255, 255)";
    // At full saturation, lightness 64 gives a green of 2 × 64 = 128.
    QTest::newRow("rgb from hsl") << QColor::fromHsl(120, 255, 64) << "rgb" << "rgb(0, 128, 0)";
    QTest::newRow("hex") << QColor(0x1a, 0xb2, 0xc3) << "hex" << "#1AB2C3";
    QTest::newRow("HEX is another format") << QColor(0xab, 0xcd, 0xef) << "HEX" << "#ABCDEF";
    QTest::newRow("RGB is another format") << QColor(Qt::white) << "RGB" << "#FFFFFF";
    QTest::newRow("alpha is left out") << QColor(255, 0, 0, 10) << "hex" << "#FF0000";
}

void ColorTextTest::formats()
{
    QFETCH(QColor, color);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(colorText(color, format), text);
}

ORVANTHELIX_TEST_MAIN(ColorTextTest)
#include "tst_color_text.moc"
