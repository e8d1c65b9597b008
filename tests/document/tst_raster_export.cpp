/*
 * Checks the export of a document as PNG or JPEG: which format names are accepted, what happens to
 * transparency, which metadata stays out, and what is left on disk after a failure. The tests
 * build small documents whose pixels are known, pass them to exportRasterImage and examine the
 * file, either decoded or as raw chunks and segments. They share one temporary folder, except for
 * the failed write, which needs a folder of its own to show that nothing else was left there.
 */
#include "support/FileSizeLimit.h"
#include "support/TestMain.h"

#include "DocumentFixtures.h"
#include "ImageFixtures.h"
#include "TestFiles.h"

#include "document/DocumentRenderer.h"
#include "document/DocumentValidation.h"
#include "document/RasterExport.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>


using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Both messages are compared in full, so a change of wording in the exporter has to be repeated
// here.
const QString UnsupportedFormat = QStringLiteral("Für den Rasterexport werden PNG und JPEG unterstützt.");
const QString TranslucentJpegBackground = QStringLiteral("Der JPEG-Hintergrund muss vollständig deckend sein.");

// 64 x 32: an opaque left half, a transparent right quarter and a
// half-transparent one between, each a whole number of JPEG blocks.
DocumentState translucentDocument()
{
    // ARGB32 is not premultiplied, so setPixel keeps the half-transparent red exactly as given.
    // The areas span x 0 to 31, 32 to 47 and 48 to 63; with widths that are multiples of 16, they
    // stay apart even where a JPEG halves the colour resolution and works in blocks of 16 pixels.
    QImage base(64, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x)
            base.setPixel(x, y, x < 32 ? qRgb(0, 160, 0) : x < 48 ? qRgba(255, 0, 0, 128) : qRgba(0, 0, 0, 0));
    }
    return documentOf(base);
}

DocumentState noiseDocument(QSize size)
{
    // Noise compresses badly, which keeps the exported file above the size limit. The fixed seed
    // gives the same picture on each call.
    return documentOf(opaqueNoiseImage(size, 3));
}

// The markers of the JPEG's header segments, up to the start of the scan.
QList<int> jpegMarkers(const QByteArray& jpeg, QByteArray* jfif)
{
    // Starts at 2, behind the start-of-image marker. A segment is 0xff, the marker, and a
    // big-endian length that counts its own two bytes but not the marker. With a length of 16 at
    // offset 2, the payload is the 14 bytes from offset 6, and the next segment begins at 20.
    QList<int> markers;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && quint8(jpeg[at]) == 0xff) {
        const int marker = quint8(jpeg[at + 1]);
        const int length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        markers.append(marker);
        if (marker == 0xe0 && jfif)
            *jfif = jpeg.mid(at + 4, length - 2);
        // Compressed data follows the scan header, and it has no segment lengths to step over.
        if (marker == 0xda)
            break;
        at += 2 + length;
    }
    return markers;
}

// Compares the three colour channels separately and ignores alpha. The tolerance is there because
// JPEG is lossy.
bool near(QRgb actual, QRgb expected, int tolerance)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance && std::abs(qGreen(actual) - qGreen(expected)) <= tolerance
        && std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

} // namespace

class RasterExportTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;

    QString pathFor(const QString& name) const { return m_folder.filePath(name); }

