#pragma once

#include "app/ActionIcon.h"

#include <QList>
#include <QString>

class QAction;

namespace orvanthelix {

// The drawing tools of the editor window (the values of EditorView::Tool)
// with the name their settings are stored under, the text of their action,
// the annotation kind they create and their icon. Tool -1 stands for image
// objects, which no tool draws.
inline constexpr int imageObjectTool = -1;
inline constexpr int editorToolCount = 15;

// "select" for every value that is neither a tool nor imageObjectTool.
QString toolSettingsName(int tool);
// The translated action text; empty for values that are not tools.
QString toolActionText(int tool);
// The kind the tool creates; -1 for Select, Crop and values that are not tools.
int annotationKindOfTool(int tool);
// Image objects give imageObjectTool, kinds outside 0..13 give Select.
int toolForAnnotationKind(int kind);
// Blur and BlurSmooth share the Pixelate icon; values that are not tools give Select's.
ActionIcon toolIcon(int tool);
// The first of actions whose "editorTool" property is tool; null when none is.
QAction* actionOfTool(const QList<QAction*>& actions, int tool);

} // namespace orvanthelix
