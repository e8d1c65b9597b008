#include "foundation/Sha256.h"

#include <QCryptographicHash>
#include <QIODevice>

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ORVANTHELIX_SHA_EXTENSIONS 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace orvanthelix {

namespace {

constexpr std::array<quint32, 8> kInitialState{
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// Read on the stack: hashing allocates nothing, whatever the file's size.
constexpr qsizetype kReadChunk = 32768;

#ifdef ORVANTHELIX_SHA_EXTENSIONS

alignas(16) constexpr quint32 kRoundConstants[64]{0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b,
    0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
    0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc,
    0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1,
    0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08,
    0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814,
    0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

bool processorHasShaExtensions()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    const bool ssse3 = ecx & (1u << 9);
    const bool sse41 = ecx & (1u << 19);
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        return false;
    const bool sha = ebx & (1u << 29);
    return ssse3 && sse41 && sha;
}

// The blocks through the SHA extensions: two rounds per instruction, four
// message words per schedule step, the state kept as ABEF and CDGH.
__attribute__((target("sha,sse4.1,ssse3"))) void compressWithExtensions(
    quint32* state, const quint8* data, qsizetype blocks)
{
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i swapped = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1); // CDAB
    __m128i cdgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B); // EFGH
    __m128i abef = _mm_alignr_epi8(swapped, cdgh, 8);
    cdgh = _mm_blend_epi16(cdgh, swapped, 0xF0);

    for (qsizetype block = 0; block < blocks; ++block, data += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i words[4];
        for (int i = 0; i < 4; ++i)
            words[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteSwap);
        for (int group = 0; group < 16; ++group) {
            __m128i& current = words[group % 4];
            __m128i message = _mm_add_epi32(
                current, _mm_load_si128(reinterpret_cast<const __m128i*>(kRoundConstants + 4 * group)));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            if (group >= 3 && group <= 14) {
                __m128i& next = words[(group + 1) % 4];
                next = _mm_add_epi32(next, _mm_alignr_epi8(current, words[(group + 3) % 4], 4));
                next = _mm_sha256msg2_epu32(next, current);
            }
            message = _mm_shuffle_epi32(message, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
            if (group >= 1 && group <= 12) {
                __m128i& previous = words[(group + 3) % 4];
                previous = _mm_sha256msg1_epu32(previous, current);
            }
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }

    swapped = _mm_shuffle_epi32(abef, 0x1B); // FEBA
    cdgh = _mm_shuffle_epi32(cdgh, 0xB1);    // DCHG
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(swapped, cdgh, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(cdgh, swapped, 8));
}

#endif

} // namespace

bool Sha256::accelerated()
{
#ifdef ORVANTHELIX_SHA_EXTENSIONS
    static const bool has = processorHasShaExtensions();
    return has;
#else
    return false;
#endif
}

Sha256::Sha256()
    : m_state(kInitialState)
{
    if (!accelerated())
        m_fallback = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
}

Sha256::~Sha256() = default;

void Sha256::compress(const quint8* blocks, qsizetype count)
{
#ifdef ORVANTHELIX_SHA_EXTENSIONS
    compressWithExtensions(m_state.data(), blocks, count);
#else
    Q_UNUSED(blocks);
    Q_UNUSED(count);
#endif
}

void Sha256::addData(QByteArrayView data)
{
    if (m_fallback) {
        m_fallback->addData(data);
        return;
    }
    auto bytes = reinterpret_cast<const quint8*>(data.data());
    qsizetype size = data.size();
    if (size == 0)
        return;
    m_length += quint64(size);
    if (m_pendingSize > 0) {
        const qsizetype taken = std::min<qsizetype>(size, 64 - m_pendingSize);
        std::memcpy(m_pending.data() + m_pendingSize, bytes, size_t(taken));
        m_pendingSize += taken;
        bytes += taken;
        size -= taken;
        if (m_pendingSize < 64)
            return;
        compress(m_pending.data(), 1);
        m_pendingSize = 0;
    }
    if (size >= 64) {
        compress(bytes, size / 64);
        bytes += size / 64 * 64;
        size %= 64;
    }
    if (size > 0)
        std::memcpy(m_pending.data(), bytes, size_t(size));
    m_pendingSize = size;
}

bool Sha256::addData(QIODevice& device)
{
    std::array<char, kReadChunk> chunk;
    for (;;) {
        const qint64 read = device.read(chunk.data(), kReadChunk);
        if (read < 0)
            return false;
        if (read == 0)
            return device.atEnd();
        addData(QByteArrayView(chunk.data(), read));
    }
}

QByteArray Sha256::result()
{
    if (m_fallback)
        return m_fallback->result();
    // The message is followed by 0x80, zeros up to 56 bytes of a block and
    // its length in bits, big-endian.
    const quint64 bits = m_length * 8;
    std::array<quint8, 72> padding{};
    padding[0] = 0x80;
    const qsizetype zeros = (m_pendingSize < 56 ? 56 : 120) - m_pendingSize;
    for (int i = 0; i < 8; ++i)
        padding[size_t(zeros + i)] = quint8(bits >> (56 - 8 * i));
    addData(QByteArrayView(reinterpret_cast<const char*>(padding.data()), zeros + 8));

    QByteArray digest(32, Qt::Uninitialized);
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b)
            digest[4 * i + b] = char(quint8(m_state[size_t(i)] >> (24 - 8 * b)));
    return digest;
}

} // namespace orvanthelix