private Q_SLOTS:
    // Qt Test calls this before each test and each data row; a failure here keeps the test itself
    // from running.
    void init() { QVERIFY(m_folder.isValid()); }

    void formatNames_data()
    {
        // An empty magic marks a name that has to be refused. The names are accepted in any
        // mixture of cases, but a trailing blank is not trimmed.
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("magic");
        const QByteArray png("\x89PNG\r\n\x1a\n", 8);
        const QByteArray jpeg("\xff\xd8\xff", 3);
        QTest::newRow("png") << QByteArray("png") << png;
        QTest::newRow("PNG") << QByteArray("PNG") << png;
        QTest::newRow("jpeg") << QByteArray("jpeg") << jpeg;
        QTest::newRow("JPG") << QByteArray("JPG") << jpeg;
        QTest::newRow("Jpeg") << QByteArray("Jpeg") << jpeg;
        QTest::newRow("bmp") << QByteArray("bmp") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("png with a blank") << QByteArray("png ") << QByteArray();
    }

    void formatNames()
    {
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, magic);
        // The path has no suffix such as .png, so the format argument alone decides. It is made
        // from the row's name, because the refused rows check that no file exists there.
        const QString path = pathFor(QStringLiteral("export-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        QString error = QStringLiteral("stale");
        const bool written = exportRasterImage(path, translucentDocument(), format, Qt::white, &error);
        QCOMPARE(written, !magic.isEmpty());
        if (written) {
            QVERIFY(error.isEmpty());
            QVERIFY(readFile(path).startsWith(magic));
        } else {
            QCOMPARE(error, UnsupportedFormat);
            QVERIFY(!QFile::exists(path));
        }
    }

    void jpegNeedsAnOpaqueBackground_data()
    {
        // Alpha 254 is the nearest value to opaque that must still be refused. The invalid colour
        // is a case of its own: a default QColor reports alpha 255, so looking at the alpha alone
        // would let it pass.
        QTest::addColumn<QColor>("background");
        QTest::newRow("alpha 254") << QColor(255, 255, 255, 254);
        QTest::newRow("invalid") << QColor();
    }

    void jpegNeedsAnOpaqueBackground()
    {
        QFETCH(QColor, background);
        // The colour is refused before the (invalid) document is looked at.
        DocumentState invalid = translucentDocument();
        invalid.id.clear();
        const QString path = pathFor(QStringLiteral("refused.jpg"));
        QString error;
        QVERIFY(!exportRasterImage(path, invalid, "jpg", background, &error));
        QCOMPARE(error, TranslucentJpegBackground);
        QVERIFY(!QFile::exists(path));
        // PNG ignores the colour.
        QVERIFY2(exportRasterImage(pathFor(QStringLiteral("fine.png")), translucentDocument(), "png", background, &error),
            qPrintable(error));
    }

    void jpegIsFlattenedOntoTheBackground()
    {
        const QString path = pathFor(QStringLiteral("flat.jpg"));
        QString error;
        QVERIFY2(exportRasterImage(path, translucentDocument(), "JPEG", QColor(0, 0, 255), &error), qPrintable(error));
        const QImage written(path, "JPEG");
        QCOMPARE(written.size(), QSize(64, 32));
        QVERIFY(!written.hasAlphaChannel());
        // The samples lie well inside the three areas. Red at alpha 128 over blue gives 255 * 128
        // / 255 = 128 for red and 255 * 127 / 255 = 127 for blue.
        QVERIFY(near(written.pixel(8, 16), qRgb(0, 160, 0), 4));
        QVERIFY(near(written.pixel(40, 16), qRgb(128, 0, 127), 4)); // half red over blue
        QVERIFY(near(written.pixel(56, 16), qRgb(0, 0, 255), 4));
    }

    void pngKeepsTheRenderedPixelsAndNothingElse()
    {
        DocumentState state = translucentDocument();
        // Given the picture with these settings, Qt's PNG writer would add chunks for the colour
        // space, the resolution and the text.
        state.baseImage.setColorSpace(QColorSpace::SRgb);
        state.baseImage.setDotsPerMeterX(5000);
        state.baseImage.setDotsPerMeterY(5000);
        state.baseImage.setText(QStringLiteral("Author"), QStringLiteral("somebody"));
        const QString path = pathFor(QStringLiteral("plain.png"));
        QString error;
        QVERIFY2(exportRasterImage(path, state, "png", QColor(), &error), qPrintable(error));

        const QByteArray png = readFile(path);
        // The list is exact, so an additional chunk of whatever type fails the test.
        QCOMPARE(pngChunkTypes(png), QStringList({"IHDR", "IDAT", "IEND"}));
        // QImage treats pictures of different formats as unequal, so the decoded file is brought
        // to ARGB32 before the comparison.
        const QImage written = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(written, renderDocument(state));
        // Equality with the renderer would also hold if both had lost the transparency, so two
        // known alpha values are checked as well.
        QCOMPARE(qAlpha(written.pixel(40, 0)), 128);
        QCOMPARE(qAlpha(written.pixel(60, 0)), 0);
    }

    void jpegCarriesNoResolutionOrColourSpace()
    {
        DocumentState state = translucentDocument();
        state.baseImage.setColorSpace(QColorSpace::SRgb);
        state.baseImage.setDotsPerMeterX(5000);
        const QString path = pathFor(QStringLiteral("plain.jpg"));
        QString error;
        QVERIFY2(exportRasterImage(path, state, "jpg", Qt::white, &error), qPrintable(error));
        QByteArray jfif;
        const QList<int> markers = jpegMarkers(readFile(path), &jfif);
        QVERIFY(!markers.contains(0xe2)); // no ICC profile
        QVERIFY(!markers.contains(0xfe)); // no comment
        // "JFIF\0", version, units, then x and y density: no resolution.
        QVERIFY(jfif.startsWith(QByteArray("JFIF\0", 5)));
        // The name takes bytes 0 to 4, the version 5 and 6, and the units byte 7; the two
        // densities of two bytes each are therefore bytes 8 to 11.
        QCOMPARE(jfif.mid(8, 4), QByteArray(4, '\0'));
    }

    void invalidDocumentsWriteNothing()
    {
        DocumentState state = translucentDocument();
        // The crop would reach to x = 80 in a picture 64 pixels wide.
        state.crop = QRect(50, 0, 30, 10); // beyond the picture
        QString expected;
        // The expected text comes from the validation itself, so this test requires the exporter
        // to pass that message on unchanged, whatever its wording.
        QVERIFY(!validateDocumentState(state, &expected));
        const QString path = pathFor(QStringLiteral("invalid.png"));
        QString error;
        QVERIFY(!exportRasterImage(path, state, "png", QColor(), &error));
        QCOMPARE(error, expected);
        QVERIFY(!QFile::exists(path));
    }

    void unopenableTargetsAreReported()
    {
        // Two targets that cannot be opened: one whose parent folder does not exist, and one whose
        // path is itself a folder.
        QString error;
        QVERIFY(!exportRasterImage(pathFor(QStringLiteral("missing/folder/out.png")), translucentDocument(), "png",
            QColor(), &error));
        QVERIFY2(error.startsWith(QStringLiteral("Die Exportdatei kann nicht geöffnet werden: ")), qPrintable(error));

        QVERIFY(QDir(m_folder.path()).mkdir(QStringLiteral("folder.png")));
        QVERIFY(!exportRasterImage(pathFor(QStringLiteral("folder.png")), translucentDocument(), "png", QColor(), &error));
        QVERIFY2(error.startsWith(QStringLiteral("Die Exportdatei kann nicht geöffnet werden: ")), qPrintable(error));
    }

    // A file-size limit makes the file system refuse the write: while the
    // encoder streams (a large JPEG), or only when the buffered rest is
    // flushed at the end (a PNG smaller than the file's write buffer).
    void failedWriteKeepsThePreviousFile_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("limit");
        // Both limits have to be smaller than the finished file, which the end of the test
        // confirms. The 40 x 40 noise has 4,800 bytes of colour, well above 1,024.
        QTest::newRow("while encoding") << QByteArray("jpg") << QSize(256, 256) << 16 * 1024;
        QTest::newRow("in the last buffered block") << QByteArray("png") << QSize(40, 40) << 1024;
    }

    void failedWriteKeepsThePreviousFile()
    {
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(int, limit);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("picture"));
        const QByteArray previous("the previous export");
        {
            // The block closes the file, so the old bytes are on disk before the export starts.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(previous), previous.size());
        }

        bool written = false;
        QString error;
        {
            // The limit ends with the block, before the checks and the second export. If it were
            // not active, the export would succeed and the failure below would point to the wrong
            // cause.
            const test::FileSizeLimit fileSizeLimit{rlim_t(limit)};
            QVERIFY(fileSizeLimit.isActive());
            written = exportRasterImage(path, noiseDocument(size), format, Qt::white, &error);
        }

        QVERIFY(!written);
        QVERIFY2(error.startsWith(QStringLiteral("Der Rasterexport konnte nicht vollständig geschrieben werden: ")),
            qPrintable(error));
        QCOMPARE(readFile(path), previous);
        // The old file has to be the sole entry, hidden ones included, so a forgotten temporary
        // file would be found.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({QStringLiteral("picture")}));

        // Without the limit the same export replaces the file.
        QVERIFY2(exportRasterImage(path, noiseDocument(size), format, Qt::white, &error), qPrintable(error));
        // Shows that the complete file really exceeds the limit, and so that the limit was what
        // stopped the first export.
        QVERIFY(readFile(path).size() > limit);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated meta-object code has to be
// included after it.
ORVANTHELIX_TEST_MAIN(RasterExportTest)
#include "tst_raster_export.moc"
