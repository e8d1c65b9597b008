#include "document/PlainRgbaPng.h"

#include "document/PngCodec.h"
#include "foundation/ParallelWork.h"
#include "foundation/Sha256.h"

#include <QThreadPool>
#include <QtEndian>

#include <zlib.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

// Qt's PNG writer hands an RGBA8888 picture to libpng row by row with
// libpng's defaults: all five filters, chosen per row by the smallest sum of
// byte distances; zlib's default level, window and memory with the filtered
// strategy; one deflate call per row; IDAT chunks of libpng's 8 KiB buffer;
// no ancillary chunk for a plain copy. This file makes the same bytes with
// the filtering, which is half of libpng's time, spread over threads.

namespace orvanthelix {
namespace {

constexpr int kPixelBytes = 4;
constexpr int kIdatBytes = 8192;
// libpng narrows the zlib window for less filtered data than this, and a
// picture one pixel wide or high limits its filters: Qt's writer takes those.
constexpr qint64 kNarrowWindowBytes = 16384;
constexpr int kBandRows = 16;
// Filtered bands kept ahead of the compressor, per part.
constexpr int kBandsPerPart = 2;

// What libpng counts for a filtered byte: its distance from zero modulo 256.
inline unsigned distance(int value)
{
    const unsigned byte = unsigned(value) & 0xffu;
    return byte < 128 ? byte : 256 - byte;
}

inline int paethPredictor(int left, int up, int upLeft)
{
    const int toLeft = up - upLeft;
    const int toUp = left - upLeft;
    const int distanceLeft = std::abs(toLeft);
    const int distanceUp = std::abs(toUp);
    const int distanceUpLeft = std::abs(toLeft + toUp);
    if (distanceLeft <= distanceUp && distanceLeft <= distanceUpLeft)
        return left;
    return distanceUp <= distanceUpLeft ? up : upLeft;
}

enum Filter { FilterNone, FilterSub, FilterUp, FilterAverage, FilterPaeth };

// A row's sums stay below 2^32 while a row has fewer bytes than this.
constexpr qsizetype kMaxRowBytes = qsizetype(1) << 24;

// The five sums of one byte's distances, for the byte, its left, upper and
// upper-left neighbours.
inline void addDistances(quint32* sums, int value, int left, int up, int upLeft)
{
    sums[FilterNone] += distance(value);
    sums[FilterSub] += distance(value - left);
    sums[FilterUp] += distance(value - up);
    sums[FilterAverage] += distance(value - (left + up) / 2);
    sums[FilterPaeth] += distance(value - paethPredictor(left, up, upLeft));
}

// out[i] = row[i] minus the prediction from its left, upper and upper-left
// neighbours; the first pixel's left neighbours count as 0.
template<typename Predict>
void writeFiltered(const uchar* row, const uchar* previous, qsizetype rowBytes, uchar* out, Predict predict)
{
    for (qsizetype i = 0; i < kPixelBytes; ++i)
        out[i] = uchar(row[i] - predict(0, previous[i], 0));
    for (qsizetype i = kPixelBytes; i < rowBytes; ++i)
        out[i] = uchar(row[i] - predict(row[i - kPixelBytes], previous[i], previous[i - kPixelBytes]));
}

// Writes the filter byte and the filtered row to out. libpng stops summing a
// filter once it exceeds the best so far, which picks the same filter as the
// full sums: the smallest, the earlier one on a tie.
void filterRow(const uchar* row, const uchar* previous, qsizetype rowBytes, uchar* out)
{
    quint32 sums[5] = {};
    for (qsizetype i = 0; i < kPixelBytes; ++i)
        addDistances(sums, row[i], 0, previous[i], 0);
    for (qsizetype i = kPixelBytes; i < rowBytes; ++i)
        addDistances(sums, row[i], row[i - kPixelBytes], previous[i], previous[i - kPixelBytes]);
    int best = FilterNone;
    for (int filter = FilterSub; filter <= FilterPaeth; ++filter) {
        if (sums[filter] < sums[best])
            best = filter;
    }
    out[0] = uchar(best);
    switch (best) {
    case FilterSub:
        writeFiltered(row, previous, rowBytes, out + 1, [](int left, int, int) { return left; });
        break;
    case FilterUp:
        writeFiltered(row, previous, rowBytes, out + 1, [](int, int up, int) { return up; });
        break;
    case FilterAverage:
        writeFiltered(row, previous, rowBytes, out + 1, [](int left, int up, int) { return (left + up) / 2; });
        break;
    case FilterPaeth:
        writeFiltered(row, previous, rowBytes, out + 1,
            [](int left, int up, int upLeft) { return paethPredictor(left, up, upLeft); });
        break;
    default:
        std::memcpy(out + 1, row, size_t(rowBytes));
    }
}

// The bands of filtered rows, made by the calling thread and by helpers on
// free pool threads, into a ring of buffers the compressor reads in order. A
// helper never waits: it leaves when no band may be claimed yet.
struct FilteredBands {
    FilteredBands(const QImage& source, int helpersWanted)
        : source(source)
        , rowBytes(qsizetype(source.width()) * kPixelBytes)
        , count((source.height() + kBandRows - 1) / kBandRows)
        , window(kBandsPerPart * (helpersWanted + 1))
        , helpersWanted(helpersWanted)
        , buffers(size_t(window))
        , ready(size_t(count), false)
    {
    }

