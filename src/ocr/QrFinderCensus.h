#pragma once

#include <QImage>
#include <QList>
#include <QPointF>

namespace orvanthelix {

// Where a QR finder pattern (the 1:1:3:1:1 ring in three corners of a code)
// seems to be, with its module size. A light-centred one belongs to a code
// printed light on dark.
struct QrFinderCandidate
{
    QPointF centre;
    qreal moduleSize = 0;
    bool lightCentre = false;
};

// The finder patterns of an 8-bit grey image, of both kinds. The image is
// binarized as the decoder does it and the tolerances are looser than the
// decoder's, so that every finder it could use is listed; the checks that
// keep out lettering (a closed centre, and for text-sized patterns a closed
// ring) are ones the decoder makes as well. The search uses the list to tell
// whether codes are still undecoded after a pass, and where.
QList<QrFinderCandidate> findQrFinderCandidates(const QImage& grey);

} // namespace orvanthelix
