/*
 * Gives the help sentence for a tool icon in the current language. The sentences stand in a
 * constant table in German, marked for translation but not yet translated; defaultToolHelp picks
 * one by the icon's numeric value and translates it on the way out. The table and the enumeration
 * are tied together only by position, so an icon added in the middle of the enumeration needs a
 * line at the same place here. Otherwise the later icons show the sentence of a neighbour, and the
 * compiler does not notice.
 */
#include "app/ActionIcon.h"

#include <QObject>

namespace orvanthelix {
namespace {

// Indexed by the icon's value; null where an icon has no help sentence.
constexpr const char* toolHelpTexts[actionIconCount] = {
    QT_TRANSLATE_NOOP("QObject", "Ein Fenster oder einen Bereich für eine neue Aufnahme auswählen."),
    QT_TRANSLATE_NOOP("QObject", "Die laufende Aufnahme oder Texterkennung abbrechen."),
    QT_TRANSLATE_NOOP("QObject", "Eine gespeicherte Aufnahme oder ein bearbeitbares Projekt öffnen."),
    QT_TRANSLATE_NOOP("QObject", "Gespeicherte Bilder und Videos im Archiv anzeigen und verwalten."),
    QT_TRANSLATE_NOOP("QObject", "Das fertige Bild oder Video als Datei speichern."),
    QT_TRANSLATE_NOOP("QObject", "Das bearbeitbare Projekt unter einem anderen Namen oder an einem anderen Ort speichern."),
    QT_TRANSLATE_NOOP("QObject", "Die sichtbare Bildkomposition als fertige PNG- oder JPEG-Datei exportieren."),
    QT_TRANSLATE_NOOP("QObject", "Die aktuelle Aufnahme in der Cloud teilen und den Freigabelink kopieren."),
    QT_TRANSLATE_NOOP("QObject", "Den letzten Bearbeitungsschritt rückgängig machen."),
    QT_TRANSLATE_NOOP("QObject", "Den zuletzt rückgängig gemachten Bearbeitungsschritt wiederholen."),
    QT_TRANSLATE_NOOP("QObject", "Das gesamte Bild in die verfügbare Arbeitsfläche einpassen."),
    QT_TRANSLATE_NOOP("QObject", "Das Bild in Originalgröße anzeigen: ein Bildpixel pro Bildschirmpixel."),
    QT_TRANSLATE_NOOP("QObject", "Die Ansicht vergrößern, ohne die Bilddatei zu verändern."),
    QT_TRANSLATE_NOOP("QObject", "Die Ansicht verkleinern, ohne die Bilddatei zu verändern."),
    QT_TRANSLATE_NOOP("QObject", "Ein Objekt anklicken, verschieben oder an seinen Griffen vergrößern und verkleinern."),
    QT_TRANSLATE_NOOP("QObject", "Ziehen, um einen Pfeil zu zeichnen. Umschalt richtet ihn waagerecht oder senkrecht aus."),
    QT_TRANSLATE_NOOP("QObject", "Ziehen, um eine Linie zu zeichnen. Umschalt richtet sie waagerecht oder senkrecht aus."),
    QT_TRANSLATE_NOOP("QObject", "Ziehen, um einen rechteckigen Rahmen oder eine gefüllte Fläche zu zeichnen."),
    QT_TRANSLATE_NOOP("QObject", "Ziehen, um einen ovalen Rahmen oder eine gefüllte Ellipse zu zeichnen."),
    QT_TRANSLATE_NOOP("QObject", "Klicken oder einen Textbereich aufziehen. Vorhandenen Text mit Doppelklick bearbeiten."),
    QT_TRANSLATE_NOOP("QObject", "Pro Klick einen Kreis mit fortlaufender Nummer setzen: 1, 2, 3 …"),
    QT_TRANSLATE_NOOP("QObject", "Einen Bereich mit einer transparenten Farbfläche hervorheben."),
    QT_TRANSLATE_NOOP("QObject", "Einen Bereich mit einer deckenden Fläche verdecken. Die Originalpixel bleiben im bearbeitbaren Projekt erhalten."),
    QT_TRANSLATE_NOOP("QObject", "Einen Bereich durch sichtbare Pixelblöcke unkenntlicher machen."),
    QT_TRANSLATE_NOOP("QObject", "Den Bildausschnitt durch Ziehen festlegen. Der Bereich außerhalb wird beim Bildexport weggelassen."),
    QT_TRANSLATE_NOOP("QObject", "Hintergrund, Abstand, Schatten und Rundungen der Bildaufnahme gestalten."),
    QT_TRANSLATE_NOOP("QObject", "Die sichtbare Bildkomposition in die Zwischenablage kopieren."),
    QT_TRANSLATE_NOOP("QObject", "Text im aktuellen Bild lokal erkennen und als unformatierten Text kopieren."),
    QT_TRANSLATE_NOOP("QObject", "Ein Bild aus der Zwischenablage als neue Bearbeitung öffnen."),
    QT_TRANSLATE_NOOP("QObject", "Das ausgewählte Zeichenobjekt entfernen. Rückgängig stellt es wieder her."),
    QT_TRANSLATE_NOOP("QObject", "Den Videoclip an der aktuellen Abspielposition teilen."),
    QT_TRANSLATE_NOOP("QObject", "Das ausgewählte Objekt eine Ebene nach vorne verschieben."),
    QT_TRANSLATE_NOOP("QObject", "Das ausgewählte Objekt eine Ebene nach hinten verschieben."),
    QT_TRANSLATE_NOOP("QObject", "Das ausgewählte Objekt in die oberste Ebene verschieben."),
    QT_TRANSLATE_NOOP("QObject", "Das ausgewählte Objekt in die unterste Ebene verschieben."),
    QT_TRANSLATE_NOOP("QObject", "Den Zuschnitt aufheben und wieder das vollständige Bild anzeigen."),
    QT_TRANSLATE_NOOP("QObject", "Erneut prüfen, welche Aufnahmemöglichkeiten verfügbar sind."),
    QT_TRANSLATE_NOOP("QObject", "Ein eigenes Beispielbild zum Ausprobieren der Zeichenwerkzeuge öffnen."),
    QT_TRANSLATE_NOOP("QObject", "Orvanthelix einschließlich des Aufnahmepanels vollständig beenden."),
    nullptr, // Palette
    nullptr, // ThemeLight
    nullptr, // ThemeDark
    nullptr, // ChevronDown
    nullptr, // ChevronUp
    nullptr, // WindowMinimize
    nullptr, // WindowMaximize
    nullptr, // WindowRestore
    nullptr, // Properties
    QT_TRANSLATE_NOOP("QObject", "Sprache, Aufnahme, Editor, Archiv und Export einstellen."),
    nullptr, // Advanced
    QT_TRANSLATE_NOOP("QObject", "Vorhandene Tags auswählen oder neue Tags für die Aufnahme anlegen."),
    nullptr, // Back
    QT_TRANSLATE_NOOP("QObject", "Eine Videodatei zum Abspielen und Bearbeiten öffnen."),
    QT_TRANSLATE_NOOP("QObject", "Eine zuletzt geöffnete Datei erneut auswählen."),
    nullptr, // AlignLeft
    nullptr, // AlignCenter
    nullptr, // AlignJustify
    nullptr, // AlignRight
    nullptr, // Bold
    nullptr, // Italic
    nullptr, // StrikeOut
    nullptr, // Underline
    nullptr, // CenterHorizontal
    nullptr, // CenterVertical
    nullptr, // ColorPicker
    QT_TRANSLATE_NOOP("QObject", "Ein Bild aus der Zwischenablage oder einer Datei als bearbeitbares Objekt einfügen."),
    QT_TRANSLATE_NOOP("QObject", "Bearbeitetes Bild als eigenes Fenster immer im Vordergrund zum Vergleichen anzeigen."),
    QT_TRANSLATE_NOOP("QObject", "Darstellung des aufgenommenen Mauszeigers im Video einstellen."),
    QT_TRANSLATE_NOOP("QObject", "Position, Größe und Form der Webcam im Video einstellen."),
    QT_TRANSLATE_NOOP("QObject", "Einen Bereich aufziehen. Das Detail bleibt hell und die Umgebung wird abgedunkelt."),
    nullptr, // Add
    nullptr, // DragHandle
    QT_TRANSLATE_NOOP("QObject", "Zwei Messpunkte anklicken, dann Maßlinie und Maßzahl platzieren."),
};

} // namespace

// The result is an empty string for an icon without a sentence, so a caller can test isEmpty()
// before it shows a help text. The function keeps nothing between calls; after a change of
// language it has to be called again, because strings returned earlier stay in the old language.
QString defaultToolHelp(ActionIcon icon)
{
    // Positions count from zero: value 0 is the sentence about choosing a window or area, value 8
    // the one about undoing the last step, and value 39, the entry marked Palette, is null.
    const int value = static_cast<int>(icon);
    // The range tests come first because the table may only be read at 0 to actionIconCount - 1.
    // The null test then covers the entries without a sentence. It also covers a table that is too
    // short: the compiler fills missing entries at the end with null, whereas surplus ones do not
    // compile.
    if (value < 0 || value >= actionIconCount || !toolHelpTexts[value])
        return {};
    // QObject::tr looks the text up in the context "QObject", which is why the table entries are
    // marked with that same context; under another one the translation would not be found. The
    // German sentence is the key, so rewording it in the table detaches its existing translations.
    // When no installed translator knows the sentence, tr returns the German text itself.
    return QObject::tr(toolHelpTexts[value]);
}

} // namespace orvanthelix
