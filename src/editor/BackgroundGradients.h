#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QSize>

namespace orvanthelix {

// One of the background panel's ready-made gradients: two colours from top
// left to bottom right and the glow laid over them.
struct GradientSwatch {
    const char* name; // German source text, translated in the context of BackgroundPanel
    QColor color;
    QColor color2;
    QColor color3;
};

// The twenty gradients in the order of the panel's tiles; the first one is
// the default background of a document.
QList<GradientSwatch> backgroundGradients();

// A rounded tile of size (logical pixels, at device pixel ratio ratio) that
// shows the gradient as the background renderer composes it. The icon keeps
// its colours when disabled.
QIcon backgroundTileIcon(const QColor& color, const QColor& color2, const QColor& color3, QSize size, qreal ratio);

} // namespace orvanthelix
