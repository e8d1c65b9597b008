#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

namespace orvanthelix {

// The last characters of a text that arrives in pieces, such as a child
// process's standard error: each piece is decoded as it comes and older text
// is dropped, so a chatty process never grows memory. A character split
// between two pieces is decoded whole.
class TextTail {
public:
    TextTail(qsizetype limit, QStringDecoder::Encoding encoding);

    void append(const QByteArray& bytes);
    // Forgets the text and any half character.
    void clear();
    // The next piece starts a new stream (another process): a half character
    // of the last one is dropped, the text kept.
    void restartDecoding();

    const QString& text() const { return m_text; }
    qsizetype limit() const { return m_limit; }

private:
    qsizetype m_limit;
    QStringDecoder::Encoding m_encoding;
    QStringDecoder m_decoder;
    QString m_text;
};

} // namespace orvanthelix
