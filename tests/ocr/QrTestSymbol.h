#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

namespace orvanthelix::test {

// A QR symbol as a square of modules (true = dark).
struct QrMatrix
{
    int size = 0;
    QList<bool> modules;

    bool dark(int x, int y) const { return modules.at(y * size + x); }
};

// One segment of a hand-built symbol: an ECI designator (eci > 0) or raw bytes.
struct QrSegment
{
    int eci = 0;
    QByteArray bytes;

    static QrSegment designator(int value) { return {value, {}}; }
    static QrSegment data(const QByteArray& raw) { return {0, raw}; }
};

// Encodes text with zxing's own writer (no ECI unless the text needs one).
QrMatrix writerSymbol(const QString& text);

// Builds a symbol bit by bit, for payloads the writer cannot make (ECI
// designators before arbitrary bytes, a chosen mask). Byte mode, error
// correction level L, versions 1 to 5; returns an empty matrix when the
// segments do not fit.
QrMatrix handBuiltSymbol(const QList<QrSegment>& segments, int mask = 0);

// Draws the symbol with a four-module quiet zone.
QImage symbolImage(const QrMatrix& symbol, int moduleSize, QColor dark = Qt::black,
                   QColor light = Qt::white, QImage::Format format = QImage::Format_RGB32);

} // namespace orvanthelix::test
