#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

class QIODevice;

namespace orvanthelix {

// SHA-256 of large files (recordings of several gigabytes are hashed to bind
// their cursor tracks). Qt 6.4's own implementation reads about 120 MB/s;
// OpenSSL's uses the processor's SHA extensions where it has them, about ten
// times as fast.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void addData(QByteArrayView data);
    // Reads the device to its end; false when a read failed.
    bool addData(QIODevice& device);
    // The 32 bytes of the digest, empty if hashing failed; the object is
    // spent afterwards.
    QByteArray result();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace orvanthelix
