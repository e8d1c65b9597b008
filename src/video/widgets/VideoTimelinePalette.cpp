/*
 * Works out the colours of the timeline from a widget's palette and repaints a widget when that
 * palette changes. A dark palette gets a fixed set, a light one a set mixed with blendColor from
 * its own base, text and highlight. Nothing is cached here, so the watcher only has to request an
 * update for new colours to be picked up at the next paint.
 */
#include "video/widgets/VideoTimelinePalette.h"

#include <QEvent>
#include <QWidget>

namespace orvanthelix::detail {

VideoTimelinePalette videoTimelinePalette(const QPalette& palette)
{
    // The Active group is named so that the choice between light and dark does not hang on the
    // palette's current group. The colours read below without a group do follow it.
    const bool dark = palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
    const QColor base = palette.color(QPalette::Base);
    if (dark) {
        // The values are matched to the struct's fields by position, here and in the light set.
        // Adding or moving a field means changing both lists.
        return {
            base,
            QColor(0x9c, 0xa5, 0xb5),
            QColor(0x2d, 0x34, 0x40),
            QColor(0x0c, 0x0f, 0x14),
            QColor(0xf1, 0xf5, 0xfc),
            QColor(0xad, 0xb7, 0xc9),
            QColor(0x51, 0x42, 0x6d),
            QColor(0x7d, 0x72, 0xaa),
            QColor(170, 152, 225, 60),
            QColor(Qt::white),
            QColor(0xb2, 0xa9, 0xcd),
            QColor(0xfe, 0xa4, 0x2e),
        };
    }
    const QColor text = palette.color(QPalette::Text);
    const QColor highlight = palette.color(QPalette::Highlight);
    // A pale highlight would vanish on the light lanes, so the accent darkens it.
    const QColor accent = highlight.lightnessF() > 0.55 ? highlight.darker(170) : highlight;
    // The blends start from the unchanged highlight, not from the darkened accent. With a white
    // base and black text, the 0.09 blend gives 255 · 0.91, about 232 per channel.
    return {
        base,
        text,
        palette.color(QPalette::AlternateBase),
        blendColor(base, text, 0.09),
        accent,
        text,
        blendColor(base, highlight, 0.13),
        blendColor(text, highlight, 0.45),
        blendColor(base, highlight, 0.26),
        text,
        blendColor(text, highlight, 0.45),
        QColor(0xfe, 0xa4, 0x2e),
    };
}

QColor blendColor(const QColor& from, const QColor& to, double t)
{
    // t is not clamped: 0 gives the first colour, 1 the second, and callers keep it between them.
    const auto mix = [t](double a, double b) { return a * (1.0 - t) + b * t; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
        float(mix(from.blueF(), to.blueF())), 1.0f);
}

VideoTimelinePaletteWatcher::VideoTimelinePaletteWatcher(QWidget* watched)
    : QObject(watched)
    , m_watched(watched)
{
    // The watcher is a child of the widget it filters and is destroyed along with it, so m_watched
    // needs no null check later.
    watched->installEventFilter(this);
}

bool VideoTimelinePaletteWatcher::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ApplicationPaletteChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        if (watched == m_watched)
            m_watched->update();
        break;
    default:
        break;
    }
    return false;
}

} // namespace orvanthelix::detail
