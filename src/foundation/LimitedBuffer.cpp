#include "foundation/LimitedBuffer.h"

namespace orvanthelix {

LimitedBuffer::LimitedBuffer(qint64 limit, QObject* parent)
    : QBuffer(parent)
    , m_limit(limit)
{
}

qint64 LimitedBuffer::writeData(const char* data, qint64 length)
{
    if (length < 0)
        return -1;
    // Compared as a difference so that a huge length cannot overflow.
    if (m_overflowed || length > m_limit - pos()) {
        m_overflowed = true;
        return length;
    }
    return QBuffer::writeData(data, length);
}

} // namespace orvanthelix
