/*
 * Loads the whole file into memory, checks the chunk sizes against its real length, and hands back
 * the format and sample bytes with the first mismatch found, if any.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

// Reads back a WAV file of the system-sound recorder, checking that its
// header describes the file exactly.

namespace orvanthelix::test {

struct WavContents {
    QString problem; // empty: the header is right
    QByteArray formatBlock;
    QByteArray data;
};

inline WavContents readWav(const QString& path)
{
    WavContents wav;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        wav.problem = QStringLiteral("cannot be read: ") + file.errorString();
        return wav;
    }
    const QByteArray bytes = file.readAll();
    // Does no bounds check, so each offset must be known to lie inside the file first.
    const auto number = [&](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    if (bytes.size() < 20 || !bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt ") {
        wav.problem = QStringLiteral("no WAV header");
        return wav;
    }
    const qsizetype formatSize = number(16);
    // RIFF header 12, two chunk headers of 8 each, plus the format: a 16-byte format puts the
    // samples at 44.
    const qsizetype dataStart = 28 + formatSize;
    if (number(4) != quint32(bytes.size() - 8))
        wav.problem = QStringLiteral("RIFF size %1 for %2 bytes").arg(number(4)).arg(bytes.size());
    else if (bytes.size() < dataStart || bytes.mid(20 + formatSize, 4) != "data")
        wav.problem = QStringLiteral("no data chunk after the format");
    else if (number(24 + formatSize) != quint32(bytes.size() - dataStart))
        wav.problem = QStringLiteral("data size %1 for %2 bytes").arg(number(24 + formatSize)).arg(bytes.size());
    // Filled even when a size check failed; mid() cuts short at the end of the file.
    wav.formatBlock = bytes.mid(20, formatSize);
    wav.data = bytes.mid(dataStart);
    return wav;
}

} // namespace orvanthelix::test
