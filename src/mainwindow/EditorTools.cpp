/*
 * Answers questions about a tool number from one constant table whose row index is that number.
 * Settings name, text, kind and icon are direct lookups behind a range check, while the way back
 * from an annotation kind searches the rows. Numbers outside the table never index it: they get
 * Select's row, an empty text or -1.
 */
#include "mainwindow/EditorTools.h"

#include "document/DocumentEnums.h"
#include "editor/EditorView.h"

#include <QAction>
#include <QCoreApplication>

#include <array>

namespace orvanthelix {
namespace {

struct ToolEntry {
    const char* settingsName;
    const char* text; // source text in the window's translation context
    // -1 marks a tool that creates no annotation.
    int kind;
    ActionIcon icon;
};

// Indexed by the tool's value.
constexpr std::array<ToolEntry, editorToolCount> tools = {{
    {"select", QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Auswählen"), -1, ActionIcon::Select},
    {"arrow", QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Pfeil"), AnnotationArrow, ActionIcon::Arrow},
    {"line", QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Linie"), AnnotationLine, ActionIcon::Line},
    {"rectangle", QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Rechteck"), AnnotationRectangle, ActionIcon::Rectangle},
    {"ellipse", QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Ellipse"), AnnotationEllipse, ActionIcon::Ellipse},
    {"text", QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Text"), AnnotationText, ActionIcon::Text},
    {"highlight", QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Marker"), AnnotationHighlight, ActionIcon::Highlight},
    {"redaction", QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Schwärzen"), AnnotationRedaction, ActionIcon::Redaction},
    {"pixelate", QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Verpixeln"), AnnotationPixelate, ActionIcon::Pixelate},
    {"crop", QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Zuschneiden"), -1, ActionIcon::Crop},
    {"step", QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Nummerierter Marker"), AnnotationStep, ActionIcon::Step},
    {"blur", QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Blur"), AnnotationBlur, ActionIcon::Pixelate},
    {"blurSmooth", QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Blur (smooth)"), AnnotationBlurSmooth, ActionIcon::Pixelate},
    {"spotlight", QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Spotlight"), AnnotationSpotlight, ActionIcon::Spotlight},
    {"dimension", QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Bemaßung"), AnnotationDimension, ActionIcon::Dimension},
}};

// Ties the table's size to the last tool's value. It doesn't check the order of the rows, which
// must follow the enum by hand.
static_assert(EditorView::Dimension + 1 == editorToolCount);

bool isTool(int tool)
{
    return tool >= 0 && tool < editorToolCount;
}

} // namespace

QString toolSettingsName(int tool)
{
    if (tool == imageObjectTool)
        return QStringLiteral("image");
    return QLatin1StringView(tools[isTool(tool) ? tool : EditorView::Select].settingsName);
}

QString toolActionText(int tool)
{
    if (!isTool(tool))
        return {};
    // Translated on each call, so the text follows the translators installed at that time; the
    // table holds only the source text.
    return QCoreApplication::translate("orvanthelix::MainWindow", tools[tool].text);
}

int annotationKindOfTool(int tool)
{
    return isTool(tool) ? tools[tool].kind : -1;
}

// Not a full inverse of annotationKindOfTool: crop, row 9, gives -1, and -1 comes back as Select.
int toolForAnnotationKind(int kind)
{
    if (kind == AnnotationImage)
        return imageObjectTool;
    // Rejecting negatives here keeps the -1 of the Select and Crop rows out of the search.
    if (kind < 0 || kind >= annotationKindCount)
        return EditorView::Select;
    for (int tool = 0; tool < editorToolCount; ++tool) {
        if (tools[tool].kind == kind)
            return tool;
    }
    return EditorView::Select;
}

ActionIcon toolIcon(int tool)
{
    return tools[isTool(tool) ? tool : EditorView::Select].icon;
}

QAction* actionOfTool(const QList<QAction*>& actions, int tool)
{
    for (QAction* action : actions) {
        bool ok = false;
        // An action without the property converts to 0, which is Select's number; ok is false then
        // and prevents a false match.
        if (action->property("editorTool").toInt(&ok) == tool && ok)
            return action;
    }
    return nullptr;
}

} // namespace orvanthelix
