/*
 * Builds the palette by joining two lists by index: the names in this file and the colours from
 * standardSwatchColors, so a change of order in one must be made in the other. Each pair becomes a
 * button whose click hands its own colour to the shared callback. All buttons end up as children
 * of the returned widget.
 */
#include "mainwindow/ColorPalette.h"

#include "editor/CircleSwatchLayout.h"
#include "editor/ColorSwatch.h"

#include <QObject>
#include <QPushButton>

#include <array>

namespace orvanthelix {
namespace {

// The key goes into the object name and is never translated, so lookups by name work in every
// language.
struct PresetName {
    const char* key;
    const char* name; // source text in the context QObject
};

// In the order of standardSwatchColors.
constexpr std::array<PresetName, 8> presetNames = {{
    {"Black", QT_TRANSLATE_NOOP("QObject", "Schwarz")},
    {"White", QT_TRANSLATE_NOOP("QObject", "Weiß")},
    {"Red", QT_TRANSLATE_NOOP("QObject", "Rot")},
    {"Orange", QT_TRANSLATE_NOOP("QObject", "Orange")},
    {"Yellow", QT_TRANSLATE_NOOP("QObject", "Gelb")},
    {"Green", QT_TRANSLATE_NOOP("QObject", "Grün")},
    {"Blue", QT_TRANSLATE_NOOP("QObject", "Blau")},
    {"Purple", QT_TRANSLATE_NOOP("QObject", "Violett")},
}};

} // namespace

QWidget* createColorPalette(QWidget* parent, const QString& namePrefix, QAbstractButton* customButton,
    QList<QPushButton*>& presetButtons, std::function<void(QColor)> onPick)
{
    auto* palette = new QWidget(parent);
    CircleSwatchLayout* swatches = createCircleSwatchLayout(9, 10);
    palette->setLayout(swatches);
    const QList<QColor> colors = standardSwatchColors();
    // The shorter list sets the end: with six colours, the last two names would get no button
    // instead of reading past the list.
    for (std::size_t i = 0; i < presetNames.size() && qsizetype(i) < colors.size(); ++i) {
        const QColor color = colors.at(qsizetype(i));
        auto* button = new QPushButton(palette);
        button->setObjectName(namePrefix + QStringLiteral("Preset") + QLatin1StringView(presetNames[i].key));
        button->setProperty("presetColor", color);
        configureColorSwatch(button, SolidColorSwatch, color);
        button->setToolTip(QObject::tr("Gewählte Linien- oder Füllfarbe auf %1 (%2) setzen")
                               .arg(QObject::tr(presetNames[i].name), color.name(QColor::HexRgb)));
        // Callback and colour are copied, as the originals end with this function. With palette as
        // context, the connection ends when the palette is destroyed.
        QObject::connect(button, &QPushButton::clicked, palette, [onPick, color] { onPick(color); });
        swatches->addWidget(button);
        presetButtons.append(button);
    }
    if (customButton) {
        // The palette becomes the parent and thus deletes the button with itself. A null
        // customButton leaves only the presets.
        customButton->setParent(palette);
        customButton->setObjectName(QStringLiteral("customColorButton"));
        configureColorSwatch(customButton, CustomColorSwatch, QColor());
        customButton->setAccessibleName(QObject::tr("Eigene Linien- oder Füllfarbe"));
        swatches->addWidget(customButton);
    }
    return palette;
}

} // namespace orvanthelix
