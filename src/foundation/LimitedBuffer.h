#pragma once

#include <QBuffer>

namespace orvanthelix {

// An in-memory device that refuses every write that would end past its byte
// limit, so an encoder writing into it fails instead of growing memory.
class LimitedBuffer : public QBuffer {
public:
    explicit LimitedBuffer(qint64 limit, QObject* parent = nullptr);

    qint64 limit() const { return m_limit; }

protected:
    qint64 writeData(const char* data, qint64 length) override;

private:
    qint64 m_limit;
};

} // namespace orvanthelix
