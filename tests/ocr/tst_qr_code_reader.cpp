/*
 * Checks how QR codes are found in pictures and how their payload bytes become text. Helpers turn
 * texts or hand-made segments into symbol images and place them on a sheet; some are also turned,
 * scaled or sent through JPEG. The scan's list of texts is then compared with the expected one, in
 * which position decides the order and a repeated text appears once. Payload decoding is also
 * tested directly on bytes with an ECI number, the code's declaration of its character set.
 * Further tests probe the limits on image size, number of codes and total length.
 */
#include "ocr/QrCodeReader.h"

#include "QrTestSymbol.h"
#include "support/TestMain.h"

#include <QBuffer>
#include <QPainter>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

struct Placed
{
    QImage code;
    // Upper left corner of the code's picture on the sheet.
    QPoint at;
};

// Codes are painted in list order, and whatever reaches past the edge is clipped without notice,
// so the size must leave room for them.
QImage sheet(QSize size, const QList<Placed>& codes, QColor ground = Qt::white,
             QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(ground);
    QPainter painter(&image);
    for (const Placed& placed : codes)
        painter.drawImage(placed.at, placed.code);
    return image;
}

// Leaves the encoding to the writer; rawCode() is for tests that must choose segments and mask
// themselves.
QImage code(const QString& text, int moduleSize = 4)
{
    return symbolImage(writerSymbol(text), moduleSize);
}

QImage lightOnDark(const QString& text, int moduleSize = 4)
{
    return symbolImage(writerSymbol(text), moduleSize, Qt::white, Qt::black);
}

QImage rawCode(const QList<QrSegment>& segments, int mask = 0, int moduleSize = 4)
{
    const QrMatrix symbol = handBuiltSymbol(segments, mask);
    // A size of 0 means that no symbol could be built. The check is active only in builds with
    // assertions.
    Q_ASSERT(symbol.size > 0);
    return symbolImage(symbol, moduleSize);
}

// The code as a camera or a scaler leaves it: turned, scaled smoothly, then
// stored as JPEG (quality 0 keeps it lossless), on a canvas twice its size.
QImage degraded(const QImage& code, QColor ground, qreal angle, qreal scale, int jpegQuality)
{
    // Twice the size leaves room for turning and scaling: the widest case, scale 1.37 at 7
    // degrees, needs about 1.53 times the side.
    QImage canvas(code.size() * 2, QImage::Format_RGB32);
    canvas.fill(ground);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the centre first, so that turning and scaling happen around it and the
    // code, drawn from minus half its size, stays in the middle.
    painter.translate(canvas.width() / 2, canvas.height() / 2);
    painter.rotate(angle);
    painter.scale(scale, scale);
    painter.drawImage(-code.width() / 2, -code.height() / 2, code);
    // Painting has to be finished before the canvas is returned or saved.
    painter.end();
    if (jpegQuality == 0)
        return canvas;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    canvas.save(&buffer, "JPG", jpegQuality);
    return QImage::fromData(jpeg, "JPG");
}

// A grid of codes with the given texts, cell by cell.
QImage grid(const QStringList& texts, int columns, int cell, int moduleSize)
{
    QList<Placed> codes;
    // Fills row by row: with 6 columns and cells of 140, i = 7 lands in column 1, row 1, at (140,
    // 140). The order of the texts is thereby also the reading order.
    for (int i = 0; i < texts.size(); ++i)
        codes.append({code(texts.at(i), moduleSize), QPoint(i % columns * cell, i / columns * cell)});
    // Rounds up, so a partly filled last row still gets its space: 4 texts in 2 columns give 5 / 2
    // = 2 rows.
    const int rows = int((texts.size() + columns - 1) / columns);
    return sheet(QSize(columns * cell, rows * cell), codes);
}

} // namespace

