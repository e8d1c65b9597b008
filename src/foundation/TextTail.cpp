/*
 * Decodes each piece with a decoder that remembers an unfinished character between append() calls,
 * and trims the result from the front.
 */
#include "foundation/TextTail.h"

namespace orvanthelix {

TextTail::TextTail(qsizetype limit, QStringDecoder::Encoding encoding)
    : m_limit(limit)
    , m_encoding(encoding)
    , m_decoder(encoding)
{
}

void TextTail::append(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    m_text += m_decoder.decode(bytes);
    // With a limit of 100 and 130 units held, the first 30 go.
    if (m_text.size() > m_limit)
        m_text.remove(0, m_text.size() - m_limit);
}

void TextTail::clear()
{
    m_text.clear();
    restartDecoding();
}

void TextTail::restartDecoding()
{
    m_decoder = QStringDecoder(m_encoding);
}

} // namespace orvanthelix
