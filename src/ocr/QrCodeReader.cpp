#include "ocr/QrCodeReader.h"

#include "document/ImagePixels.h"
#include "foundation/ParallelWork.h"
#include "ocr/OcrImageLimits.h"
#include "ocr/QrSymbolSearch.h"

#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <exception>

namespace orvanthelix {

namespace {

constexpr int kMaxCodes = 32;
constexpr qsizetype kMaxTextLength = 65536;
constexpr qsizetype kMaxPayload = 8895;

// Whether the pixel bytes can be read as premultiplied ARGB32 as they are. An
// opaque straight ARGB32 image, as rendered documents mostly are, holds the
// same bytes as its premultiplied copy.
bool readableAsPremultiplied(const QImage& image)
{
    const QImage::Format format = image.format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied
        || (format == QImage::Format_ARGB32 && isOpaque(image));
}

// An 8-bit grey image of the size, whose pixels the calls on one thread
// reuse: a fresh buffer costs a page fault per 4 KiB on every call. The image
// handed out is a view on them, valid until the next call on the thread.
// Larger buffers than a 4K screenshot's are not kept.
QImage reusedGreyBuffer(QSize size)
{
    constexpr qint64 kKeptBytes = qint64(3840) * 2400;
    if (qint64(size.width()) * size.height() > kKeptBytes)
        return QImage(size, QImage::Format_Grayscale8);
    thread_local QImage kept;
    if (kept.size() != size)
        kept = QImage(size, QImage::Format_Grayscale8);
    if (kept.isNull())
        return {};
    return QImage(kept.bits(), kept.width(), kept.height(), kept.bytesPerLine(), QImage::Format_Grayscale8);
}

// The image as 8-bit grey on white: transparent parts read as white, as if
// the image were drawn onto a white canvas.
QImage greyOnWhite(const QImage& image)
{
    QImage source = image;
    if (!readableAsPremultiplied(image))
        source = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                : QImage::Format_RGB32);
    QImage grey = reusedGreyBuffer(image.size());
    if (source.isNull() || grey.isNull())
        return {};
    // Premultiplied source-over onto white adds (255 - alpha) to each channel,
    // which adds exactly that to the grey value, since qGray's weights sum to
    // 32. RGB32 has an opaque alpha byte. Read byte by byte (blue, green, red,
    // alpha in memory), which vectorizes better than unpacking each QRgb.
    static_assert(std::endian::native == std::endian::little, "pixel bytes are read in little-endian order");
    // Rows on their own: bands of them convert in parallel, through pointers
    // taken here, since taking an image's pixels on several threads races.
    const int width = source.width();
    const int height = source.height();
    const uchar* const inBits = source.constBits();
    uchar* const outBits = grey.bits();
    const qsizetype inStride = source.bytesPerLine();
    const qsizetype outStride = grey.bytesPerLine();
    const int parts = partsFor(qint64(width) * height, 512 * 1024);
    runInParallel(parts, [&](int part) {
        const auto [first, end] = partRange(height, part, parts);
        for (int y = first; y < end; ++y) {
            const uchar* in = inBits + y * inStride;
            uchar* out = outBits + y * outStride;
            for (int x = 0; x < width; ++x) {
                const uint16_t blue = in[4 * x], green = in[4 * x + 1], red = in[4 * x + 2], alpha = in[4 * x + 3];
                out[x] = uchar((uint16_t(red * 11 + green * 16 + blue * 5) >> 5) + 255 - alpha);
            }
        }
    });
    return grey;
}

// UTF-8 in one pass, a leading BOM dropped. A stateful decoder drops an
// incomplete sequence at the very end; a stateless one counts it as invalid.
QString decodeUtf8(const QByteArray& bytes, bool* invalid, bool dropIncompleteEnd)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
        dropIncompleteEnd ? QStringDecoder::Flag::Default : QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    *invalid = decoder.hasError();
    return text;
}

bool isHighByte(char c)
{
    return uchar(c) > 127;
}

// Without an ECI a QR code's bytes are Latin-1 by default, yet writers put
// UTF-8 there as well: complete UTF-8 is UTF-8, anything else not UTF-8 is
// Latin-1. An incomplete sequence at the very end is either a UTF-8 text cut
// off in its last character or a Latin-1 text whose last letter looks like a
// lead byte ("Kä" is 4B E4): when the bytes before it already hold a
// multi-byte sequence the text is UTF-8 and the end is dropped, after plain
// ASCII it is Latin-1 and the letter is kept.
QString textWithoutEci(const QByteArray& bytes)
{
    bool invalid = false;
    const QString complete = decodeUtf8(bytes, &invalid, false);
    if (!invalid)
        return complete;
    const QString cutOff = decodeUtf8(bytes, &invalid, true);
    if (!invalid) {
        // Only the end is incomplete; its sequence starts at the last lead byte.
        qsizetype lead = bytes.size() - 1;
        while (lead > 0 && (uchar(bytes.at(lead)) & 0xC0) != 0xC0)
            --lead;
        if (std::any_of(bytes.cbegin(), bytes.cbegin() + lead, isHighByte))
            return cutOff;
    }
    return QString::fromLatin1(bytes);
}

bool isPlainText(const QString& text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control && c != QLatin1Char('\t') && c != QLatin1Char('\n')
            && c != QLatin1Char('\r');
    });
}

} // namespace

QString qrPayloadText(const QrPayload& payload)
{
    const QByteArray& bytes = payload.bytes;
    if (bytes.isEmpty() || bytes.size() > kMaxPayload)
        return {};
    QString text;
    bool invalid = false;
    switch (payload.eci) {
    case 27: // ASCII, which Latin-1 holds
        if (std::any_of(bytes.cbegin(), bytes.cend(), isHighByte))
            return {};
        [[fallthrough]];
    case 1:
    case 3:
        text = QString::fromLatin1(bytes);
        break;
    case 26:
        text = decodeUtf8(bytes, &invalid, true);
        break;
    case 0:
        text = textWithoutEci(bytes);
        break;
    default:
        return {};
    }
    if (invalid || !isPlainText(text))
        return {};
    return text;
}

QStringList scanQrCodes(const QImage& image)
{
    if (!fitsOcrImageLimits(image))
        return {};
    QImage grey = greyOnWhite(image);
    if (grey.isNull())
        return {};

    QList<QrHit> hits;
    try {
        hits = QrSymbolSearch(std::move(grey), kMaxCodes).run();
    } catch (const std::exception&) {
        // Out of memory in the search or the library: no codes, the caller reads the text.
        return {};
    }
    std::stable_sort(hits.begin(), hits.end(), [](const QrHit& a, const QrHit& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });

    QStringList texts;
    qsizetype length = 0;
    for (const QrHit& hit : std::as_const(hits)) {
        if (texts.contains(hit.text))
            continue;
        const qsizetype added = hit.text.size() + (texts.isEmpty() ? 0 : 1);
        if (length + added > kMaxTextLength)
            break;
        length += added;
        texts.append(hit.text);
    }
    return texts;
}

} // namespace orvanthelix