// Where a test compares the whole list, a code too many, a missing one and a wrong order all fail
// alike.
class QrCodeReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTopToBottomThenLeftToRightWithoutDuplicates()
    {
        // The codes are painted in a different order than they should be read. "oben" appears at
        // heights 10 and 560 and keeps its upper place; "links" and "rechts" share height 280, so
        // the smaller x goes first.
        const QImage image = sheet(QSize(900, 760), {
                                                        {code("unten"), QPoint(10, 560)},
                                                        {code("rechts"), QPoint(420, 280)},
                                                        {code("oben"), QPoint(700, 10)},
                                                        {code("links"), QPoint(60, 280)},
                                                        {code("oben"), QPoint(400, 560)},
                                                    });
        QCOMPARE(scanQrCodes(image), (QStringList{"oben", "links", "rechts", "unten"}));
    }

    void readsDarkAndLightCodes_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("dark on light") << sheet(QSize(300, 300), {{code("dunkel"), QPoint(40, 40)}})
                                       << QStringList{"dunkel"};
        QTest::newRow("light on dark only")
            << sheet(QSize(300, 300), {{lightOnDark("hell"), QPoint(40, 40)}}, Qt::black) << QStringList{"hell"};
        // The light code sits higher, at 20 against 60, so it has to come first: order follows
        // position, not the kind of code.
        QTest::newRow("both") << sheet(QSize(600, 300), {{lightOnDark("hell"), QPoint(330, 20)},
                                                         {code("dunkel"), QPoint(20, 60)}})
                              << QStringList{"hell", "dunkel"};
        QTest::newRow("nothing") << sheet(QSize(300, 300), {}) << QStringList{};
    }
    void readsDarkAndLightCodes()
    {
        QFETCH(QImage, image);
        QFETCH(QStringList, texts);
        QCOMPARE(scanQrCodes(image), texts);
    }

    void readsMirroredCodes_data()
    {
        // QR codes know eight masks, and the number of the one used is stored in the format bits,
        // which mirroring moves as well. Each mask is therefore tried on its own.
        QTest::addColumn<int>("mask");
        for (int mask = 0; mask < 8; ++mask)
            QTest::addRow("mask %d", mask) << mask;
    }
    void readsMirroredCodes()
    {
        QFETCH(int, mask);
        const QImage mirrored = rawCode({QrSegment::data("Spiegelschrift")}, mask).mirrored(true, false);
        QCOMPARE(scanQrCodes(sheet(QSize(260, 260), {{mirrored, QPoint(20, 20)}})), QStringList{"Spiegelschrift"});
        // Beside a code the first pass reads.
        QCOMPARE(scanQrCodes(sheet(QSize(560, 260), {{code("normal"), QPoint(10, 20)}, {mirrored, QPoint(290, 20)}})),
                 (QStringList{"normal", "Spiegelschrift"}));
    }

    // The inverted and the mirrored pass only run where finder patterns are
    // left over, so they must be seen even in poor pictures.
    void readsDegradedCodes_data()
    {
        QTest::addColumn<QImage>("image");
        const QString text = QStringLiteral("Hallo Welt");
        // Only 40 grey levels lie between modules and ground. The canvas is later filled with the
        // same 108, so the code's own ground has no visible edge.
        const QImage lightOnGrey = symbolImage(writerSymbol(text), 5, QColor(148, 148, 148), QColor(108, 108, 108));
        const QImage mirrored = rawCode({QrSegment::data("Hallo Welt")}, 1, 2).mirrored(true, false);
        QTest::newRow("light, one-pixel modules") << degraded(lightOnDark(text, 1), Qt::black, 0, 1, 0);
        QTest::newRow("light, low contrast, turned")
            << degraded(lightOnGrey, QColor(108, 108, 108), 30, 1, 0);
        QTest::newRow("light, JPEG") << degraded(lightOnDark(text, 2), Qt::black, 7, 1, 60);
        // 5 * 0.71 = 3.55 pixels per module, so module edges no longer fall on whole pixels.
        QTest::newRow("light, scaled down") << degraded(lightOnDark(text, 5), Qt::black, 0, 0.71, 0);
        // Modules of 2 pixels grow to 2.74 and are tilted as well, on top of the mirroring.
        QTest::newRow("mirrored, turned and scaled") << degraded(mirrored, Qt::white, 7, 1.37, 0);
        QTest::newRow("mirrored, JPEG") << degraded(mirrored, Qt::white, 0, 1, 60);
    }
    void readsDegradedCodes()
    {
        QFETCH(QImage, image);
        QCOMPARE(scanQrCodes(image), QStringList{"Hallo Welt"});
    }

    void readsTransparentPngAsWhite()
    {
        // Qt::transparent is black with zero alpha, so a reader that ignored alpha would see black
        // modules on black.
        const QImage transparent = sheet(QSize(240, 240), {{symbolImage(writerSymbol("durchsichtig"), 4, Qt::black,
                                                                        Qt::transparent, QImage::Format_ARGB32),
                                                            QPoint(20, 20)}},
                                         Qt::transparent, QImage::Format_ARGB32);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(transparent.save(&buffer, "PNG"));
        const QImage loaded = QImage::fromData(png, "PNG");
        // Without an alpha channel after the round trip through PNG the test would prove nothing.
        QVERIFY(loaded.hasAlphaChannel());
        QCOMPARE(scanQrCodes(loaded), QStringList{"durchsichtig"});
    }

    void decodesPayloadsFromImages_data()
    {
        QTest::addColumn<QImage>("codeImage");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("abc") << code("abc") << QStringList{"abc"};
        QTest::newRow("writer's Latin-1 ending in ä") << code("Kä") << QStringList{"Kä"};
        // E4 followed by "s" is not valid UTF-8, and no character set is declared, so the bytes
        // are read as Latin-1.
        QTest::newRow("Latin-1 without ECI") << rawCode({QrSegment::data("K\xE4se")}) << QStringList{"Käse"};
        // ECI 26 declares UTF-8. The same bytes are then an error, with no fallback to Latin-1,
        // and the code is left out of the list.
        QTest::newRow("Latin-1 bytes with ECI 26")
            << rawCode({QrSegment::designator(26), QrSegment::data("K\xE4se")}) << QStringList{};
        QTest::newRow("UTF-8 with ECI 26")
            << rawCode({QrSegment::designator(26), QrSegment::data("K\xC3\xA4se")}) << QStringList{"Käse"};
        QTest::newRow("Latin-1 with ECI 3")
            << rawCode({QrSegment::designator(3), QrSegment::data("K\xE4se")}) << QStringList{"Käse"};
        // Each part would be valid under its own declaration, but a code that changes the
        // character set midway is refused as a whole.
        QTest::newRow("two different ECIs")
            << rawCode({QrSegment::designator(26), QrSegment::data("a"), QrSegment::designator(3),
                        QrSegment::data("b")})
            << QStringList{};
        QTest::newRow("tab, CR and LF") << rawCode({QrSegment::data("a\tb\r\nc")}) << QStringList{"a\tb\r\nc"};
        // Tab, CR and LF are the control characters let through in the row above; a form feed, an
        // escape or a NUL discards the whole text, not just the character.
        QTest::newRow("form feed") << rawCode({QrSegment::data("a\fb")}) << QStringList{};
        QTest::newRow("escape") << rawCode({QrSegment::data("a\x1b[0m")}) << QStringList{};
        QTest::newRow("NUL") << rawCode({QrSegment::data(QByteArray("a\0b", 3))}) << QStringList{};
    }
    void decodesPayloadsFromImages()
    {
        QFETCH(QImage, codeImage);
        QFETCH(QStringList, texts);
        QCOMPARE(scanQrCodes(sheet(QSize(260, 260), {{codeImage, QPoint(20, 20)}})), texts);
    }

    void decodesPayloadBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // 0 stands for a code without a declared character set.
        QTest::addColumn<int>("eci");
        QTest::addColumn<QString>("text");
        // ECI 27 is plain ASCII, so the high byte in the next row must be refused.
        QTest::newRow("ASCII with ECI 27") << QByteArray("abc") << 27 << "abc";
        QTest::newRow("high byte with ECI 27") << QByteArray("K\xE4se") << 27 << QString();
        QTest::newRow("Latin-1 with ECI 1") << QByteArray("K\xE4se") << 1 << "Käse";
        QTest::newRow("unknown ECI") << QByteArray("abc") << 20 << QString();
        // E4 could begin a three-byte UTF-8 character, but no complete multi-byte character comes
        // before it, so it counts as Latin-1 and not as a cut-off end.
        QTest::newRow("Latin-1 ending in a lead byte") << QByteArray("K\xE4") << 0 << "Kä";
        QTest::newRow("only a lead byte") << QByteArray("\xC3") << 0 << "Ã";
        QTest::newRow("ASCII ending in a lead byte") << QByteArray("abc\xC3") << 0 << "abcÃ";
        // The complete "ä" before the end marks the bytes as UTF-8, so the two left-over bytes are
        // dropped. The blank before them stays, as payloads are not trimmed.
        QTest::newRow("UTF-8 with its last character cut off") << QByteArray("K\xC3\xA4se \xE2\x82") << 0 << "Käse ";
        // The same bytes end in "Ã" when nothing is declared; the declared UTF-8 makes the last
        // one a cut-off character, which is dropped.
        QTest::newRow("incomplete last character, ECI 26") << QByteArray("abc\xC3") << 26 << "abc";
        // Split so that the "a" is not taken as a further digit of the hex escape.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" "abc") << 0 << "abc";
        QTest::newRow("DEL") << QByteArray("a\x7F") << 0 << QString();
        // C2 85 is the UTF-8 form of U+0085; the next row reaches the same character through
        // Latin-1.
        QTest::newRow("C1 control") << QByteArray("a\xC2\x85") << 0 << QString();
        QTest::newRow("C1 control in Latin-1") << QByteArray("a\x85") << 3 << QString();
        QTest::newRow("no text kept untrimmed") << QByteArray(" a ") << 0 << " a ";
        QTest::newRow("empty") << QByteArray() << 0 << QString();
        // The longest payload accepted; one byte more yields an empty text, not a shortened one.
        QTest::newRow("8895 bytes") << QByteArray(8895, 'a') << 0 << QString(8895, 'a');
        QTest::newRow("8896 bytes") << QByteArray(8896, 'a') << 0 << QString();
    }
    void decodesPayloadBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, eci);
        QFETCH(QString, text);
        QCOMPARE(qrPayloadText({bytes, eci}), text);
    }

    void refusesOversizedImages_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("16384 wide") << QSize(16384, 200) << true;
        // About 3.3 million pixels only, so it is the side that is too long. 6000 x 6000 has short
        // sides but 36 million pixels.
        QTest::newRow("16385 wide") << QSize(16385, 200) << false;
        QTest::newRow("6000 x 6000") << QSize(6000, 6000) << false;
    }
    void refusesOversizedImages()
    {
        QFETCH(QSize, size);
        QFETCH(bool, read);
        // One byte per pixel keeps the largest sheet at 36 MB.
        const QImage image = sheet(size, {{code("gross"), QPoint(10, 10)}}, Qt::white, QImage::Format_Grayscale8);
        QCOMPARE(scanQrCodes(image), read ? QStringList{"gross"} : QStringList{});
    }

    void readsCrowdedGrids()
    {
        // One library call reads only some of a regular grid's codes.
        const QStringList texts{"Feld 1", "Feld 2", "Feld 3", "Feld 4"};
        QCOMPARE(scanQrCodes(grid(texts, 2, 140, 4)), texts);
    }

    void stopsAtThirtyTwoCodes()
    {
        QStringList normal;
        for (int i = 1; i <= 36; ++i)
            normal.append(QStringLiteral("Code %1").arg(i));
        // Six by six cells of 140 make 840 x 840 pixels; the strip added below brings the height
        // to 1040.
        QImage image = grid(normal, 6, 140, 4);
        QImage taller(image.width(), image.height() + 200, QImage::Format_RGB32);
        taller.fill(Qt::white);
        QPainter painter(&taller);
        painter.drawImage(0, 0, image);
        painter.fillRect(0, image.height(), 200, 200, Qt::black);
        // A 37th code, light on dark, below the full grid. With the limit already reached by dark
        // codes it must not turn up in the result.
        painter.drawImage(20, image.height() + 20, lightOnDark("hell"));
        painter.end();

        const QStringList texts = scanQrCodes(taller);
        // Which 32 of the 36 are returned is left open; they only have to be different and come
        // from the grid.
        QCOMPARE(texts.size(), 32);
        QCOMPARE(QSet<QString>(texts.cbegin(), texts.cend()).size(), 32);
        for (const QString& text : texts)
            QVERIFY2(normal.contains(text), qPrintable(text));
    }

    void limitsJoinedLength_data()
    {
        QTest::addColumn<int>("lastLength");
        QTest::addColumn<int>("count");
        // Nine texts of 6553 digits, a tenth, and nine separators.
        QTest::newRow("exactly 65536 characters") << 65536 - 9 * 6553 - 9 << 10;
        QTest::newRow("one more") << 65536 - 9 * 6553 - 9 + 1 << 9;
    }
    void limitsJoinedLength()
    {
        QFETCH(int, lastLength);
        QFETCH(int, count);
        QList<Placed> codes;
        QStringList texts;
        for (int i = 0; i < 10; ++i) {
            // Each text repeats its own digit, so no two are alike and none is dropped as a
            // duplicate.
            const QString text = QString::number(i).repeated(i < 9 ? 6553 : lastLength);
            texts.append(text);
            // Even the largest QR code, 177 modules a side, measures 354 pixels here and fits into
            // a step of 420. The extra 7 pixels per code keep the columns from lining up exactly.
            codes.append({code(text, 2), QPoint(i % 4 * 420 + i * 7, i / 4 * 420)});
        }
        const QStringList read = scanQrCodes(sheet(QSize(1720, 1260), codes));
        QCOMPARE(read, texts.mid(0, count));
    }
};

ORVANTHELIX_TEST_MAIN(QrCodeReaderTest)
#include "tst_qr_code_reader.moc"
