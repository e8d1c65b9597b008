<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="de_DE">
<context>
    <name>ProductInfo</name>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Ein Produkt von Orvanthelix</source>
        <translation>A product of Orvanthelix</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Ein Fenster oder einen Bereich für eine neue Aufnahme auswählen.</source>
        <translation>Choose a window or an area for a new capture.</translation>
    </message>
    <message>
        <source>Die laufende Aufnahme oder Texterkennung abbrechen.</source>
        <translation>Cancel the running capture or text recognition.</translation>
    </message>
    <message>
        <source>Eine gespeicherte Aufnahme oder ein bearbeitbares Projekt öffnen.</source>
        <translation>Open a saved capture or an editable project.</translation>
    </message>
    <message>
        <source>Gespeicherte Bilder und Videos im Archiv anzeigen und verwalten.</source>
        <translation>Show and manage saved images and videos in the archive.</translation>
    </message>
    <message>
        <source>Das fertige Bild oder Video als Datei speichern.</source>
        <translation>Save the finished image or video as a file.</translation>
    </message>
    <message>
        <source>Das bearbeitbare Projekt unter einem anderen Namen oder an einem anderen Ort speichern.</source>
        <translation>Save the editable project under another name or in another place.</translation>
    </message>
    <message>
        <source>Die sichtbare Bildkomposition als fertige PNG- oder JPEG-Datei exportieren.</source>
        <translation>Export the visible image composition as a finished PNG or JPEG file.</translation>
    </message>
    <message>
        <source>Die aktuelle Aufnahme in der Cloud teilen und den Freigabelink kopieren.</source>
        <translation>Share the current capture in the cloud and copy the sharing link.</translation>
    </message>
    <message>
        <source>Den letzten Bearbeitungsschritt rückgängig machen.</source>
        <translation>Undo the last editing step.</translation>
    </message>
    <message>
        <source>Den zuletzt rückgängig gemachten Bearbeitungsschritt wiederholen.</source>
        <translation>Redo the editing step that was last undone.</translation>
    </message>
    <message>
        <source>Das gesamte Bild in die verfügbare Arbeitsfläche einpassen.</source>
        <translation>Fit the whole image into the available workspace.</translation>
    </message>
    <message>
        <source>Das Bild in Originalgröße anzeigen: ein Bildpixel pro Bildschirmpixel.</source>
        <translation>Show the image at its original size: one image pixel per screen pixel.</translation>
    </message>
    <message>
        <source>Die Ansicht vergrößern, ohne die Bilddatei zu verändern.</source>
        <translation>Zoom in without changing the image file.</translation>
    </message>
    <message>
        <source>Die Ansicht verkleinern, ohne die Bilddatei zu verändern.</source>
        <translation>Zoom out without changing the image file.</translation>
    </message>
    <message>
        <source>Ein Objekt anklicken, verschieben oder an seinen Griffen vergrößern und verkleinern.</source>
        <translation>Click an object, move it, or resize it by its handles.</translation>
    </message>
    <message>
        <source>Ziehen, um einen Pfeil zu zeichnen. Umschalt richtet ihn waagerecht oder senkrecht aus.</source>
        <translation>Drag to draw an arrow. Shift keeps it horizontal or vertical.</translation>
    </message>
    <message>
        <source>Ziehen, um eine Linie zu zeichnen. Umschalt richtet sie waagerecht oder senkrecht aus.</source>
        <translation>Drag to draw a line. Shift keeps it horizontal or vertical.</translation>
    </message>
    <message>
        <source>Ziehen, um einen rechteckigen Rahmen oder eine gefüllte Fläche zu zeichnen.</source>
        <translation>Drag to draw a rectangular frame or a filled area.</translation>
    </message>
    <message>
        <source>Ziehen, um einen ovalen Rahmen oder eine gefüllte Ellipse zu zeichnen.</source>
        <translation>Drag to draw an oval frame or a filled ellipse.</translation>
    </message>
    <message>
        <source>Klicken oder einen Textbereich aufziehen. Vorhandenen Text mit Doppelklick bearbeiten.</source>
        <translation>Click or drag out a text area. Double-click existing text to edit it.</translation>
    </message>
    <message>
        <source>Pro Klick einen Kreis mit fortlaufender Nummer setzen: 1, 2, 3 …</source>
        <translation>Place a circle with a running number on each click: 1, 2, 3 …</translation>
    </message>
    <message>
        <source>Einen Bereich mit einer transparenten Farbfläche hervorheben.</source>
        <translation>Highlight an area with a transparent colour.</translation>
    </message>
    <message>
        <source>Einen Bereich mit einer deckenden Fläche verdecken. Die Originalpixel bleiben im bearbeitbaren Projekt erhalten.</source>
        <translation>Cover an area with an opaque block. The original pixels stay in the editable project.</translation>
    </message>
    <message>
        <source>Einen Bereich durch sichtbare Pixelblöcke unkenntlicher machen.</source>
        <translation>Obscure an area with visible pixel blocks.</translation>
    </message>
    <message>
        <source>Den Bildausschnitt durch Ziehen festlegen. Der Bereich außerhalb wird beim Bildexport weggelassen.</source>
        <translation>Drag to set the image section. The area outside is left out of the image export.</translation>
    </message>
    <message>
        <source>Hintergrund, Abstand, Schatten und Rundungen der Bildaufnahme gestalten.</source>
        <translation>Design the background, padding, shadow and rounded corners of the screenshot.</translation>
    </message>
    <message>
        <source>Die sichtbare Bildkomposition in die Zwischenablage kopieren.</source>
        <translation>Copy the visible image composition to the clipboard.</translation>
    </message>
    <message>
        <source>Text im aktuellen Bild lokal erkennen und als unformatierten Text kopieren.</source>
        <translation>Recognise the text in the current image locally and copy it as plain text.</translation>
    </message>
    <message>
        <source>Ein Bild aus der Zwischenablage als neue Bearbeitung öffnen.</source>
        <translation>Open an image from the clipboard as a new edit.</translation>
    </message>
    <message>
        <source>Das ausgewählte Zeichenobjekt entfernen. Rückgängig stellt es wieder her.</source>
        <translation>Remove the selected drawing object. Undo brings it back.</translation>
    </message>
    <message>
        <source>Den Videoclip an der aktuellen Abspielposition teilen.</source>
        <translation>Split the video clip at the current playback position.</translation>
    </message>
    <message>
        <source>Das ausgewählte Objekt eine Ebene nach vorne verschieben.</source>
        <translation>Move the selected object one layer forward.</translation>
    </message>
    <message>
        <source>Das ausgewählte Objekt eine Ebene nach hinten verschieben.</source>
        <translation>Move the selected object one layer backward.</translation>
    </message>
    <message>
        <source>Das ausgewählte Objekt in die oberste Ebene verschieben.</source>
        <translation>Move the selected object to the top layer.</translation>
    </message>
    <message>
        <source>Das ausgewählte Objekt in die unterste Ebene verschieben.</source>
        <translation>Move the selected object to the bottom layer.</translation>
    </message>
    <message>
        <source>Den Zuschnitt aufheben und wieder das vollständige Bild anzeigen.</source>
        <translation>Remove the crop and show the whole image again.</translation>
    </message>
    <message>
        <source>Erneut prüfen, welche Aufnahmemöglichkeiten verfügbar sind.</source>
        <translation>Check again which capture options are available.</translation>
    </message>
    <message>
        <source>Ein eigenes Beispielbild zum Ausprobieren der Zeichenwerkzeuge öffnen.</source>
        <translation>Open a sample image of its own for trying out the drawing tools.</translation>
    </message>
    <message>
        <source>Orvanthelix einschließlich des Aufnahmepanels vollständig beenden.</source>
        <translation>Quit Orvanthelix completely, including the capture panel.</translation>
    </message>
    <message>
        <source>Sprache, Aufnahme, Editor, Archiv und Export einstellen.</source>
        <translation>Set up language, capture, editor, archive and export.</translation>
    </message>
    <message>
        <source>Vorhandene Tags auswählen oder neue Tags für die Aufnahme anlegen.</source>
        <translation>Choose existing tags or create new tags for the capture.</translation>
    </message>
    <message>
        <source>Eine Videodatei zum Abspielen und Bearbeiten öffnen.</source>
        <translation>Open a video file to play and edit it.</translation>
    </message>
    <message>
        <source>Eine zuletzt geöffnete Datei erneut auswählen.</source>
        <translation>Choose a recently opened file again.</translation>
    </message>
    <message>
        <source>Ein Bild aus der Zwischenablage oder einer Datei als bearbeitbares Objekt einfügen.</source>
        <translation>Insert an image from the clipboard or a file as an editable object.</translation>
    </message>
    <message>
        <source>Bearbeitetes Bild als eigenes Fenster immer im Vordergrund zum Vergleichen anzeigen.</source>
        <translation>Show the edited image in a window of its own, always on top, for comparing.</translation>
    </message>
    <message>
        <source>Darstellung des aufgenommenen Mauszeigers im Video einstellen.</source>
        <translation>Set how the recorded mouse pointer appears in the video.</translation>
    </message>
    <message>
        <source>Position, Größe und Form der Webcam im Video einstellen.</source>
        <translation>Set the position, size and shape of the webcam in the video.</translation>
    </message>
    <message>
        <source>Einen Bereich aufziehen. Das Detail bleibt hell und die Umgebung wird abgedunkelt.</source>
        <translation>Drag out an area. The detail stays bright and its surroundings are darkened.</translation>
    </message>
    <message>
        <source>Zwei Messpunkte anklicken, dann Maßlinie und Maßzahl platzieren.</source>
        <translation>Click two measuring points, then place the dimension line and its value.</translation>
    </message>
</context>
</TS>
