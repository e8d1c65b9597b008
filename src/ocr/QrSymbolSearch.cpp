#include "ocr/QrSymbolSearch.h"

#include "ocr/QrCodeReader.h"
#include "ocr/QrSymbolReader.h"

#include "foundation/ParallelWork.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvanthelix {

namespace {

// More undecoded finders than this are all taken as possible code corners
// rather than tried three by three.
constexpr int kMostFindersToPair = 150;

QPointF centroid(const QPolygonF& corners)
{
    QPointF sum;
    for (const QPointF& corner : corners)
        sum += corner;
    return corners.isEmpty() ? sum : sum / qreal(corners.size());
}

// Finder patterns within a factor of two in module size, as those of one code are.
bool similarSize(const QrFinderCandidate& a, const QrFinderCandidate& b)
{
    return a.moduleSize <= 2 * b.moduleSize && b.moduleSize <= 2 * a.moduleSize;
}

} // namespace

QrSymbolSearch::QrSymbolSearch(QImage grey, int maxHits)
    : m_buffer(std::move(grey))
    , m_maxHits(maxHits)
{
}

QList<QrHit> QrSymbolSearch::run()
{
    if (m_buffer.isNull() || m_maxHits < 1)
        return {};
    // The census and the first library call both only read the grey image:
    // they run side by side where the pool has a free thread.
    QList<QrSymbol> first;
    runInParallel(2, [&](int part) {
        if (part == 0)
            first = readQrSymbols(m_buffer, m_buffer.rect(), false, m_maxHits);
        else
            m_finders = findQrFinderCandidates(m_buffer);
    });
    searchPass(false, &first);
    if (!full() && !hiddenCodeFinders(true).isEmpty()) {
        m_buffer.invertPixels();
        for (const QPolygonF& corners : std::as_const(m_decoded))
            paintOut(corners);
        searchPass(true);
    }
    return m_hits;
}

void QrSymbolSearch::searchPass(bool lightCentre, const QList<QrSymbol>* firstScan)
{
    const QRect whole = m_buffer.rect();
    // The hidden finders change only when a scan decodes something.
    QList<QrFinderCandidate> hidden;
    while (!full()) {
        bool progress = firstScan ? accept(*firstScan) : scan(whole, false);
        firstScan = nullptr;
        if (!progress) {
            hidden = hiddenCodeFinders(lightCentre);
            progress = !hidden.isEmpty() && scan(whole, true);
        }
        if (!progress)
            break;
        hidden = hiddenCodeFinders(lightCentre);
        if (hidden.isEmpty())
            return;
    }
    for (const QrFinderCandidate& finder : std::as_const(hidden)) {
        if (full())
            break;
        if (decoded(finder.centre))
            continue;
        const QRect tile = neighbourhood(finder);
        if (!scan(tile, false))
            scan(tile, true);
    }
}

bool QrSymbolSearch::scan(const QRect& region, bool mirrored)
{
    return accept(readQrSymbols(m_buffer, region, mirrored, m_maxHits - int(m_hits.size())));
}

// Takes the codes of one library call that were not read before, paints them
// out and keeps their texts; tells whether there were any.
bool QrSymbolSearch::accept(const QList<QrSymbol>& symbols)
{
    bool progress = false;
    for (const QrSymbol& symbol : symbols) {
        if (full())
            break;
        if (symbol.corners.size() < 3 || decoded(centroid(symbol.corners)))
            continue;
        m_decoded.append(symbol.corners);
        paintOut(symbol.corners);
        progress = true;
        if (!symbol.payload)
            continue;
        const QString text = qrPayloadText(*symbol.payload);
        if (text.isEmpty())
            continue;
        const QRectF bounds = symbol.corners.boundingRect();
        m_hits.append({qBound(0, int(std::floor(bounds.left())), m_buffer.width()),
                       qBound(0, int(std::floor(bounds.top())), m_buffer.height()), text});
    }
    return progress;
}

