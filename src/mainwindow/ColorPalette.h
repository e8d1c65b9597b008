#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class QAbstractButton;
class QPushButton;
class QWidget;

namespace orvanthelix {

// The colour palette of the properties: round swatches of the eight standard
// colours, each a QPushButton named namePrefix + "Preset" + the colour's key
// ("colorPresetBlack" …) with its colour in the property "presetColor", and
// customButton last as "customColorButton". A click on a preset calls onPick
// with its colour; the custom button is the caller's to connect.
// presetButtons receives the presets in order.
QWidget* createColorPalette(QWidget* parent, const QString& namePrefix, QAbstractButton* customButton,
    QList<QPushButton*>& presetButtons, std::function<void(QColor)> onPick);

} // namespace orvanthelix
