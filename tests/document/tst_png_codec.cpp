/*
 * Tests writing and reading PNG data under a byte limit, and a second encoder whose output must
 * equal Qt's PNG of the plain RGBA copy byte for byte. Fixtures are noise or pattern images,
 * optionally loaded with metadata that must not reach the result. Failing annotation calls must
 * return an empty result together with a fixed message, and successful ones must clear an error
 * left from before. Damaged input is covered by listed cases and by repeatable random changes to a
 * valid file.
 */
#include "support/TestMain.h"

#include "ImageFixtures.h"

#include "document/PlainRgbaPng.h"
#include "document/PngCodec.h"
#include "foundation/LimitedBuffer.h"

#include <QColorSpace>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThreadPool>
#include <QtEndian>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The three texts are compared word for word, so a change of wording in the codec has to be
// repeated here. This one is expected when an image is refused for its size or for a limit below
// 1.
const QString EmptyOrOverBudget = QStringLiteral("Das eingefügte Bild ist leer oder überschreitet das Speicherbudget.");
const QString PngOverLimit =
    QStringLiteral("Das eingefügte Bild kann nicht innerhalb des Speicherbudgets eingebettet werden.");
const QString Damaged = QStringLiteral("Das eingebettete Bild ist beschädigt oder überschreitet das Speicherbudget.");

// Noise compresses badly, so the PNG size is well above the pixel count.
QImage noise(int width, int height, QImage::Format format = QImage::Format_ARGB32)
{
    // The fixed second argument makes repeated calls give the same picture, so tests can build a
    // fixture anew and still compare results.
    return noiseImage(QSize(width, height), 7).convertToFormat(format);
}

// An image carrying everything that must not travel with its pixels. QCOMPARE
// of images includes the device pixel ratio, so comparing a result with the
// plain pixels also shows that the ratio was dropped.
QImage withMetadata(QImage image)
{
    // The image is taken by value, so the setters detach it and the caller's pixels stay plain.
    // Setting the colour space only tags the image and converts nothing.
    image.setDevicePixelRatio(2);
    image.setDotsPerMeterX(5000);
    image.setDotsPerMeterY(6000);
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    image.setText(QStringLiteral("Title"), QStringLiteral("Geheim"));
    return image;
}

// What the project writes for a picture: Qt's PNG of its plain RGBA copy.
QByteArray qtPngOfPlainCopy(const QImage& image)
{
    // 1 << 30 is far above the size of these fixtures, so the limit plays no part in the
    // reference.
    return encodePng(plainRgbaCopy(image), 1 << 30);
}

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// A screenshot-like opaque picture: flat areas, stripes, few colours.
QImage opaqueScreen(QSize size)
{
    return patternImage(size, 3).convertToFormat(QImage::Format_RGB32);
}

} // namespace

class PngCodecTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void limitedBufferDropsWritesEndingPastItsLimit()
    {
        LimitedBuffer buffer(8);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QCOMPARE(buffer.write("12345678", 8), 8);
        QVERIFY(!buffer.overflowed());
        // Taken and dropped: an encoder carries on and cleans up after itself.
        QCOMPARE(buffer.write("9", 1), 1);
        QVERIFY(buffer.overflowed());
        QCOMPARE(buffer.data(), QByteArray("12345678"));

        // The limit counts from the start of the buffer, not from what was
        // written; after one drop every later write is dropped too.
        LimitedBuffer seeking(8);
        QVERIFY(seeking.open(QIODevice::WriteOnly));
        QCOMPARE(seeking.write("12345678", 8), 8);
        // Two bytes at position 6 end exactly at 8, which is still within the limit.
        QVERIFY(seeking.seek(6));
        QCOMPARE(seeking.write("ab", 2), 2);
        QVERIFY(!seeking.overflowed());
        QVERIFY(seeking.seek(5));
        // The literal's terminating zero is the fourth byte. The write would end at 5 + 4 = 9, so
        // it is dropped whole rather than cut at the limit, and "ab" survives.
        QCOMPARE(seeking.write("xyz", 4), 4);
        QVERIFY(seeking.overflowed());
        QVERIFY(seeking.seek(0));
        // This byte would fit at position 0, but the buffer has already overflowed.
        QCOMPARE(seeking.write("z", 1), 1);
        QCOMPARE(seeking.data(), QByteArray("123456ab"));
    }

    void encodesOnlyThePixels()
    {
        const QImage pixels = noise(37, 23, QImage::Format_ARGB32_Premultiplied);
        QString error = QStringLiteral("stale");
        const QByteArray png = annotationImagePng(withMetadata(pixels), 1 << 20, &error);
        QVERIFY(!png.isEmpty());
        QVERIFY(error.isEmpty());
        QCOMPARE(pngChunkTypes(png), QStringList({"IHDR", "IDAT", "IEND"}));

        // Both sides are brought to straight alpha, since the source is premultiplied and image
        // equality includes the format.
        const QImage decoded = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(decoded, pixels.convertToFormat(QImage::Format_ARGB32));
    }

    void refusesImagesOutsideTheLimits_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<qint64>("byteLimit");
        QTest::newRow("null image") << QImage() << qint64(1000);
        QTest::newRow("limit 0") << noise(1, 1) << qint64(0);
        QTest::newRow("negative limit") << noise(1, 1) << qint64(-1);
        // One bit per pixel keeps these fixtures small: 8001 x 8000 takes about 8 MB. At 4 bytes
        // per pixel it would be 256,032,000 bytes, still below the limit of 1 << 30, so the
        // refusal has to come from the dimensions and not from the byte limit.
        QTest::newRow("too wide") << QImage(32769, 1, QImage::Format_Mono) << qint64(1 << 30);
        QTest::newRow("too high") << QImage(1, 32769, QImage::Format_Mono) << qint64(1 << 30);
        QTest::newRow("too many pixels") << QImage(8001, 8000, QImage::Format_Mono) << qint64(1 << 30);
    }

    void refusesImagesOutsideTheLimits()
    {
        QFETCH(QImage, image);
        QFETCH(qint64, byteLimit);
        QString error;
        QVERIFY(annotationImagePng(image, byteLimit, &error).isEmpty());
        QCOMPARE(error, EmptyOrOverBudget);
    }

    void encodingStopsAtTheByteLimit()
    {
        const QImage source = noise(64, 64);
        const QByteArray png = annotationImagePng(source, 1 << 20);
        QVERIFY(png.size() > 64 * 64 * 4);

        QString error;
        // The closing IEND chunk takes 12 bytes, so a limit 3 bytes short is first crossed in its
        // checksum, after all pixel data has been written. Even then nothing may be returned.
        QVERIFY(annotationImagePng(source, png.size() - 3, &error).isEmpty());
        QCOMPARE(error, PngOverLimit);
        // The limit is inclusive, and a limit that just fits must not alter the output. The error
        // from the refused call has to be cleared.
        QCOMPARE(annotationImagePng(source, png.size(), &error), png);
        QVERIFY(error.isEmpty());
    }

    void decodesIntoAFreshStraightAlphaImage()
    {
        const QImage pixels = noise(30, 20, QImage::Format_RGBA8888);
        const QByteArray png = encodedImage(withMetadata(pixels));
        // Proves that the fixture really carries metadata; otherwise the checks on the decoded
        // image would pass without showing anything.
        const QStringList fixtureChunks = pngChunkTypes(png);
        QVERIFY(fixtureChunks.contains("pHYs"));
        QVERIFY(fixtureChunks.contains("iCCP") || fixtureChunks.contains("sRGB"));
        QVERIFY(fixtureChunks.contains("tEXt") || fixtureChunks.contains("zTXt") || fixtureChunks.contains("iTXt"));

        QString error = QStringLiteral("stale");
        const QImage decoded = decodeAnnotationImagePng(png, 1 << 20, &error);
        QVERIFY(error.isEmpty());
        QCOMPARE(decoded.format(), QImage::Format_ARGB32);
        QCOMPARE(decoded, pixels.convertToFormat(QImage::Format_ARGB32));
        QVERIFY(!decoded.colorSpace().isValid());
        QVERIFY(decoded.textKeys().isEmpty());
        // A new image supplies the default resolution, so no number has to be fixed here.
        const QImage fresh(1, 1, QImage::Format_ARGB32);
        QCOMPARE(decoded.dotsPerMeterX(), fresh.dotsPerMeterX());
        QCOMPARE(decoded.dotsPerMeterY(), fresh.dotsPerMeterY());
    }

    void decodingBudgetsFourBytesPerPixel_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<qint64>("byteLimit");
        QTest::addColumn<bool>("accepted");
        const QImage rgba = noise(100, 100, QImage::Format_RGBA8888);
        QTest::newRow("8-bit, one byte short") << rgba << qint64(39'999) << false;
        QTest::newRow("8-bit, exact") << rgba << qint64(40'000) << true;
        // Passes the header check but decodes to 8 bytes per pixel.
        QTest::newRow("16-bit, 4 bytes per pixel") << noise(100, 100, QImage::Format_RGBA64) << qint64(40'000) << false;
        QTest::newRow("16-bit, 8 bytes per pixel") << noise(100, 100, QImage::Format_RGBA64) << qint64(80'000) << true;
        // A small 1-bit file that would expand far past the budget.
        QImage mono(2000, 2000, QImage::Format_Mono);
        mono.fill(0);
        QTest::newRow("1-bit picture over budget") << mono << qint64(10'000'000) << false;
    }

    void decodingBudgetsFourBytesPerPixel()
    {
        QFETCH(QImage, source);
        QFETCH(qint64, byteLimit);
        QFETCH(bool, accepted);
        const QByteArray png = encodedImage(source);
        QVERIFY(!png.isEmpty());
        QString error;
        const QImage decoded = decodeAnnotationImagePng(png, byteLimit, &error);
        QCOMPARE(!decoded.isNull(), accepted);
        QCOMPARE(error, accepted ? QString() : Damaged);
        if (accepted)
            QCOMPARE(decoded.size(), source.size());
    }

    void refusesForeignDamagedAndHostileBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("byteLimit");
        const QByteArray png = encodedImage(noise(40, 40));
        QByteArray flipped = png;
        // XOR with a non-zero value is certain to change the byte. It lies in the middle of the
        // file, within the pixel data, and the chunk's checksum is left as it was.
        flipped[png.size() / 2] = char(flipped[png.size() / 2] ^ 0x5a);

        QTest::newRow("empty") << QByteArray() << qint64(1 << 20);
        QTest::newRow("limit 0") << png << qint64(0);
        QTest::newRow("JPEG") << encodedImage(noise(40, 40), "JPEG") << qint64(1 << 20);
        QTest::newRow("garbage") << QByteArray(500, 'x') << qint64(1 << 20);
        QTest::newRow("signature only") << pngSignature() << qint64(1 << 20);
        QTest::newRow("truncated") << png.left(png.size() / 2) << qint64(1 << 20);
        QTest::newRow("damaged data") << flipped << qint64(1 << 20);
        QTest::newRow("zero width") << pngWithHeader(0, 10) << qint64(1 << 20);
        QTest::newRow("too wide") << pngWithHeader(32769, 1) << qint64(1 << 30);
        QTest::newRow("too high") << pngWithHeader(1, 32769) << qint64(1 << 30);
        QTest::newRow("too many pixels") << pngWithHeader(8001, 8000) << qint64(1 << 30);
        // Both sides are 2^31 - 1, so width * height * 4 no longer fits a signed 64-bit integer.
        // Each side has to be checked before such a product is formed.
        QTest::newRow("huge header, no pixels") << pngWithHeader(0x7fffffff, 0x7fffffff) << qint64(1 << 30);
        QTest::newRow("header only") << pngWithHeader(10, 10) << qint64(1 << 20);
    }

    void refusesForeignDamagedAndHostileBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, byteLimit);
        QString error;
        QVERIFY(decodeAnnotationImagePng(bytes, byteLimit, &error).isNull());
        QCOMPARE(error, Damaged);
    }

    void survivesMutatedChunks()
    {
        // Mutations with repaired checksums reach past the CRC checks into
        // the header, filter and inflate paths.
        const QByteArray png = encodedImage(noise(24, 24));
        QRandomGenerator random(42);
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes = png;
            qsizetype at = pngSignature().size();
            // Picks a byte position after the 8-byte signature, and the chunk holding it is
            // changed, so long chunks are hit more often. Position 20 falls in IHDR, which spans
            // bytes 8 to 32: 12 bytes of framing and 13 of data.
            const qsizetype target = 8 + random.bounded(int(png.size() - 8));
            while (at + 12 <= bytes.size()) {
                const qsizetype length = qFromBigEndian<quint32>(bytes.constData() + at);
                if (target < at + 12 + length) {
                    const qsizetype dataAt = at + 8;
                    // The new value may equal the old one, which leaves the file valid. IEND has
                    // no data, so only its checksum is rewritten, with the same value.
                    if (length > 0)
                        bytes[dataAt + random.bounded(int(length))] = char(random.bounded(256));
                    // A PNG checksum covers the chunk type and data but not the length field,
                    // hence the start at at + 4.
                    qToBigEndian(pngCrc32(bytes.mid(at + 4, 4 + length)), bytes.data() + dataAt + length);
                    break;
                }
                at += 12 + length;
            }
            QString error;
            const QImage decoded = decodeAnnotationImagePng(bytes, 1 << 20, &error);
            // Either outcome is allowed, as some changes still decode, but result and error must
            // agree and the image must stay within the limit.
            if (decoded.isNull()) {
                QCOMPARE(error, Damaged);
            } else {
                QVERIFY(error.isEmpty());
                QCOMPARE(decoded.format(), QImage::Format_ARGB32);
                QVERIFY(decoded.sizeInBytes() <= 1 << 20);
            }
        }
    }

    void plainRgbaCopyKeepsOnlyThePixels()
    {
        const QImage pixels = noise(17, 9, QImage::Format_ARGB32_Premultiplied);
        const QImage copy = plainRgbaCopy(withMetadata(pixels));
        QCOMPARE(copy.format(), QImage::Format_RGBA8888);
        QCOMPARE(copy, pixels.convertToFormat(QImage::Format_RGBA8888));
        QVERIFY(!copy.colorSpace().isValid());
        QVERIFY(copy.textKeys().isEmpty());
        // Written by Qt's own writer, as the project writer and the raster export do.
        QCOMPARE(pngChunkTypes(encodedImage(copy)), QStringList({"IHDR", "IDAT", "IEND"}));

        QVERIFY(plainRgbaCopy(QImage()).isNull());
    }

    void plainRgbaPngIsQtsPngOfThePlainCopy_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::newRow("opaque screenshot, many bands") << opaqueScreen(QSize(1000, 700));
        QTest::newRow("noise, last band short") << noise(333, 77);
        QTest::newRow("premultiplied") << noise(300, 40, QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("RGBA8888 as it stands") << noise(300, 40, QImage::Format_RGBA8888);
        // Rows of 301 * 3 = 903 bytes are padded to 904 in a QImage, so row length and stride
        // differ.
        QTest::newRow("RGB888") << noise(301, 40, QImage::Format_RGB888);
        QTest::newRow("RGB16") << noise(300, 40, QImage::Format_RGB16);
        QTest::newRow("Indexed8") << patternImage(QSize(300, 50), 4).convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("Mono") << patternImage(QSize(301, 50), 4).convertToFormat(QImage::Format_Mono);
        QTest::newRow("one band and one row") << noise(200, 17);
        QTest::newRow("two pixels wide") << noise(2, 3000);
        // Each PNG row has one filter byte before its pixels: 64 * (64 * 4 + 1) = 16448 bytes lies
        // above 16384, and 64 * (63 * 4 + 1) = 16192 in the next row below it.
        QTest::newRow("just over 16 KiB of rows") << noise(64, 64);
        QTest::newRow("just under 16 KiB of rows") << noise(63, 64);
        QTest::newRow("one row") << noise(5000, 1);
        QTest::newRow("one column") << noise(1, 5000);
        QTest::newRow("with metadata") << withMetadata(noise(300, 40));
    }

    void plainRgbaPngIsQtsPngOfThePlainCopy()
    {
        QFETCH(QImage, image);
        const QByteArray expected = qtPngOfPlainCopy(image);
        QVERIFY(!expected.isEmpty());
        const DigestedPng encoded = encodePlainRgbaPng(image, 1 << 30);
        QCOMPARE(encoded.png.size(), expected.size());
        // Sizes are compared first because that failure prints both numbers, while this check only
        // reports that the bytes differ.
        QVERIFY(encoded.png == expected);
        QCOMPARE(encoded.sha256, sha256(expected));
    }

    void plainRgbaPngStopsAtItsLimit_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::newRow("large") << opaqueScreen(QSize(700, 300));
        QTest::newRow("small") << noise(20, 10);
    }

    void plainRgbaPngStopsAtItsLimit()
    {
        QFETCH(QImage, image);
        const qint64 size = qtPngOfPlainCopy(image).size();
        QCOMPARE(encodePlainRgbaPng(image, size).png.size(), size);
        // Signature and IHDR take 8 + 25 = 33 bytes, so a limit of 40 is crossed just after the
        // header. A refusal must leave the digest empty too, not only the PNG.
        for (const qint64 limit : {size - 1, qint64(40), qint64(0)}) {
            const DigestedPng refused = encodePlainRgbaPng(image, limit);
            QVERIFY2(refused.png.isEmpty() && refused.sha256.isEmpty(), qPrintable(QString::number(limit)));
        }
        QVERIFY(encodePlainRgbaPng(QImage(), 1 << 20).png.isEmpty());
    }

    // With every pool thread busy the caller filters all rows itself: it
    // never waits for the pool.
    void plainRgbaPngNeedsNoFreePoolThread()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        QSemaphore started;
        QSemaphore release;
        const int threads = pool->maxThreadCount();
        for (int index = 0; index < threads; ++index) {
            pool->start([&] {
                started.release();
                release.acquire();
            });
        }
        // Waits until every blocker is running. Without this, the encoder could still find a free
        // pool thread and the test would prove nothing.
        started.acquire(threads);
        const QImage image = opaqueScreen(QSize(800, 400));
        const DigestedPng encoded = encodePlainRgbaPng(image, 1 << 30);
        release.release(threads);
        // The blockers hold references to the local semaphores, so they must finish before this
        // function returns. For the same reason no check that could return early stands between
        // starting and releasing them.
        pool->waitForDone();
        QVERIFY(encoded.png == qtPngOfPlainCopy(image));
    }
};

ORVANTHELIX_TEST_MAIN(PngCodecTest)
#include "tst_png_codec.moc"