bool QrSymbolSearch::decoded(const QPointF& point) const
{
    return std::any_of(m_decoded.cbegin(), m_decoded.cend(), [&](const QPolygonF& corners) {
        return corners.containsPoint(point, Qt::OddEvenFill);
    });
}

// The undecoded finders of one kind that could be corners of a code the
// library has not read: three of them with module sizes within a factor of
// two, two legs within a factor of two of each other at 40° to 140°, and 15
// to 270 modules along a side. Codes the library can read, skewed ones too,
// stay well within these bounds, and text seldom meets them.
QList<QrFinderCandidate> QrSymbolSearch::hiddenCodeFinders(bool lightCentre) const
{
    QList<QrFinderCandidate> open;
    for (const QrFinderCandidate& finder : m_finders)
        if (finder.lightCentre == lightCentre && !decoded(finder.centre))
            open.append(finder);
    if (open.size() < 3)
        return {};
    if (open.size() > kMostFindersToPair)
        return open;

    QList<bool> member(open.size(), false);
    for (qsizetype corner = 0; corner < open.size(); ++corner) {
        const QrFinderCandidate& a = open.at(corner);
        for (qsizetype i = 0; i < open.size(); ++i) {
            if (i == corner || !similarSize(a, open.at(i)))
                continue;
            for (qsizetype j = i + 1; j < open.size(); ++j) {
                if (j == corner || !similarSize(a, open.at(j)) || !similarSize(open.at(i), open.at(j)))
                    continue;
                const QPointF legB = open.at(i).centre - a.centre;
                const QPointF legC = open.at(j).centre - a.centre;
                const qreal lengthB = std::hypot(legB.x(), legB.y());
                const qreal lengthC = std::hypot(legC.x(), legC.y());
                if (lengthB > 2 * lengthC || lengthC > 2 * lengthB)
                    continue;
                const qreal cosine = QPointF::dotProduct(legB, legC) / (lengthB * lengthC);
                const qreal module = (a.moduleSize + open.at(i).moduleSize + open.at(j).moduleSize) / 3;
                const qreal modules = (lengthB + lengthC) / (2 * module) + 7;
                if (std::abs(cosine) > 0.77 || modules < 15 || modules > 270)
                    continue;
                member[corner] = member[i] = member[j] = true;
            }
        }
    }
    QList<QrFinderCandidate> finders;
    for (qsizetype i = 0; i < open.size(); ++i)
        if (member.at(i))
            finders.append(open.at(i));
    return finders;
}

// A square around an undecoded finder that holds its whole code in whichever
// corner the finder sits: the distance to the nearest finder of the same
// kind and size is taken as the distance between the code's finders.
QRect QrSymbolSearch::neighbourhood(const QrFinderCandidate& finder) const
{
    const qreal module = finder.moduleSize;
    qreal spacing = 14 * module; // the smallest code
    qreal nearest = 170 * module; // the largest code
    for (const QrFinderCandidate& other : m_finders) {
        if (other.lightCentre != finder.lightCentre || !similarSize(finder, other) || decoded(other.centre))
            continue;
        const qreal distance = QLineF(finder.centre, other.centre).length();
        if (distance >= 7 * module && distance < nearest)
            nearest = distance;
    }
    if (nearest < 170 * module)
        spacing = std::max(spacing, nearest);
    const qreal half = spacing + 8 * module;
    return QRectF(finder.centre - QPointF(half, half), QSizeF(2 * half, 2 * half)).toAlignedRect() & m_buffer.rect();
}

// Painted out in the background colour so that later calls neither read a
// code twice nor pair its finder patterns with those of its neighbours.
void QrSymbolSearch::paintOut(const QPolygonF& corners)
{
    const QPointF centre = centroid(corners);
    QPolygonF grown;
    for (const QPointF& corner : corners)
        grown.append(centre + (corner - centre) * 1.1);
    QPainter painter(&m_buffer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(grown);
}

} // namespace orvanthelix
