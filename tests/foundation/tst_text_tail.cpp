// The tail of a text that arrives in pieces: characters split between
// pieces, the limit, and a new stream after a half character.

#include "support/TestMain.h"

#include "foundation/TextTail.h"

using namespace orvanthelix;

class TextTailTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsTheTail_data();
    void keepsTheTail();
    void aNewStreamDropsAHalfCharacter();
};

void TextTailTest::keepsTheTail_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<qsizetype>("limit");
    QTest::addColumn<QString>("expected");

    QTest::newRow("short") << QList<QByteArray>{"ab", "cd"} << qsizetype(10) << QStringLiteral("abcd");
    // The limit applies to the joined text, not to each piece: of "abcdefgh" the last three
    // letters stay, one from the first piece and two from the second.
    QTest::newRow("older text dropped") << QList<QByteArray>{"abcdef", "gh"} << qsizetype(3)
                                        << QStringLiteral("fgh");
    // "ü" is two bytes in UTF-8.
    QTest::newRow("a character across pieces") << QList<QByteArray>{"Gr\xc3", "\xbc\xc3\x9f"} << qsizetype(10)
                                               << QStringLiteral("Grüß");
}

void TextTailTest::keepsTheTail()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(qsizetype, limit);
    QFETCH(QString, expected);
    TextTail tail(limit, QStringDecoder::Utf8);
    for (const QByteArray& piece : std::as_const(pieces))
        tail.append(piece);
    QCOMPARE(tail.text(), expected);
    // Clearing must drop the text already decoded, unlike restartDecoding() in the next test,
    // which keeps it.
    tail.clear();
    QVERIFY(tail.text().isEmpty());
}

void TextTailTest::aNewStreamDropsAHalfCharacter()
{
    TextTail tail(100, QStringDecoder::Utf8);
    // Leaves the decoder holding the first byte of a two-byte character, with only "a" complete.
    tail.append("a\xc3");
    // Without this call the decoder would join the held byte to the next piece, find that "b"
    // cannot continue it, and put a replacement character between the two letters.
    tail.restartDecoding();
    tail.append("b");
    QCOMPARE(tail.text(), QStringLiteral("ab"));
}

ORVANTHELIX_TEST_MAIN(TextTailTest)
#include "tst_text_tail.moc"
