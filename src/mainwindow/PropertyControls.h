#pragma once

#include "mainwindow/PropertySections.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;
class QWidget;

namespace orvanthelix {

// The controls of the editor window's properties dock, which the tool
// properties build once and keep for the window's lifetime.
struct PropertyControls {
    QToolButton* centerHorizontal = nullptr;
    QToolButton* centerVertical = nullptr;
    QWidget* arrowStyleRow = nullptr;
    QComboBox* arrowHeadStyle = nullptr;
    QCheckBox* doubleHeaded = nullptr;
    QWidget* shapeAppearanceRow = nullptr;
    QComboBox* shapeAppearance = nullptr;
    QWidget* shapeColorRow = nullptr;
    QPushButton* shapeStrokeColor = nullptr;
    QPushButton* shapeFillColor = nullptr;
    QComboBox* stepAppearance = nullptr;
    QDoubleSpinBox* stepDiameter = nullptr;
    QComboBox* dimensionStyle = nullptr;
    QCheckBox* shortWitnessLines = nullptr;
    QWidget* labelBackgroundRow = nullptr;
    QCheckBox* labelBackgroundEnabled = nullptr;
    QPushButton* labelBackgroundColor = nullptr;
    QWidget* colorHeaderRow = nullptr;
    QLabel* colorHeading = nullptr;
    QComboBox* colorTarget = nullptr;
    QToolButton* colorPicker = nullptr;
    QWidget* colorPalette = nullptr;
    QList<QPushButton*> presetButtons;
    QPushButton* customColor = nullptr;
    QCheckBox* shareToolStyle = nullptr;
    QComboBox* concealmentType = nullptr;
    QSpinBox* concealmentStrength = nullptr;
    QDoubleSpinBox* strokeWidth = nullptr;
    QDoubleSpinBox* opacity = nullptr;
    QFontComboBox* fontFamily = nullptr;
    QDoubleSpinBox* fontPixelSize = nullptr;
    QWidget* textAlignmentRow = nullptr;
    QList<QToolButton*> alignmentButtons; // left, centre, justify, right
    QDoubleSpinBox* lineHeight = nullptr;
    QWidget* textFormatRow = nullptr;
    QList<QToolButton*> formatButtons; // bold, italic, strike-out, underline
    QSpinBox* sequenceValue = nullptr;
    QLabel* help = nullptr;

    // The field or label-less widget that stands for the row in the form
    // (defined beside the rows, in ToolPropertiesDock.cpp).
    QWidget* rowField(PropertyRow row) const;
};

} // namespace orvanthelix
