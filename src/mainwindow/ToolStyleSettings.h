#pragma once

#include "document/StyleProperties.h"
#include "mainwindow/ToolStyle.h"

#include <QString>

class QSettings;

namespace orvanthelix {

// Every drawing tool keeps the style it gives new objects under
// "preferences/tools/<tool>/<key>", with the older global keys as fallbacks.
// A missing, unparsable or out-of-range value reads as its default and stays
// in the store until it is overwritten; nothing read is clamped.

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

// Stores one change as a default of one tool (imageObjectTool for images),
// under the key and in the form the readers expect.
void writeToolStyle(QSettings& settings, int tool, const StyleChange& change);

// Writes the change for tool when storeDefaults, and with share also for
// every other tool whose kind has the property (Select and Crop share nothing).
void storeToolStyle(QSettings& settings, int tool, const StyleChange& change, bool share, bool storeDefaults);

} // namespace orvanthelix
