#include "foundation/LocalPath.h"

namespace orvanthelix::os {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// An escaped byte is a lone low surrogate: the second half of a pair (a
// character beyond U+FFFF) can hold the same value.
bool isEscapeAt(const QString& path, qsizetype i)
{
    const char16_t c = path.at(i).unicode();
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF && (i == 0 || !path.at(i - 1).isHighSurrogate());
}

// The length of the valid UTF-8 sequence at bytes[i], or 0 when none starts
// there (overlong forms, surrogates and values past U+10FFFF count as invalid).
qsizetype validSequenceLength(const QByteArray& bytes, qsizetype i)
{
    const auto byte = [&](qsizetype at) { return at < bytes.size() ? uchar(bytes.at(at)) : 0u; };
    const auto continuation = [&](qsizetype at) { return (byte(at) & 0xC0u) == 0x80u; };
    const uchar lead = uchar(bytes.at(i));
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(i + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uchar second = uchar(byte(i + 1));
        const bool ok = (lead == 0xE0 ? second >= 0xA0 : true) && (lead == 0xED ? second < 0xA0 : true);
        return ok && continuation(i + 1) && continuation(i + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uchar second = uchar(byte(i + 1));
        const bool ok = (lead == 0xF0 ? second >= 0x90 : true) && (lead == 0xF4 ? second < 0x90 : true);
        return ok && continuation(i + 1) && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
    }
    return 0;
}

} // namespace

QString localPathFromBytes(const QByteArray& bytes)
{
    QString path;
    path.reserve(bytes.size());
    qsizetype start = 0; // of the valid run not yet decoded
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = validSequenceLength(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        path += QString::fromUtf8(bytes.constData() + start, i - start);
        path += QChar(char16_t(kEscapeBase + uchar(bytes.at(i))));
        start = ++i;
    }
    path += QString::fromUtf8(bytes.constData() + start, bytes.size() - start);
    return path;
}

QByteArray localPathBytes(const QString& path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isEscapeAt(path, i))
            continue;
        bytes += QStringView(path).sliced(start, i - start).toUtf8();
        bytes += char(path.at(i).unicode() - kEscapeBase);
        start = i + 1;
    }
    bytes += QStringView(path).sliced(start).toUtf8();
    return bytes;
}

bool isQtFileName(const QString& path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isEscapeAt(path, i))
            return false;
    }
    return true;
}

} // namespace orvanthelix::os
