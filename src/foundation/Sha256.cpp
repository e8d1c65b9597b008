/*
 * Computes SHA-256 step by step in an OpenSSL digest context. The flag ok ties the steps together:
 * the constructor sets it, addData() can only keep or clear it, and result() checks it. After one
 * failed step further data is ignored and the result is empty.
 */
#include "foundation/Sha256.h"

#include <QIODevice>

#include <openssl/evp.h>

namespace orvanthelix {

namespace {

// Read on the stack: hashing allocates nothing per chunk, whatever the file's size.
constexpr qsizetype kReadChunk = 32768;

} // namespace

struct Sha256::Context {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
    bool ok = false; // every step so far succeeded
};

Sha256::Sha256()
    : m_context(std::make_unique<Context>())
{
    m_context->ok = m_context->digest && EVP_DigestInit_ex(m_context->digest.get(), EVP_sha256(), nullptr) == 1;
}

Sha256::~Sha256() = default;

void Sha256::addData(QByteArrayView data)
{
    if (m_context->ok && !data.isEmpty())
        m_context->ok = EVP_DigestUpdate(m_context->digest.get(), data.data(), size_t(data.size())) == 1;
}

bool Sha256::addData(QIODevice& device)
{
    char chunk[kReadChunk];
    for (;;) {
        const qint64 read = device.read(chunk, kReadChunk);
        if (read < 0)
            return false;
        // Zero bytes count as success only when the device also reports its end.
        if (read == 0)
            return device.atEnd() && m_context->ok;
        addData(QByteArrayView(chunk, read));
    }
}

QByteArray Sha256::result()
{
    if (!m_context->ok)
        return {};
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    // Cleared before finalising, so a second result() returns empty and later data is ignored.
    m_context->ok = false;
    if (EVP_DigestFinal_ex(m_context->digest.get(), reinterpret_cast<unsigned char*>(digest.data()), &size) != 1)
        return {};
    // The buffer was sized for the largest digest; size is 32 here.
    digest.resize(int(size));
    return digest;
}

} // namespace orvanthelix
