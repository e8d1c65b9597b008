/*
 * Paints an archive entry into the rectangle an icon is given: a ground, the picture scaled to fit
 * or the fallback icon, and a badge at the lower right. All drawing goes through paint(); the two
 * pixmap methods prepare a transparent pixmap and call it. The picture is asked for anew at each
 * paint and not stored in the engine, so a later paint can show it where an earlier one had only
 * the fallback. The badges are shared by all engines.
 */
#include "archive/views/ArchivePreviewEngine.h"

#include "archive/views/ArchivePreviewService.h"
#include "archive/views/LookCache.h"

#include <QColor>
#include <QFontMetrics>
#include <QObject>
#include <QPainter>
#include <QPixmap>

namespace orvanthelix::archive_preview {
namespace {

const QColor kGround(0x20, 0x27, 0x31);
// The smallest picture that still has room for the kind badge.
constexpr QSize kBadgeRoom(64, 40);
constexpr int kLargeBadgeFromWidth = 160;

// The key under which a badge is cached. A new input of drawBadge needs a field here, or a badge
// made for other values would be copied.
struct BadgeLook {
    bool video = false;
    int pixelSize = 0;
    qreal ratio = 1;
    QFont font; // the painter's, before the badge's size and weight
    bool operator==(const BadgeLook&) const = default;
};

QPixmap drawBadge(const BadgeLook& look)
{
    QFont font = look.font;
    font.setPixelSize(look.pixelSize);
    font.setWeight(QFont::Medium);
    const QString text = look.video ? QObject::tr("Video") : QObject::tr("Bild");
    const QFontMetrics metrics(font);
    // Leaves 6 pixels beside the centred text on either side and 2 above and below.
    const QRect badge(0, 0, metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
    QPixmap pixmap((QSizeF(badge.size()) * look.ratio).toSize());
    pixmap.setDevicePixelRatio(look.ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(look.video ? "#146ba8" : "#454d59"));
    painter.drawRoundedRect(badge, 4, 4, Qt::AbsoluteSize);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
    return pixmap;
}

void paintBadge(QPainter* painter, const QRect& rect, CaptureArchiveEntryKind kind)
{
    if (rect.width() < kBadgeRoom.width() || rect.height() < kBadgeRoom.height())
        return;
    static LookCache<BadgeLook> badges;
    const BadgeLook look{kind == CaptureArchiveEntryKind::Video, rect.width() >= kLargeBadgeFromWidth ? 11 : 10,
        painter->device() ? painter->device()->devicePixelRatio() : 1.0, painter->font()};
    const QPixmap& badge = badges.pixmap(look, [&look] { return drawBadge(look); });
    // The pixmap's size is in device pixels, while placing it needs logical ones: 80 x 36 at ratio
    // 2 is a badge of 40 x 18.
    const QSize size = (QSizeF(badge.size()) / look.ratio).toSize();
    // QRect::right() is the last column inside the rectangle. For columns 0 to 239 and a badge 40
    // wide, x is 195 and the badge ends at 234, which leaves 5 columns free.
    painter->drawPixmap(rect.right() - 4 - size.width(), rect.bottom() - 4 - size.height(), badge);
}

// The ground of rect where an opaque picture at target does not cover it.
void fillAround(QPainter* painter, const QRect& rect, const QRect& target)
{
    // The target is clipped to rect first, so no strip gets a negative size. If columns 20 to 219
    // of 0 to 239 are covered, the side strips are 20 wide each; a strip without width or height
    // paints nothing.
    const QRect covered = rect & target;
    const int below = rect.bottom() - covered.bottom();
    const int right = rect.right() - covered.right();
    painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), covered.top() - rect.top()), kGround);
    painter->fillRect(QRect(rect.left(), covered.bottom() + 1, rect.width(), below), kGround);
    painter->fillRect(QRect(rect.left(), covered.top(), covered.left() - rect.left(), covered.height()), kGround);
    painter->fillRect(QRect(covered.right() + 1, covered.top(), right, covered.height()), kGround);
}

} // namespace

// The key is computed from m_entry, since the parameter has been moved from by then. This relies
// on m_entry being declared before m_key.
Engine::Engine(CaptureArchiveEntry entry, QIcon fallback, QWidget* repaintTarget)
    : m_entry(std::move(entry))
    , m_fallback(std::move(fallback))
    , m_repaintTarget(repaintTarget)
    , m_key(previewKey(m_entry))
{
}

void Engine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    painter->save();
    // No antialiasing: everything lies on whole pixels, and antialiased
    // drawing would send the scaled picture down a slower path. The badge
    // is drawn antialiased into its pixmap.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    const QPoint centre = rect.center();
    // The QPointer turns null when the viewport is destroyed, so an icon that outlives its list
    // holds no dangling pointer.
    const QImage picture = cached(m_entry, m_key, m_repaintTarget);
    if (picture.isNull()) {
        painter->fillRect(rect, kGround);
        // Half the shorter side: 80 x 80 in a place of 240 x 160.
        const int side = std::min(rect.width(), rect.height()) / 2;
        m_fallback.paint(painter, QRect(centre.x() - side / 2, centre.y() - side / 2, side, side), Qt::AlignCenter,
            mode, state);
    } else {
        // Scales in both directions: in 240 x 160, a picture of 480 x 270 shrinks to 240 x 135 and
        // one of 120 x 80 grows to fill the place.
        const QSize size = picture.size().scaled(rect.size(), Qt::KeepAspectRatio);
        const QRect target(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
        // A picture with alpha needs the ground behind it. One that does not meet rect at all, for
        // example when scaled to nothing, gives fillAround no overlap to work from, so the whole
        // rect is filled.
        if (picture.hasAlphaChannel() || !rect.intersects(target))
            painter->fillRect(rect, kGround);
        else
            fillAround(painter, rect, target);
        painter->drawImage(target, picture);
    }
    paintBadge(painter, rect, m_entry.kind);
    painter->restore();
}

QPixmap Engine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap pixmap(size);
    pixmap.setDevicePixelRatio(1);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

QIconEngine* Engine::clone() const
{
    return new Engine(*this);
}

// A scale that is zero, negative or NaN counts as 1, which keeps the division below defined.
QPixmap Engine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // Qt 6.4's QIcon::pixmap passes the size in device pixels: the logical
    // size already multiplied by scale.
    if (!(scale > 0))
        scale = 1;
    QPixmap pixmap(size);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Painting uses logical coordinates: 480 x 320 at scale 2 is painted as 240 x 160, and the
    // badge's size is chosen by that width.
    paint(&painter, QRect(QPoint(0, 0), (QSizeF(size) / scale).toSize()), mode, state);
    return pixmap;
}

} // namespace orvanthelix::archive_preview
