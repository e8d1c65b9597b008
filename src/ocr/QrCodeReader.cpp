#include "ocr/QrCodeReader.h"

#include "ocr/QrSymbolSearch.h"

#include <QStringDecoder>

#include <algorithm>

namespace orvanthelix {

namespace {

constexpr int kMaxSide = 16384;
constexpr qint64 kMaxPixels = 32'000'000;
constexpr int kMaxCodes = 32;
constexpr qsizetype kMaxTextLength = 65536;
constexpr qsizetype kMaxPayload = 8895;

// The image as 8-bit grey on white: transparent parts read as white, as if
// the image were drawn onto a white canvas.
QImage greyOnWhite(const QImage& image)
{
    QImage source = image;
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32_Premultiplied)
        source = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                : QImage::Format_RGB32);
    QImage grey(image.size(), QImage::Format_Grayscale8);
    if (source.isNull() || grey.isNull())
        return {};
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Premultiplied source-over onto white; RGB32 has an opaque alpha byte.
            const QRgb pixel = in[x];
            const int white = 255 - qAlpha(pixel);
            out[x] = uchar(qGray(qRed(pixel) + white, qGreen(pixel) + white, qBlue(pixel) + white));
        }
    }
    return grey;
}

// UTF-8 in one pass of a stateful decoder: an incomplete sequence at the very
// end is dropped rather than counted as invalid, and so is a leading BOM.
QString decodeUtf8(const QByteArray& bytes, bool* invalid)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    *invalid = decoder.hasError();
    return text;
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
    case 1:
    case 3:
        text = QString::fromLatin1(bytes);
        break;
    case 27:
        if (std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) > 127; }))
            return {};
        text = decodeUtf8(bytes, &invalid);
        break;
    case 0:
    case 26:
        text = decodeUtf8(bytes, &invalid);
        if (invalid && payload.eci == 0) {
            text = QString::fromLatin1(bytes);
            invalid = false;
        }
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
    if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide
        || qint64(image.width()) * image.height() > kMaxPixels)
        return {};
    QImage grey = greyOnWhite(image);
    if (grey.isNull())
        return {};

    QList<QrHit> hits = QrSymbolSearch(std::move(grey), kMaxCodes).run();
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
