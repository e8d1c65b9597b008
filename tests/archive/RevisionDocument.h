#pragma once

#include "document/DocumentState.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdlib>

// Documents that carry their revision in their picture, so that a stored
// project and its thumbnail each tell which revision they belong to: a large
// noise picture (it does not compress, so a save takes a while) with a flat
// block in its top-left corner whose colour encodes revisions 0 to 4095.

namespace orvanthelix::test {

inline constexpr int kRevisionBlock = 160;

inline DocumentState revisionDocument(int revision, QSize size = QSize(800, 500))
{
    static QImage noise;
    if (noise.size() != size) {
        noise = QImage(size, QImage::Format_ARGB32);
        QRandomGenerator random(31);
        for (int y = 0; y < size.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(noise.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                row[x] = random.generate() | 0xff000000u;
        }
    }
    DocumentState state;
    state.id = QStringLiteral("revision");
    state.baseImage = noise.copy();
    // 16 levels per channel, far apart, so smooth scaling cannot blur one
    // revision into another.
    QPainter(&state.baseImage).fillRect(0, 0, kRevisionBlock, kRevisionBlock,
        QColor(((revision >> 8) & 15) * 17, ((revision >> 4) & 15) * 17, (revision & 15) * 17));
    return state;
}

// The revision a picture of revisionDocument (or its thumbnail) shows; -1
// for a null picture or one whose corner is not a revision colour.
inline int revisionOf(const QImage& picture)
{
    if (picture.width() < kRevisionBlock / 4 || picture.height() < kRevisionBlock / 4)
        return -1;
    const QColor color = picture.pixelColor(kRevisionBlock / 8, kRevisionBlock / 8);
    int revision = 0;
    for (const int channel : {color.red(), color.green(), color.blue()}) {
        const int level = (channel + 8) / 17;
        if (std::abs(channel - level * 17) > 3)
            return -1;
        revision = revision * 16 + level;
    }
    return revision;
}

} // namespace orvanthelix::test
