/*
 * Checks the blur and pixelation filters against slow, direct calculations made in the tests
 * themselves. Inputs are noise or small hand-set images whose means can be worked out, and most
 * comparisons are exact, so rounding counts as well. Pixelation and region blur change the image
 * they are given, so tests that need the old pixels keep a copy and measure against it. Radius
 * limits, areas reaching past the image and equal results on the calling thread and a pool thread
 * are covered too.
 */
#include "support/TestMain.h"

#include "ImageFixtures.h"

#include "document/ImageFilters.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using namespace orvanthelix;

namespace {

// The passes written out directly: every window summed afresh.
QImage referenceBlur(const QImage& input, int radius, bool alphaOnly)
{
    QImage source = input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    const int height = source.height();
    // The divisor stays the same at the borders, because the clamping below repeats the edge pixel
    // instead of shortening the window. Radius 3 gives 7 samples everywhere.
    const int window = 2 * radius + 1;
    // Three horizontal and three vertical passes alternate, starting with a horizontal one. Every
    // pass truncates its means, so another order could change low bits and break the exact
    // comparison.
    for (int round = 0; round < 6; ++round) {
        const bool horizontal = round % 2 == 0;
        QImage destination(source.size(), source.format());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int sums[4] = {0, 0, 0, 0};
                for (int i = -radius; i <= radius; ++i) {
                    // With width 7, x = 0 and radius 20, column 0 is counted 21 times, columns 1
                    // to 5 once each and column 6 15 times, which makes the 41 samples of the
                    // window.
                    const int sx = horizontal ? std::clamp(x + i, 0, width - 1) : x;
                    const int sy = horizontal ? y : std::clamp(y + i, 0, height - 1);
                    const QRgb p = reinterpret_cast<const QRgb*>(source.constScanLine(sy))[sx];
                    sums[0] += qAlpha(p);
                    sums[1] += qRed(p);
                    sums[2] += qGreen(p);
                    sums[3] += qBlue(p);
                }
                // Integer division rounds down here, and the filters have to round the same way.
                const QRgb out = alphaOnly ? qRgba(0, 0, 0, sums[0] / window)
                                           : qRgba(sums[1] / window, sums[2] / window, sums[3] / window, sums[0] / window);
                reinterpret_cast<QRgb*>(destination.scanLine(y))[x] = out;
            }
        }
        source = destination;
    }
    return source;
}

QImage uniform(QSize size, QRgb colour, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

// Each in-place filter gets its own QImage handle, so all five start from the same input. For the
// 61 x 47 image used below, the coarse area reaches past the left and bottom edges.
QList<QImage> runAllFilters(const QImage& input)
{
    QImage pixelated = input;
    pixelateRegion(pixelated, QRect(3, 5, 40, 30), QSize(6, 4));
    QImage coarse = input;
    blurRegion(coarse, QRect(-10, 2, 50, 80), QSize(5, 3), true);
    QImage smooth = input;
    blurRegion(smooth, QRect(10, 10, 30, 30), QSize(2, 9), false);
    return {boxBlur(input, 7), blurAlpha(input, 7), pixelated, coarse, smooth};
}

QByteArray bytesOf(const QImage& image)
{
    return QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
}

} // namespace