    int rowsOf(int band) const { return std::min(kBandRows, source.height() - band * kBandRows); }
    const uchar* slot(int band) const { return buffers[size_t(band % window)].get(); }

    // Converts the band's rows (and the row above it) as QImage converts the
    // whole picture, then filters them into the band's slot.
    bool make(int band)
    {
        try {
            const int first = band * kBandRows;
            const int above = first > 0 ? 1 : 0;
            const int rows = rowsOf(band);
            // The rows of the band (and the one above) in converted: the
            // picture itself, or a converted copy of just these rows.
            QImage converted = source;
            int offset = first - above;
            if (source.format() != QImage::Format_RGBA8888) {
                QImage part(source.constScanLine(first - above), source.width(), rows + above,
                    source.bytesPerLine(), source.format());
                if (source.format() == QImage::Format_Indexed8 || source.format() == QImage::Format_Mono
                    || source.format() == QImage::Format_MonoLSB)
                    part.setColorTable(source.colorTable());
                converted = part.convertToFormat(QImage::Format_RGBA8888);
                if (converted.isNull())
                    return false;
                offset = 0;
            }
            std::unique_ptr<uchar[]>& out = buffers[size_t(band % window)];
            if (!out)
                out.reset(new uchar[size_t(kBandRows) * size_t(rowBytes + 1)]);
            const std::vector<uchar> zeros(above ? 0 : size_t(rowBytes), 0);
            for (int row = 0; row < rows; ++row) {
                const uchar* current = converted.constScanLine(offset + above + row);
                const uchar* previous =
                    row + above > 0 ? converted.constScanLine(offset + above + row - 1) : zeros.data();
                filterRow(current, previous, rowBytes, out.get() + size_t(row) * size_t(rowBytes + 1));
            }
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    // Under the lock: the next band whose slot is free, or -1.
    int claim()
    {
        if (failed || next >= count || next >= consumed + window)
            return -1;
        return next++;
    }

    void finish(std::unique_lock<std::mutex>& lock, int band)
    {
        lock.unlock();
        const bool made = make(band);
        lock.lock();
        ready[size_t(band)] = true;
        if (!made)
            failed = true;
        changed.notify_all();
    }

    void help()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (int band = claim(); band >= 0; band = claim())
            finish(lock, band);
        --helpers;
        changed.notify_all();
    }

    const QImage& source; // read by helpers only while the caller waits for them
    const qsizetype rowBytes;
    const int count;
    const int window;
    const int helpersWanted;
    std::vector<std::unique_ptr<uchar[]>> buffers;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> ready;
    int next = 0;
    int consumed = 0;
    int helpers = 0;
    bool failed = false;
};

// The PNG as it is written: bounded, digested as it grows.
class PngOutput {
public:
    explicit PngOutput(qint64 limit)
        : m_limit(limit)
    {
    }

    bool chunk(const char* type, const uchar* data, quint32 length)
    {
        uchar header[8];
        qToBigEndian(length, header);
        std::memcpy(header + 4, type, 4);
        uLong crc = crc32(0, header + 4, 4);
        crc = crc32(crc, data, length);
        uchar trailer[4];
        qToBigEndian(quint32(crc), trailer);
        return append(header, 8) && append(data, length) && append(trailer, 4);
    }

    bool append(const uchar* data, qsizetype length)
    {
        if (length > m_limit - m_bytes.size())
            return false;
        m_bytes.append(reinterpret_cast<const char*>(data), length);
        m_digest.addData(QByteArrayView(data, length));
        return true;
    }

    DigestedPng result() { return {m_bytes, m_digest.result()}; }

private:
    qint64 m_limit;
    QByteArray m_bytes;
    Sha256 m_digest;
};

// The zlib stream as libpng drives it, cut into IDAT chunks.
class IdatWriter {
public:
    explicit IdatWriter(PngOutput& output)
        : m_output(output)
    {
        m_ready = deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_FILTERED) == Z_OK;
        m_stream.next_out = m_buffer;
        m_stream.avail_out = kIdatBytes;
    }
    ~IdatWriter()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    IdatWriter(const IdatWriter&) = delete;
    IdatWriter& operator=(const IdatWriter&) = delete;

