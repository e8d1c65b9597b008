/*
 * Turns ordinary buttons into round colour swatches and draws small square colour icons for
 * others. configureColorSwatch stores the kind and colour as dynamic properties on the button and
 * attaches one SwatchRenderer as its event filter. The renderer builds the icon from those
 * properties, rebuilds it when they, the palette or the screen change, and takes over painting.
 * setSwatchIcon is independent of this: it draws an icon once and remembers the colour and pixel
 * ratio it was drawn for.
 */
#include "editor/ColorSwatch.h"

#include <QAbstractButton>
#include <QConicalGradient>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <QScopeGuard>

namespace orvanthelix {
namespace {

constexpr int SwatchSide = 20;
constexpr int IconSide = 14;
constexpr char KindProperty[] = "colorSwatchKind";
constexpr char ColorProperty[] = "colorSwatchColor";
constexpr char RendererProperty[] = "colorSwatchRenderer";
constexpr char IconColorProperty[] = "swatchColor";
constexpr char IconRatioProperty[] = "swatchDpr";

const QRectF SwatchCell(0, 0, SwatchSide, SwatchSide);
// Inset by half a pixel so that the 1-pixel outline, centred on this edge, spans exactly 0 to 20
// and is not cut off by the cell.
const QRectF SwatchDisc(0.5, 0.5, SwatchSide - 1, SwatchSide - 1);

QPixmap swatchPixmap(const QAbstractButton* button)
{
    // The pixmap is made in device pixels but drawn in logical ones: at a ratio of 1.5 it is 30 x
    // 30, while the painter still works in a 20 x 20 cell.
    const qreal ratio = button->devicePixelRatio();
    QPixmap pixmap(qRound(SwatchSide * ratio), qRound(SwatchSide * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath disc;
    disc.addEllipse(SwatchDisc);
    painter.setClipPath(disc);

    const int kind = button->property(KindProperty).toInt();
    const QColor color = button->property(ColorProperty).value<QColor>();
    if (kind == CustomColorSwatch) {
        QConicalGradient rainbow(SwatchCell.center(), 90);
        // The first and last stops are the same colour, so the sweep closes without a seam. Seven
        // stops divided by 6.0 run from 0 to 1.
        const QRgb stops[] = {0xff5252, 0xffd452, 0x60e778, 0x42dbea, 0x7664f6, 0xe65ae1, 0xff5252};
        for (int i = 0; i < 7; ++i)
            rainbow.setColorAt(i / 6.0, QColor(stops[i]));
        painter.fillRect(SwatchCell, rainbow);
        QRadialGradient glow(SwatchCell.center(), SwatchSide / 2.0);
        glow.setColorAt(0, QColor(255, 255, 255, 220));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        painter.fillRect(SwatchCell, glow);
    } else {
        // The checkerboard is two grey quarters on white. It stays bare for a transparent swatch
        // and shows through a solid colour whose alpha is below 255.
        if (kind == TransparentSwatch || color.alpha() < 255) {
            painter.fillRect(SwatchCell, Qt::white);
            const QColor square(0xbdbdbd);
            painter.fillRect(QRectF(0, 0, 10, 10), square);
            painter.fillRect(QRectF(10, 10, 10, 10), square);
        }
        if (kind == SolidColorSwatch) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(SwatchDisc);
        }
    }

    // Clipping ends before the outline is drawn, since the clip follows the middle of that line
    // and would cut away its outer half.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(0xc7cdd6), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(SwatchDisc);
    return pixmap;
}

// Draws its button in place of the button's own painting and keeps the
// swatch icon current. A child of the button, so it goes with it.
class SwatchRenderer : public QObject {
public:
    explicit SwatchRenderer(QAbstractButton* button)
        : QObject(button)
        , m_button(button)
    {
    }

    void refreshIcon()
    {
        // A refresh requested while one is running, for instance from an event raised by setIcon,
        // is dropped. The scope guard clears the flag on every way out.
        if (m_refreshing)
            return;
        m_refreshing = true;
        const auto done = qScopeGuard([this] { m_refreshing = false; });

        const QPixmap pixmap = swatchPixmap(m_button);
        QIcon icon;
        // A disabled swatch keeps its colours.
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            for (const QIcon::State state : {QIcon::Off, QIcon::On})
                icon.addPixmap(pixmap, mode, state);
        m_button->setIcon(icon);
        m_button->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_button)
            return false;
        switch (event->type()) {
        case QEvent::Paint:
            paint();
            // Returning true keeps the event from the button, so its own painting does not run.
            // The other events handled here fall through to false and still reach it.
            return true;
        case QEvent::ApplicationPaletteChange:
        case QEvent::PaletteChange:
        // Qt 6.4 reports a move to a screen with another device pixel ratio this way.
        case QEvent::ScreenChangeInternal:
            refreshIcon();
            break;
        case QEvent::DynamicPropertyChange: {
            const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
            // Only the two properties the pixmap depends on cause a rebuild; a change of any other
            // dynamic property is ignored.
            if (name == KindProperty || name == ColorProperty)
                refreshIcon();
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    void paint()
    {
        QPainter painter(m_button);
        painter.setRenderHint(QPainter::Antialiasing);
        // Painted as Normal and Off whatever the button's state; checked, focus and hover are
        // shown by the ring alone.
        m_button->icon().paint(&painter, SwatchCell.toRect(), Qt::AlignCenter, QIcon::Normal, QIcon::Off);

        const bool checked = m_button->isChecked();
        const bool focused = m_button->hasFocus();
        if (!checked && !focused && !m_button->underMouse())
            return;
        const qreal width = checked ? 2 : 1;
        const QPen ring(m_button->palette().color(QPalette::Active, QPalette::Highlight), width,
                        focused && !checked ? Qt::DotLine : Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen width so the ring stays inside the cell: a checked ring of width 2
        // uses (1, 1, 18, 18) and reaches exactly 0 and 20.
        painter.drawEllipse(QRectF(width / 2, width / 2, SwatchSide - width, SwatchSide - width));
    }

    QAbstractButton* m_button;
    bool m_refreshing = false;
};

} // namespace

void configureColorSwatch(QAbstractButton* button, int kind, const QColor& color)
{
    if (!button)
        return;
    button->setProperty(KindProperty, kind);
    button->setProperty(ColorProperty, color);
    button->setStyleSheet(QStringLiteral("QAbstractButton { background:transparent; border:0; padding:0; margin:0; "
                                         "min-width:0; min-height:0; }"));
    // The renderer draws at fixed coordinates from the button's origin, so the button must have
    // exactly the size of the cell.
    button->setFixedSize(SwatchSide, SwatchSide);
    button->setIconSize(QSize(SwatchSide, SwatchSide));
    button->setCheckable(true);
    // A second call only updates the properties, and the filter already installed refreshes the
    // icon from their change events. Another renderer would paint and refresh twice.
    if (button->property(RendererProperty).toBool())
        return;
    button->setProperty(RendererProperty, true);
    auto* renderer = new SwatchRenderer(button);
    button->installEventFilter(renderer);
    // The kind and colour were set before the filter was installed, so their change events did not
    // reach it and the first icon must be built here.
    renderer->refreshIcon();
}

QList<QColor> standardSwatchColors()
{
    return {QColor(0x1a1a1a), QColor(0xffffff), QColor(0xd02041), QColor(0xeb7228),
            QColor(0xea9f24), QColor(0x25934a), QColor(0x2186df), QColor(0x7922ed)};
}

QList<QColor> lightSwatchColors()
{
    return {QColor(0x818181), QColor(0xe9e9e9), QColor(0xf6aead), QColor(0xf9bc6b),
            QColor(0xf9dc88), QColor(0x9ef2b3), QColor(0xa3d4fb), QColor(0xcea2f7)};
}

void setSwatchIcon(QAbstractButton* button, const QColor& color)
{
    if (!button)
        return;
    const qreal ratio = button->devicePixelRatio();
    // Skips the redraw when colour and pixel ratio both match the last call. On the first call the
    // properties are unset and match nothing.
    if (button->property(IconColorProperty) == QVariant(color) && button->property(IconRatioProperty) == QVariant(ratio))
        return;
    button->setProperty(IconColorProperty, color);
    button->setProperty(IconRatioProperty, ratio);

    QPixmap pixmap(qRound(IconSide * ratio), qRound(IconSide * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    const QColor square(0xaeb5bf);
    painter.fillRect(QRectF(0, 0, 7, 7), square);
    painter.fillRect(QRectF(7, 7, 7, 7), square);
    // Painted over the checkerboard, so a translucent colour lets the squares show and an opaque
    // one hides them.
    painter.fillRect(QRectF(0, 0, IconSide, IconSide), color);
    painter.setPen(QPen(QColor(0x8792a0), 1));
    painter.setBrush(Qt::NoBrush);
    // One less than the side, because a 1-pixel outline of a 13 x 13 rectangle covers pixels 0 to
    // 13, the full 14.
    painter.drawRect(0, 0, IconSide - 1, IconSide - 1);
    // Painting must be finished before the pixmap is handed to the icon.
    painter.end();

    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    icon.addPixmap(pixmap, QIcon::Disabled, QIcon::Off);
    button->setIcon(icon);
}

} // namespace orvanthelix