// Qt Test runs a slot once per row of the table filled by the slot of the same name ending in
// _data; QFETCH reads that row's columns by name.
class ImageFiltersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boxBlurMatchesTheWindowedMeans_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("radius");
        QTest::newRow("radius 0") << QSize(9, 7) << 0;
        QTest::newRow("radius 1") << QSize(13, 11) << 1;
        QTest::newRow("radius 3") << QSize(16, 9) << 3;
        QTest::newRow("radius beyond both sides") << QSize(7, 5) << 20;
        QTest::newRow("one pixel wide") << QSize(1, 12) << 2;
        QTest::newRow("one pixel high") << QSize(12, 1) << 4;
        QTest::newRow("single pixel") << QSize(1, 1) << 1024;
        // Large enough for the passes to run in bands of rows and columns.
        QTest::newRow("split into parts") << QSize(701, 419) << 5;
    }

    void boxBlurMatchesTheWindowedMeans()
    {
        QFETCH(QSize, size);
        QFETCH(int, radius);
        const QImage input = test::noiseImage(size, quint32(size.width() * 131 + radius));
        // A deep copy: plain assignment would share the pixels, and a stray write to the shared
        // buffer would then go unnoticed in the last comparison.
        const QImage before = input.copy();
        const QImage blurred = boxBlur(input, radius);
        QCOMPARE(blurred.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(blurred, referenceBlur(input, radius, false));
        const QImage alpha = blurAlpha(input, radius);
        QCOMPARE(alpha.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(alpha, referenceBlur(input, radius, true));
        QCOMPARE(input, before);
    }

    void largestWindowDividesExactly()
    {
        // The widest window with sums up to its limit of 2049 * 255.
        QImage input(4100, 1, QImage::Format_ARGB32);
        // Up to column 1025 the window sees only white and sums to 522495, exactly 255 * 2049. One
        // column further a sample is black, and 2048 * 255 / 2049 rounds down to 254. The first
        // pass then falls by 255 per column until the sum is 0.
        for (int x = 0; x < input.width(); ++x)
            input.setPixel(x, 0, x < 2050 ? qRgb(255, 255, 255) : qRgba(0, 0, 0, 255));
        QCOMPARE(boxBlur(input, 1024), referenceBlur(input, 1024, false));
    }

    void uniformImagesStayUnchanged()
    {
        // Image equality includes the format, and the blur returns premultiplied pixels, so the
        // input has to be converted first.
        const QImage input = uniform(QSize(37, 23), qRgba(90, 40, 200, 128)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(boxBlur(input, 5), input);
        QCOMPARE(blurImage(input, 1024), input);

        QImage pixelated = uniform(QSize(37, 23), qRgba(90, 40, 200, 128));
        const QImage before = pixelated.copy();
        pixelateRegion(pixelated, pixelated.rect(), QSize(5, 4));
        QCOMPARE(pixelated, before);
    }

    // Radius 0 is where the functions differ: boxBlur and blurAlpha accept it, blurImage does not.
    // The boxBlurNull column serves blurAlpha as well.
    void radiusOutsideItsRangeGivesANullImage_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<bool>("blurImageNull");
        QTest::addColumn<bool>("boxBlurNull");
        QTest::newRow("-1") << -1 << true << true;
        QTest::newRow("0") << 0 << true << false;
        QTest::newRow("1") << 1 << false << false;
        QTest::newRow("1024") << 1024 << false << false;
        QTest::newRow("1025") << 1025 << true << true;
    }

    void radiusOutsideItsRangeGivesANullImage()
    {
        QFETCH(int, radius);
        QFETCH(bool, blurImageNull);
        QFETCH(bool, boxBlurNull);
        const QImage input = test::noiseImage(QSize(4, 4), 7);
        QCOMPARE(blurImage(input, radius).isNull(), blurImageNull);
        QCOMPARE(boxBlur(input, radius).isNull(), boxBlurNull);
        QCOMPARE(blurAlpha(input, radius).isNull(), boxBlurNull);
        QVERIFY(blurImage(QImage(), 3).isNull());
        QVERIFY(boxBlur(QImage(), 3).isNull());
    }

    // Alpha 255 outweighs alpha 51 by five to one, so red comes out at 166 where a plain mean
    // would give 100. The exact quotients, 166.67 and 16.67, are both rounded down.
    void pixelationWeighsColourByAlpha()
    {
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(200, 0, 0, 255));
        image.setPixel(1, 0, qRgba(0, 100, 0, 51));
        pixelateRegion(image, image.rect(), QSize(2, 1));
        // alpha (255 + 51) / 2, red 200 * 255 / 306, green 100 * 51 / 306
        const QRgb expected = qRgba(166, 16, 0, 153);
        QCOMPARE(image.pixel(0, 0), expected);
        QCOMPARE(image.pixel(1, 0), expected);
    }

    void transparentTilesBecomeTransparentBlack()
    {
        // Alpha is 0 but the colour bits are not. Weighted by alpha, such a tile has a weight sum
        // of 0, so it must become 0 outright instead of being divided.
        QImage image = uniform(QSize(6, 6), 0x00ff8040);
        image.setPixel(5, 5, qRgba(10, 20, 30, 255));
        pixelateRegion(image, image.rect(), QSize(3, 3));
        QCOMPARE(image.pixel(0, 0), QRgb(0));
        QCOMPARE(image.pixel(2, 5), QRgb(0));
        QCOMPARE(image.pixel(5, 0), QRgb(0));
        // The lit tile: plain mean alpha, colour of the one opaque pixel.
        QCOMPARE(image.pixel(4, 4), qRgba(10, 20, 30, 255 / 9));
    }

    // The image is a single row of five pixels. With the area starting at column 1, tiles cover
    // columns 1-2 and 3-4: the grid follows the area, not the image.
    void tilesStartAtTheAreaAndStopAtItsEdge_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("block");
        QTest::addColumn<QList<int>>("tileOf"); // per column: the tile it belongs to, -1 untouched
        QTest::newRow("last tile cut") << QRect(0, 0, 5, 1) << QSize(2, 1) << QList<int>{0, 0, 1, 1, 2};
        QTest::newRow("offset area") << QRect(1, 0, 4, 1) << QSize(2, 1) << QList<int>{-1, 0, 0, 1, 1};
        QTest::newRow("block larger than area") << QRect(1, 0, 3, 1) << QSize(50, 50) << QList<int>{-1, 0, 0, 0, -1};
        QTest::newRow("area clipped to image") << QRect(3, -4, 10, 10) << QSize(2, 2) << QList<int>{-1, -1, -1, 0, 0};
        QTest::newRow("empty block") << QRect(0, 0, 5, 1) << QSize(0, 1) << QList<int>{-1, -1, -1, -1, -1};
        QTest::newRow("outside") << QRect(10, 10, 5, 5) << QSize(2, 2) << QList<int>{-1, -1, -1, -1, -1};
    }

    void tilesStartAtTheAreaAndStopAtItsEdge()
    {
        QFETCH(QRect, area);
        QFETCH(QSize, block);
        QFETCH(QList<int>, tileOf);
        QImage image(5, 1, QImage::Format_ARGB32);
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, 0, qRgba(40 * x, 0, 0, 255));
        const QImage before = image.copy();
        pixelateRegion(image, area, block);
        for (int x = 0; x < 5; ++x) {
            const int tile = tileOf[x];
            if (tile < 0) {
                QCOMPARE(image.pixel(x, 0), before.pixel(x, 0));
                continue;
            }
            // All pixels are opaque, so the plain mean is enough. In the cut-tile row, reds 0, 40,
            // 80, 120, 160 become 20, 20, 100, 100, 160.
            int sum = 0, count = 0;
            for (int i = 0; i < 5; ++i) {
                if (tileOf[i] == tile) {
                    sum += qRed(before.pixel(i, 0));
                    ++count;
                }
            }
            QCOMPARE(image.pixel(x, 0), qRgba(sum / count, 0, 0, 255));
        }
    }

    // Large areas are pixelated in bands of tile rows; every tile still
    // becomes the alpha-weighted mean of exactly its own pixels.
    void largeAreasPixelateTileByTile()
    {
        QImage image = test::noiseImage(QSize(900, 700), 5);
        const QImage before = image.copy();
        // 890 = 127 * 7 + 1 and 691 = 138 * 5 + 1, so the last tile column is one pixel wide and
        // the last tile row one pixel high.
        const QRect area(3, 2, 890, 691);
        const QSize block(7, 5);
        pixelateRegion(image, area, block);
        for (int top = area.top(); top <= area.bottom(); top += block.height()) {
            for (int left = area.left(); left <= area.right(); left += block.width()) {
                const QRect tile = QRect(QPoint(left, top), block) & area;
                quint64 sumA = 0, sumR = 0, sumG = 0, sumB = 0;
                for (int y = tile.top(); y <= tile.bottom(); ++y) {
                    for (int x = tile.left(); x <= tile.right(); ++x) {
                        const QRgb pixel = before.pixel(x, y);
                        sumA += quint64(qAlpha(pixel));
                        sumR += quint64(qRed(pixel) * qAlpha(pixel));
                        sumG += quint64(qGreen(pixel) * qAlpha(pixel));
                        sumB += quint64(qBlue(pixel) * qAlpha(pixel));
                    }
                }
                const quint64 count = quint64(tile.width()) * quint64(tile.height());
                // Colours are divided by the alpha sum, alpha by the pixel count. A tile without
                // any alpha gives 0, which also avoids dividing by zero.
                const QRgb mean = sumA == 0 ? 0
                    : qRgba(int(sumR / sumA), int(sumG / sumA), int(sumB / sumA), int(sumA / count));
                for (const QPoint corner : {tile.topLeft(), tile.bottomRight()})
                    QCOMPARE(image.pixel(corner), mean);
            }
        }
        QCOMPARE(image.pixel(0, 0), before.pixel(0, 0));
        QCOMPARE(image.pixel(899, 699), before.pixel(899, 699));
    }

    void pixelationConvertsOtherFormats()
    {
        QImage image = uniform(QSize(4, 4), qRgb(10, 200, 30), QImage::Format_RGB32);
        image.setPixel(0, 0, qRgb(30, 0, 30));
        pixelateRegion(image, QRect(0, 0, 2, 1), QSize(2, 1));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(image.pixel(1, 0), qRgb(20, 100, 30));
    }

    // A coarse block is twice the strength in each direction. The radius is the larger of the two
    // strengths, held between 1 and 1024. Smooth rows leave the block invalid because it is not
    // read for them.
    void blurRegionChoosesItsBlockAndRadius_data()
    {
        QTest::addColumn<QSize>("strength");
        QTest::addColumn<bool>("coarse");
        QTest::addColumn<QSize>("block");
        QTest::addColumn<int>("radius");
        QTest::newRow("coarse 12") << QSize(12, 12) << true << QSize(24, 24) << 12;
        QTest::newRow("smooth 4x9") << QSize(4, 9) << false << QSize() << 9;
        QTest::newRow("coarse 3x1") << QSize(3, 1) << true << QSize(6, 2) << 3;
        QTest::newRow("strength 0 blurs by 1") << QSize(0, 0) << false << QSize() << 1;
        QTest::newRow("strength capped") << QSize(5000, 2) << false << QSize() << 1024;
    }

    void blurRegionChoosesItsBlockAndRadius()
    {
        QFETCH(QSize, strength);
        QFETCH(bool, coarse);
        QFETCH(QSize, block);
        QFETCH(int, radius);
        const QImage input = test::noiseImage(QSize(60, 50), 99);
        const QRect area(8, 6, 40, 30);

        // The expectation repeats the steps by hand on a cut-out patch. Since the patch is cut
        // first, nothing from outside the area can bleed into the blurred pixels.
        QImage expectedPatch = input.copy(area);
        if (coarse)
            pixelateRegion(expectedPatch, expectedPatch.rect(), block);
        expectedPatch = blurImage(expectedPatch, radius).convertToFormat(QImage::Format_ARGB32);

        QImage image = input;
        blurRegion(image, area, strength, coarse);
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(image.copy(area), expectedPatch);
        // Outside the area nothing moved.
        QImage outside = image;
        QImage original = input.copy();
        // Blackening the area in both images leaves only the surroundings to compare. The
        // temporary painters end with their statements, so painting is finished by then.
        QPainter(&outside).fillRect(area, Qt::black);
        QPainter(&original).fillRect(area, Qt::black);
        QCOMPARE(outside, original);
    }

    // The hole takes alpha from its opaque neighbours but still counts itself, so its alpha must
    // end strictly between 0 and 255.
    void blurRegionReplacesAlpha()
    {
        QImage image = uniform(QSize(20, 20), qRgba(0, 0, 255, 255));
        image.setPixel(10, 10, qRgba(0, 0, 0, 0));
        blurRegion(image, QRect(5, 5, 10, 10), QSize(1, 1), false);
        QVERIFY(qAlpha(image.pixel(10, 10)) > 0);
        QVERIFY(qAlpha(image.pixel(10, 10)) < 255);
    }

    // Pixels run from 0 to 9, so the overlap is empty, and the image must be kept rather than
    // replaced by an empty patch.
    void blurRegionOutsideTheImageChangesNothing()
    {
        QImage image = test::noiseImage(QSize(10, 10), 3);
        const QImage before = image.copy();
        blurRegion(image, QRect(20, 20, 5, 5), QSize(4, 4), true);
        QVERIFY(!image.isNull());
        QCOMPARE(image, before);
    }

    void resultsAreIdenticalOnEveryThread()
    {
        const QImage input = test::noiseImage(QSize(61, 47), 2024);
        const QList<QImage> here = runAllFilters(input);
        // result() blocks until the run has finished, so the filters are exercised from inside the
        // global thread pool.
        const QList<QImage> pooled = QtConcurrent::run(runAllFilters, input).result();
        QCOMPARE(pooled.size(), here.size());
        for (qsizetype i = 0; i < here.size(); ++i) {
            // Two null images would have equal, empty bytes, so a failed filter has to be ruled
            // out first.
            QVERIFY(!here[i].isNull());
            QCOMPARE(bytesOf(pooled[i]), bytesOf(here[i]));
        }
    }
};

ORVANTHELIX_TEST_MAIN(ImageFiltersTest)
#include "tst_image_filters.moc"
