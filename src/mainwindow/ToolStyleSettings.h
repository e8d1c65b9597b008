#pragma once

#include "document/AnnotationLimits.h"
#include "document/StyleProperties.h"
#include "mainwindow/ToolStyle.h"

#include <QColor>
#include <QString>

class QSettings;

namespace orvanthelix {

// Every drawing tool keeps the style it gives new objects under
// "preferences/tools/<tool>/<key>", with the older global keys as fallbacks.
// A missing, unparsable or out-of-range value reads as its default and stays
// in the store until it is overwritten; nothing read is clamped.

// Stored styles are read with the ranges of AnnotationLimits.h, and the
// properties' controls offer the same; font sizes are whole pixels from
// kMinFontSize.
inline constexpr int kMinFontSize = 1;

// "preferences/tools/%1/%2" with the tool's settings name.
QString toolSettingKey(int tool, const QString& key);

// The stored style of a tool.
ToolStyle readToolStyle(const QSettings& settings, int tool);

// The arrow tool's stored head: "classic" unless another of the four names is
// stored exactly, and whether it is double-headed.
struct ArrowHead {
    int style = 0; // ArrowHeadStyle
    bool doubleHeaded = false;
};
ArrowHead readArrowHead(const QSettings& settings);

// 0 ("stroke") or 1 ("fill"): what the palette colours for the tool.
int colorTargetIndex(const QSettings& settings, int tool);

// Whether a change made with this tool's style (imageObjectTool for images)
// also reaches the other tools and objects; on unless stored off.
bool readShareStyle(const QSettings& settings, int tool);
// The concealment strength of the tool: 12 unless a whole number in 2..256 is stored.
int readBlockSize(const QSettings& settings, int tool);
// The rectangle's or ellipse's ShapeAppearance; automatic unless a known name is stored.
int readShapeAppearance(const QSettings& settings, int tool);
// The step tool's StepAppearance (outlined unless a known name is stored)
// and diameter (48 unless a number in 1..32768 is stored).
int readStepAppearance(const QSettings& settings);
double readStepDiameter(const QSettings& settings);

// The dimension tool's own options.
struct DimensionDefaults {
    int style = 0; // DimensionStyle: mechanical only when stored so
    bool shortWitnessLines = false;
    bool labelBackgroundEnabled = false;
    QColor labelBackgroundColor = QColor(Qt::white);
};
DimensionDefaults readDimensionDefaults(const QSettings& settings);

// Before a rectangle or ellipse tool gets an explicit appearance: a tool
// without a stored fill gets its stroke colour, made opaque, as fill; and
// unless the appearance fills only, a stored width of exactly 0 becomes 3,
// so the outline it asks for can be seen.
void prepareShapeAppearance(QSettings& settings, int tool, int appearance);

// Stores one change as a default of one tool (imageObjectTool for images),
// under the key and in the form the readers expect.
void writeToolStyle(QSettings& settings, int tool, const StyleChange& change);

// Writes the change for tool when storeDefaults, and with share also for
// every other tool whose kind has the property (Select and Crop share nothing).
void storeToolStyle(QSettings& settings, int tool, const StyleChange& change, bool share, bool storeDefaults);

} // namespace orvanthelix
