#pragma once

#include "ocr/QrFinderCensus.h"
#include "ocr/QrSymbolReader.h"

#include <QImage>
#include <QList>
#include <QPolygonF>
#include <QRect>
#include <QString>

namespace orvanthelix {

// A decoded text and the top-left corner of its code's bounding box.
struct QrHit
{
    int x = 0;
    int y = 0;
    QString text;
};

// The passes over one grey image that find up to maxHits codes: dark on
// light, then light on dark (on the inverted image) while fewer than maxHits
// were found. The library reads each pass in one call. Where the finder
// census still shows three finders outside the decoded codes that could be
// one code's, the pass goes on: again with the decoded codes painted out,
// mirrored where nothing was found, and at last in the neighbourhood of each
// such finder on its own. The inverted pass only runs when such a triple of
// light finders exists.
class QrSymbolSearch
{
public:
    QrSymbolSearch(QImage grey, int maxHits);

    QList<QrHit> run();

private:
    // firstScan: the result of the pass's first library call over the whole
    // image, when it was made already.
    void searchPass(bool lightCentre, const QList<QrSymbol>* firstScan = nullptr);
    bool scan(const QRect& region, bool mirrored);
    bool accept(const QList<QrSymbol>& symbols);
    bool decoded(const QPointF& point) const; // inside a code read before
    QList<QrFinderCandidate> hiddenCodeFinders(bool lightCentre) const;
    QRect neighbourhood(const QrFinderCandidate& finder) const;
    void paintOut(const QPolygonF& corners);
    bool full() const { return m_hits.size() >= m_maxHits; }

    QImage m_buffer; // the grey image, inverted for the second pass; decoded codes are painted out
    int m_maxHits;
    QList<QrFinderCandidate> m_finders;
    QList<QPolygonF> m_decoded;
    QList<QrHit> m_hits;
};

} // namespace orvanthelix
