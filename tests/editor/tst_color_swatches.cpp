/*
 * Checks the round colour swatches: how their layout places them, how they look for different
 * kinds and button states, and when an icon is drawn again. The pictures are judged by sampling
 * single pixels, so the coordinates depend on the 20 by 20 button that configureColorSwatch sets
 * up. setSwatchIcon is the separate way to give a button a 14 by 14 icon. The tests for pixel
 * ratios rely on the two screens described at the end.
 */
#include "support/TestMain.h"

#include "editor/CircleSwatchLayout.h"
#include "editor/ColorSwatch.h"

#include <QIcon>
#include <QScreen>
#include <QToolButton>
#include <QtMath>

using namespace orvanthelix;

namespace {

QImage renderButton(QWidget& button)
{
    QImage image(button.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. With DrawChildren alone the widget's background is left
    // out, so what the button does not paint stays transparent.
    image.fill(Qt::transparent);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage iconImage(const QAbstractButton& button, const QSize& size)
{
    return button.icon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts a pixel as green only if green is above 80 and leads red and blue by more than 40: (0,
// 255, 0) qualifies, white does not. Alpha is not looked at.
bool isHighlight(QRgb pixel)
{
    return qGreen(pixel) > 80 && qGreen(pixel) > qRed(pixel) + 40 && qGreen(pixel) > qBlue(pixel) + 40;
}

// The share of points on a circle around the swatch centre that show the highlight.
qreal highlightedShare(const QImage& image, qreal radius)
{
    int hits = 0;
    constexpr int Samples = 90;
    for (int i = 0; i < Samples; ++i) {
        const qreal angle = 2 * M_PI * i / Samples;
        // Steps of 4 degrees around (10, 10). A radius of 9.5 reaches coordinates from 0.5 to
        // 19.5, which floor to 0 and 19 and so stay inside the 20-pixel image.
        const QPoint at(qFloor(10 + radius * qCos(angle)), qFloor(10 + radius * qSin(angle)));
        hits += isHighlight(image.pixel(at)) ? 1 : 0;
    }
    return qreal(hits) / Samples;
}

int highlightedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += isHighlight(image.pixel(x, y)) ? 1 : 0;
    return count;
}

} // namespace

class ColorSwatchesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutSpreadsSwatchesInRows_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rowSpacing");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("xs");
        QTest::addColumn<QList<int>>("ys");
        QTest::addColumn<int>("height");
        // Nine swatches take 180 of the 200 pixels; the other 20 spread over 8 gaps give a step of
        // 22.5, rounded to 23, 45, 68 and so on. Two rows of 20 with spacing 10 make 50.
        QTest::newRow("18 in 9 columns") << 9 << 10 << 18 << 200
                                         << QList<int>{0, 23, 45, 68, 90, 113, 135, 158, 180, 0, 23, 45, 68, 90, 113,
                                                       135, 158, 180}
                                         << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 30, 30, 30, 30, 30, 30, 30, 30}
                                         << 50;
        // The step comes from the 9 columns, not from the 3 items: (100 - 20) / 8 = 10, so the
        // swatches overlap.
        QTest::newRow("one row") << 9 << 10 << 3 << 100 << QList<int>{0, 10, 20} << QList<int>{0, 0, 0} << 20;
        // Zero columns act as 1 and a spacing of -5 as 0, which gives three rows of 20.
        QTest::newRow("columns and spacing clamped") << 0 << -5 << 3 << 100 << QList<int>{0, 0, 0}
                                                     << QList<int>{0, 20, 40} << 60;
        // With 12 pixels for a swatch of 20 the step would be negative; it stays at 0 and the
        // first three share one place. The fourth begins the next row at 20 + 4 = 24.
        QTest::newRow("narrower than a cell") << 3 << 4 << 4 << 12 << QList<int>{0, 0, 0, 0} << QList<int>{0, 0, 0, 24}
                                              << 44;
        QTest::newRow("empty") << 9 << 10 << 0 << 200 << QList<int>{} << QList<int>{} << 0;
    }

    void layoutSpreadsSwatchesInRows()
    {
        QFETCH(int, columns);
        QFETCH(int, rowSpacing);
        QFETCH(int, items);
        QFETCH(int, width);
        QFETCH(QList<int>, xs);
        QFETCH(QList<int>, ys);
        QFETCH(int, height);

        QWidget host;
        CircleSwatchLayout* layout = createCircleSwatchLayout(columns, rowSpacing);
        host.setLayout(layout);
        QList<QToolButton*> buttons;
        for (int i = 0; i < items; ++i) {
            buttons << new QToolButton(&host);
            configureColorSwatch(buttons.last(), SolidColorSwatch, Qt::red);
            layout->addWidget(buttons.last());
        }
        // The height follows from the number of rows alone; more width only widens the gaps.
        QCOMPARE(layout->heightForWidth(width), height);
        QCOMPARE(layout->heightForWidth(3 * width), height);

        layout->setGeometry(QRect(0, 0, width, height));
        for (int i = 0; i < items; ++i)
            QCOMPARE(buttons.at(i)->geometry(), QRect(xs.at(i), ys.at(i), 20, 20));
    }

