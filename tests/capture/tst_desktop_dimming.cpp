/*
 * Compares copyDimmed() with QPainter: both bring part of a source image into a rectangle of equal
 * targets, and the results must match pixel for pixel. A second test passes input that has to be
 * turned down and checks that the target keeps its pixels. QtTest runs each test once for every
 * row of its _data function, and QFETCH finds a column by the variable's name, so the two have to
 * be renamed together.
 */
#include "support/TestMain.h"

#include "capture/DesktopDimming.h"

#include <QImage>
#include <QPainter>

using namespace orvanthelix;

namespace {

// Every value in every channel, in a different mix on each row.
QImage desktop(const QSize& size)
{
    // qRgb() sets alpha to 255, so the pixels stay opaque when a test converts the image to a
    // format with alpha. Red follows x and green follows y, so a read that is off by less than 256
    // pixels gives other colours. At (91, 250) blue is (637 + 3250) & 255 = 47.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x & 255, y & 255, (x * 7 + y * 13) & 255);
    }
    return image;
}

// One flat colour, so that a stray write outside the rectangle shows up against it.
QImage filled(const QSize& size, QImage::Format format)
{
    QImage image(size, format);
    image.fill(QColor(10, 200, 30));
    return image;
}

} // namespace

class DesktopDimmingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesThePainter_data();
    void matchesThePainter();
    void refusesWhatItCannotCopy_data();
    void refusesWhatItCannotCopy();
};

void DesktopDimmingTest::matchesThePainter_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QRect>("targetRect");
    QTest::addColumn<QPoint>("sourceTopLeft");
    // A rectangle of 1000 by 1000 is refused as too small, so the ones here stay above that; the
    // smallest has 1301 * 1003 = 1304903 pixels. They also have to fit the 1500 by 1400 source: 91
    // + 1301 = 1392 and 250 + 1003 = 1253.
    QTest::newRow("all of the image") << QImage::Format_RGB32 << QRect(0, 0, 1400, 1300) << QPoint(0, 0);
    QTest::newRow("a rectangle inside, from elsewhere in the source")
        << QImage::Format_RGB32 << QRect(3, 17, 1301, 1003) << QPoint(91, 250);
    QTest::newRow("premultiplied target") << QImage::Format_ARGB32_Premultiplied << QRect(5, 1, 1390, 1297)
                                          << QPoint(7, 2);
}

// The same pixels as copying and then painting the dimming with QPainter,
// none outside the rectangle touched, and no row left out between the
// threads.
void DesktopDimmingTest::matchesThePainter()
{
    QFETCH(QImage::Format, format);
    QFETCH(QRect, targetRect);
    QFETCH(QPoint, sourceTopLeft);
    const QImage source = desktop(QSize(1500, 1400));
    QImage target = filled(QSize(1400, 1300), format);
    QImage expected = target.copy();
    QPainter painter(&expected);
    painter.drawImage(targetRect.topLeft(), source, QRect(sourceTopLeft, targetRect.size()));
    painter.fillRect(targetRect, kDesktopDimming);
    painter.end();

    QVERIFY(copyDimmed(target, targetRect, source, sourceTopLeft));
    QCOMPARE(target, expected);
}

void DesktopDimmingTest::refusesWhatItCannotCopy_data()
{
    QTest::addColumn<QImage::Format>("targetFormat");
    QTest::addColumn<QImage::Format>("sourceFormat");
    QTest::addColumn<QRect>("targetRect");
    QTest::addColumn<QPoint>("sourceTopLeft");
    const QRect all(0, 0, 1400, 1300);
    QTest::newRow("too small to share") << QImage::Format_RGB32 << QImage::Format_RGB32 << QRect(0, 0, 1000, 1000)
                                        << QPoint(0, 0);
    QTest::newRow("empty") << QImage::Format_RGB32 << QImage::Format_RGB32 << QRect(0, 0, 0, 1300) << QPoint(0, 0);
    QTest::newRow("target of another format") << QImage::Format_RGB888 << QImage::Format_RGB32 << all
                                              << QPoint(0, 0);
    // The converted pixels are still opaque, so the refusal has to come from the format, not from
    // the alpha values.
    QTest::newRow("source with alpha") << QImage::Format_RGB32 << QImage::Format_ARGB32 << all << QPoint(0, 0);
    // Covers columns 1 to 1400, while the target's last column is 1399.
    QTest::newRow("past the target") << QImage::Format_RGB32 << QImage::Format_RGB32 << all.translated(1, 0)
                                     << QPoint(0, 0);
    // 101 + 1400 = 1501, one column more than the source has.
    QTest::newRow("past the source") << QImage::Format_RGB32 << QImage::Format_RGB32 << all << QPoint(101, 0);
}

void DesktopDimmingTest::refusesWhatItCannotCopy()
{
    QFETCH(QImage::Format, targetFormat);
    QFETCH(QImage::Format, sourceFormat);
    QFETCH(QRect, targetRect);
    QFETCH(QPoint, sourceTopLeft);
    const QImage source = desktop(QSize(1500, 1400)).convertToFormat(sourceFormat);
    QImage target = filled(QSize(1400, 1300), targetFormat);
    const QImage before = target.copy();
    QVERIFY(!copyDimmed(target, targetRect, source, sourceTopLeft));
    // Returning false is not enough: a copy begun before the refusal would fail here.
    QCOMPARE(target, before);
}

ORVANTHELIX_TEST_MAIN(DesktopDimmingTest)
#include "tst_desktop_dimming.moc"
