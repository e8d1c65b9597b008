/*
 * Turns the bytes of a path into a QString and back and expects the same bytes, even where they
 * are not valid UTF-8. Each row also says whether Qt's own file functions can reach the file by
 * that name, which isQtFileName must answer the same way.
 */
#include "support/TestMain.h"

#include "foundation/LocalPath.h"

#include <QFile>

using namespace orvanthelix;

class LocalPathTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesComeBackByteForByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("qtName"); // Qt's own file classes reach it
        QTest::newRow("UTF-8") << QByteArray("/home/u/Bilder/Ärger.png") << true;
        QTest::newRow("Latin-1 byte") << QByteArray("/home/u/\xe4rger.png") << false;
        // The first two bytes of a three-byte character, with the input ending before the third.
        QTest::newRow("cut sequence at the end") << QByteArray("/a/\xe2\x82") << false;
        // A lenient decoder would read these two bytes as a plain slash, which adds a separator
        // and comes back as one byte.
        QTest::newRow("overlong slash") << QByteArray("/a/\xc0\xaf") << false;
        QTest::newRow("encoded surrogate") << QByteArray("/a/\xed\xb2\x80") << false;
        // Beyond U+FFFF the pair's second half lies in the escape range.
        QTest::newRow("character beyond U+FFFF") << QByteArray("/a/\xf2\x97\x93\x93") << true;
        QTest::newRow("found by the fuzzer")
            << QByteArray::fromBase64("b+fnlv//2wCT8ufyl5Ny/9sAk/Ln8peTk3LkL2hv5+c=") << false;
    }

    void namesComeBackByteForByte()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, qtName);
        const QString name = os::localPathFromBytes(bytes);
        QCOMPARE(os::localPathBytes(name), bytes);
        QCOMPARE(os::isQtFileName(name), qtName);
        // Qt's decoding is a yardstick only for names it can carry, so the other rows rest on the
        // round trip alone.
        if (qtName)
            QCOMPARE(name, QFile::decodeName(bytes));
    }
};

ORVANTHELIX_TEST_MAIN(LocalPathTest)
#include "tst_local_path.moc"
