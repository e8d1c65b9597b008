#include "foundation/LimitedBuffer.h"

namespace orvanthelix {

LimitedBuffer::LimitedBuffer(qint64 limit, QObject* parent)
    : QBuffer(parent)
    , m_limit(limit)
{
}

qint64 LimitedBuffer::writeData(const char* data, qint64 length)
{
    // Compared as a difference so that a huge length cannot overflow.
    if (length < 0 || length > m_limit - pos())
        return -1;
    return QBuffer::writeData(data, length);
}

} // namespace orvanthelix
