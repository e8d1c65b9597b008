/*
 * Decides what the properties panel shows for a chosen tool or a selected object: its rows,
 * heading, opacity label and help text. The selection is first reduced to one tool, that tool is
 * sorted into a few overlapping groups, and the groups then switch the rows. Nothing is stored
 * between calls and no widget is touched; the caller gets a plain value to apply. Texts are marked
 * for translation where they stand and looked up when the value is built.
 */
#include "mainwindow/PropertySections.h"

#include "document/DocumentEnums.h"
#include "editor/EditorView.h"
#include "mainwindow/EditorTools.h"

#include <QCoreApplication>

namespace orvanthelix {
namespace {

// The texts belong to the window's properties.
QString translated(const char* text)
{
    // The context must match the one in the QT_TRANSLATE_NOOP marks below; with another one the
    // lookup finds no translation and returns the source text.
    return QCoreApplication::translate("orvanthelix::MainWindow", text);
}

const char* helpFor(int tool, bool imageObject)
{
    // Must come before the switch: a selected image arrives with the Select tool, which has no
    // case and would get the general help.
    if (imageObject)
        return QT_TRANSLATE_NOOP("orvanthelix::MainWindow",
            "Bild verschieben oder an den Griffen skalieren und drehen. Umschalt hält beim Skalieren das "
            "Seitenverhältnis.\n\nMit Rückgängig lässt sich das Einfügen zurücknehmen.");
    switch (tool) {
    case EditorView::Arrow:
        return QT_TRANSLATE_NOOP("orvanthelix::MainWindow",
            "Pfeilart und Doppelpfeil hier oder im Werkzeugmenü wählen. Am mittleren Anfasser biegen; Umschalt "
            "richtet die Endpunkte aus.");
    case EditorView::Text:
        return QT_TRANSLATE_NOOP("orvanthelix::MainWindow",
            "Klicken und direkt schreiben. Der Rahmen wächst mit. Strg+Enter übernimmt, Esc verwirft.");
    case EditorView::Highlight:
        return QT_TRANSLATE_NOOP(
            "orvanthelix::MainWindow", "Wie mit einem Textmarker über den Text ziehen. Die Schrift bleibt lesbar.");
    case EditorView::Redaction:
        return QT_TRANSLATE_NOOP("orvanthelix::MainWindow",
            "Schwärzen verdeckt den gewählten Bereich vollständig.\n\nZum Teilen das bearbeitete Bild kopieren oder "
            "exportieren.");
    case EditorView::Pixelate:
        return QT_TRANSLATE_NOOP(
            "orvanthelix::MainWindow", "Verpixeln ist ein optischer Effekt und kein sicheres Schwärzen.");
    case EditorView::Crop:
        return QT_TRANSLATE_NOOP("orvanthelix::MainWindow",
            "Rahmen an Ecken oder Kanten anpassen, innen verschieben oder außen einen neuen Bereich aufziehen.\n\n"
            "Format und Pixelmaße stehen über dem Bild. Enter übernimmt, Esc verwirft. Das Original bleibt erhalten.");
    case EditorView::Blur:
    case EditorView::BlurSmooth:
        return QT_TRANSLATE_NOOP("orvanthelix::MainWindow",
            "Bereich mit Unschärfe verdecken. Für vertrauliche Inhalte vollständig schwärzen.");
    case EditorView::Spotlight:
        return QT_TRANSLATE_NOOP("orvanthelix::MainWindow",
            "Einen Bereich aufziehen. Über die Abdunkelung einstellen, wie dunkel die Umgebung wird.");
    case EditorView::Dimension:
        return QT_TRANSLATE_NOOP("orvanthelix::MainWindow",
            "Zwei Messpunkte anklicken. Den Zeiger nach oben oder unten für ein horizontales Maß bewegen, nach links "
            "oder rechts für ein vertikales. Klicken, um die Maßlinie zu setzen. Der nächste Klick platziert die "
            "Zahl.\n\nDie Linie rastet an benachbarten parallelen Maßlinien ein, die Zahl in der Linienmitte. Alt "
            "erlaubt freies Platzieren. Das erste Maß legt den Maßstab fest. Zum Ändern eine Maßzahl anklicken.");
    // Select, Rectangle, Ellipse and Step have no case of their own and end here.
    default:
        return QT_TRANSLATE_NOOP("orvanthelix::MainWindow",
            "Werkzeug wählen, dann auf dem Bild zeichnen.\n\nObjekte direkt mit der Maus verändern. Text mit "
            "Doppelklick bearbeiten.\n\nEsc  zurück zur Auswahl");
    }
}

} // namespace

int PropertySections::settingsTool() const
{
    // A selected image has Select as its style tool, so it needs its own key here to keep its
    // settings apart from those of the selection tool.
    return imageObject ? imageObjectTool : styleTool;
}

// A negative selectedKind means that nothing is selected, and only then does chosenTool count.
// With the arrow tool chosen and a text object selected, the sections are those of the text tool.
// stepAppearance has an effect only when the resulting tool is Step.
PropertySections propertySections(int chosenTool, int selectedKind, int stepAppearance)
{
    PropertySections sections;
    const bool selected = selectedKind >= 0;
    sections.imageObject = selectedKind == AnnotationImage;
    if (sections.imageObject)
        sections.styleTool = EditorView::Select;
    else
        sections.styleTool = selected ? toolForAnnotationKind(selectedKind) : chosenTool;

    const int t = sections.styleTool;
    // Select stands both for a selected image and for the bare selection tool, so the tests below
    // need this flag beside t to tell the two apart.
    const bool image = sections.imageObject;
    const bool shape = t == EditorView::Rectangle || t == EditorView::Ellipse;
    const bool step = t == EditorView::Step;
    const bool dimension = t == EditorView::Dimension;
    const bool filter = t == EditorView::Pixelate || t == EditorView::Blur || t == EditorView::BlurSmooth;
    // Defined by exclusion, so a tool not named here gets the colour rows, and so does Select with
    // nothing selected. The image test is needed because an image also carries Select and would
    // otherwise be offered a palette.
    const bool coloured = !image && t != EditorView::Crop && t != EditorView::Redaction && t != EditorView::Spotlight
        && !filter;
    const bool text = t == EditorView::Text;
    const bool fonts = text || step || dimension;
    // Wider than the ShapeColors row: a step marker can be filled too, but has no such row and
    // relies on the general colour rows.
    sections.fillable = shape || step;

    if (image) {
        sections.heading = translated(QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Bild"));
    } else {
        sections.heading = toolActionText(t);
        // A tool without an action text gets the selection heading, so the heading is not left
        // blank.
        if (sections.heading.isEmpty())
            sections.heading = translated(QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Auswahl"));
    }
    // The same rows edit either the selected object or the defaults for new ones; the tooltip
    // tells the user which.
    sections.headingToolTip = selected
        ? translated(QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Eigenschaften des ausgewählten Objekts"))
        : translated(QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Vorgaben für neue Objekte"));

    // Every flag is set from a condition, true or false, so a row's visibility can be read from
    // its one line here.
    PropertyRows& rows = sections.rows;
    rows.setFlag(PropertyRow::ArrowStyle, t == EditorView::Arrow);
    rows.setFlag(PropertyRow::DoubleHeaded, t == EditorView::Arrow);
    rows.setFlag(PropertyRow::ShapeAppearance, shape);
    rows.setFlag(PropertyRow::ShapeColors, shape);
    rows.setFlag(PropertyRow::StepAppearance, step);
    rows.setFlag(PropertyRow::StepDiameter, step);
    rows.setFlag(PropertyRow::SequenceValue, step);
    rows.setFlag(PropertyRow::DimensionStyle, dimension);
    rows.setFlag(PropertyRow::ShortWitnessLines, dimension);
    rows.setFlag(PropertyRow::LabelBackground, dimension);
    // Redaction shares the type choice with the filters but has no strength: for Redaction the
    // first row shows and the second does not, for Blur both do.
    rows.setFlag(PropertyRow::ConcealmentType, filter || t == EditorView::Redaction);
    rows.setFlag(PropertyRow::ConcealmentStrength, filter);
    rows.setFlag(PropertyRow::ColorHeader, coloured);
    rows.setFlag(PropertyRow::ColorPalette, coloured);
    // Only an outlined step marker draws a line.
    rows.setFlag(PropertyRow::StrokeWidth, coloured && !text && !(step && stepAppearance != StepOutlined));
    // Images and the spotlight are not coloured, yet have an opacity, so they are added by name.
    // Crop, Redaction and the filters stay without this row.
    rows.setFlag(PropertyRow::Opacity, coloured || image || t == EditorView::Spotlight);
    rows.setFlag(PropertyRow::FontFamily, fonts);
    rows.setFlag(PropertyRow::FontSize, fonts);
    rows.setFlag(PropertyRow::TextAlignment, text);
    rows.setFlag(PropertyRow::LineHeight, text);
    rows.setFlag(PropertyRow::TextFormat, text);

    // The spotlight uses the ordinary opacity row under another label. Both branches set label and
    // tooltip, so changing from the spotlight to another tool brings the usual wording back.
    if (t == EditorView::Spotlight) {
        sections.opacityLabel = translated(QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Abdunkelung"));
        sections.opacityToolTip =
            translated(QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Abdunkelung der Umgebung in Prozent (0–100)."));
    } else {
        sections.opacityLabel = translated(QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Deckkraft"));
        sections.opacityToolTip =
            translated(QT_TRANSLATE_NOOP("orvanthelix::MainWindow", "Deckkraft in ganzen Prozent (0–100)."));
    }
    sections.help = translated(helpFor(t, image));
    return sections;
}

} // namespace orvanthelix