    void layoutSizes()
    {
        CircleSwatchLayout* layout = createCircleSwatchLayout(9, 10);
        QWidget host;
        host.setLayout(layout);
        for (int i = 0; i < 18; ++i)
            layout->addWidget(new QToolButton(&host));
        // Nine swatches with gaps of 8 are preferred, 180 + 64 = 244; the minimum allows gaps of
        // 2.
        QCOMPARE(layout->sizeHint(), QSize(244, 50));
        QCOMPARE(layout->minimumSize(), QSize(9 * 20 + 8 * 2, 50));
        QCOMPARE(layout->expandingDirections(), Qt::Horizontal);
        QCOMPARE(layout->itemAt(18), nullptr);
        QCOMPARE(layout->takeAt(-1), nullptr);
        // takeAt hands the item to the caller, who deletes it. The button itself belongs to host
        // and lives on.
        delete layout->takeAt(17);
        QCOMPARE(layout->count(), 17);
    }

    void swatchPictureFollowsKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("checkerboard");
        QTest::addColumn<QColor>("tint");
        QTest::newRow("opaque colour") << int(SolidColorSwatch) << QColor(0, 0, 255) << false << QColor(0, 0, 255);
        QTest::newRow("translucent colour") << int(SolidColorSwatch) << QColor(0, 0, 255, 128) << true
                                            << QColor(0, 0, 255);
        QTest::newRow("transparent kind ignores colour") << int(TransparentSwatch) << QColor(0, 0, 255) << true
                                                         << QColor();
    }

    void swatchPictureFollowsKind()
    {
        QFETCH(int, kind);
        QFETCH(QColor, color);
        QFETCH(bool, checkerboard);
        QFETCH(QColor, tint);

        QToolButton button;
        configureColorSwatch(&button, kind, color);
        const QImage image = renderButton(button);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0); // outside the disc
        const QColor grey = image.pixelColor(6, 6);  // over the grey square
        const QColor light = image.pixelColor(14, 6); // over the white square
        // The two points lie on squares of different shade: an opaque colour hides the difference,
        // a translucent one lets it through.
        QCOMPARE(grey != light, checkerboard);
        if (tint.isValid()) {
            // Blue at alpha 128 over the grey 0xbd gives roughly red 94 and blue 222, well beyond
            // the margin of 60.
            QVERIFY(grey.blue() > grey.red() + 60);
        } else {
            QCOMPARE(grey, QColor(0xbdbdbd));
            QCOMPARE(light, QColor(Qt::white));
        }
    }

    void customSwatchIgnoresItsColour()
    {
        QToolButton red;
        QToolButton blue;
        configureColorSwatch(&red, CustomColorSwatch, Qt::red);
        configureColorSwatch(&blue, CustomColorSwatch, QColor(0, 0, 255, 40));
        const QImage image = renderButton(red);
        QCOMPARE(image, renderButton(blue));
        // A rainbow: the top and the bottom of the rim differ in hue.
        QVERIFY(image.pixelColor(10, 2) != image.pixelColor(10, 17));
    }

    void propertyChangesRedrawTheSwatch()
    {
        QToolButton button;
        configureColorSwatch(&button, SolidColorSwatch, Qt::red);
        QCOMPARE(iconImage(button, QSize(20, 20)).pixelColor(10, 10), QColor(Qt::red));

        button.setProperty("colorSwatchColor", QColor(Qt::blue));
        QCOMPARE(iconImage(button, QSize(20, 20)).pixelColor(10, 10), QColor(Qt::blue));
        button.setProperty("colorSwatchKind", int(TransparentSwatch));
        // The kind wins over the blue that is still set: the white square shows untinted.
        QCOMPARE(iconImage(button, QSize(20, 20)).pixelColor(14, 6), QColor(Qt::white));

        // Configuring again updates the swatch and adds no second renderer.
        const auto childCount = button.children().size();
        configureColorSwatch(&button, SolidColorSwatch, Qt::green);
        QCOMPARE(button.children().size(), childCount);
        QCOMPARE(iconImage(button, QSize(20, 20)).pixelColor(10, 10), QColor(Qt::green));
        QVERIFY(button.isCheckable());
        QCOMPARE(button.size(), QSize(20, 20));
    }

    void ringShowsTheButtonState_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<QString>("ring");
        QTest::newRow("plain") << false << false << false << "none";
        QTest::newRow("hovered") << false << false << true << "solid 1";
        QTest::newRow("focused") << false << true << false << "dotted 1";
        QTest::newRow("checked") << true << false << false << "solid 2";
        // Checked wins over focus, so the dotted ring is not drawn.
        QTest::newRow("checked and focused") << true << true << false << "solid 2";
    }

    void ringShowsTheButtonState()
    {
        QFETCH(bool, checked);
        QFETCH(bool, focused);
        QFETCH(bool, hovered);
        QFETCH(QString, ring);

        QWidget window;
        auto* button = new QToolButton(&window);
        // Takes the focus in the rows where the swatch must not have it; a newly active window
        // could otherwise give it to the swatch.
        auto* other = new QToolButton(&window);
        other->move(40, 0);
        configureColorSwatch(button, SolidColorSwatch, Qt::black);
        QPalette palette = button->palette();
        // Only the Active group gets the green, hence the wait for an active window before
        // rendering.
        palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 255, 0));
        button->setPalette(palette);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        (focused ? button : other)->setFocus();
        QCOMPARE(button->hasFocus(), focused);
        button->setChecked(checked);
        button->setAttribute(Qt::WA_UnderMouse, hovered);

        const QImage image = renderButton(*button);
        // Solid rings close around the whole rim; the width shows in the pixel count
        // (about 100 pixels for a 1-pixel ring, 150 for a 2-pixel one).
        const qreal rim = highlightedShare(image, 9.5);
        const int pixels = highlightedPixels(image);
        const QString figures = QStringLiteral("rim %1, pixels %2").arg(rim).arg(pixels);
        if (ring == "none") {
            QCOMPARE(pixels, 0);
        } else if (ring == "solid 1") {
            QVERIFY2(rim > 0.95 && pixels > 75 && pixels < 125, qPrintable(figures));
        } else if (ring == "dotted 1") {
            // A dotted ring leaves gaps, so the share has to stay clearly below 1 as well as above
            // 0.
            QVERIFY2(rim > 0.15 && rim < 0.8 && pixels > 10 && pixels < 65, qPrintable(figures));
        } else {
            // The lower bound of 135 lies above the 125 allowed for a thin ring, so the two cannot
            // be confused.
            QVERIFY2(rim > 0.95 && pixels > 135, qPrintable(figures));
        }
    }

    void swatchIconDrawsOnlyWhenStale()
    {
        QWidget window;
        auto* button = new QToolButton(&window);
        window.setScreen(QGuiApplication::screens().at(0));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(button->devicePixelRatio(), 1.0);

        setSwatchIcon(button, QColor(255, 0, 0, 128));
        // The cache key changes when another icon is set, so an unchanged key shows that the call
        // did not draw again.
        const qint64 first = button->icon().cacheKey();
        const QImage icon = iconImage(*button, QSize(14, 14));
        // The checkerboard shows through a translucent colour.
        QVERIFY(icon.pixelColor(3, 3) != icon.pixelColor(10, 3));
        QCOMPARE(icon.pixelColor(0, 0), QColor(0x8792a0));
        QCOMPARE(button->icon().availableSizes(), QList<QSize>{QSize(14, 14)});

        setSwatchIcon(button, QColor(255, 0, 0, 128));
        QCOMPARE(button->icon().cacheKey(), first);
        setSwatchIcon(button, Qt::blue);
        const qint64 second = button->icon().cacheKey();
        QVERIFY(second != first);

        window.setScreen(QGuiApplication::screens().at(1));
        // The new ratio arrives through events, which this macro keeps processing while it waits.
        QTRY_COMPARE(button->devicePixelRatio(), 2.0);
        // Same colour, but an icon of 14 by 14 needs 28 by 28 pixels at ratio 2, so the old one is
        // stale.
        setSwatchIcon(button, Qt::blue);
        QVERIFY(button->icon().cacheKey() != second);
        QCOMPARE(button->icon().availableSizes(), QList<QSize>{QSize(28, 28)});
    }

    void swatchFollowsTheScreenRatio()
    {
        QWidget window;
        auto* button = new QToolButton(&window);
        configureColorSwatch(button, SolidColorSwatch, Qt::red);
        window.setScreen(QGuiApplication::screens().at(0));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Asking for ratio 2 on the first screen still returns ratio 1, as the icon holds only an
        // image for the current screen.
        QCOMPARE(button->icon().pixmap(QSize(20, 20), 2.0).devicePixelRatio(), 1.0);

        window.setScreen(QGuiApplication::screens().at(1));
        QTRY_COMPARE(button->devicePixelRatio(), 2.0);
        QCOMPARE(button->icon().pixmap(QSize(20, 20), 2.0).size(), QSize(40, 40));
    }
};

// The order matters: the tests take screen 0 as ratio 1 and screen 1 as ratio 2.
ORVANTHELIX_TEST_MAIN_WITH_SCREENS(
    ColorSwatchesTest,
    R"({"screens":[{"name":"A","x":0,"y":0,"width":800,"height":600,"dpr":1},)"
    R"({"name":"B","x":800,"y":0,"width":800,"height":600,"dpr":2}]})")
#include "tst_color_swatches.moc"