    bool row(const uchar* bytes, qsizetype length)
    {
        m_stream.next_in = const_cast<uchar*>(bytes);
        m_stream.avail_in = uInt(length);
        while (m_ready) {
            if (deflate(&m_stream, Z_NO_FLUSH) != Z_OK || !drainFull())
                return false;
            if (m_stream.avail_in == 0)
                return true;
        }
        return false;
    }

    bool finish()
    {
        for (int result = Z_OK; m_ready && result == Z_OK;) {
            result = deflate(&m_stream, Z_FINISH);
            if ((result != Z_OK && result != Z_STREAM_END) || !drainFull())
                return false;
            if (result == Z_STREAM_END) {
                const quint32 left = kIdatBytes - m_stream.avail_out;
                return left == 0 || m_output.chunk("IDAT", m_buffer, left);
            }
        }
        return false;
    }

private:
    bool drainFull()
    {
        if (m_stream.avail_out != 0)
            return true;
        m_stream.next_out = m_buffer;
        m_stream.avail_out = kIdatBytes;
        return m_output.chunk("IDAT", m_buffer, kIdatBytes);
    }

    PngOutput& m_output;
    z_stream m_stream {};
    bool m_ready = false;
    uchar m_buffer[kIdatBytes];
};

bool writeHeader(PngOutput& output, QSize size)
{
    static const uchar signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uchar header[13] = {};
    qToBigEndian(quint32(size.width()), header);
    qToBigEndian(quint32(size.height()), header + 4);
    header[8] = 8; // bits per channel
    header[9] = 6; // RGBA
    return output.append(signature, 8) && output.chunk("IHDR", header, 13);
}

// Compresses the bands in order as they become ready, making a band itself
// when no helper has claimed it yet.
bool compressBands(const std::shared_ptr<FilteredBands>& bands, IdatWriter& idat)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    for (int band = 0; band < bands->count; ++band) {
        std::unique_lock<std::mutex> lock(bands->mutex);
        while (bands->helpers < bands->helpersWanted && !bands->failed && bands->next < bands->count
            && bands->next < bands->consumed + bands->window && pool->tryStart([bands] { bands->help(); }))
            ++bands->helpers;
        if (!bands->ready[size_t(band)] && bands->next == band)
            bands->finish(lock, bands->next++);
        bands->changed.wait(lock, [&] { return bands->ready[size_t(band)] || bands->failed; });
        if (bands->failed)
            return false;
        lock.unlock();

        const uchar* rows = bands->slot(band);
        const qsizetype filteredBytes = bands->rowBytes + 1;
        for (int row = 0; row < bands->rowsOf(band); ++row) {
            if (!idat.row(rows + row * filteredBytes, filteredBytes))
                return false;
        }
        lock.lock();
        bands->consumed = band + 1;
    }
    return idat.finish();
}

} // namespace

DigestedPng encodePlainRgbaPng(const QImage& image, qint64 byteLimit)
{
    if (image.isNull() || byteLimit <= 0)
        return {};
    const qint64 filteredBytes = (qint64(image.width()) * kPixelBytes + 1) * image.height();
    if (image.width() < 2 || image.height() < 2 || filteredBytes <= kNarrowWindowBytes
        || qint64(image.width()) * kPixelBytes >= kMaxRowBytes) {
        const QByteArray png = encodePng(plainRgbaCopy(image), byteLimit);
        if (png.isEmpty())
            return {};
        Sha256 digest;
        digest.addData(png);
        return {png, digest.result()};
    }

    PngOutput output(byteLimit);
    IdatWriter idat(output);
    const auto bands = std::make_shared<FilteredBands>(image, maxParallelParts - 1);
    bool written = false;
    try {
        written = writeHeader(output, image.size()) && compressBands(bands, idat);
    } catch (const std::bad_alloc&) {
        // The output could not grow: as much a failure as one past the limit.
    }
    {
        // The helpers read the picture: none may outlive this call.
        std::unique_lock<std::mutex> lock(bands->mutex);
        bands->failed = true;
        bands->changed.wait(lock, [&] { return bands->helpers == 0; });
    }
    static const uchar noData = 0;
    try {
        if (written && output.chunk("IEND", &noData, 0))
            return output.result();
    } catch (const std::bad_alloc&) {
    }
    return {};
}

} // namespace orvanthelix
