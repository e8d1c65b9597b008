#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <array>
#include <memory>

class QCryptographicHash;
class QIODevice;

namespace orvanthelix {

// SHA-256 of large files (recordings of several gigabytes are hashed to bind
// their cursor tracks). Qt 6.4's own implementation reads about 120 MB/s;
// where the processor has the SHA extensions (x86-64), the blocks go
// through them instead, about ten times as fast. Elsewhere it is Qt's.
// The digest is the same either way.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void addData(QByteArrayView data);
    // Reads the device to its end; false when a read failed.
    bool addData(QIODevice& device);
    // The 32 bytes of the digest; the object is spent afterwards.
    QByteArray result();

    // Whether the processor's SHA extensions are used.
    static bool accelerated();

private:
    void compress(const quint8* blocks, qsizetype count);

    std::unique_ptr<QCryptographicHash> m_fallback; // without the extensions
    std::array<quint32, 8> m_state;
    std::array<quint8, 64> m_pending; // an unfinished block
    qsizetype m_pendingSize = 0;
    quint64 m_length = 0; // bytes added
};

} // namespace orvanthelix
