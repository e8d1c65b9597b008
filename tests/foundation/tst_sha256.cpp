/*
 * Compares Sha256 with known digests and with Qt's own implementation. The messages are chosen for
 * their length around the 64-byte block, and are added whole, in pieces or from a device, since
 * none of this may change the digest. In each case the data goes in first and result() is asked
 * once at the end.
 */
#include "support/TestMain.h"

#include "foundation/Sha256.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QRandomGenerator>

using namespace orvanthelix;

class Sha256Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void knownDigests_data();
    void knownDigests();
    void sameAsQtAtEveryPaddingEdge_data();
    void sameAsQtAtEveryPaddingEdge();
    void readsADeviceToItsEnd();
};

void Sha256Test::knownDigests_data()
{
    // Digests are written in lowercase hex because toHex() gives lowercase and the comparison is
    // exact.
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("digest");
    QTest::addRow("empty") << QByteArray()
                           << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    QTest::addRow("abc") << QByteArray("abc")
                         << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes need a second block: with one padding byte and the 8-byte length they make
    // 65, one more than fits in 64.
    QTest::addRow("two blocks") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                << QByteArray("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    QTest::addRow("a million a") << QByteArray(1000000, 'a')
                                 << QByteArray("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

void Sha256Test::knownDigests()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, digest);
    Sha256 hash;
    hash.addData(message);
    QCOMPARE(hash.result().toHex(), digest);
}

void Sha256Test::sameAsQtAtEveryPaddingEdge_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("piece"); // added in pieces of this many bytes
    // 55 bytes are the most that fit in one block with their padding (55 + 1 + 8 = 64), and 119
    // the most for two. Pieces of 7 rarely meet a block boundary, 64 always does, and 100000
    // exceeds the largest size, so the message goes in at once.
    for (int size : {1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 65536 + 17})
        for (int piece : {1, 7, 64, 100000})
            QTest::addRow("%d bytes in pieces of %d", size, piece) << size << piece;
}

void Sha256Test::sameAsQtAtEveryPaddingEdge()
{
    QFETCH(int, size);
    QFETCH(int, piece);
    QByteArray message(size, Qt::Uninitialized);
    // Seeded from the row, so a failing row fails again with the same bytes.
    QRandomGenerator generator(quint32(size * 31 + piece));
    for (char& byte : message)
        byte = char(generator.bounded(256));
    Sha256 hash;
    // The last piece is cut to what is left: 65 bytes in pieces of 7 make nine full pieces and one
    // of 2.
    for (int at = 0; at < size; at += piece)
        hash.addData(QByteArrayView(message.constData() + at, std::min(piece, size - at)));
    QCOMPARE(hash.result(), QCryptographicHash::hash(message, QCryptographicHash::Sha256));
}

void Sha256Test::readsADeviceToItsEnd()
{
    // More than one read chunk, not a whole number of them.
    QByteArray message((3 << 20) + 5, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& byte : message)
        byte = char(generator.bounded(256));
    // The buffer reads from message itself, which must therefore outlive it and stay unchanged
    // until the digests are compared.
    QBuffer device(&message);
    QVERIFY(device.open(QIODevice::ReadOnly));
    Sha256 hash;
    QVERIFY(hash.addData(device));
    QCOMPARE(hash.result(), QCryptographicHash::hash(message, QCryptographicHash::Sha256));

    QBuffer closed;
    Sha256 refused;
    // A device that cannot be read must be reported, or its digest would pass for that of an empty
    // message.
    QVERIFY(!refused.addData(closed));
}

ORVANTHELIX_TEST_MAIN(Sha256Test)
#include "tst_sha256.moc"
