#pragma once

#include <QBuffer>

namespace orvanthelix {

// An in-memory device that never holds more than its byte limit: a write
// that would end past it is dropped, as is every write after it, and the
// buffer reports overflowed(). The writes still succeed, so an encoder
// finishes normally and gives back everything it allocated (Qt's PNG
// writer loses its row buffer when its device refuses a write); the caller
// then discards the result.
class LimitedBuffer : public QBuffer {
public:
    explicit LimitedBuffer(qint64 limit, QObject* parent = nullptr);

    qint64 limit() const { return m_limit; }
    // A write was dropped: what the buffer holds is not all that was written.
    bool overflowed() const { return m_overflowed; }

protected:
    qint64 writeData(const char* data, qint64 length) override;

private:
    qint64 m_limit;
    bool m_overflowed = false;
};

} // namespace orvanthelix
