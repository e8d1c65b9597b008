<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="de_DE">
<context>
    <name>CredentialStore</name>
    <message>
        <source>Sicheres Speichern von Cloud-Zugängen ist auf dieser Plattform noch nicht verfügbar.</source>
        <translation>Cloud sign-ins cannot be stored securely on this platform yet.</translation>
    </message>
</context>
<context>
    <name>EmailShareDialog</name>
    <message>
        <source>Die Datei für das E-Mail-Programm konnte nicht bereitgestellt werden.</source>
        <translation>The file for the mail program could not be provided.</translation>
    </message>
    <message>
        <source>Der lokale Anhangspeicher ist voll. Bitte die Datei speichern und selbst anhängen oder einen Cloud-Link verwenden.</source>
        <translation>The local attachment store is full. Please save the file and attach it yourself, or use a cloud link.</translation>
    </message>
</context>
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
    <name>QCommandLineParser</name>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>Unknown option &apos;%1&apos;.</translation>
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
    <message>
        <source>Das private Aufnahmearchiv kann nicht sicher geöffnet werden: %1</source>
        <translation>The private capture archive cannot be opened safely: %1</translation>
    </message>
    <message>
        <source>Die Aufnahme konnte nicht im privaten Archiv abgelegt werden.</source>
        <translation>The capture could not be stored in the private archive.</translation>
    </message>
    <message>
        <source>Die Archivdatei konnte nicht atomisch gespeichert werden: %1</source>
        <translation>The archive file could not be saved atomically: %1</translation>
    </message>
    <message>
        <source>Verknüpfte oder ungültige Archivziele werden nicht überschrieben.</source>
        <translation>Linked or invalid archive destinations are not overwritten.</translation>
    </message>
    <message>
        <source>Der Archivspeicher ist nicht beschreibbar.</source>
        <translation>The archive storage is not writable.</translation>
    </message>
    <message>
        <source>Die privaten Dateirechte konnten nicht gesetzt werden.</source>
        <translation>The private file permissions could not be set.</translation>
    </message>
    <message>
        <source>Die Videometadaten sind ungültig oder zu groß.</source>
        <translation>The video metadata is invalid or too large.</translation>
    </message>
    <message>
        <source>Das Video konnte nicht in das Archiv kopiert werden.</source>
        <translation>The video could not be copied into the archive.</translation>
    </message>
    <message>
        <source>Das Kopieren der Videodatei ist fehlgeschlagen.</source>
        <translation>Copying the video file failed.</translation>
    </message>
    <message>
        <source>Die Videodatei wurde während des Kopierens verändert oder konnte nicht vollständig geschrieben werden.</source>
        <translation>The video file changed while it was being copied, or it could not be written completely.</translation>
    </message>
    <message>
        <source>Die Videodatei ist nicht lesbar oder das Archivziel ist bereits vorhanden.</source>
        <translation>The video file is not readable, or the archive destination already exists.</translation>
    </message>
    <message>
        <source>Der private Videospeicher ist nicht beschreibbar.</source>
        <translation>The private video storage is not writable.</translation>
    </message>
    <message>
        <source>Die Videobearbeitung konnte nicht gespeichert werden.</source>
        <translation>The video edit could not be saved.</translation>
    </message>
    <message>
        <source>Das Video konnte nicht vollständig im Archiv veröffentlicht werden.</source>
        <translation>The video could not be completely published to the archive.</translation>
    </message>
    <message>
        <source>Die Videobearbeitung konnte nicht sicher gespeichert werden.</source>
        <translation>The video edit could not be saved safely.</translation>
    </message>
    <message>
        <source>Die Bildgröße für den Hintergrund ist ungültig.</source>
        <translation>The image size for the background is invalid.</translation>
    </message>
    <message>
        <source>Der Hintergrund überschreitet die Bildgrenzen (64 Millionen Pixel). Abstand oder Seitenverhältnis verkleinern.</source>
        <translation>The background exceeds the image limits (64 million pixels). Reduce the padding or the aspect ratio.</translation>
    </message>
    <message>
        <source>Der Maßstab der Bemaßung ist ungültig.</source>
        <translation>The dimension scale is invalid.</translation>
    </message>
    <message>
        <source>Nicht genügend Speicher für das Bild.</source>
        <translation>Not enough memory for the image.</translation>
    </message>
    <message>
        <source>Das eingefügte Bild ist leer oder überschreitet das Speicherbudget.</source>
        <translation>The inserted image is empty or exceeds the memory budget.</translation>
    </message>
    <message>
        <source>Das eingefügte Bild kann nicht innerhalb des Speicherbudgets eingebettet werden.</source>
        <translation>The inserted image cannot be embedded within the memory budget.</translation>
    </message>
    <message>
        <source>Das eingebettete Bild ist beschädigt oder überschreitet das Speicherbudget.</source>
        <translation>The embedded image is damaged or exceeds the memory budget.</translation>
    </message>
    <message>
        <source>Die Projektdaten sind zu tief verschachtelt oder beschädigt.</source>
        <translation>The project data is nested too deeply or is damaged.</translation>
    </message>
    <message>
        <source>Die Projektbeschreibung enthält kein gültiges JSON-Objekt.</source>
        <translation>The project description does not contain a valid JSON object.</translation>
    </message>
    <message>
        <source>Dieses Projektformat oder diese Projektversion wird nicht unterstützt.</source>
        <translation>This project format or project version is not supported.</translation>
    </message>
    <message>
        <source>Die Projektbeschreibung entspricht nicht dem Orvanthelix-Format.</source>
        <translation>The project description does not match the Orvanthelix format.</translation>
    </message>
    <message>
        <source>Projekte mit zusätzlichen Metadaten werden in diesem Entwicklungsstand noch nicht unterstützt.</source>
        <translation>Projects with additional metadata are not supported in this version yet.</translation>
    </message>
    <message>
        <source>Das Projekt enthält nicht zugeordnete Bildobjekte.</source>
        <translation>The project contains unassigned image objects.</translation>
    </message>
    <message>
        <source>Die Bildgröße oder Hintergrundfarbe im Projekt ist ungültig.</source>
        <translation>The image size or background colour in the project is invalid.</translation>
    </message>
    <message>
        <source>Dieser Entwicklungsstand unterstützt nur transparente Projekt-Hintergründe (#00000000).</source>
        <translation>This version supports only transparent project backgrounds (#00000000).</translation>
    </message>
    <message>
        <source>Das Projekt überschreitet das Pixelbudget.</source>
        <translation>The project exceeds the pixel budget.</translation>
    </message>
    <message>
        <source>Der Verweis auf das Basisbild ist ungültig.</source>
        <translation>The reference to the base image is invalid.</translation>
    </message>
    <message>
        <source>Die Prüfsumme des Basisbilds stimmt nicht. Das Projekt ist beschädigt.</source>
        <translation>The checksum of the base image does not match. The project is damaged.</translation>
    </message>
    <message>
        <source>Das Projekt enthält ein nicht zugeordnetes Hintergrundbild.</source>
        <translation>The project contains an unassigned background image.</translation>
    </message>
    <message>
        <source>Die Hintergrundeinstellungen sind ungültig.</source>
        <translation>The background settings are invalid.</translation>
    </message>
    <message>
        <source>Die Hintergrundeinstellungen sind unvollständig oder ungültig.</source>
        <translation>The background settings are incomplete or invalid.</translation>
    </message>
    <message>
        <source>Diese Hintergrundart wird nicht unterstützt.</source>
        <translation>This type of background is not supported.</translation>
    </message>
    <message>
        <source>Ungültige Hintergrundposition.</source>
        <translation>Invalid background position.</translation>
    </message>
    <message>
        <source>Das eingebettete Hintergrundbild ist ungültig oder beschädigt.</source>
        <translation>The embedded background image is invalid or damaged.</translation>
    </message>
    <message>
        <source>Das Hintergrundbild überschreitet das Speicherbudget oder hat eine falsche Größe.</source>
        <translation>The background image exceeds the memory budget or has the wrong size.</translation>
    </message>
    <message>
        <source>Das Hintergrundbild kann nicht gelesen werden.</source>
        <translation>The background image cannot be read.</translation>
    </message>
    <message>
        <source>Der Bildausschnitt muss ganzzahlig und vollständig innerhalb des Bilds liegen.</source>
        <translation>The crop must use whole pixels and lie completely inside the image.</translation>
    </message>
    <message>
        <source>Ein Annotationsobjekt ist ungültig.</source>
        <translation>An annotation object is invalid.</translation>
    </message>
    <message>
        <source>Die Eigenschaften einer Annotation sind ungültig.</source>
        <translation>The properties of an annotation are invalid.</translation>
    </message>
    <message>
        <source>Das Werkzeug „%1“ wird noch nicht unterstützt.</source>
        <translation>The tool “%1” is not supported yet.</translation>
    </message>
    <message>
        <source>Geometrie oder Stil einer Annotation ist ungültig.</source>
        <translation>The geometry or style of an annotation is invalid.</translation>
    </message>
    <message>
        <source>Die Bemaßung ist ungültig.</source>
        <translation>The dimension is invalid.</translation>
    </message>
    <message>
        <source>Ein gewöhnliches Zeichenobjekt enthält unzulässige Bilddaten.</source>
        <translation>An ordinary drawing object contains disallowed image data.</translation>
    </message>
    <message>
        <source>Das eingebettete Bildobjekt ist ungültig oder beschädigt.</source>
        <translation>The embedded image object is invalid or damaged.</translation>
    </message>
    <message>
        <source>Die eingebetteten Bilder überschreiten das gemeinsame Speicherbudget.</source>
        <translation>The embedded images exceed the shared memory budget.</translation>
    </message>
    <message>
        <source>Das eingebettete Bildobjekt kann nicht in der angegebenen Größe gelesen werden.</source>
        <translation>The embedded image object cannot be read at the size given.</translation>
    </message>
    <message>
        <source>Ungültiger Nummernstil.</source>
        <translation>Invalid number style.</translation>
    </message>
    <message>
        <source>Ungültiger Formstil.</source>
        <translation>Invalid shape style.</translation>
    </message>
    <message>
        <source>Ungültige Pfeilart.</source>
        <translation>Invalid arrow type.</translation>
    </message>
    <message>
        <source>Ungültiger Doppelpfeilmodus.</source>
        <translation>Invalid double-headed arrow mode.</translation>
    </message>
    <message>
        <source>Ungültiger Kurvenmodus des Pfeils.</source>
        <translation>Invalid curve mode of the arrow.</translation>
    </message>
    <message>
        <source>Ungültiger Drehwinkel des Bildobjekts.</source>
        <translation>Invalid rotation angle of the object.</translation>
    </message>
    <message>
        <source>Linie oder Pfeil enthält keine Punkte.</source>
        <translation>The line or arrow contains no points.</translation>
    </message>
    <message>
        <source>Die Punktliste einer Annotation ist ungültig.</source>
        <translation>The point list of an annotation is invalid.</translation>
    </message>
    <message>
        <source>Ein Linienpunkt ist ungültig.</source>
        <translation>A line point is invalid.</translation>
    </message>
    <message>
        <source>Eine Textannotation ist unvollständig.</source>
        <translation>A text annotation is incomplete.</translation>
    </message>
    <message>
        <source>Der Annotationstext ist ungültig oder zu lang.</source>
        <translation>The annotation text is invalid or too long.</translation>
    </message>
    <message>
        <source>Die Schriftfamilie ist ungültig.</source>
        <translation>The font family is invalid.</translation>
    </message>
    <message>
        <source>Die Schriftgröße ist ungültig.</source>
        <translation>The font size is invalid.</translation>
    </message>
    <message>
        <source>Die Textausrichtung ist ungültig.</source>
        <translation>The text alignment is invalid.</translation>
    </message>
    <message>
        <source>Der Zeilenabstand muss zwischen 25 und 400 Prozent liegen.</source>
        <translation>The line spacing must be between 25 and 400 per cent.</translation>
    </message>
    <message>
        <source>Die Schriftformatierung ist ungültig.</source>
        <translation>The font formatting is invalid.</translation>
    </message>
    <message>
        <source>Die Verpixelung enthält keine Blockgröße.</source>
        <translation>The pixelation has no block size.</translation>
    </message>
    <message>
        <source>Die Pixelblockgröße ist ungültig.</source>
        <translation>The pixel block size is invalid.</translation>
    </message>
    <message>
        <source>Ungültiger Koordinatenmodus des Bildobjekts.</source>
        <translation>Invalid coordinate mode of the object.</translation>
    </message>
    <message>
        <source>Der nummerierte Marker enthält keine Nummer.</source>
        <translation>The numbered marker has no number.</translation>
    </message>
    <message>
        <source>Die Markernummer muss zwischen 1 und 999999 liegen.</source>
        <translation>The marker number must be between 1 and 999999.</translation>
    </message>
    <message>
        <source>Die tatsächliche Bildgröße stimmt nicht mit dem Projekt überein.</source>
        <translation>The actual image size does not match the project.</translation>
    </message>
    <message>
        <source>Das Basisbild ist beschädigt oder überschreitet das Speicherbudget.</source>
        <translation>The base image is damaged or exceeds the memory budget.</translation>
    </message>
    <message>
        <source>Die Datei ist kein lesbares ZIP-Projektarchiv.</source>
        <translation>The file is not a readable ZIP project archive.</translation>
    </message>
    <message>
        <source>Das Projektarchiv ist beschädigt oder unvollständig.</source>
        <translation>The project archive is damaged or incomplete.</translation>
    </message>
    <message>
        <source>Es werden ausschließlich ZIP-Projektarchive unterstützt.</source>
        <translation>Only ZIP project archives are supported.</translation>
    </message>
    <message>
        <source>Das Projekt enthält unzulässige, doppelte, verlinkte oder verschlüsselte ZIP-Einträge.</source>
        <translation>The project contains disallowed, duplicate, linked or encrypted ZIP entries.</translation>
    </message>
    <message>
        <source>Das Projekt überschreitet das Datenbudget oder das zulässige ZIP-Entpackverhältnis.</source>
        <translation>The project exceeds the data budget or the permitted ZIP decompression ratio.</translation>
    </message>
    <message>
        <source>Ein ZIP-Eintrag ist beschädigt oder unvollständig.</source>
        <translation>A ZIP entry is damaged or incomplete.</translation>
    </message>
    <message>
        <source>Ein ZIP-Eintrag überschreitet seine deklarierte Größe oder das Datenbudget.</source>
        <translation>A ZIP entry exceeds its declared size or the data budget.</translation>
    </message>
    <message>
        <source>Die Projektdatei kann nicht gelesen werden.</source>
        <translation>The project file cannot be read.</translation>
    </message>
    <message>
        <source>Die Projektdatei überschreitet die zulässige Archivgröße oder ist leer.</source>
        <translation>The project file exceeds the permitted archive size or is empty.</translation>
    </message>
    <message>
        <source>Das eingebettete Hintergrundbild ist leer.</source>
        <translation>The embedded background image is empty.</translation>
    </message>
    <message>
        <source>Das Basisbild konnte nicht innerhalb des Speicherbudgets kodiert werden.</source>
        <translation>The base image could not be encoded within the memory budget.</translation>
    </message>
    <message>
        <source>Das Hintergrundbild kann nicht innerhalb des Speicherbudgets gespeichert werden.</source>
        <translation>The background image cannot be saved within the memory budget.</translation>
    </message>
    <message>
        <source>Die Projektdaten überschreiten das Speicherbudget.</source>
        <translation>The project data exceeds the memory budget.</translation>
    </message>
    <message>
        <source>Das Projektziel kann nicht geöffnet werden: %1</source>
        <translation>The project destination cannot be opened: %1</translation>
    </message>
    <message>
        <source>Das Projektarchiv konnte nicht vollständig geschrieben werden. Die bisherige Datei bleibt erhalten.</source>
        <translation>The project archive could not be written completely. The previous file is kept.</translation>
    </message>
    <message>
        <source>Ein eingebettetes Bildobjekt konnte nicht vollständig geschrieben werden.</source>
        <translation>An embedded image object could not be written completely.</translation>
    </message>
    <message>
        <source>Das Projektarchiv konnte nicht abgeschlossen werden.</source>
        <translation>The project archive could not be finished.</translation>
    </message>
    <message>
        <source>Das Projekt konnte nicht atomisch gespeichert werden: %1</source>
        <translation>The project could not be saved atomically: %1</translation>
    </message>
    <message>
        <source>Das fertige Bild konnte nicht für die Texterkennung vorbereitet werden.</source>
        <translation>The finished image could not be prepared for text recognition.</translation>
    </message>
    <message>
        <source>Das isolierte Fensterbild ist nicht mehr stabil verfügbar.</source>
        <translation>The isolated window image is no longer reliably available.</translation>
    </message>
    <message>
        <source>Die getrennten Cursordaten sind beschädigt oder gehören nicht zu diesem Video.</source>
        <translation>The separate cursor data is damaged or does not belong to this video.</translation>
    </message>
    <message>
        <source>Ungültiger Maßstab für die Hintergrundvorschau.</source>
        <translation>Invalid scale for the background preview.</translation>
    </message>
    <message>
        <source>Nicht genügend Speicher für den Hintergrund.</source>
        <translation>Not enough memory for the background.</translation>
    </message>
    <message>
        <source>Nicht genügend Speicher für die Fensterrundung.</source>
        <translation>Not enough memory for the rounded window corners.</translation>
    </message>
    <message>
        <source>Das Hintergrundbild konnte nicht gerendert werden.</source>
        <translation>The background image could not be rendered.</translation>
    </message>
    <message>
        <source>Nicht genügend Speicher für den Schatten.</source>
        <translation>Not enough memory for the shadow.</translation>
    </message>
    <message>
        <source>Der Schatten konnte nicht gerendert werden.</source>
        <translation>The shadow could not be rendered.</translation>
    </message>
    <message>
        <source>Der Hintergrund enthält ungültige Einstellungen.</source>
        <translation>The background contains invalid settings.</translation>
    </message>
    <message>
        <source>Das Hintergrundbild fehlt oder überschreitet das Bildbudget.</source>
        <translation>The background image is missing or exceeds the image budget.</translation>
    </message>
    <message>
        <source>Ungültige Dokumentkennung.</source>
        <translation>Invalid document ID.</translation>
    </message>
    <message>
        <source>Das Basisbild ist leer oder überschreitet die Bildgrenzen (64 Millionen Pixel, 256 MiB).</source>
        <translation>The base image is empty or exceeds the image limits (64 million pixels, 256 MiB).</translation>
    </message>
    <message>
        <source>Bild und Hintergrund überschreiten zusammen das Speicherbudget (256 MiB).</source>
        <translation>Image and background together exceed the memory budget (256 MiB).</translation>
    </message>
    <message>
        <source>Der Zuschnitt muss vollständig innerhalb des Bildes liegen.</source>
        <translation>The crop must lie completely inside the image.</translation>
    </message>
    <message>
        <source>Zu viele Bildobjekte (höchstens 10.000).</source>
        <translation>Too many objects (at most 10,000).</translation>
    </message>
    <message>
        <source>Bildobjekte benötigen eindeutige Kennungen.</source>
        <translation>Objects need unique IDs.</translation>
    </message>
    <message>
        <source>Ein eingefügtes Bild ist leer oder überschreitet das gemeinsame Speicherbudget (256 MiB).</source>
        <translation>An inserted image is empty or exceeds the shared memory budget (256 MiB).</translation>
    </message>
    <message>
        <source>Nur Bildobjekte dürfen eingebettete Bilddaten enthalten.</source>
        <translation>Only image objects may contain embedded image data.</translation>
    </message>
    <message>
        <source>Ein Bildobjekt enthält ungültige Geometrie- oder Stilwerte.</source>
        <translation>An object contains invalid geometry or style values.</translation>
    </message>
    <message>
        <source>Ein gebogener Pfeil benötigt zwei Endpunkte und einen Kontrollpunkt.</source>
        <translation>A curved arrow needs two end points and a control point.</translation>
    </message>
    <message>
        <source>Der Stil passt nicht zum Bildobjekt.</source>
        <translation>The style does not suit the object.</translation>
    </message>
    <message>
        <source>Linien und Pfeile benötigen mindestens zwei Punkte.</source>
        <translation>Lines and arrows need at least two points.</translation>
    </message>
    <message>
        <source>Das Bildobjekt benötigt eine Fläche mit positiver Breite und Höhe.</source>
        <translation>The object needs an area with a positive width and height.</translation>
    </message>
    <message>
        <source>Ungültige Punktkoordinaten im Bildobjekt.</source>
        <translation>Invalid point coordinates in the object.</translation>
    </message>
    <message>
        <source>Text unterstützt linksbündige, zentrierte, rechtsbündige Ausrichtung oder Blocksatz.</source>
        <translation>Text supports left, centred, right or justified alignment.</translation>
    </message>
    <message>
        <source>Schwärzungen benötigen eine vollständig deckende Füllung und 100 % Deckkraft.</source>
        <translation>Redactions need a completely opaque fill and 100% opacity.</translation>
    </message>
    <message>
        <source>Für den Rasterexport werden PNG und JPEG unterstützt.</source>
        <translation>Raster export supports PNG and JPEG.</translation>
    </message>
    <message>
        <source>Der JPEG-Hintergrund muss vollständig deckend sein.</source>
        <translation>The JPEG background must be completely opaque.</translation>
    </message>
    <message>
        <source>Nicht genügend Speicher für den Rasterexport.</source>
        <translation>Not enough memory for the raster export.</translation>
    </message>
    <message>
        <source>Nicht genügend Speicher für den JPEG-Export.</source>
        <translation>Not enough memory for the JPEG export.</translation>
    </message>
    <message>
        <source>Die Exportdatei kann nicht geöffnet werden: %1</source>
        <translation>The export file cannot be opened: %1</translation>
    </message>
    <message>
        <source>Der Rasterexport konnte nicht vollständig geschrieben werden: %1</source>
        <translation>The raster export could not be written completely: %1</translation>
    </message>
    <message>
        <source>Die Exportdatei konnte nicht atomisch gespeichert werden: %1</source>
        <translation>The export file could not be saved atomically: %1</translation>
    </message>
    <message>
        <source>Videoobjekte unterstützen höchstens 64 Millionen Bildpixel.</source>
        <translation>Video objects support at most 64 million image pixels.</translation>
    </message>
    <message>
        <source>Ungültige Videoobjekt-Deckkraft.</source>
        <translation>Invalid video object opacity.</translation>
    </message>
    <message>
        <source>Ungültige Videoobjekt-Annotation.</source>
        <translation>Invalid video object annotation.</translation>
    </message>
    <message>
        <source>Ungültige Videodauer oder mehr als 128 Videoobjekte.</source>
        <translation>Invalid video duration or more than 128 video objects.</translation>
    </message>
    <message>
        <source>Ungültige Zeiten oder doppelte Videoobjekt-Kennungen.</source>
        <translation>Invalid times or duplicate video object identifiers.</translation>
    </message>
    <message>
        <source>Eingefügte Videobilder überschreiten das Speicherbudget (256 MiB Bilddaten, 2 MiB PNG je Bild).</source>
        <translation>Inserted video images exceed the memory budget (256 MiB of image data, 2 MiB of PNG per image).</translation>
    </message>
    <message>
        <source>Spotlight benötigt das aktuelle Videobild.</source>
        <translation>A spotlight needs the current video frame.</translation>
    </message>
    <message>
        <source>Bildfilter benötigen das aktuelle Videobild.</source>
        <translation>Image filters need the current video frame.</translation>
    </message>
    <message>
        <source>Unbekannte Videoobjekt-Eigenschaft.</source>
        <translation>Unknown video object property.</translation>
    </message>
    <message>
        <source>Ungültige Objektposition.</source>
        <translation>Invalid object position.</translation>
    </message>
    <message>
        <source>Ungültiger Videoobjektstil.</source>
        <translation>Invalid video object style.</translation>
    </message>
    <message>
        <source>Ungültiger ganzzahliger Objektstil.</source>
        <translation>Invalid integer object style.</translation>
    </message>
    <message>
        <source>Ungültige Video-Pfeilart.</source>
        <translation>Invalid video arrow type.</translation>
    </message>
    <message>
        <source>Ungültiger Video-Doppelpfeilmodus.</source>
        <translation>Invalid video double-arrow mode.</translation>
    </message>
    <message>
        <source>Ungültiger Drehwinkel des Videoobjekts.</source>
        <translation>Invalid rotation angle of the video object.</translation>
    </message>
    <message>
        <source>Ungültiger Video-Zeilenabstand.</source>
        <translation>Invalid video line spacing.</translation>
    </message>
    <message>
        <source>Ungültige Video-Schriftformatierung.</source>
        <translation>Invalid video font formatting.</translation>
    </message>
    <message>
        <source>Ein gewöhnliches Videoobjekt enthält unzulässige Bilddaten.</source>
        <translation>An ordinary video object contains image data that is not allowed.</translation>
    </message>
    <message>
        <source>Das eingebettete Video-Bildobjekt ist ungültig oder zu groß.</source>
        <translation>The embedded video image object is invalid or too large.</translation>
    </message>
    <message>
        <source>Das eingebettete Video-Bildobjekt enthält ungültige PNG-Daten.</source>
        <translation>The embedded video image object contains invalid PNG data.</translation>
    </message>
    <message>
        <source>Ungültiger Linienpunkt.</source>
        <translation>Invalid line point.</translation>
    </message>
    <message>
        <source>Ungültige Videoobjektliste.</source>
        <translation>Invalid video object list.</translation>
    </message>
    <message>
        <source>Ungültiges Videoobjekt.</source>
        <translation>Invalid video object.</translation>
    </message>
    <message>
        <source>Ungültige Videoobjektstruktur.</source>
        <translation>Invalid video object structure.</translation>
    </message>
    <message>
        <source>Ungültige Videoobjektzeit.</source>
        <translation>Invalid video object time.</translation>
    </message>
    <message>
        <source>Die Videoobjekte überschreiten das Speicherbudget (4 MiB).</source>
        <translation>The video objects exceed the memory budget (4 MiB).</translation>
    </message>
    <message>
        <source>Das Scrollbild ist leer oder zu klein.</source>
        <translation>The scroll frame is empty or too small.</translation>
    </message>
    <message>
        <source>Das Scrollbild überschreitet die Bildgrenzen.</source>
        <translation>The scroll frame exceeds the image limits.</translation>
    </message>
    <message>
        <source>Die Größe des Aufnahmebereichs hat sich während des Scrollens geändert.</source>
        <translation>The size of the capture area changed while scrolling.</translation>
    </message>
    <message>
        <source>Das Speicherlimit der Scrollaufnahme ist erreicht.</source>
        <translation>The memory limit of the scrolling capture has been reached.</translation>
    </message>
    <message>
        <source>Für das Scrollbild ist nicht genug Speicher verfügbar.</source>
        <translation>There is not enough memory for the scroll frame.</translation>
    </message>
    <message>
        <source>Die maximale Anzahl von Scrollbildern ist erreicht.</source>
        <translation>The maximum number of scroll frames has been reached.</translation>
    </message>
    <message>
        <source>Zu wenig eindeutig scrollender Inhalt neben den festen Bildbereichen.</source>
        <translation>Too little clearly scrolling content beside the fixed parts of the picture.</translation>
    </message>
    <message>
        <source>Der scrollende Bildbereich ist zu klein.</source>
        <translation>The scrolling part of the picture is too small.</translation>
    </message>
    <message>
        <source>Erstes Scrollbild übernommen.</source>
        <translation>First scroll frame taken.</translation>
    </message>
    <message>
        <source>Der gemessene Scrollschritt lässt zu wenig Überlappung übrig.</source>
        <translation>The measured scroll step leaves too little overlap.</translation>
    </message>
    <message>
        <source>Keine verlässliche Überlappung gefunden. Bitte weniger weit scrollen und den Inhalt unverändert lassen.</source>
        <translation>No reliable overlap found. Please scroll a shorter distance and leave the content unchanged.</translation>
    </message>
    <message>
        <source>Das Scrollbild enthält zu viele wiederholte oder gleichförmige Bereiche.</source>
        <translation>The scroll frame contains too many repeated or uniform areas.</translation>
    </message>
    <message>
        <source>Feste Seitenleisten benötigen eine gemessene Scrollbewegung.</source>
        <translation>Fixed sidebars need a measured scroll movement.</translation>
    </message>
    <message>
        <source>Eine Seitenleiste hat sich verändert.</source>
        <translation>A sidebar has changed.</translation>
    </message>
    <message>
        <source>Feste Außenränder benötigen eine unabhängig gemessene Scrollposition.</source>
        <translation>Fixed outer margins need an independently measured scroll position.</translation>
    </message>
    <message>
        <source>Der Inhalt oder die festen Außenränder haben sich verändert.</source>
        <translation>The content or the fixed outer margins have changed.</translation>
    </message>
    <message>
        <source>Ein unbestätigtes Randelement hat sich erneut verändert.</source>
        <translation>An unconfirmed edge element has changed again.</translation>
    </message>
    <message>
        <source>Der überlappende Inhalt passt nicht zuverlässig zusammen. Die Aufnahme wurde nicht verlängert.</source>
        <translation>The overlapping content does not fit together reliably. The capture was not extended.</translation>
    </message>
    <message>
        <source>Der Bereich enthält zu wenig Struktur für eine sichere Bildnaht.</source>
        <translation>The area has too little structure for a safe seam.</translation>
    </message>
    <message>
        <source>Mehrere Scrollpositionen passen gleich gut. Eine sichere Bildnaht ist nicht möglich.</source>
        <translation>Several scroll positions fit equally well. A safe seam is not possible.</translation>
    </message>
    <message>
        <source>Die vollständige Überlappung hat sich verändert. Die Aufnahme wurde nicht verlängert.</source>
        <translation>The complete overlap has changed. The capture was not extended.</translation>
    </message>
    <message>
        <source>Die Größen- oder Speichergrenze der Scrollaufnahme ist erreicht.</source>
        <translation>The size or memory limit of the scrolling capture has been reached.</translation>
    </message>
    <message>
        <source>Für die zusammengesetzte Aufnahme ist nicht genug Speicher verfügbar.</source>
        <translation>There is not enough memory for the joined capture.</translation>
    </message>
    <message>
        <source>Für die Seitenleiste fehlt Bildspeicher.</source>
        <translation>There is not enough image memory for the sidebar.</translation>
    </message>
    <message>
        <source>Scrollbild um %1 Pixel verlängert.</source>
        <translation>Scroll capture extended by %1 pixels.</translation>
    </message>
    <message>
        <source>Für den Scrollabgleich ist nicht genug Speicher verfügbar.</source>
        <translation>There is not enough memory for matching the scroll frames.</translation>
    </message>
    <message>
        <source>Es wurde noch kein Scrollbild aufgenommen.</source>
        <translation>No scroll frame has been captured yet.</translation>
    </message>
    <message>
        <source>Ein neu erschienenes Randelement konnte noch nicht als feststehend bestätigt werden.</source>
        <translation>A newly appeared edge element could not yet be confirmed as fixed.</translation>
    </message>
    <message>
        <source>Eine Seitenleiste konnte noch nicht als feststehend bestätigt werden.</source>
        <translation>A sidebar could not yet be confirmed as fixed.</translation>
    </message>
    <message>
        <source>Der Aufnahmebereich hat sich geändert.</source>
        <translation>The capture area has changed.</translation>
    </message>
    <message>
        <source>Für den Abschluss fehlt Bildspeicher.</source>
        <translation>There is not enough image memory to finish.</translation>
    </message>
    <message>
        <source>Eine feste Seitenleiste hat sich verändert.</source>
        <translation>A fixed sidebar has changed.</translation>
    </message>
    <message>
        <source>Die Größe des Aufnahmebereichs hat sich geändert.</source>
        <translation>The size of the capture area has changed.</translation>
    </message>
    <message>
        <source>Die festen Außenränder haben sich am Seitenende noch verändert.</source>
        <translation>The fixed outer margins still changed at the end of the page.</translation>
    </message>
    <message>
        <source>Scrollaufnahme abgeschlossen.</source>
        <translation>Scrolling capture finished.</translation>
    </message>
    <message>
        <source>Schwarz</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>Weiß</source>
        <translation>White</translation>
    </message>
    <message>
        <source>Rot</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Gelb</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Grün</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Blau</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Violett</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>Gewählte Linien- oder Füllfarbe auf %1 (%2) setzen</source>
        <translation>Set the chosen line or fill colour to %1 (%2)</translation>
    </message>
    <message>
        <source>Eigene Linien- oder Füllfarbe</source>
        <translation>Custom line or fill colour</translation>
    </message>
    <message>
        <source>Orvanthelix – Bildschirmaufnahmen, Bildbearbeitung und Videoschnitt</source>
        <translation>Orvanthelix – screenshots, image editing and video cutting</translation>
    </message>
    <message>
        <source>Nach Start den gewählten Aufnahmemodus öffnen.</source>
        <translation>Open the chosen capture mode after start.</translation>
    </message>
    <message>
        <source>Nur das Aufnahmepanel starten.</source>
        <translation>Start the capture panel only.</translation>
    </message>
    <message>
        <source>Fenster und Bildanzeige prüfen und beenden (keine Aufnahme).</source>
        <translation>Check the window and image display, then quit (no capture).</translation>
    </message>
    <message>
        <source>Bild, Orvanthelix-Projekt oder Video öffnen.</source>
        <translation>Open an image, Orvanthelix project or video.</translation>
    </message>
    <message>
        <source>Es ist kein Wayland-Display angegeben (WAYLAND_DISPLAY ist leer).</source>
        <translation>No Wayland display is given (WAYLAND_DISPLAY is empty).</translation>
    </message>
    <message>
        <source>Globale Tastenkürzel deaktivieren</source>
        <translation>Turn off global shortcuts</translation>
    </message>
    <message>
        <source>Globale Tastenkürzel aktivieren …</source>
        <translation>Turn on global shortcuts …</translation>
    </message>
    <message>
        <source>nicht zugewiesen</source>
        <translation>not assigned</translation>
    </message>
    <message>
        <source>Neue Aufnahme: %1</source>
        <translation>New capture: %1</translation>
    </message>
    <message>
        <source>Editor zeigen / Aufnahme abbrechen: %1</source>
        <translation>Show editor / cancel capture: %1</translation>
    </message>
    <message>
        <source>Tastenkürzel</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>Tastenkürzel ändern …</source>
        <translation>Change shortcuts …</translation>
    </message>
    <message>
        <source>Verfügbarkeit erneut prüfen</source>
        <translation>Check availability again</translation>
    </message>
    <message>
        <source>Orvanthelix kann ohne grafische Anzeige nicht starten: %1</source>
        <translation>Orvanthelix cannot start without a graphical display: %1</translation>
    </message>
    <message>
        <source>Das Aufnahmepanel ist auf dieser Plattform noch nicht verfügbar. Der Editor bleibt geöffnet.</source>
        <translation>The capture panel is not available on this platform yet. The editor stays open.</translation>
    </message>
    <message>
        <source>Aufnahmepanel</source>
        <translation>Capture panel</translation>
    </message>
    <message>
        <source>Aufnahmepanel anzeigen</source>
        <translation>Show capture panel</translation>
    </message>
    <message>
        <source>Editor schließen lässt das Panel geöffnet</source>
        <translation>Closing the editor keeps the panel open</translation>
    </message>
    <message>
        <source>Wiederherstellungskopie öffnen …</source>
        <translation>Open recovery copy …</translation>
    </message>
    <message>
        <source>Ungültiges Videobild oder Cursorgröße.</source>
        <translation>Invalid video frame or cursor size.</translation>
    </message>
    <message>
        <source>Ungültige gespeicherte Cursorform.</source>
        <translation>Invalid stored cursor shape.</translation>
    </message>
    <message>
        <source>Nicht genügend Speicher für die Videovorschau.</source>
        <translation>Not enough memory for the video preview.</translation>
    </message>
    <message>
        <source>Ungültiges Videobild für die Darstellung.</source>
        <translation>Invalid video frame for the presentation.</translation>
    </message>
    <message>
        <source>Ungültige Bildgröße für die Videovorschau.</source>
        <translation>Invalid image size for the video preview.</translation>
    </message>
    <message>
        <source>Die Videovorschau ist zu klein.</source>
        <translation>The video preview is too small.</translation>
    </message>
    <message>
        <source>Nicht genügend Speicher für die Webcam-Komposition.</source>
        <translation>Not enough memory to compose the webcam picture.</translation>
    </message>
    <message>
        <source>Das Webcam-Bild fehlt oder ist ungültig.</source>
        <translation>The webcam picture is missing or invalid.</translation>
    </message>
    <message>
        <source>Nicht genügend Speicher für die Webcam-Maske.</source>
        <translation>Not enough memory for the webcam mask.</translation>
    </message>
    <message>
        <source>Ungültiges Bildschirmbild für die Webcam.</source>
        <translation>Invalid screen frame for the webcam.</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Bild</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Systemton</source>
        <translation>System sound</translation>
    </message>
    <message>
        <source>Mikrofon</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Audio %1</source>
        <translation>Audio %1</translation>
    </message>
    <message>
        <source>Die markierte Webcamspur ist ungültig oder nicht eindeutig.</source>
        <translation>The marked webcam track is invalid or ambiguous.</translation>
    </message>
    <message>
        <source>Dieses Video enthält mehr als 64 Medienspuren.</source>
        <translation>This video contains more than 64 media tracks.</translation>
    </message>
    <message>
        <source>Die Datei enthält kein unterstütztes Video (maximal 24 Stunden, 1–240 Bilder/s).</source>
        <translation>The file contains no supported video (at most 24 hours, 1–240 frames/s).</translation>
    </message>
    <message>
        <source>Der Exportbereich enthält keine Videobilder.</source>
        <translation>The export range holds no video frames.</translation>
    </message>
    <message>
        <source>Der Videoencoder konnte nicht gestartet werden.</source>
        <translation>The video encoder could not be started.</translation>
    </message>
    <message>
        <source>Die Videobilder konnten nicht dekodiert werden.</source>
        <translation>The video frames could not be decoded.</translation>
    </message>
    <message>
        <source>Die Webcambilder konnten nicht dekodiert werden.</source>
        <translation>The webcam frames could not be decoded.</translation>
    </message>
    <message>
        <source>Die Videoquelle lieferte nicht alle erwarteten Bilder.</source>
        <translation>The video source did not deliver all expected frames.</translation>
    </message>
    <message>
        <source>Die Webcamspur lieferte nicht alle erwarteten Bilder.</source>
        <translation>The webcam track did not deliver all expected frames.</translation>
    </message>
    <message>
        <source>Das Videobild konnte nicht zusammengesetzt werden.</source>
        <translation>The video frame could not be composed.</translation>
    </message>
    <message>
        <source>Nicht genügend Speicher für den Videoexport.</source>
        <translation>Not enough memory for the video export.</translation>
    </message>
    <message>
        <source>Das Videobild konnte nicht kodiert werden.</source>
        <translation>The video frame could not be encoded.</translation>
    </message>
    <message>
        <source>Die Videodekodierung ist fehlgeschlagen.</source>
        <translation>Decoding the video failed.</translation>
    </message>
    <message>
        <source>Die Webcamdekodierung ist fehlgeschlagen.</source>
        <translation>Decoding the webcam failed.</translation>
    </message>
    <message>
        <source>Der Videoencoder konnte nicht abgeschlossen werden.</source>
        <translation>The video encoder could not be finished.</translation>
    </message>
    <message>
        <source>Die GIF-Farbpalette konnte nicht erstellt werden.</source>
        <translation>The GIF colour palette could not be created.</translation>
    </message>
    <message>
        <source>Das GIF konnte nicht kodiert werden.</source>
        <translation>The GIF could not be encoded.</translation>
    </message>
    <message>
        <source>Die Medienspuren konnten nicht vorbereitet werden. Bitte Quelldateien und Speicherplatz prüfen.</source>
        <translation>The media tracks could not be prepared. Please check the source files and the free disk space.</translation>
    </message>
    <message>
        <source>Das temporäre Verzeichnis für die Medienspuren ist nicht beschreibbar.</source>
        <translation>The temporary folder for the media tracks is not writable.</translation>
    </message>
    <message>
        <source>Die Medienspuren konnten nicht verarbeitet werden: %1</source>
        <translation>The media tracks could not be processed: %1</translation>
    </message>
    <message>
        <source>Der Videoton konnte nicht abgeschlossen werden.</source>
        <translation>The video&apos;s sound could not be finished.</translation>
    </message>
    <message>
        <source>Das Qt-Plattform-Plug-in „%1“ ist nicht installiert (vorhanden: %2).</source>
        <translation>The Qt platform plug-in “%1” is not installed (available: %2).</translation>
    </message>
    <message>
        <source>Orvanthelix ist bereits geöffnet, antwortet aber nicht.</source>
        <translation>Orvanthelix is already open but does not answer.</translation>
    </message>
    <message>
        <source>Orvanthelix ist bereits geöffnet und hat die Anfrage abgelehnt.</source>
        <translation>Orvanthelix is already open and refused the request.</translation>
    </message>
    <message>
        <source>Orvanthelix ist gerade beschäftigt (Aufnahme, Dialog oder eine andere Datei wird geöffnet). Bitte später noch einmal versuchen.</source>
        <translation>Orvanthelix is busy right now (a capture, a dialog or another file being opened). Please try again later.</translation>
    </message>
    <message>
        <source>Es wurde kein Dateiname angegeben.</source>
        <translation>No file name was given.</translation>
    </message>
    <message>
        <source>Der Dateipfad ist nicht vollständig: %1</source>
        <translation>The file path is not absolute: %1</translation>
    </message>
    <message>
        <source>Die Datei gibt es nicht: %1</source>
        <translation>The file does not exist: %1</translation>
    </message>
    <message>
        <source>Die Verknüpfungen der Datei bilden eine Schleife: %1</source>
        <translation>The file&apos;s symbolic links form a loop: %1</translation>
    </message>
    <message>
        <source>Das ist ein Ordner, keine Datei: %1</source>
        <translation>This is a folder, not a file: %1</translation>
    </message>
    <message>
        <source>Die Datei ist keine gewöhnliche Datei und wird nicht geöffnet: %1</source>
        <translation>The file is not a regular file and is not opened: %1</translation>
    </message>
    <message>
        <source>Die Datei ist nicht lesbar: %1</source>
        <translation>The file cannot be read: %1</translation>
    </message>
    <message>
        <source>Die isolierte Fensteraufnahme konnte nicht gestartet werden.</source>
        <translation>The isolated window capture could not be started.</translation>
    </message>
    <message>
        <source>Pfeil</source>
        <translation>Arrow</translation>
    </message>
    <message>
        <source>Linie</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Rechteck</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>Highlighter</translation>
    </message>
    <message>
        <source>Schwärzung</source>
        <translation>Redaction</translation>
    </message>
    <message>
        <source>Verpixelung</source>
        <translation>Pixelation</translation>
    </message>
    <message>
        <source>Schritt</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>Blur</source>
        <translation>Blur</translation>
    </message>
    <message>
        <source>Blur (smooth)</source>
        <translation>Blur (smooth)</translation>
    </message>
    <message>
        <source>Spotlight</source>
        <translation>Spotlight</translation>
    </message>
    <message>
        <source>Einblendung</source>
        <translation>Overlay</translation>
    </message>
</context>
<context>
    <name>SmokeTest</name>
    <message>
        <source>Smoke-Test: Der Editor zeigt kein Bild.</source>
        <translation>Smoke test: the editor shows no image.</translation>
    </message>
    <message>
        <source>Smoke-Test: Das Bild ist %1 × %2 Pixel groß statt 800 × 500.</source>
        <translation>Smoke test: the image is %1 × %2 pixels instead of 800 × 500.</translation>
    </message>
    <message>
        <source>Smoke-Test: Das Editorfenster ließ sich nicht abbilden.</source>
        <translation>Smoke test: the editor window could not be grabbed.</translation>
    </message>
    <message>
        <source>Smoke-Test: Das Projekt konnte nicht geschrieben werden: %1</source>
        <translation>Smoke test: the project could not be written: %1</translation>
    </message>
    <message>
        <source>Smoke-Test: Das Projekt konnte nicht gelesen werden: %1</source>
        <translation>Smoke test: the project could not be read: %1</translation>
    </message>
    <message>
        <source>Smoke-Test: Der PNG-Export ist fehlgeschlagen: %1</source>
        <translation>Smoke test: the PNG export failed: %1</translation>
    </message>
    <message>
        <source>Smoke-Test: Das exportierte Bild ist nicht 800 × 500 Pixel groß.</source>
        <translation>Smoke test: the exported image is not 800 × 500 pixels.</translation>
    </message>
    <message>
        <source>Smoke-Test: Der temporäre Ordner konnte nicht angelegt werden.</source>
        <translation>Smoke test: the temporary folder could not be created.</translation>
    </message>
</context>
<context>
    <name>VideoPresentation</name>
    <message>
        <source>Ungültige Videodarstellung oder Cursorgröße.</source>
        <translation>Invalid video presentation or cursor size.</translation>
    </message>
    <message>
        <source>Das Hintergrundbild ist zu groß für das Videoprojekt (maximal 2 MiB als PNG).</source>
        <translation>The background image is too large for the video project (at most 2 MiB as PNG).</translation>
    </message>
    <message>
        <source>Ungültiger oder überlappender Video-Zoombereich.</source>
        <translation>Invalid or overlapping video zoom section.</translation>
    </message>
    <message>
        <source>Ungültige gespeicherte Videodarstellung.</source>
        <translation>Invalid saved video presentation.</translation>
    </message>
</context>
<context>
    <name>VideoWebcamStyle</name>
    <message>
        <source>Ungültige Webcam-Position, Form oder Bildausschnitt.</source>
        <translation>Invalid webcam position, shape or crop.</translation>
    </message>
</context>
<context>
    <name>WindowsPlatform</name>
    <message>
        <source>Die Aufnahmefläche konnte nicht eingabetransparent dargestellt werden.</source>
        <translation>The capture surface could not be shown as transparent to input.</translation>
    </message>
    <message>
        <source>Die transparente Aufnahmefläche ist nicht verfügbar.</source>
        <translation>The transparent capture surface is not available.</translation>
    </message>
    <message>
        <source>Die Monitoranordnung hat sich während der Aufnahme geändert. Bitte erneut aufnehmen.</source>
        <translation>The monitor arrangement changed during the capture. Please capture again.</translation>
    </message>
    <message>
        <source>Der Desktop überschreitet die Aufnahmegrößengrenze.</source>
        <translation>The desktop exceeds the capture size limit.</translation>
    </message>
    <message>
        <source>Für die Desktopaufnahme ist nicht genügend Speicher verfügbar.</source>
        <translation>Not enough memory is available for the desktop capture.</translation>
    </message>
    <message>
        <source>Der Monitor für das Aufnahmepanel ist nicht verfügbar.</source>
        <translation>The monitor for the capture panel is not available.</translation>
    </message>
    <message>
        <source>Ein Tastenkürzel ist ungültig oder bereits belegt. Es wurden keine fremden Kürzel geändert.</source>
        <translation>A shortcut is invalid or already in use. No other program&apos;s shortcuts were changed.</translation>
    </message>
    <message>
        <source>Der vorhandene Orvanthelix-Autostarteintrag verweist auf einen anderen Programmstand.</source>
        <translation>The existing Orvanthelix autostart entry points to a different installation of the program.</translation>
    </message>
    <message>
        <source>Neue Aufnahme</source>
        <translation>New capture</translation>
    </message>
    <message>
        <source>Editor zeigen / Aufnahme abbrechen</source>
        <translation>Show editor / cancel capture</translation>
    </message>
    <message>
        <source>Die neuen Kürzel sind nicht verfügbar. Die bisherigen Kürzel wurden nach Möglichkeit wiederhergestellt.</source>
        <translation>The new shortcuts are not available. The previous shortcuts were restored where possible.</translation>
    </message>
    <message>
        <source>Firefox stellt die vorherige Scrollposition gerundet wieder her; eine Abweichung von bis zu %1 Bildpunkten ist möglich.</source>
        <translation>Firefox restores the previous scroll position rounded; it may differ by up to %1 pixels.</translation>
    </message>
    <message>
        <source>Das angeheftete Fenster kann auf diesem Desktop nicht im Vordergrund gehalten werden.</source>
        <translation>This desktop cannot keep the pinned window in the foreground.</translation>
    </message>
    <message>
        <source>Die Monitorgeometrie ist nicht eindeutig verfügbar.</source>
        <translation>The monitor geometry cannot be determined unambiguously.</translation>
    </message>
    <message>
        <source>Die Aufnahmefläche ist nicht verfügbar.</source>
        <translation>The capture surface is not available.</translation>
    </message>
    <message>
        <source>Die sichtbaren Bildschirmpixel konnten nicht gelesen werden.</source>
        <translation>The visible screen pixels could not be read.</translation>
    </message>
    <message>
        <source>Der benutzerbezogene Autostart konnte nicht gespeichert werden.</source>
        <translation>The per-user autostart could not be saved.</translation>
    </message>
    <message>
        <source>Die zugeordnete Anwendung wird erkannt. Website-Erkennung ist noch nicht verfügbar; Website-Angaben bleiben leer.</source>
        <translation>The associated application is detected. Website detection is not available yet; website details stay empty.</translation>
    </message>
    <message>
        <source>Die Anwendungsauswahl wurde abgebrochen oder konnte nicht geöffnet werden.</source>
        <translation>The application chooser was cancelled or could not be opened.</translation>
    </message>
    <message>
        <source>Globale Tastenkürzel</source>
        <translation>Global shortcuts</translation>
    </message>
    <message>
        <source>Globale Tastenkürzel sind aktiv.</source>
        <translation>Global shortcuts are active.</translation>
    </message>
    <message>
        <source>Kein eindeutiger zugänglicher Scrollbereich verfügbar.</source>
        <translation>No unique accessible scrolling area is available.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::AboutBox</name>
    <message>
        <source>Über Orvanthelix</source>
        <translation>About Orvanthelix</translation>
    </message>
    <message>
        <source>Screenshot- und Videoaufnahme mit Bildbearbeitung.</source>
        <translation>Screenshot and video capture with image editing.</translation>
    </message>
    <message>
        <source>Alle Rechte vorbehalten.</source>
        <translation>All rights reserved.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>orvanthelix::AnchoredScrollLoop</name>
    <message>
        <source>Scrollaufnahme wegen geändertem, verdecktem oder instabilem Inhalt abgebrochen.</source>
        <translation>Scrolling capture stopped because the content changed, was covered or was unstable.</translation>
    </message>
    <message>
        <source>Die Seite wird vor der Scrollaufnahme vollständig geladen …</source>
        <translation>The page is being loaded completely before the scrolling capture …</translation>
    </message>
    <message>
        <source>Oberer Bildanker aufgenommen. Unterer Bildanker wird vorbereitet …</source>
        <translation>Top anchor captured. Preparing the bottom anchor …</translation>
    </message>
    <message>
        <source>Der Seiteninhalt hat sich während der Scrollaufnahme verändert.</source>
        <translation>The page content changed during the scrolling capture.</translation>
    </message>
    <message>
        <source>Scrollaufnahme: %1 Teilbilder · %2 Pixel hoch</source>
        <translation>Scrolling capture: %1 partial images · %2 pixels high</translation>
    </message>
    <message>
        <source>Unvollständige Scrollaufnahme: Der bereits aufgenommene Bereich wurde übernommen. %1</source>
        <translation>Incomplete scrolling capture: the part captured so far was kept. %1</translation>
    </message>
    <message>
        <source>Die ursprüngliche Scrollposition konnte nicht bestätigt wiederhergestellt werden.</source>
        <translation>The original scroll position could not be restored with certainty.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::ArchiveBar</name>
    <message>
        <source>Archiv ▴</source>
        <translation>Archive ▴</translation>
    </message>
    <message>
        <source>Archiv ▾</source>
        <translation>Archive ▾</translation>
    </message>
    <message>
        <source>Archiv: %1</source>
        <translation>Archive: %1</translation>
    </message>
    <message>
        <source> · %1 ausgewählt · %2</source>
        <translation> · %1 selected · %2</translation>
    </message>
    <message>
        <source>Ausgewählte Archivaufnahmen löschen (Entf)</source>
        <translation>Delete selected archive captures (Del)</translation>
    </message>
    <message>
        <source>%1 ausgewählte Archivaufnahmen löschen (Entf)</source>
        <translation>Delete %1 selected archive captures (Del)</translation>
    </message>
    <message>
        <source>Zurück zum Editor</source>
        <translation>Back to the editor</translation>
    </message>
    <message>
        <source>Alle Aufnahmen …</source>
        <translation>All captures …</translation>
    </message>
</context>
<context>
    <name>orvanthelix::ArchiveLink</name>
    <message>
        <source>Aufnahme wird im Archiv gespeichert …</source>
        <translation>Saving the capture to the archive …</translation>
    </message>
    <message>
        <source>Aufnahme und Bearbeitungen im Archiv gespeichert.</source>
        <translation>Capture and edits saved to the archive.</translation>
    </message>
    <message>
        <source>Archivspeicherung fehlgeschlagen: %1</source>
        <translation>Saving to the archive failed: %1</translation>
    </message>
    <message>
        <source>Archivspeicherung fehlgeschlagen: %1
Über ‚Im Archiv speichern‘ erneut versuchen oder das Bild über ‚Projekt speichern unter‘ sichern.</source>
        <translation>Saving to the archive failed: %1
Try again with ‘Save to archive’ or keep the image with ‘Save project as’.</translation>
    </message>
    <message>
        <source>Archivspeicherung fehlgeschlagen: %1
Bitte das Bild bei Bedarf über ‚Projekt speichern unter‘ sichern.</source>
        <translation>Saving to the archive failed: %1
If needed, keep the image with ‘Save project as’.</translation>
    </message>
    <message>
        <source>Archivdatei löschen</source>
        <translation>Delete archive file</translation>
    </message>
    <message>
        <source>Diese Archivdatei endgültig löschen?</source>
        <translation>Delete this archive file permanently?</translation>
    </message>
    <message>
        <source>Die laufende Archivspeicherung wird vor dem Löschen abgeschlossen …</source>
        <translation>The running archive save is finished before deleting …</translation>
    </message>
    <message>
        <source>Das aktuelle Bild hat sich geändert. Es wurde nichts gelöscht.</source>
        <translation>The current image has changed. Nothing was deleted.</translation>
    </message>
    <message>
        <source>Aufnahme konnte nicht gelöscht werden: %1
Das Bild bleibt im Editor.</source>
        <translation>The capture could not be deleted: %1
The image stays in the editor.</translation>
    </message>
    <message>
        <source>Bild verworfen. Gespeicherte Dateien bleiben erhalten.</source>
        <translation>Image discarded. Saved files are kept.</translation>
    </message>
    <message>
        <source>Aufnahme aus dem Archiv gelöscht. Editor geleert.</source>
        <translation>Capture deleted from the archive. Editor cleared.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::ArchiveWorkingCopies</name>
    <message>
        <source>Höchstens %1 Aufnahmen können gleichzeitig geöffnet werden.</source>
        <translation>At most %1 captures can be opened at once.</translation>
    </message>
    <message>
        <source>Öffnen mit ist auf diesem System nicht verfügbar.</source>
        <translation>Open with is not available on this system.</translation>
    </message>
    <message>
        <source>Arbeitskopien konnten nicht angelegt werden.</source>
        <translation>Working copies could not be created.</translation>
    </message>
    <message>
        <source>Arbeitskopie konnte nicht erstellt werden.</source>
        <translation>The working copy could not be created.</translation>
    </message>
    <message>
        <source>Arbeitskopien geöffnet; Archivoriginale bleiben erhalten.</source>
        <translation>Working copies opened; the archive originals are kept.</translation>
    </message>
    <message>
        <source>Eine ausgewählte Datei ist nicht mehr verfügbar.</source>
        <translation>A selected file is no longer available.</translation>
    </message>
    <message>
        <source>Videokopie konnte nicht erstellt werden.</source>
        <translation>The video copy could not be created.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::AutomaticClipboard</name>
    <message>
        <source>Fertiges Bild in die Zwischenablage kopiert.</source>
        <translation>Finished image copied to the clipboard.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::BackgroundPanel</name>
    <message>
        <source>Abendlicht</source>
        <translation>Evening light</translation>
    </message>
    <message>
        <source>Ozean</source>
        <translation>Ocean</translation>
    </message>
    <message>
        <source>Lavendel</source>
        <translation>Lavender</translation>
    </message>
    <message>
        <source>Morgenrot</source>
        <translation>Daybreak</translation>
    </message>
    <message>
        <source>Nordlicht</source>
        <translation>Northern lights</translation>
    </message>
    <message>
        <source>Pfirsich</source>
        <translation>Peach</translation>
    </message>
    <message>
        <source>Mitternacht</source>
        <translation>Midnight</translation>
    </message>
    <message>
        <source>Eisblau</source>
        <translation>Ice blue</translation>
    </message>
    <message>
        <source>Sand</source>
        <translation>Sand</translation>
    </message>
    <message>
        <source>Wald</source>
        <translation>Forest</translation>
    </message>
    <message>
        <source>Beere</source>
        <translation>Berry</translation>
    </message>
    <message>
        <source>Graphit</source>
        <translation>Graphite</translation>
    </message>
    <message>
        <source>Sonnenaufgang</source>
        <translation>Sunrise</translation>
    </message>
    <message>
        <source>Polarlicht</source>
        <translation>Aurora</translation>
    </message>
    <message>
        <source>Lagune</source>
        <translation>Lagoon</translation>
    </message>
    <message>
        <source>Flieder</source>
        <translation>Lilac</translation>
    </message>
    <message>
        <source>Koralle</source>
        <translation>Coral</translation>
    </message>
    <message>
        <source>Smaragd</source>
        <translation>Emerald</translation>
    </message>
    <message>
        <source>Dämmerung</source>
        <translation>Twilight</translation>
    </message>
    <message>
        <source>Regenbogen</source>
        <translation>Rainbow</translation>
    </message>
    <message>
        <source>Diese Hintergrundgröße ist für die Aufnahme zu groß. Bitte kleinere Werte wählen.</source>
        <translation>This background size is too large for the capture. Please choose smaller values.</translation>
    </message>
    <message>
        <source>Hintergrundfarbe</source>
        <translation>Background colour</translation>
    </message>
    <message>
        <source>Hintergrundbild öffnen</source>
        <translation>Open background image</translation>
    </message>
    <message>
        <source>Das Hintergrundbild ist ungültig oder zu groß (höchstens 64 Millionen Pixel).</source>
        <translation>The background image is invalid or too large (at most 64 million pixels).</translation>
    </message>
    <message>
        <source>Das Hintergrundbild konnte nicht geöffnet werden.</source>
        <translation>The background image could not be opened.</translation>
    </message>
    <message>
        <source>Das Hintergrundbild konnte nicht übernommen werden.</source>
        <translation>The background image could not be applied.</translation>
    </message>
    <message>
        <source>Oben links</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>Oben mittig</source>
        <translation>Top centre</translation>
    </message>
    <message>
        <source>Oben rechts</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>Mittig links</source>
        <translation>Centre left</translation>
    </message>
    <message>
        <source>Zentriert</source>
        <translation>Centred</translation>
    </message>
    <message>
        <source>Mittig rechts</source>
        <translation>Centre right</translation>
    </message>
    <message>
        <source>Unten links</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>Unten mittig</source>
        <translation>Bottom centre</translation>
    </message>
    <message>
        <source>Unten rechts</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source>Schwarz</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>Weiß</source>
        <translation>White</translation>
    </message>
    <message>
        <source>Rot</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Gelb</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Grün</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Blau</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Violett</source>
        <translation>Violet</translation>
    </message>
    <message>
        <source>Dunkelgrau</source>
        <translation>Dark grey</translation>
    </message>
    <message>
        <source>Grau</source>
        <translation>Grey</translation>
    </message>
    <message>
        <source>Rosa</source>
        <translation>Pink</translation>
    </message>
    <message>
        <source>Hellorange</source>
        <translation>Light orange</translation>
    </message>
    <message>
        <source>Hellgelb</source>
        <translation>Light yellow</translation>
    </message>
    <message>
        <source>Hellgrün</source>
        <translation>Light green</translation>
    </message>
    <message>
        <source>Hellblau</source>
        <translation>Light blue</translation>
    </message>
    <message>
        <source>Hellviolett</source>
        <translation>Light violet</translation>
    </message>
    <message>
        <source>Hintergrund</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Presets</translation>
    </message>
    <message>
        <source>Gespeicherten Hintergrund mit allen Einstellungen laden.</source>
        <translation>Load a saved background with all its settings.</translation>
    </message>
    <message>
        <source>Hintergrund-Presets</source>
        <translation>Background presets</translation>
    </message>
    <message>
        <source>Aktuellen Hintergrund als Preset speichern …</source>
        <translation>Save the current background as a preset…</translation>
    </message>
    <message>
        <source>Ausgewähltes Preset löschen; die aktuelle Gestaltung bleibt erhalten.</source>
        <translation>Delete the selected preset; the current design is kept.</translation>
    </message>
    <message>
        <source>Ohne Hintergrund</source>
        <translation>No background</translation>
    </message>
    <message>
        <source>Hintergrund entfernen und die ursprünglichen Bildmaße wiederherstellen.</source>
        <translation>Remove the background and restore the original image dimensions.</translation>
    </message>
    <message>
        <source>Farbverläufe</source>
        <translation>Gradients</translation>
    </message>
    <message>
        <source>Einfarbig</source>
        <translation>Solid colours</translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation>Transparent</translation>
    </message>
    <message>
        <source>Den Außenbereich transparent lassen; PNG erhält die Transparenz.</source>
        <translation>Leave the outer area transparent; PNG keeps the transparency.</translation>
    </message>
    <message>
        <source>Eigene Farbe …</source>
        <translation>Custom colour…</translation>
    </message>
    <message>
        <source>Eine eigene Hintergrundfarbe auswählen.</source>
        <translation>Choose a custom background colour.</translation>
    </message>
    <message>
        <source>Bildhintergrund</source>
        <translation>Image background</translation>
    </message>
    <message>
        <source>Eigenes Bild öffnen …</source>
        <translation>Open custom image…</translation>
    </message>
    <message>
        <source>Ein Bild lokal öffnen. Es wird im Orvanthelix-Projekt eingebettet.</source>
        <translation>Open a local image. It is embedded in the Orvanthelix project.</translation>
    </message>
    <message>
        <source>Eigenes Bild weichzeichnen</source>
        <translation>Blur custom image</translation>
    </message>
    <message>
        <source>Das ausgewählte Hintergrundbild weichzeichnen.</source>
        <translation>Blur the selected background image.</translation>
    </message>
    <message>
        <source>Aufnahme weichzeichnen</source>
        <translation>Blur the capture</translation>
    </message>
    <message>
        <source>Die sichtbare, bearbeitete Aufnahme als weichgezeichneten Hintergrund verwenden.</source>
        <translation>Use the visible, edited capture as a blurred background.</translation>
    </message>
    <message>
        <source>Außenabstand</source>
        <translation>Padding</translation>
    </message>
    <message>
        <source> px</source>
        <translation> px</translation>
    </message>
    <message>
        <source>Außenabstand bei zentrierter Ausrichtung. Randpositionen verschieben die Aufnahme bündig an die Bildkante.</source>
        <translation>Padding when centred. Edge positions move the capture flush against the image edge.</translation>
    </message>
    <message>
        <source>Schatten</source>
        <translation>Shadow</translation>
    </message>
    <message>
        <source> %</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Stärke des weichen Schattens unter der Aufnahme.</source>
        <translation>Strength of the soft shadow beneath the capture.</translation>
    </message>
    <message>
        <source>Ecken</source>
        <translation>Corners</translation>
    </message>
    <message>
        <source>Rundung der Aufnahme. Vorhandene transparente Bereiche bleiben erhalten.</source>
        <translation>Rounding of the capture’s corners. Existing transparent areas are kept.</translation>
    </message>
    <message>
        <source>Die Aufnahme verschieben. Überstehende Teile werden nur in der Ausgabe abgeschnitten.</source>
        <translation>Move the capture. Parts that stick out are cut off only in the output.</translation>
    </message>
    <message>
        <source>Verschiebung X</source>
        <translation>Offset X</translation>
    </message>
    <message>
        <source>Verschiebung Y</source>
        <translation>Offset Y</translation>
    </message>
    <message>
        <source>Horizontal zentrieren</source>
        <translation>Centre horizontally</translation>
    </message>
    <message>
        <source>Vertikal zentrieren</source>
        <translation>Centre vertically</translation>
    </message>
    <message>
        <source>Ausrichtung</source>
        <translation>Alignment</translation>
    </message>
    <message>
        <source>Seitenverhältnis</source>
        <translation>Aspect ratio</translation>
    </message>
    <message>
        <source>Das Format des fertigen Bildes. Die Aufnahme wird vollständig erhalten.</source>
        <translation>The format of the finished image. The capture is kept in full.</translation>
    </message>
    <message>
        <source>%1:%2</source>
        <translation>%1:%2</translation>
    </message>
    <message>
        <source>Automatisch</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Eigenes Bild ersetzen …</source>
        <translation>Replace custom image…</translation>
    </message>
    <message>
        <source>Die gespeicherten Presets konnten nicht gelesen werden. Die Datei bleibt unverändert.</source>
        <translation>The saved presets could not be read. The file is left unchanged.</translation>
    </message>
    <message>
        <source>Eigene Einstellung</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Dieses Preset ist nicht mehr vorhanden.</source>
        <translation>This preset no longer exists.</translation>
    </message>
    <message>
        <source>Dieses Preset ist ungültig und wurde nicht angewendet.</source>
        <translation>This preset is invalid and was not applied.</translation>
    </message>
    <message>
        <source>Bitte einen Preset-Namen mit 1 bis 80 Zeichen eingeben.</source>
        <translation>Please enter a preset name of 1 to 80 characters.</translation>
    </message>
    <message>
        <source>Das Hintergrundbild konnte nicht im Preset gespeichert werden.</source>
        <translation>The background image could not be saved in the preset.</translation>
    </message>
    <message>
        <source>Das Preset konnte nicht gespeichert werden.</source>
        <translation>The preset could not be saved.</translation>
    </message>
    <message>
        <source>Die Presets werden gerade geändert. Bitte erneut versuchen.</source>
        <translation>The presets are being changed right now. Please try again.</translation>
    </message>
    <message>
        <source>Es können höchstens 32 Presets gespeichert werden.</source>
        <translation>At most 32 presets can be saved.</translation>
    </message>
    <message>
        <source>Das Preset konnte nicht gespeichert werden (höchstens 128 MB insgesamt).</source>
        <translation>The preset could not be saved (at most 128 MB in total).</translation>
    </message>
    <message>
        <source>Das Preset konnte nicht gelöscht werden.</source>
        <translation>The preset could not be deleted.</translation>
    </message>
    <message>
        <source>Hintergrund-Preset speichern</source>
        <translation>Save background preset</translation>
    </message>
    <message>
        <source>Name (bestehender Name ersetzt das Preset)</source>
        <translation>Name (an existing name replaces that preset)</translation>
    </message>
    <message>
        <source>Bilder (*.png *.jpg *.jpeg)</source>
        <translation>Images (*.png *.jpg *.jpeg)</translation>
    </message>
</context>
<context>
    <name>orvanthelix::CaptureArchive</name>
    <message>
        <source>Der Eintrag gehört nicht zu diesem Aufnahmearchiv.</source>
        <translation>The entry does not belong to this capture archive.</translation>
    </message>
    <message>
        <source>Eine veraltete Bearbeitung wurde nicht über die neuere Archivfassung geschrieben.</source>
        <translation>An outdated edit was not written over the newer archive version.</translation>
    </message>
    <message>
        <source>Die Aufnahme wurde gespeichert, ihre Herkunft konnte nicht gespeichert werden.</source>
        <translation>The capture was saved, but its origin could not be saved.</translation>
    </message>
    <message>
        <source>Kein verwalteter Archiveintrag.</source>
        <translation>Not a managed archive entry.</translation>
    </message>
    <message>
        <source>Diese Aufnahme wird noch gespeichert. Bitte kurz warten.</source>
        <translation>This capture is still being saved. Please wait a moment.</translation>
    </message>
    <message>
        <source>Die Archivmetadaten sind nicht sicher löschbar.</source>
        <translation>The archive metadata cannot be deleted safely.</translation>
    </message>
    <message>
        <source>Der Archiveintrag ist nicht sicher löschbar.</source>
        <translation>The archive entry cannot be deleted safely.</translation>
    </message>
    <message>
        <source>Die Archivdatei konnte nicht gelöscht werden.</source>
        <translation>The archive file could not be deleted.</translation>
    </message>
    <message>
        <source>Die Aufnahme wurde gelöscht, ihr Vorschaubild konnte nicht gelöscht werden.</source>
        <translation>The capture was deleted, but its thumbnail could not be deleted.</translation>
    </message>
    <message>
        <source>Die Aufnahme wurde gelöscht, ihre Archivmetadaten konnten nicht gelöscht werden.</source>
        <translation>The capture was deleted, but its archive metadata could not be deleted.</translation>
    </message>
    <message>
        <source>Der Videoeintrag enthält unverwaltete oder verknüpfte Dateien und wurde nicht gelöscht.</source>
        <translation>The video entry contains unmanaged or linked files and was not deleted.</translation>
    </message>
    <message>
        <source>Eine private Archivdatei konnte nicht gelöscht werden.</source>
        <translation>A private archive file could not be deleted.</translation>
    </message>
    <message>
        <source>Der leere Videoarchivordner konnte nicht entfernt werden.</source>
        <translation>The empty video archive folder could not be removed.</translation>
    </message>
    <message>
        <source>Bitte höchstens 64 Tags mit jeweils maximal 128 Zeichen ohne Steuerzeichen verwenden.</source>
        <translation>Please use at most 64 tags of up to 128 characters each, without control characters.</translation>
    </message>
    <message>
        <source>Das private Archiv ist nicht sicher verfügbar.</source>
        <translation>The private archive is not safely available.</translation>
    </message>
    <message>
        <source>Die Auswahl enthält eine nicht verfügbare Archivdatei.</source>
        <translation>The selection contains an archive file that is not available.</translation>
    </message>
    <message>
        <source>Verknüpfte oder ungültige Archivmetadaten werden nicht überschrieben.</source>
        <translation>Linked or invalid archive metadata is not overwritten.</translation>
    </message>
    <message>
        <source>Vorhandene Archivmetadaten sind beschädigt oder haben eine unbekannte Version.</source>
        <translation>Existing archive metadata is damaged or has an unknown version.</translation>
    </message>
    <message>
        <source>Die Archivmetadaten sind zu groß.</source>
        <translation>The archive metadata is too large.</translation>
    </message>
    <message>
        <source>Die Tags konnten nicht vollständig gespeichert werden. Bitte die Auswahl prüfen.</source>
        <translation>The tags could not all be saved. Please check the selection.</translation>
    </message>
    <message>
        <source>Der Videoeintrag kann gerade nicht im Archiv gespeichert werden.</source>
        <translation>The video entry cannot be saved in the archive right now.</translation>
    </message>
    <message>
        <source>Kein gespeicherter oder gerade importierter Videoeintrag im Archiv.</source>
        <translation>No saved or currently importing video entry in the archive.</translation>
    </message>
    <message>
        <source>Die Videobearbeitung konnte nicht sicher gelesen werden.</source>
        <translation>The video edit could not be read safely.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::CaptureArchiveDialog</name>
    <message>
        <source>Alle Dateien</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>Nur Bilder</source>
        <translation>Images only</translation>
    </message>
    <message>
        <source>Nur Videos</source>
        <translation>Videos only</translation>
    </message>
    <message>
        <source>Schrittfolgen</source>
        <translation>Step sequences</translation>
    </message>
    <message>
        <source>Nur als Schrittfolge gekennzeichnete Aufnahmen; nummerierte Bildmarkierungen allein sind keine Schrittfolge.</source>
        <translation>Only captures marked as a step sequence; numbered image markers alone are no step sequence.</translation>
    </message>
    <message>
        <source>Schrittfolgen werden derzeit nicht automatisch erfasst.</source>
        <translation>Step sequences are not recorded automatically at the moment.</translation>
    </message>
    <message>
        <source>Nicht erfasst</source>
        <translation>Not recorded</translation>
    </message>
    <message>
        <source>Anwendungen</source>
        <translation>Applications</translation>
    </message>
    <message>
        <source>Websites</source>
        <translation>Websites</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Ohne Tags</source>
        <translation>Without tags</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Bild</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Aufnahme wird gespeichert …</source>
        <translation>Saving capture …</translation>
    </message>
    <message>
        <source>Noch keine Aufnahmen im Archiv.</source>
        <translation>No captures in the archive yet.</translation>
    </message>
    <message>
        <source>Keine Dateien für diesen Filter gefunden.</source>
        <translation>No files found for this filter.</translation>
    </message>
    <message>
        <source>%1 von %2 Dateien · Strg/Umschalt für Mehrfachauswahl</source>
        <translation>%1 of %2 files · Ctrl/Shift to select several</translation>
    </message>
    <message>
        <source>%1 Dateien · %2 im Archiv</source>
        <translation>%1 files · %2 in the archive</translation>
    </message>
    <message>
        <source>Keine</source>
        <translation>None</translation>
    </message>
    <message>
        <source>%1
Typ: %2
Erstellt: %3
Speicherbedarf: %4
Datei: %5
Tags: %6
Anwendung: %7
Website: %8</source>
        <translation>%1
Type: %2
Created: %3
Storage used: %4
File: %5
Tags: %6
Application: %7
Website: %8</translation>
    </message>
    <message>
        <source>Bildprojekt</source>
        <translation>Image project</translation>
    </message>
    <message>
        <source>
Dauer: %1 s</source>
        <translation>
Duration: %1 s</translation>
    </message>
    <message>
        <source>Archivierte Bilder und Videos</source>
        <translation>Archived images and videos</translation>
    </message>
    <message>
        <source>Zurück zum Editor</source>
        <translation>Back to the editor</translation>
    </message>
    <message>
        <source>Zur bisherigen Bearbeitung zurückkehren. Dokument und Rückgängig-Verlauf bleiben erhalten.</source>
        <translation>Return to the previous editing. The document and its undo history are kept.</translation>
    </message>
    <message>
        <source>Archiv</source>
        <translation>Archive</translation>
    </message>
    <message>
        <source>Im Editor öffnen</source>
        <translation>Open in editor</translation>
    </message>
    <message>
        <source>Die ausgewählte Aufnahme im Editor öffnen (Enter).</source>
        <translation>Open the selected capture in the editor (Enter).</translation>
    </message>
    <message>
        <source>Eigenschaften</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>Datum, Dateigröße und verfügbare Herkunft der ausgewählten Aufnahme anzeigen.</source>
        <translation>Show the date, file size and known origin of the selected capture.</translation>
    </message>
    <message>
        <source>Tags bearbeiten</source>
        <translation>Edit tags</translation>
    </message>
    <message>
        <source>Vorhandene Tags auswählen oder neue Tags für die ausgewählten Aufnahmen anlegen.</source>
        <translation>Choose existing tags or create new tags for the selected captures.</translation>
    </message>
    <message>
        <source>Öffnen mit …</source>
        <translation>Open with …</translation>
    </message>
    <message>
        <source>Eine Arbeitskopie der ausgewählten Aufnahmen mit einer anderen Anwendung öffnen. Die Archivoriginale bleiben erhalten.</source>
        <translation>Open a working copy of the selected captures with another application. The archive originals are kept.</translation>
    </message>
    <message>
        <source>Auswahl löschen</source>
        <translation>Delete selection</translation>
    </message>
    <message>
        <source>Die ausgewählten Dateien aus dem Orvanthelix-Archiv löschen (Entf). Externe Originaldateien bleiben erhalten.</source>
        <translation>Delete the selected files from the Orvanthelix archive (Del). External original files are kept.</translation>
    </message>
    <message>
        <source>Diese Aufnahme ist nicht mehr sicher verfügbar.</source>
        <translation>This capture is no longer safely available.</translation>
    </message>
    <message>
        <source>Archivdateien löschen</source>
        <translation>Delete archive files</translation>
    </message>
    <message>
        <source>%1 ausgewählte Archivdateien endgültig löschen?</source>
        <translation>Delete %1 selected archive files permanently?</translation>
    </message>
    <message>
        <source>Tags bearbeiten …</source>
        <translation>Edit tags …</translation>
    </message>
    <message>
        <source>Ausgewählte löschen (%1)</source>
        <translation>Delete selected (%1)</translation>
    </message>
    <message>
        <source>Archiv filtern</source>
        <translation>Filter archive</translation>
    </message>
    <message>
        <source>Archiv durchsuchen …</source>
        <translation>Search the archive …</translation>
    </message>
    <message>
        <source>Archiv durchsuchen</source>
        <translation>Search the archive</translation>
    </message>
    <message>
        <source>Archivfilter</source>
        <translation>Archive filters</translation>
    </message>
    <message>
        <source>Strg / Umschalt: mehrere wählen
Doppelklick: im Editor öffnen</source>
        <translation>Ctrl / Shift: select several
Double-click: open in the editor</translation>
    </message>
    <message>
        <source>Dateieigenschaften</source>
        <translation>File properties</translation>
    </message>
</context>
<context>
    <name>orvanthelix::CaptureArchiveStrip</name>
    <message>
        <source>Zuletzt gespeicherte Bilder und Videos</source>
        <translation>Recently saved images and videos</translation>
    </message>
    <message>
        <source>%1 · %2
Doppelklick: Aufnahme im Editor öffnen
Strg/Umschalt: mehrere wählen · Entf: Auswahl löschen</source>
        <translation>%1 · %2
Double-click: open the capture in the editor
Ctrl/Shift: select several · Del: delete the selection</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Bild</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Noch keine Aufnahmen im Archiv.</source>
        <translation>No captures in the archive yet.</translation>
    </message>
    <message>
        <source>Diese Aufnahme ist nicht mehr sicher verfügbar.</source>
        <translation>This capture is no longer safely available.</translation>
    </message>
    <message>
        <source>Ausgewählte löschen (%1)</source>
        <translation>Delete selected (%1)</translation>
    </message>
    <message>
        <source>Archivdateien löschen</source>
        <translation>Delete archive files</translation>
    </message>
    <message>
        <source>%1 ausgewählte Archivdateien endgültig löschen?</source>
        <translation>Delete %1 selected archive files permanently?</translation>
    </message>
</context>
<context>
    <name>orvanthelix::CaptureFlow</name>
    <message>
        <source>Bitte zuerst den Gaming-Modus beenden.</source>
        <translation>Please end gaming mode first.</translation>
    </message>
    <message>
        <source>Dieses Auswahlwerkzeug ist auf diesem System nicht verfügbar.</source>
        <translation>This selection tool is not available on this system.</translation>
    </message>
    <message>
        <source>Der gewählte Aufnahmemodus ist nicht verfügbar. Bitte erneut prüfen oder die Systemauswahl wählen.</source>
        <translation>The chosen capture mode is not available. Please check again or choose the system picker.</translation>
    </message>
    <message>
        <source>Aufnahme in %1 Sekunden …</source>
        <translation>Capturing in %1 seconds …</translation>
    </message>
    <message>
        <source>Orvanthelix wird für die Aufnahme ausgeblendet …</source>
        <translation>Hiding Orvanthelix for the capture …</translation>
    </message>
    <message>
        <source>Die Videovorschau konnte nicht für die Aufnahme vorbereitet werden. Bitte erneut versuchen.</source>
        <translation>The video preview could not be prepared for the capture. Please try again.</translation>
    </message>
    <message>
        <source>Video aufgenommen; der Filmstreifen-Editor wird geöffnet …</source>
        <translation>Video recorded; opening the filmstrip editor …</translation>
    </message>
    <message>
        <source>Video aufgenommen: %1. Das bisherige Video bleibt geöffnet.</source>
        <translation>Video recorded: %1. The previous video stays open.</translation>
    </message>
    <message>
        <source>Aufnahme auswählen oder mit Esc abbrechen.</source>
        <translation>Choose what to capture or press Esc to cancel.</translation>
    </message>
    <message>
        <source>Countdown abgebrochen.</source>
        <translation>Countdown cancelled.</translation>
    </message>
    <message>
        <source>Aufnahme vor der Systemauswahl abgebrochen.</source>
        <translation>Capture cancelled before the system picker.</translation>
    </message>
    <message>
        <source>Klicken: Fenster wählen · Ziehen: Bereich wählen · Aufnahme im Auswahlpanel bestätigen.</source>
        <translation>Click: choose a window · Drag: choose an area · Confirm the capture in the selection panel.</translation>
    </message>
    <message>
        <source>Bereich aufziehen, Rahmen anpassen und Aufnahme im Auswahlpanel bestätigen. Esc bricht ab.</source>
        <translation>Drag an area, adjust the frame and confirm the capture in the selection panel. Esc cancels.</translation>
    </message>
    <message>
        <source>Die Systemauswahl bestimmt die verfügbaren Aufnahmeziele.</source>
        <translation>The system picker determines the available capture targets.</translation>
    </message>
    <message>
        <source>Farbe %1 in die Zwischenablage kopiert.</source>
        <translation>Colour %1 copied to the clipboard.</translation>
    </message>
    <message>
        <source>Fertiges Bild in die Zwischenablage kopiert.</source>
        <translation>Finished image copied to the clipboard.</translation>
    </message>
    <message>
        <source>Farbauswahl abgebrochen.</source>
        <translation>Colour pick cancelled.</translation>
    </message>
    <message>
        <source>Aufnahme abgebrochen. Das bisherige Bild bleibt erhalten.</source>
        <translation>Capture cancelled. The previous image is kept.</translation>
    </message>
    <message>
        <source>Farbauswahl fehlgeschlagen: %1</source>
        <translation>Colour pick failed: %1</translation>
    </message>
    <message>
        <source>Keine gültige Farbe empfangen.</source>
        <translation>No valid colour received.</translation>
    </message>
    <message>
        <source>Aufnahme fehlgeschlagen: %1
Das bisherige Bild bleibt erhalten. Du kannst die Aufnahme erneut starten.</source>
        <translation>Capture failed: %1
The previous image is kept. You can start the capture again.</translation>
    </message>
    <message>
        <source>Kein gültiges Bild empfangen.</source>
        <translation>No valid image received.</translation>
    </message>
    <message>
        <source>Auswahl fehlgeschlagen.</source>
        <translation>Selection failed.</translation>
    </message>
    <message>
        <source>%1 × %2 px</source>
        <translation>%1 × %2 px</translation>
    </message>
    <message>
        <source>Maße %1 in die Zwischenablage kopiert.</source>
        <translation>Size %1 copied to the clipboard.</translation>
    </message>
    <message>
        <source>Die Auswahl konnte nicht ausgewertet werden.</source>
        <translation>The selection could not be evaluated.</translation>
    </message>
    <message>
        <source>Aufnahme übernommen.</source>
        <translation>Capture taken over.</translation>
    </message>
    <message>
        <source>Video aufgenommen und zur Archivspeicherung vorgemerkt. Das bisherige Video bleibt geöffnet.</source>
        <translation>Video recorded and queued for the archive. The current video stays open.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::CapturePanel</name>
    <message>
        <source>Orvanthelix Aufnahmepanel</source>
        <translation>Orvanthelix capture panel</translation>
    </message>
    <message>
        <source>Zum gewünschten Rand ziehen und loslassen</source>
        <translation>Drag to the edge you want and release</translation>
    </message>
    <message>
        <source>Panel verschieben</source>
        <translation>Move panel</translation>
    </message>
    <message>
        <source>Aufnehmen</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Ein Fenster oder einen Bereich auswählen und die Aufnahme bestätigen.</source>
        <translation>Choose a window or an area and confirm the capture.</translation>
    </message>
    <message>
        <source>Panel-Optionen</source>
        <translation>Panel options</translation>
    </message>
    <message>
        <source>Bildschirmrand und Monitor für das Aufnahmepanel wählen.</source>
        <translation>Choose the screen edge and monitor for the capture panel.</translation>
    </message>
    <message>
        <source>Editor anzeigen</source>
        <translation>Show editor</translation>
    </message>
    <message>
        <source>Editor öffnen</source>
        <translation>Open the editor</translation>
    </message>
    <message>
        <source>Farbe auswählen</source>
        <translation>Pick colour</translation>
    </message>
    <message>
        <source>Bereich messen</source>
        <translation>Measure area</translation>
    </message>
    <message>
        <source>Text direkt erkennen</source>
        <translation>Recognise text directly</translation>
    </message>
    <message>
        <source>Text kopieren</source>
        <translation>Copy text</translation>
    </message>
    <message>
        <source>Gaming-Modus</source>
        <translation>Gaming mode</translation>
    </message>
    <message>
        <source>Gaming-Aufnahme einrichten</source>
        <translation>Set up gaming capture</translation>
    </message>
    <message>
        <source>Farbe kopieren</source>
        <translation>Copy colour</translation>
    </message>
    <message>
        <source>Farbauswahl ist auf dieser Sitzung nicht verfügbar.</source>
        <translation>Colour picking is not available in this session.</translation>
    </message>
    <message>
        <source>Panel-Optionen · Blackbox aktiv</source>
        <translation>Panel options · Blackbox active</translation>
    </message>
    <message>
        <source>Bildschirmrand</source>
        <translation>Screen edge</translation>
    </message>
    <message>
        <source>Oben</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>Unten</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>Links</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Rechts</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Monitor</translation>
    </message>
    <message>
        <source>Primärer Bildschirm</source>
        <translation>Primary screen</translation>
    </message>
    <message>
        <source>%1 (derzeit nicht verbunden)</source>
        <translation>%1 (currently not connected)</translation>
    </message>
    <message>
        <source>Blackbox stoppen</source>
        <translation>Stop Blackbox</translation>
    </message>
    <message>
        <source>Aufnahmepanel ausblenden</source>
        <translation>Hide capture panel</translation>
    </message>
    <message>
        <source>Orvanthelix beenden</source>
        <translation>Quit Orvanthelix</translation>
    </message>
    <message>
        <source>Kein Bildschirm für das Aufnahmepanel verfügbar.</source>
        <translation>No screen is available for the capture panel.</translation>
    </message>
    <message>
        <source>Das Aufnahmepanel wird auf dieser Plattform nicht unterstützt.</source>
        <translation>The capture panel is not supported on this platform.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::CaptureSelectionOverlay</name>
    <message>
        <source>Für die Aufnahmeauswahl ist keine sichere Bildschirmpräsentation verfügbar.</source>
        <translation>No secure screen presentation is available for the capture selection.</translation>
    </message>
    <message>
        <source>Die Aufnahmeauswahl konnte auf den Bildschirmen nicht angezeigt werden.</source>
        <translation>The capture selection could not be shown on the screens.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::CaptureSelectionSurface</name>
    <message>
        <source>Orvanthelix – Aufnahmeauswahl</source>
        <translation>Orvanthelix – Capture selection</translation>
    </message>
    <message>
        <source>Im Editor öffnen</source>
        <translation>Open in editor</translation>
    </message>
    <message>
        <source>Im Editor öffnen (Enter)</source>
        <translation>Open in editor (Enter)</translation>
    </message>
    <message>
        <source>In die Zwischenablage kopieren</source>
        <translation>Copy to clipboard</translation>
    </message>
    <message>
        <source>Manuelle Scrollaufnahme</source>
        <translation>Manual scrolling capture</translation>
    </message>
    <message>
        <source>Video aufnehmen</source>
        <translation>Record video</translation>
    </message>
    <message>
        <source>Neu wählen</source>
        <translation>Choose again</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Abbrechen (Esc)</source>
        <translation>Cancel (Esc)</translation>
    </message>
    <message>
        <source>Fenster</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>Das gesamte Fenster auswählen</source>
        <translation>Select the whole window</translation>
    </message>
    <message>
        <source>Browser ohne Tabs</source>
        <translation>Browser without tabs</translation>
    </message>
    <message>
        <source>Adressleiste und Webseiteninhalt ohne Tableiste auswählen</source>
        <translation>Select the address bar and the web page content without the tab strip</translation>
    </message>
    <message>
        <source>Webseite</source>
        <translation>Web page</translation>
    </message>
    <message>
        <source>Sichtbaren Webseiteninhalt ohne Browserleisten auswählen</source>
        <translation>Select the visible web page content without the browser bars</translation>
    </message>
    <message>
        <source>Element</source>
        <translation>Element</translation>
    </message>
    <message>
        <source>Bereich unter dem Mauszeiger automatisch erkennen</source>
        <translation>Detect the area under the pointer automatically</translation>
    </message>
    <message>
        <source>%1 × %2 Pixel</source>
        <translation>%1 × %2 pixels</translation>
    </message>
    <message>
        <source>Videoaufnahme ist nicht verfügbar</source>
        <translation>Video recording is not available</translation>
    </message>
    <message>
        <source>Bildschirmkonfiguration wird geprüft … · Esc abbrechen</source>
        <translation>Checking the screen configuration … · Esc cancels</translation>
    </message>
    <message>
        <source>Fenster wird vorbereitet … · Bereiche bleiben wählbar · Esc abbrechen</source>
        <translation>Preparing the window … · Areas remain selectable · Esc cancels</translation>
    </message>
    <message>
        <source>Linken und rechten Rand wählen. Enter startet · Esc bricht ab</source>
        <translation>Choose the left and right edges. Enter starts · Esc cancels</translation>
    </message>
    <message>
        <source>Vorschau nicht verfügbar · anderes Fenster wählen · Esc abbrechen</source>
        <translation>Preview not available · choose another window · Esc cancels</translation>
    </message>
    <message>
        <source>Fenstervorschau wird geladen … · Esc abbrechen</source>
        <translation>Loading the window preview … · Esc cancels</translation>
    </message>
    <message>
        <source>Farbe anklicken · Esc: abbrechen</source>
        <translation>Click a colour · Esc: cancel</translation>
    </message>
    <message>
        <source>Klicken: erkannter Rahmen · Tab: nächster Rahmen · Ziehen: Bereich · Esc: abbrechen</source>
        <translation>Click: detected frame · Tab: next frame · Drag: area · Esc: cancel</translation>
    </message>
    <message>
        <source>Klicken: Fenster · Rand: Monitor · Ziehen: Bereich · Esc: abbrechen</source>
        <translation>Click: window · Edge: monitor · Drag: area · Esc: cancel</translation>
    </message>
    <message>
        <source>Bereich aufziehen · Esc abbrechen</source>
        <translation>Drag out an area · Esc cancels</translation>
    </message>
    <message>
        <source>↓ Scrollaufnahme</source>
        <translation>↓ Scrolling capture</translation>
    </message>
    <message>
        <source>Scrollbereich wählen</source>
        <translation>Choose scroll area</translation>
    </message>
</context>
<context>
    <name>orvanthelix::CloudShareDialog</name>
    <message>
        <source>In der Cloud teilen</source>
        <translation>Share in the cloud</translation>
    </message>
    <message>
        <source>Dein Video wird mit Schnitten und Einblendungen als MP4 geteilt.</source>
        <translation>Your video is shared as an MP4 with its cuts and overlays.</translation>
    </message>
    <message>
        <source>Dein Bild wird mit allen sichtbaren Bearbeitungen als PNG geteilt.</source>
        <translation>Your image is shared as a PNG with all visible edits.</translation>
    </message>
    <message>
        <source>Cloud</source>
        <translation>Cloud</translation>
    </message>
    <message>
        <source>Dateiname</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>Verbindung wird geprüft …</source>
        <translation>Checking the connection …</translation>
    </message>
    <message>
        <source>pCloud verbinden …</source>
        <translation>Connect pCloud …</translation>
    </message>
    <message>
        <source>Verbindung entfernen</source>
        <translation>Remove connection</translation>
    </message>
    <message>
        <source>Entfernt die gespeicherte Anmeldung auf diesem Gerät. Dateien und Freigabelinks bleiben erhalten.</source>
        <translation>Removes the sign-in stored on this device. Files and share links are kept.</translation>
    </message>
    <message>
        <source>Noch keine Cloud? pCloud ansehen</source>
        <translation>No cloud yet? Have a look at pCloud</translation>
    </message>
    <message>
        <source>Speicherort: Orvanthelix. Jeder mit dem Freigabelink kann die Datei ansehen und herunterladen.</source>
        <translation>Location: Orvanthelix. Anyone with the share link can view and download the file.</translation>
    </message>
    <message>
        <source>Nach dem Hochladen erscheint hier dein Freigabelink.</source>
        <translation>Your share link appears here after the upload.</translation>
    </message>
    <message>
        <source>Link kopieren</source>
        <translation>Copy link</translation>
    </message>
    <message>
        <source>Im Browser öffnen</source>
        <translation>Open in browser</translation>
    </message>
    <message>
        <source>Link per E-Mail …</source>
        <translation>Send link by e-mail …</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Hochladen und Link kopieren</source>
        <translation>Upload and copy link</translation>
    </message>
    <message>
        <source>Der Browser konnte nicht geöffnet werden. Bitte erneut versuchen.</source>
        <translation>The browser could not be opened. Please try again.</translation>
    </message>
    <message>
        <source>Anmeldung abgebrochen.</source>
        <translation>Sign-in cancelled.</translation>
    </message>
    <message>
        <source>Teilen abgebrochen.</source>
        <translation>Sharing cancelled.</translation>
    </message>
    <message>
        <source>Erneut hochladen und Link ersetzen</source>
        <translation>Upload again and replace link</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Mit pCloud verbunden</source>
        <translation>Connected to pCloud</translation>
    </message>
    <message>
        <source>Noch nicht verbunden</source>
        <translation>Not connected yet</translation>
    </message>
    <message>
        <source>Die pCloud-Anmeldung wartet noch auf die Freischaltung für Orvanthelix.</source>
        <translation>The pCloud sign-in is still waiting for Orvanthelix to be approved.</translation>
    </message>
    <message>
        <source>Der sichere Anmeldespeicher ist auf diesem System nicht verfügbar.</source>
        <translation>The secure sign-in store is not available on this system.</translation>
    </message>
    <message>
        <source>Bitte die Anmeldung im Browser abschließen.</source>
        <translation>Please complete the sign-in in the browser.</translation>
    </message>
    <message>
        <source>Der sichere Anmeldespeicher ist nicht verfügbar.</source>
        <translation>The secure sign-in store is not available.</translation>
    </message>
    <message>
        <source>Anmeldung wird sicher gespeichert …</source>
        <translation>Storing the sign-in securely …</translation>
    </message>
    <message>
        <source>Die Anmeldung auf diesem Gerät wurde entfernt.</source>
        <translation>The sign-in on this device has been removed.</translation>
    </message>
    <message>
        <source>Vorhandener Freigabelink wird gesucht …</source>
        <translation>Looking for an existing share link …</translation>
    </message>
    <message>
        <source>Bitte einen Dateinamen ohne Pfad mit der Endung %1 eingeben.</source>
        <translation>Please enter a file name without a path ending in %1.</translation>
    </message>
    <message>
        <source>Die Datei zum Teilen konnte nicht vorbereitet werden.</source>
        <translation>The file to share could not be prepared.</translation>
    </message>
    <message>
        <source>Die fertige Aufnahme wird vorbereitet …</source>
        <translation>Preparing the finished capture …</translation>
    </message>
    <message>
        <source>Die unveränderte Videodatei wird geprüft …</source>
        <translation>Checking that the video file is unchanged …</translation>
    </message>
    <message>
        <source>Die Videodatei wurde während der Vorbereitung geändert. Bitte den Teilen-Dialog erneut öffnen.</source>
        <translation>The video file was changed during the preparation. Please open the share dialog again.</translation>
    </message>
    <message>
        <source>Es läuft bereits ein Upload. Bitte später erneut versuchen.</source>
        <translation>An upload is already running. Please try again later.</translation>
    </message>
    <message>
        <source>Der Freigabelink konnte nicht erstellt werden. Bitte erneut teilen.</source>
        <translation>The share link could not be created. Please share again.</translation>
    </message>
    <message>
        <source>Freigabelink kopiert. Er konnte auf diesem Gerät nicht für die spätere Wiederverwendung gespeichert werden.</source>
        <translation>Share link copied. It could not be stored on this device for later reuse.</translation>
    </message>
    <message>
        <source>Vorhandener Freigabelink kopiert – kein neuer Upload. Falls du die Datei oder Freigabe in pCloud gelöscht hast, kannst du sie ausdrücklich erneut hochladen.</source>
        <translation>Existing share link copied – no new upload. If you deleted the file or the share in pCloud, you can upload it again explicitly.</translation>
    </message>
    <message>
        <source>Freigabelink erstellt und in die Zwischenablage kopiert.</source>
        <translation>Share link created and copied to the clipboard.</translation>
    </message>
    <message>
        <source>Orvanthelix: %1</source>
        <translation>Orvanthelix: %1</translation>
    </message>
    <message>
        <source>E-Mail-Entwurf geöffnet. Empfänger und Nachricht kannst du im E-Mail-Programm ergänzen.</source>
        <translation>E-mail draft opened. You can add recipients and a message in your e-mail program.</translation>
    </message>
    <message>
        <source>Das E-Mail-Programm konnte nicht geöffnet werden. Kopiere den Link in deine E-Mail oder dein Webmail.</source>
        <translation>The e-mail program could not be opened. Copy the link into your e-mail or webmail.</translation>
    </message>
    <message>
        <source>Der Freigabelink wird in die Zwischenablage kopiert.</source>
        <translation>The share link is copied to the clipboard.</translation>
    </message>
    <message>
        <source>Die URL wurde in die Zwischenablage kopiert</source>
        <translation>The URL was copied to the clipboard</translation>
    </message>
</context>
<context>
    <name>orvanthelix::CropControls</name>
    <message>
        <source>Seitenverhältnis</source>
        <translation>Aspect ratio</translation>
    </message>
    <message>
        <source>Frei</source>
        <translation>Free</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Eigenes Format</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Breite des Zuschnitts</source>
        <translation>Crop width</translation>
    </message>
    <message>
        <source>Höhe des Zuschnitts</source>
        <translation>Crop height</translation>
    </message>
    <message>
        <source>Breite und Höhe tauschen</source>
        <translation>Swap width and height</translation>
    </message>
    <message>
        <source>Original zurücksetzen</source>
        <translation>Reset to original</translation>
    </message>
    <message>
        <source>Den Auswahlrahmen wieder auf das vollständige Originalbild setzen.</source>
        <translation>Set the selection back to the whole original picture.</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Zuschnitt verwerfen (Esc)</source>
        <translation>Discard the crop (Esc)</translation>
    </message>
    <message>
        <source>Zuschneiden</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>Zuschnitt übernehmen (Enter)</source>
        <translation>Apply the crop (Enter)</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Breite</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>Höhe</source>
        <translation>Height</translation>
    </message>
</context>
<context>
    <name>orvanthelix::CutMarkers</name>
    <message>
        <source>Schnittmarken</source>
        <translation>Cut markers</translation>
    </message>
</context>
<context>
    <name>orvanthelix::Document</name>
    <message>
        <source>Gib für das Referenzmaß eine positive Zahl mit optionaler Einheit ein.</source>
        <translation>Enter a positive number with an optional unit for the reference measurement.</translation>
    </message>
    <message>
        <source>Objekt hinzufügen</source>
        <translation>Add object</translation>
    </message>
    <message>
        <source>Das zu bearbeitende Objekt existiert nicht.</source>
        <translation>The object to be edited does not exist.</translation>
    </message>
    <message>
        <source>Objekt bearbeiten</source>
        <translation>Edit object</translation>
    </message>
    <message>
        <source>Das zu verschiebende Objekt existiert nicht.</source>
        <translation>The object to be moved does not exist.</translation>
    </message>
    <message>
        <source>Objektreihenfolge ändern</source>
        <translation>Change object order</translation>
    </message>
    <message>
        <source>Das zu löschende Objekt existiert nicht.</source>
        <translation>The object to be deleted does not exist.</translation>
    </message>
    <message>
        <source>Objekt löschen</source>
        <translation>Delete object</translation>
    </message>
    <message>
        <source>Hintergrund bearbeiten</source>
        <translation>Edit background</translation>
    </message>
    <message>
        <source>Bild zuschneiden</source>
        <translation>Crop image</translation>
    </message>
    <message>
        <source>Objektstile ändern</source>
        <translation>Change object styles</translation>
    </message>
</context>
<context>
    <name>orvanthelix::DocumentFiles</name>
    <message>
        <source>Orvanthelix · Aufnahme-Test</source>
        <translation>Orvanthelix · Capture test</translation>
    </message>
    <message>
        <source>800 × 500 Pixel · ÄÖÜ äöü ß</source>
        <translation>800 × 500 pixels · ÄÖÜ äöü ß</translation>
    </message>
    <message>
        <source>Eigenes Testbild für die Systemauswahl</source>
        <translation>Own test image for the system picker</translation>
    </message>
    <message>
        <source>Die bisherigen Bearbeitungen werden im Archiv gespeichert …</source>
        <translation>Saving the previous edits in the archive …</translation>
    </message>
    <message>
        <source>Änderungen speichern?</source>
        <translation>Save changes?</translation>
    </message>
    <message>
        <source>Das aktuelle Bild enthält ungesicherte Änderungen. Möchtest du es als bearbeitbares Projekt speichern?</source>
        <translation>The current image has unsaved changes. Do you want to save it as an editable project?</translation>
    </message>
    <message>
        <source>Bild, Video oder Projekt öffnen</source>
        <translation>Open image, video or project</translation>
    </message>
    <message>
        <source>Bilder, Videos und Projekte (*.orvanthelix *.pellumbra *.png *.jpg *.jpeg *.mp4 *.mkv *.webm *.mov *.avi *.m4v);;Alle Dateien (*)</source>
        <translation>Images, videos and projects (*.orvanthelix *.pellumbra *.png *.jpg *.jpeg *.mp4 *.mkv *.webm *.mov *.avi *.m4v);;All files (*)</translation>
    </message>
    <message>
        <source>Projekt öffnen</source>
        <translation>Open project</translation>
    </message>
    <message>
        <source>Orvanthelix-Projekte (*.orvanthelix *.pellumbra)</source>
        <translation>Orvanthelix projects (*.orvanthelix *.pellumbra)</translation>
    </message>
    <message>
        <source>Datei wird geladen …</source>
        <translation>Loading file …</translation>
    </message>
    <message>
        <source>Datei geöffnet.</source>
        <translation>File opened.</translation>
    </message>
    <message>
        <source>Eigenes Testbild – enthält keine persönlichen Inhalte.</source>
        <translation>Own test image – contains no personal content.</translation>
    </message>
    <message>
        <source>Datei ersetzen?</source>
        <translation>Replace file?</translation>
    </message>
    <message>
        <source>Die Datei %1 existiert bereits. Möchtest du sie ersetzen?</source>
        <translation>The file %1 already exists. Do you want to replace it?</translation>
    </message>
    <message>
        <source>Bearbeitbares Projekt speichern</source>
        <translation>Save editable project</translation>
    </message>
    <message>
        <source>Projekt speichern unter</source>
        <translation>Save project as</translation>
    </message>
    <message>
        <source>Die Wiederherstellungskopie wird gerade geschrieben. Bitte danach erneut speichern.</source>
        <translation>The recovery copy is being written. Please save again afterwards.</translation>
    </message>
    <message>
        <source>Dieses Ziel ist kein verwalteter Archiveintrag. Bitte einen anderen Speicherort wählen.</source>
        <translation>This target is not a managed archive entry. Please choose another location.</translation>
    </message>
    <message>
        <source>Eine veraltete Bearbeitung wurde nicht über die neuere Archivfassung geschrieben.</source>
        <translation>An outdated edit was not written over the newer archive version.</translation>
    </message>
    <message>
        <source>Projekt gespeichert.</source>
        <translation>Project saved.</translation>
    </message>
    <message>
        <source>Bild speichern</source>
        <translation>Save image</translation>
    </message>
    <message>
        <source>Bild gespeichert.</source>
        <translation>Image saved.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::DocumentSession</name>
    <message>
        <source>Wiederherstellungskopie konnte nicht gespeichert werden: %1</source>
        <translation>Could not save the recovery copy: %1</translation>
    </message>
</context>
<context>
    <name>orvanthelix::EditorActions</name>
    <message>
        <source>Datei</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Öffnen …</source>
        <translation>Open …</translation>
    </message>
    <message>
        <source>Video öffnen …</source>
        <translation>Open video …</translation>
    </message>
    <message>
        <source>Aufnahmearchiv …</source>
        <translation>Capture archive …</translation>
    </message>
    <message>
        <source>Im Archiv speichern</source>
        <translation>Save to archive</translation>
    </message>
    <message>
        <source>Aktuelles Bild mit Bearbeitungen im Archiv speichern.</source>
        <translation>Save the current image with its edits to the archive.</translation>
    </message>
    <message>
        <source>Projekt öffnen …</source>
        <translation>Open project …</translation>
    </message>
    <message>
        <source>Ein gespeichertes bearbeitbares Orvanthelix-Projekt öffnen.</source>
        <translation>Open a saved editable Orvanthelix project.</translation>
    </message>
    <message>
        <source>Projekt speichern</source>
        <translation>Save project</translation>
    </message>
    <message>
        <source>Bild und Bearbeitungen als weiter bearbeitbares Projekt speichern.</source>
        <translation>Save the image and its edits as a project you can keep editing.</translation>
    </message>
    <message>
        <source>Projekt speichern unter …</source>
        <translation>Save project as …</translation>
    </message>
    <message>
        <source>Bild speichern …</source>
        <translation>Save image …</translation>
    </message>
    <message>
        <source>Das fertige Bild mit Bearbeitungen als PNG- oder JPEG-Datei speichern.</source>
        <translation>Save the finished image with its edits as a PNG or JPEG file.</translation>
    </message>
    <message>
        <source>Teilen</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>Die fertige Aufnahme als Cloud-Link, E-Mail-Anhang oder Gmail-Entwurf teilen.</source>
        <translation>Share the finished capture as a cloud link, an e-mail attachment or a Gmail draft.</translation>
    </message>
    <message>
        <source>Cloud-Link erstellen …</source>
        <translation>Create cloud link …</translation>
    </message>
    <message>
        <source>Als E-Mail-Anhang …</source>
        <translation>As e-mail attachment …</translation>
    </message>
    <message>
        <source>Mit Gmail teilen …</source>
        <translation>Share with Gmail …</translation>
    </message>
    <message>
        <source>Cloud-Freigabe verwalten …</source>
        <translation>Manage cloud sharing …</translation>
    </message>
    <message>
        <source>Tags bearbeiten …</source>
        <translation>Edit tags …</translation>
    </message>
    <message>
        <source>Zuletzt geöffnet</source>
        <translation>Recently opened</translation>
    </message>
    <message>
        <source>Testbild</source>
        <translation>Test image</translation>
    </message>
    <message>
        <source>Aktuelles Bild verwerfen</source>
        <translation>Discard current image</translation>
    </message>
    <message>
        <source>Einstellungen …</source>
        <translation>Settings …</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Bearbeiten</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Rückgängig</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Wiederholen</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Bild aus Zwischenablage öffnen</source>
        <translation>Open image from clipboard</translation>
    </message>
    <message>
        <source>Bild kopieren</source>
        <translation>Copy image</translation>
    </message>
    <message>
        <source>Bild einfügen</source>
        <translation>Insert image</translation>
    </message>
    <message>
        <source>Aus Zwischenablage einfügen</source>
        <translation>Insert from clipboard</translation>
    </message>
    <message>
        <source>Das Zwischenablagebild als verschiebbares Bildobjekt in die aktuelle Bearbeitung einfügen.</source>
        <translation>Insert the clipboard image into the current edit as a movable image object.</translation>
    </message>
    <message>
        <source>Aus Datei einfügen …</source>
        <translation>Insert from file …</translation>
    </message>
    <message>
        <source>Eine Bilddatei als verschiebbares Bildobjekt in die aktuelle Bearbeitung einfügen.</source>
        <translation>Insert an image file into the current edit as a movable image object.</translation>
    </message>
    <message>
        <source>Text erkennen (OCR)</source>
        <translation>Recognise text (OCR)</translation>
    </message>
    <message>
        <source>Text oder QR-Codes im aktuellen Bild erkennen und in die Zwischenablage kopieren.</source>
        <translation>Recognise text or QR codes in the current image and copy them to the clipboard.</translation>
    </message>
    <message>
        <source>Objekt löschen</source>
        <translation>Delete object</translation>
    </message>
    <message>
        <source>In die oberste Ebene</source>
        <translation>Bring to front</translation>
    </message>
    <message>
        <source>In die unterste Ebene</source>
        <translation>Send to back</translation>
    </message>
    <message>
        <source>Eine Ebene nach vorne</source>
        <translation>Bring forward</translation>
    </message>
    <message>
        <source>Eine Ebene nach hinten</source>
        <translation>Send backward</translation>
    </message>
    <message>
        <source>Objekt horizontal zentrieren</source>
        <translation>Centre object horizontally</translation>
    </message>
    <message>
        <source>Objekt horizontal auf der Ausgabefläche zentrieren</source>
        <translation>Centre the object horizontally on the output canvas</translation>
    </message>
    <message>
        <source>Objekt vertikal zentrieren</source>
        <translation>Centre object vertically</translation>
    </message>
    <message>
        <source>Objekt vertikal auf der Ausgabefläche zentrieren</source>
        <translation>Centre the object vertically on the output canvas</translation>
    </message>
    <message>
        <source>Zuschnitt aufheben</source>
        <translation>Remove crop</translation>
    </message>
    <message>
        <source>Ansicht</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Screenshot anheften</source>
        <translation>Pin screenshot</translation>
    </message>
    <message>
        <source>Bearbeitetes Bild als eigenes Fenster immer im Vordergrund zum Vergleichen anzeigen.</source>
        <translation>Show the edited image in a window of its own, always on top, for comparing.</translation>
    </message>
    <message>
        <source>Einpassen</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>100 %</source>
        <translation>100 %</translation>
    </message>
    <message>
        <source>Vergrößern</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Verkleinern</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Aufnahme erneut prüfen</source>
        <translation>Check capture again</translation>
    </message>
    <message>
        <source>Hilfe</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Support FAQ</source>
        <translation>Support FAQ</translation>
    </message>
    <message>
        <source>Auf Updates prüfen</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Über Orvanthelix</source>
        <translation>About Orvanthelix</translation>
    </message>
    <message>
        <source>Aufnahme und Datei</source>
        <translation>Capture and file</translation>
    </message>
    <message>
        <source>Neue Aufnahme</source>
        <translation>New capture</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Fenster / Bereich</source>
        <translation>Window / area</translation>
    </message>
    <message>
        <source>Systemauswahl</source>
        <translation>System picker</translation>
    </message>
    <message>
        <source>Klicken: Fenster wählen · Ziehen: Bereich wählen. Danach Rahmen anpassen und Aufnahme bestätigen. Esc bricht ab.</source>
        <translation>Click: choose a window · Drag: choose an area. Then adjust the frame and confirm the capture. Esc cancels.</translation>
    </message>
    <message>
        <source>Sofort</source>
        <translation>Immediately</translation>
    </message>
    <message>
        <source>%1 s Verzögerung</source>
        <translation>%1 s delay</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Beim Ziehen Umschalt gedrückt halten: waagerecht oder senkrecht.</source>
        <translation>Hold Shift while dragging: horizontal or vertical.</translation>
    </message>
    <message>
        <source>Pro Klick ein Kreis mit fortlaufender Nummer: 1, 2, 3 …</source>
        <translation>One circle with a running number per click: 1, 2, 3 …</translation>
    </message>
    <message>
        <source>Unschärfe und Verdeckung: Verpixeln, Blur, Blur (smooth) oder Schwärzen wählen.</source>
        <translation>Blur and concealment: choose Pixelate, Blur, Blur (smooth) or Redact.</translation>
    </message>
    <message>
        <source>Werkzeuge</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Pfeilart</source>
        <translation>Arrow style</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Offene Spitze</source>
        <translation>Open head</translation>
    </message>
    <message>
        <source>Eingekerbte Spitze</source>
        <translation>Notched head</translation>
    </message>
    <message>
        <source>Blockpfeil</source>
        <translation>Block arrow</translation>
    </message>
    <message>
        <source>Doppelpfeil</source>
        <translation>Double arrow</translation>
    </message>
    <message>
        <source>Eine Pfeilspitze an beiden Enden anzeigen.</source>
        <translation>Show an arrowhead at both ends.</translation>
    </message>
    <message>
        <source>Unschärfe und Verdeckung</source>
        <translation>Blur and concealment</translation>
    </message>
    <message>
        <source>Bild aus Zwischenablage oder Datei in die aktuelle Bearbeitung einfügen.</source>
        <translation>Insert an image from the clipboard or a file into the current edit.</translation>
    </message>
    <message>
        <source>Pfeil zeichnen oder Pfeilart und Doppelpfeil im Menü wählen. Umschalt richtet die Endpunkte aus.</source>
        <translation>Draw an arrow or choose the arrow style and double arrow in the menu. Shift aligns the end points.</translation>
    </message>
    <message>
        <source>Hintergrund</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>Cursor</source>
        <translation>Cursor</translation>
    </message>
    <message>
        <source>Hintergrund, Abstand, Schatten und Rundungen des Videos einstellen.</source>
        <translation>Set the video&apos;s background, padding, shadow and rounded corners.</translation>
    </message>
    <message>
        <source>Zoomabschnitte, Zoomstufe und Fokus des Videos einstellen.</source>
        <translation>Set the video&apos;s zoom sections, zoom level and focus.</translation>
    </message>
    <message>
        <source>Webcam</source>
        <translation>Webcam</translation>
    </message>
    <message>
        <source>Aktuelle Aufnahme löschen</source>
        <translation>Delete current capture</translation>
    </message>
    <message>
        <source>Aktuelle Aufnahme einschließlich Bearbeitungen aus dem Archiv löschen. Andere Dateien bleiben erhalten.</source>
        <translation>Delete the current capture including its edits from the archive. Other files are kept.</translation>
    </message>
    <message>
        <source>Aktuelles Bild ohne Rückfrage aus dem Editor entfernen. Gespeicherte Dateien bleiben erhalten.</source>
        <translation>Remove the current image from the editor without asking. Saved files are kept.</translation>
    </message>
    <message>
        <source>Texterkennung läuft …</source>
        <translation>Recognising text …</translation>
    </message>
    <message>
        <source>Die Webseite konnte nicht geöffnet werden.</source>
        <translation>The web page could not be opened.</translation>
    </message>
    <message>
        <source>Bestehende Tags wählen oder neue erstellen</source>
        <translation>Choose existing tags or create new ones</translation>
    </message>
    <message>
        <source>Tags: %1</source>
        <translation>Tags: %1</translation>
    </message>
    <message>
        <source>Video speichern …</source>
        <translation>Save video …</translation>
    </message>
    <message>
        <source>Video mit Schnitten und Einblendungen als MP4 oder animiertes GIF speichern.</source>
        <translation>Save the video with its cuts and overlays as MP4 or animated GIF.</translation>
    </message>
    <message>
        <source>Aktuelles Video verwerfen</source>
        <translation>Discard current video</translation>
    </message>
    <message>
        <source>Video aus dem Editor entfernen. Die Originaldatei bleibt erhalten.</source>
        <translation>Remove the video from the editor. The original file is kept.</translation>
    </message>
    <message>
        <source>Aktuelles Video aus dem Archiv löschen</source>
        <translation>Delete current video from the archive</translation>
    </message>
    <message>
        <source>Aktuelles Video einschließlich Bearbeitungen aus dem Archiv löschen. Externe Originaldateien bleiben erhalten.</source>
        <translation>Delete the current video including its edits from the archive. External original files are kept.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::EditorView</name>
    <message>
        <source>Eine positive Länge eingeben, bei Bedarf mit Einheit.</source>
        <translation>Enter a positive length, with a unit if needed.</translation>
    </message>
    <message>
        <source>Maß eingeben, z. B. 2,24 m</source>
        <translation>Enter a length, e.g. 2.24 m</translation>
    </message>
</context>
<context>
    <name>orvanthelix::EmailComposer</name>
    <message>
        <source>Anhänge können auf diesem System noch nicht direkt an das E-Mail-Programm übergeben werden. Speichere die Datei und füge sie selbst hinzu.</source>
        <translation>Attachments cannot be handed to the e-mail program directly on this system yet. Save the file and attach it yourself.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::EmailShareDialog</name>
    <message>
        <source>Vorbereitung abgebrochen.</source>
        <translation>Preparation cancelled.</translation>
    </message>
    <message>
        <source>Als E-Mail-Anhang teilen</source>
        <translation>Share as e-mail attachment</translation>
    </message>
    <message>
        <source>Dein fertiges Video wird mit allen Bearbeitungen als MP4 vorbereitet.</source>
        <translation>Your finished video is prepared as an MP4 with all edits.</translation>
    </message>
    <message>
        <source>Dein fertiges Bild wird mit allen sichtbaren Bearbeitungen als PNG vorbereitet.</source>
        <translation>Your finished image is prepared as a PNG with all visible edits.</translation>
    </message>
    <message>
        <source>Dateiname</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>Empfänger und Nachricht ergänzt du im E-Mail-Programm. Gesendet wird erst dort. Prüfe vor dem Senden, ob der Anhang übernommen wurde.</source>
        <translation>You add recipients and the message in the mail program. Nothing is sent until you send it there. Before sending, check that the attachment was added.</translation>
    </message>
    <message>
        <source>Für Webmail kannst du die Datei speichern und anschließend selbst anhängen.</source>
        <translation>For webmail, you can save the file and then attach it yourself.</translation>
    </message>
    <message>
        <source>Datei in die E-Mail ziehen</source>
        <translation>Drag file into the e-mail</translation>
    </message>
    <message>
        <source>Gedrückt halten und in den geöffneten Gmail- oder Webmail-Entwurf ziehen.</source>
        <translation>Hold and drag into the open Gmail or webmail draft.</translation>
    </message>
    <message>
        <source>Ordner öffnen</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>Datei speichern …</source>
        <translation>Save file …</translation>
    </message>
    <message>
        <source>E-Mail ohne Anhang öffnen</source>
        <translation>Open e-mail without attachment</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>E-Mail mit Anhang öffnen</source>
        <translation>Open e-mail with attachment</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Bitte einen Dateinamen ohne Pfad mit der Endung %1 eingeben.</source>
        <translation>Please enter a file name without a path, ending in %1.</translation>
    </message>
    <message>
        <source>Die Datei zum Teilen konnte nicht vorbereitet werden.</source>
        <translation>The file to share could not be prepared.</translation>
    </message>
    <message>
        <source>Die fertige Aufnahme wird vorbereitet …</source>
        <translation>Preparing the finished capture …</translation>
    </message>
    <message>
        <source>Dateigröße: %1</source>
        <translation>File size: %1</translation>
    </message>
    <message>
        <source> – Für große Dateien empfehlen wir einen Cloud-Link. Das Anhanglimit hängt vom E-Mail-Anbieter ab.</source>
        <translation> – For large files we recommend a cloud link. The attachment limit depends on the e-mail provider.</translation>
    </message>
    <message>
        <source>Datei zum Anhängen wird vorbereitet …</source>
        <translation>Preparing the file for attaching …</translation>
    </message>
    <message>
        <source>Aufnahme aus Orvanthelix</source>
        <translation>Capture from Orvanthelix</translation>
    </message>
    <message>
        <source>E-Mail-Entwurf angefordert. Ziehe die vorbereitete Datei in die Nachricht oder füge sie über die Büroklammer hinzu. Der Anhang wird nicht automatisch übernommen.</source>
        <translation>E-mail draft requested. Drag the prepared file into the message or add it with the paper clip. The attachment is not added automatically.</translation>
    </message>
    <message>
        <source>Öffne dein Webmail und ziehe die vorbereitete Datei in den Entwurf oder füge sie über die Büroklammer hinzu.</source>
        <translation>Open your webmail and drag the prepared file into the draft, or add it with the paper clip.</translation>
    </message>
    <message>
        <source>Anhänge können hier nicht direkt übergeben werden. Ziehe die vorbereitete Datei in den Entwurf oder speichere sie zum manuellen Anhängen.</source>
        <translation>Attachments cannot be handed over directly here. Drag the prepared file into the draft or save it to attach it by hand.</translation>
    </message>
    <message>
        <source>Datei vorbereitet. Öffne den Webmail-Entwurf und ziehe die Datei hinein oder füge sie über die Büroklammer hinzu. Der Anhang wird nicht automatisch übernommen.</source>
        <translation>File prepared. Open the webmail draft and drag the file into it, or add it with the paper clip. The attachment is not added automatically.</translation>
    </message>
    <message>
        <source>Es läuft bereits eine E-Mail-Übergabe. Bitte später erneut versuchen.</source>
        <translation>An e-mail hand-over is already running. Please try again later.</translation>
    </message>
    <message>
        <source>E-Mail-Entwurf angefordert. Bitte den Anhang im E-Mail-Programm prüfen. Die lokale Anhangkopie bleibt nach dem Schließen erhalten und wird frühestens nach sieben Tagen bei weiterer Nutzung bereinigt.</source>
        <translation>E-mail draft requested. Please check the attachment in the mail program. The local copy of the attachment is kept after closing and is cleaned up after seven days at the earliest, on further use.</translation>
    </message>
    <message>
        <source>E-Mail-Übergabe abgebrochen.</source>
        <translation>E-mail hand-over cancelled.</translation>
    </message>
    <message>
        <source>Bitte die Datei speichern und im E-Mail-Programm oder Webmail selbst anhängen.</source>
        <translation>Please save the file and attach it yourself in the mail program or webmail.</translation>
    </message>
    <message>
        <source>Anhang speichern</source>
        <translation>Save attachment</translation>
    </message>
    <message>
        <source>MP4-Video (*.mp4)</source>
        <translation>MP4 video (*.mp4)</translation>
    </message>
    <message>
        <source>PNG-Bild (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>Datei gespeichert: %1
Bitte im E-Mail-Programm oder Webmail als Anhang hinzufügen.</source>
        <translation>File saved: %1
Please add it as an attachment in the mail program or webmail.</translation>
    </message>
    <message>
        <source>Datei für Webmail vorbereiten</source>
        <translation>Prepare file for webmail</translation>
    </message>
    <message>
        <source>Webmail-Entwurf öffnen</source>
        <translation>Open webmail draft</translation>
    </message>
    <message>
        <source>Gmail und anderes Webmail übernehmen Anhänge nicht automatisch. Bereite die Datei vor und ziehe sie anschließend in den Entwurf oder wähle sie über die Büroklammer aus.</source>
        <translation>Gmail and other webmail do not take attachments automatically. Prepare the file, then drag it into the draft or choose it with the paper clip.</translation>
    </message>
    <message>
        <source>Die Datei konnte nicht gespeichert werden.</source>
        <translation>The file could not be saved.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::GamingController</name>
    <message>
        <source>Gaming-Modus ist auf diesem System noch nicht verfügbar.</source>
        <translation>Gaming mode is not available on this system yet.</translation>
    </message>
    <message>
        <source>Mauszeiger ist nicht verfügbar. Bitte abwählen.</source>
        <translation>The mouse pointer is not available. Please deselect it.</translation>
    </message>
    <message>
        <source>Systemton</source>
        <translation>System sound</translation>
    </message>
    <message>
        <source>Mikrofon</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Webcam</source>
        <translation>Webcam</translation>
    </message>
    <message>
        <source>%1: Das gewählte Gerät ist nicht verfügbar. Bitte ein Gerät wählen oder die Quelle abwählen.</source>
        <translation>%1: The chosen device is not available. Please choose a device or deselect the source.</translation>
    </message>
    <message>
        <source>Zuerst den Spielmonitor und das Tastenkürzel freigeben, danach zum Vollbildspiel wechseln.</source>
        <translation>Release the game monitor and the shortcut first, then switch to the full-screen game.</translation>
    </message>
    <message>
        <source>Bitte zuerst die laufende Aufnahme beenden.</source>
        <translation>Please end the running recording first.</translation>
    </message>
    <message>
        <source>Bitte einen Zeitraum und eine Taste wählen.</source>
        <translation>Please choose a period and a key.</translation>
    </message>
    <message>
        <source>Clipspeicher ist nicht verfügbar.</source>
        <translation>The clip storage is not available.</translation>
    </message>
    <message>
        <source>Blackbox-Fensteraufnahme wird vorbereitet …</source>
        <translation>Preparing the Blackbox window recording …</translation>
    </message>
    <message>
        <source>Spielmonitor freigeben …</source>
        <translation>Releasing the game monitor …</translation>
    </message>
    <message>
        <source>Tastenkürzel freigeben …</source>
        <translation>Releasing the shortcut …</translation>
    </message>
    <message>
        <source>Zum Vollbildspiel wechseln. Clip speichern: %1</source>
        <translation>Switch to the full-screen game. Save a clip: %1</translation>
    </message>
    <message>
        <source>Eine andere Aufnahme läuft bereits.</source>
        <translation>Another recording is already running.</translation>
    </message>
    <message>
        <source>Das Spiel liegt nicht auf dem freigegebenen Monitor. Bitte neu starten und den Spielmonitor wählen.</source>
        <translation>The game is not on the released monitor. Please start again and choose the game monitor.</translation>
    </message>
    <message>
        <source>Gaming pausiert. Wechsle zurück zum Vollbildspiel.</source>
        <translation>Gaming paused. Switch back to the full-screen game.</translation>
    </message>
    <message>
        <source>Blackbox läuft. %1 speichert den letzten Rückblick.</source>
        <translation>Blackbox is running. %1 saves the latest replay.</translation>
    </message>
    <message>
        <source>Gaming-Aufnahme läuft. Das Tastenkürzel speichert die letzten verfügbaren Minuten.</source>
        <translation>Gaming recording is running. The shortcut saves the last available minutes.</translation>
    </message>
    <message>
        <source>Gaming-Aufnahme läuft ohne Systemton. Das Tastenkürzel speichert die letzten verfügbaren Minuten.</source>
        <translation>Gaming recording is running without system sound. The shortcut saves the last available minutes.</translation>
    </message>
    <message>
        <source>Blackbox beendet.</source>
        <translation>Blackbox ended.</translation>
    </message>
    <message>
        <source>Gaming-Aufnahme beendet.</source>
        <translation>Gaming recording ended.</translation>
    </message>
    <message>
        <source>Clip konnte nicht gespeichert werden.</source>
        <translation>The clip could not be saved.</translation>
    </message>
    <message>
        <source>Blackbox-Clip</source>
        <translation>Blackbox clip</translation>
    </message>
    <message>
        <source>Gaming-Clip</source>
        <translation>Gaming clip</translation>
    </message>
    <message>
        <source>Der Clip bleibt im Clipspeicher erhalten. Archivierung bitte wiederholen.</source>
        <translation>The clip stays in the clip storage. Please retry archiving.</translation>
    </message>
    <message>
        <source>Blackbox-Clip wird im Archiv gespeichert …</source>
        <translation>Saving the Blackbox clip in the archive …</translation>
    </message>
    <message>
        <source>Gaming-Clip wird im Archiv gespeichert …</source>
        <translation>Saving the gaming clip in the archive …</translation>
    </message>
    <message>
        <source>Archivierung fehlgeschlagen. Der Clip bleibt erhalten: %1</source>
        <translation>Archiving failed. The clip is kept: %1</translation>
    </message>
    <message>
        <source>Blackbox-Clip im Archiv gespeichert.</source>
        <translation>Blackbox clip saved in the archive.</translation>
    </message>
    <message>
        <source>Gaming-Clip im Archiv gespeichert.</source>
        <translation>Gaming clip saved in the archive.</translation>
    </message>
    <message>
        <source>Archivkopie oder Bereinigung konnte nicht bestätigt werden. Die Exportdatei bleibt erhalten.</source>
        <translation>The archive copy or the clean-up could not be confirmed. The exported file is kept.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::GamingEnvironment</name>
    <message>
        <source>Blackbox-Fensteraufnahme ist nicht verfügbar.</source>
        <translation>Blackbox window recording is not available.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::GamingPanel</name>
    <message>
        <source>Blackbox</source>
        <translation>Blackbox</translation>
    </message>
    <message>
        <source>Gaming-Modus</source>
        <translation>Gaming mode</translation>
    </message>
    <message>
        <source>Das Tastenkürzel speichert die letzten Minuten des aktiven Fensters im Archiv. Beim Fensterwechsel folgt die Blackbox dem neuen Fenster.</source>
        <translation>The shortcut saves the last minutes of the active window to the archive. When you switch windows, the blackbox follows the new window.</translation>
    </message>
    <message>
        <source>Drücke im Vollbildspiel dein Tastenkürzel, um die letzten Minuten als eigenen Clip im Archiv zu speichern. Die Aufnahme läuft dabei weiter.</source>
        <translation>Press your shortcut in a full-screen game to save the last minutes as a clip of its own in the archive. Recording carries on meanwhile.</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Stopp</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Archivierung wiederholen</source>
        <translation>Retry archiving</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source> Minute</source>
        <translation> minute</translation>
    </message>
    <message>
        <source> Minuten</source>
        <translation> minutes</translation>
    </message>
    <message>
        <source>Rückblick</source>
        <translation>Look back</translation>
    </message>
    <message>
        <source>Clip speichern</source>
        <translation>Save clip</translation>
    </message>
    <message>
        <source>%1 FPS</source>
        <translation>%1 FPS</translation>
    </message>
    <message>
        <source>Aufnahme-Bildrate</source>
        <translation>Recording frame rate</translation>
    </message>
    <message>
        <source>Originalauflösung</source>
        <translation>Original resolution</translation>
    </message>
    <message>
        <source>Bis zu 1080p</source>
        <translation>Up to 1080p</translation>
    </message>
    <message>
        <source>Bis zu 720p</source>
        <translation>Up to 720p</translation>
    </message>
    <message>
        <source>Aufnahmeauflösung</source>
        <translation>Recording resolution</translation>
    </message>
    <message>
        <source>Systemton</source>
        <translation>System sound</translation>
    </message>
    <message>
        <source>Ton des gewählten Ausgabegeräts aufnehmen.</source>
        <translation>Record the sound of the chosen output device.</translation>
    </message>
    <message>
        <source>Mikrofon</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Ton des gewählten Mikrofons aufnehmen.</source>
        <translation>Record the sound of the chosen microphone.</translation>
    </message>
    <message>
        <source>Webcam</source>
        <translation>Webcam</translation>
    </message>
    <message>
        <source>Webcam getrennt aufnehmen und später im Editor bearbeiten.</source>
        <translation>Record the webcam separately and edit it later in the editor.</translation>
    </message>
    <message>
        <source>Mauszeiger</source>
        <translation>Mouse pointer</translation>
    </message>
    <message>
        <source>Mauszeiger sichtbar ins Video aufnehmen.</source>
        <translation>Record the mouse pointer visibly into the video.</translation>
    </message>
    <message>
        <source> – Gerät</source>
        <translation> – device</translation>
    </message>
    <message>
        <source>Ton bei Speicherbeginn</source>
        <translation>Sound when saving starts</translation>
    </message>
    <message>
        <source>Ton bei Speicherabschluss</source>
        <translation>Sound when saving is done</translation>
    </message>
    <message>
        <source>MP3 oder WAV, empfohlen 0,5 bis 2 Sekunden. Höchstens 5 Sekunden und 2 MiB je Datei.</source>
        <translation>MP3 or WAV, 0.5 to 2 seconds recommended. At most 5 seconds and 2 MiB per file.</translation>
    </message>
    <message>
        <source>Zurücksetzen</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Bitte eine Taste oder Tastenkombination wählen.</source>
        <translation>Please choose a key or key combination.</translation>
    </message>
    <message>
        <source>Speicherton auswählen</source>
        <translation>Choose save sound</translation>
    </message>
    <message>
        <source>Audiodateien (*.mp3 *.wav *.MP3 *.WAV)</source>
        <translation>Audio files (*.mp3 *.wav *.MP3 *.WAV)</translation>
    </message>
    <message>
        <source>Bitte eine lesbare MP3- oder WAV-Datei mit höchstens 5 Sekunden und 2 MiB wählen.</source>
        <translation>Please choose a readable MP3 or WAV file of at most 5 seconds and 2 MiB.</translation>
    </message>
    <message>
        <source>Standardansage</source>
        <translation>Default announcement</translation>
    </message>
    <message>
        <source>Gaming-Modus aktiv</source>
        <translation>Gaming mode active</translation>
    </message>
    <message>
        <source>Blackbox aus</source>
        <translation>Blackbox off</translation>
    </message>
    <message>
        <source>Blackbox aktiv</source>
        <translation>Blackbox active</translation>
    </message>
    <message>
        <source>Nicht verfügbar. Eine ausgewählte Quelle kann abgewählt werden.</source>
        <translation>Not available. A selected source can be deselected.</translation>
    </message>
    <message>
        <source>Systemstandard</source>
        <translation>System default</translation>
    </message>
    <message>
        <source>Gewähltes Gerät nicht verfügbar</source>
        <translation>Chosen device not available</translation>
    </message>
    <message>
        <source>Systemstandard nicht verfügbar</source>
        <translation>System default not available</translation>
    </message>
    <message>
        <source>Kein Gerät verfügbar</source>
        <translation>No device available</translation>
    </message>
</context>
<context>
    <name>orvanthelix::GmailAuth</name>
    <message>
        <source>Die Gmail-Anmeldung hat zu lange gedauert. Bitte erneut verbinden.</source>
        <translation>The Gmail sign-in took too long. Please connect again.</translation>
    </message>
    <message>
        <source>Die direkte Gmail-Anbindung ist in dieser Programmversion noch nicht eingerichtet.</source>
        <translation>The direct Gmail connection is not set up in this version of the program yet.</translation>
    </message>
    <message>
        <source>Die lokale Gmail-Anmeldung konnte nicht gestartet werden. Bitte erneut versuchen.</source>
        <translation>The local Gmail sign-in could not be started. Please try again.</translation>
    </message>
    <message>
        <source>Die gespeicherte Gmail-Anmeldung kann nicht erneuert werden. Bitte erneut verbinden.</source>
        <translation>The stored Gmail sign-in cannot be renewed. Please connect again.</translation>
    </message>
    <message>
        <source>Google hat die Gmail-Anmeldung nicht bestätigt. Bitte erneut versuchen.</source>
        <translation>Google did not confirm the Gmail sign-in. Please try again.</translation>
    </message>
    <message>
        <source>Google hat eine ungültige Antwort zur Gmail-Anmeldung geliefert.</source>
        <translation>Google sent an invalid answer to the Gmail sign-in.</translation>
    </message>
    <message>
        <source>Die Gmail-Anmeldung ist abgelaufen oder wurde widerrufen. Bitte erneut verbinden.</source>
        <translation>The Gmail sign-in has expired or was revoked. Please connect again.</translation>
    </message>
    <message>
        <source>Die Gmail-Anmeldung konnte nicht abgeschlossen werden. Bitte Verbindung und Google-Freigabe prüfen.</source>
        <translation>The Gmail sign-in could not be completed. Please check the connection and the Google permission.</translation>
    </message>
    <message>
        <source>Google hat keine vollständigen Gmail-Anmeldedaten zurückgegeben. Bitte erneut verbinden.</source>
        <translation>Google did not return complete Gmail sign-in data. Please connect again.</translation>
    </message>
    <message>
        <source>Die Berechtigung für Gmail-Entwürfe wurde nicht erteilt. Bitte erneut verbinden und diese Berechtigung auswählen.</source>
        <translation>The permission for Gmail drafts was not granted. Please connect again and select this permission.</translation>
    </message>
    <message>
        <source>Das verbundene Gmail-Konto konnte nicht eindeutig bestimmt werden. Bitte erneut verbinden.</source>
        <translation>The connected Gmail account could not be determined unambiguously. Please connect again.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::GmailDraftClient</name>
    <message>
        <source>Gmail hat nicht rechtzeitig geantwortet.</source>
        <translation>Gmail did not answer in time.</translation>
    </message>
    <message>
        <source>Bitte Gmail erneut verbinden.</source>
        <translation>Please connect Gmail again.</translation>
    </message>
    <message>
        <source>Gmail-Entwurf mit Anhang vorbereiten …</source>
        <translation>Preparing the Gmail draft with attachment …</translation>
    </message>
    <message>
        <source>Abgebrochen. Bitte vor einem erneuten Versuch in Gmail prüfen, ob der Entwurf bereits angelegt wurde.</source>
        <translation>Cancelled. Before trying again, please check in Gmail whether the draft was already created.</translation>
    </message>
    <message>
        <source>Gmail-Entwurf abgebrochen.</source>
        <translation>Gmail draft cancelled.</translation>
    </message>
    <message>
        <source>Der Gmail-Entwurf konnte nicht vorbereitet werden.</source>
        <translation>The Gmail draft could not be prepared.</translation>
    </message>
    <message>
        <source>Der Gmail-Entwurf konnte nicht gelesen werden.</source>
        <translation>The Gmail draft could not be read.</translation>
    </message>
    <message>
        <source>Entwurf mit Anhang in Gmail speichern …</source>
        <translation>Saving the draft with attachment in Gmail …</translation>
    </message>
    <message>
        <source>Die Antwort von Gmail ist unerwartet groß.</source>
        <translation>Gmail&apos;s answer is unexpectedly large.</translation>
    </message>
    <message>
        <source>Die Gmail-Anmeldung ist nicht mehr gültig oder die Berechtigung fehlt. Bitte erneut verbinden.</source>
        <translation>The Gmail sign-in is no longer valid or the permission is missing. Please connect again.</translation>
    </message>
    <message>
        <source>Gmail hat den Entwurf abgelehnt. Bitte Dateigröße und Kontoberechtigungen prüfen.</source>
        <translation>Gmail refused the draft. Please check the file size and the account&apos;s permissions.</translation>
    </message>
    <message>
        <source>Gmail hat eine unerwartete Weiterleitung geliefert.</source>
        <translation>Gmail answered with an unexpected redirect.</translation>
    </message>
    <message>
        <source>Der Gmail-Entwurf konnte nicht bestätigt werden. Bitte die Internetverbindung prüfen.</source>
        <translation>The Gmail draft could not be confirmed. Please check the internet connection.</translation>
    </message>
    <message>
        <source>Gmail hat den gespeicherten Entwurf nicht eindeutig bestätigt.</source>
        <translation>Gmail did not clearly confirm the saved draft.</translation>
    </message>
    <message>
        <source>Bitte vor einem erneuten Versuch in Gmail prüfen, ob der Entwurf bereits angelegt wurde.</source>
        <translation>Before trying again, please check in Gmail whether the draft was already created.</translation>
    </message>
    <message>
        <source>Die Absenderadresse des verbundenen Gmail-Kontos ist ungültig. Bitte erneut verbinden.</source>
        <translation>The sender address of the connected Gmail account is invalid. Please connect again.</translation>
    </message>
    <message>
        <source>Dateiname oder Nachricht für den Gmail-Entwurf ist ungültig.</source>
        <translation>The file name or message for the Gmail draft is invalid.</translation>
    </message>
    <message>
        <source>Die vorbereitete Datei für Gmail konnte nicht gelesen werden.</source>
        <translation>The prepared file for Gmail could not be read.</translation>
    </message>
    <message>
        <source>Der Anhang ist für Gmail zu groß. Bitte stattdessen einen Cloud-Link teilen.</source>
        <translation>The attachment is too large for Gmail. Please share a cloud link instead.</translation>
    </message>
    <message>
        <source>Die Datei für den Gmail-Entwurf konnte nicht vollständig vorbereitet werden.</source>
        <translation>The file for the Gmail draft could not be prepared completely.</translation>
    </message>
    <message>
        <source>Die Datei wurde während der Vorbereitung geändert. Bitte erneut teilen.</source>
        <translation>The file was changed during the preparation. Please share again.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::GmailShareDialog</name>
    <message>
        <source>Mit Gmail teilen</source>
        <translation>Share with Gmail</translation>
    </message>
    <message>
        <source>Dein fertig bearbeitetes Video wird als MP4 an einen neuen Gmail-Entwurf angehängt.</source>
        <translation>Your finished video is attached as an MP4 to a new Gmail draft.</translation>
    </message>
    <message>
        <source>Dein fertig bearbeitetes Bild wird als PNG an einen neuen Gmail-Entwurf angehängt.</source>
        <translation>Your finished image is attached as a PNG to a new Gmail draft.</translation>
    </message>
    <message>
        <source>Empfänger und Nachricht ergänzt du anschließend in Gmail. Orvanthelix erstellt nur einen Entwurf und sendet keine E-Mail.</source>
        <translation>You then add recipients and the message in Gmail. Orvanthelix only creates a draft and sends no e-mail.</translation>
    </message>
    <message>
        <source>Dateiname</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>Verbindung wird geprüft …</source>
        <translation>Checking the connection …</translation>
    </message>
    <message>
        <source>Gmail verbinden …</source>
        <translation>Connect Gmail …</translation>
    </message>
    <message>
        <source>Verbindung entfernen</source>
        <translation>Remove connection</translation>
    </message>
    <message>
        <source>Entfernt nur die gespeicherte Gmail-Anmeldung auf diesem Gerät. Vorhandene Entwürfe bleiben erhalten.</source>
        <translation>Removes only the Gmail sign-in stored on this device. Existing drafts are kept.</translation>
    </message>
    <message>
        <source>Gmail-Entwürfe öffnen</source>
        <translation>Open Gmail drafts</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Entwurf mit Anhang erstellen</source>
        <translation>Create draft with attachment</translation>
    </message>
    <message>
        <source>Der Browser konnte nicht geöffnet werden. Bitte erneut versuchen.</source>
        <translation>The browser could not be opened. Please try again.</translation>
    </message>
    <message>
        <source>Gmail-Anmeldung abgebrochen.</source>
        <translation>Gmail sign-in cancelled.</translation>
    </message>
    <message>
        <source>Vorbereitung abgebrochen.</source>
        <translation>Preparation cancelled.</translation>
    </message>
    <message>
        <source>Gmail erneut verbinden …</source>
        <translation>Connect Gmail again …</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Noch nicht verbunden</source>
        <translation>Not connected yet</translation>
    </message>
    <message>
        <source>Die Gmail-Anbindung ist vorbereitet. Die Google-App für Orvanthelix muss noch eingerichtet werden.</source>
        <translation>The Gmail connection is prepared. The Google app for Orvanthelix still has to be set up.</translation>
    </message>
    <message>
        <source>Der sichere Anmeldespeicher ist auf diesem System nicht verfügbar.</source>
        <translation>The secure sign-in store is not available on this system.</translation>
    </message>
    <message>
        <source>Mit Gmail verbunden: %1</source>
        <translation>Connected to Gmail: %1</translation>
    </message>
    <message>
        <source>Bitte Gmail für die aktuelle Orvanthelix-App erneut verbinden.</source>
        <translation>Please connect Gmail again for the current Orvanthelix app.</translation>
    </message>
    <message>
        <source>Bitte die Gmail-Anmeldung im Browser abschließen.</source>
        <translation>Please complete the Gmail sign-in in the browser.</translation>
    </message>
    <message>
        <source>Der sichere Anmeldespeicher ist nicht verfügbar.</source>
        <translation>The secure sign-in store is not available.</translation>
    </message>
    <message>
        <source>Anmeldung wird sicher gespeichert …</source>
        <translation>Storing the sign-in securely …</translation>
    </message>
    <message>
        <source>Verbunden. Du kannst jetzt ausdrücklich einen Entwurf mit Anhang erstellen.</source>
        <translation>Connected. You can now explicitly create a draft with attachment.</translation>
    </message>
    <message>
        <source>Die Gmail-Anmeldung auf diesem Gerät wurde entfernt. Vorhandene Entwürfe bleiben erhalten.</source>
        <translation>The Gmail sign-in on this device was removed. Existing drafts are kept.</translation>
    </message>
    <message>
        <source>Bitte einen Dateinamen ohne Pfad mit der Endung %1 eingeben.</source>
        <translation>Please enter a file name without a path, ending in %1.</translation>
    </message>
    <message>
        <source>Die Gmail-Anmeldung ist abgelaufen. Bitte erneut verbinden.</source>
        <translation>The Gmail sign-in has expired. Please connect again.</translation>
    </message>
    <message>
        <source>Die Gmail-Anmeldung wird erneuert …</source>
        <translation>Renewing the Gmail sign-in …</translation>
    </message>
    <message>
        <source>Die Datei zum Teilen konnte nicht vorbereitet werden.</source>
        <translation>The file to share could not be prepared.</translation>
    </message>
    <message>
        <source>Die fertige Aufnahme wird vorbereitet …</source>
        <translation>Preparing the finished capture …</translation>
    </message>
    <message>
        <source>Gmail-Entwurf mit Anhang wird erstellt …</source>
        <translation>Creating the Gmail draft with attachment …</translation>
    </message>
    <message>
        <source>Orvanthelix: %1</source>
        <translation>Orvanthelix: %1</translation>
    </message>
    <message>
        <source>Es läuft bereits eine Gmail-Übergabe. Bitte später erneut versuchen.</source>
        <translation>A Gmail hand-over is already running. Please try again later.</translation>
    </message>
    <message>
        <source>Gmail-Entwurf mit Anhang erstellt. Öffne in Gmail das verbundene Konto und den Ordner Entwürfe. Ergänze Empfänger und Nachricht und sende erst dort.</source>
        <translation>Gmail draft with attachment created. In Gmail, open the connected account and the Drafts folder. Add recipients and the message, and send only there.</translation>
    </message>
    <message>
        <source>Gmail könnte den Entwurf bereits angelegt haben. Prüfe zuerst den Ordner Entwürfe im verbundenen Konto. Es wird nicht automatisch erneut hochgeladen.</source>
        <translation>Gmail may already have created the draft. First check the Drafts folder of the connected account. Nothing is uploaded again automatically.</translation>
    </message>
    <message>
        <source>Gmail-Übergabe abgebrochen.</source>
        <translation>Gmail hand-over cancelled.</translation>
    </message>
    <message>
        <source>Gmail konnte nicht geöffnet werden. Öffne Gmail im Browser und wähle im verbundenen Konto den Ordner Entwürfe.</source>
        <translation>Gmail could not be opened. Open Gmail in the browser and choose the Drafts folder in the connected account.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::MainWindow</name>
    <message>
        <source>Auswählen</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Pfeil</source>
        <translation>Arrow</translation>
    </message>
    <message>
        <source>Linie</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Rechteck</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>Highlighter</translation>
    </message>
    <message>
        <source>Schwärzen</source>
        <translation>Redact</translation>
    </message>
    <message>
        <source>Verpixeln</source>
        <translation>Pixelate</translation>
    </message>
    <message>
        <source>Zuschneiden</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>Nummerierter Marker</source>
        <translation>Numbered marker</translation>
    </message>
    <message>
        <source>Blur</source>
        <translation>Blur</translation>
    </message>
    <message>
        <source>Blur (smooth)</source>
        <translation>Blur (smooth)</translation>
    </message>
    <message>
        <source>Spotlight</source>
        <translation>Spotlight</translation>
    </message>
    <message>
        <source>Bemaßung</source>
        <translation>Dimension</translation>
    </message>
    <message>
        <source>Orvanthelix[*]</source>
        <translation>Orvanthelix[*]</translation>
    </message>
    <message>
        <source>Bild öffnen oder eine neue Aufnahme starten.</source>
        <translation>Open an image or start a new capture.</translation>
    </message>
    <message>
        <source>Bild einfügen</source>
        <translation>Insert image</translation>
    </message>
    <message>
        <source>%1 × %2 Pixel · %3 Objekte</source>
        <translation>%1 × %2 pixels · %3 objects</translation>
    </message>
    <message>
        <source>Kein Bild</source>
        <translation>No image</translation>
    </message>
    <message>
        <source>Bild nicht lesbar oder zu groß. Das bisherige Bild bleibt erhalten.</source>
        <translation>Image unreadable or too large. The current image is kept.</translation>
    </message>
    <message>
        <source>Bild nicht lesbar. Das bisherige Bild bleibt erhalten.</source>
        <translation>Image unreadable. The current image is kept.</translation>
    </message>
    <message>
        <source>Ungesichertes Projekt gefunden</source>
        <translation>Unsaved project found</translation>
    </message>
    <message>
        <source>Eine frühere Sitzung hat eine lokale Wiederherstellungskopie hinterlassen. Möchtest du die neueste Kopie öffnen?</source>
        <translation>An earlier session left a local recovery copy behind. Do you want to open the newest copy?</translation>
    </message>
    <message>
        <source>Der Ordner %1 kann nicht als privater Ordner ohne Verknüpfungen angelegt werden.</source>
        <translation>The folder %1 cannot be created as a private folder without links.</translation>
    </message>
    <message>
        <source>Verknüpfte oder ungültige Ziele werden nicht überschrieben.</source>
        <translation>Linked or invalid targets are not overwritten.</translation>
    </message>
    <message>
        <source>Die Kopie konnte nicht als private Datei geschrieben werden.</source>
        <translation>The copy could not be written as a private file.</translation>
    </message>
    <message>
        <source>Die Zwischenablage enthält kein Bild.</source>
        <translation>The clipboard holds no image.</translation>
    </message>
    <message>
        <source>Bilder (*.png *.jpg *.jpeg);;Alle Dateien (*)</source>
        <translation>Images (*.png *.jpg *.jpeg);;All files (*)</translation>
    </message>
    <message>
        <source>Bild nicht lesbar oder zu groß. Die aktuelle Bearbeitung bleibt erhalten.</source>
        <translation>Image unreadable or too large. The current edit is kept.</translation>
    </message>
    <message>
        <source>Bild als bearbeitbares Objekt eingefügt.</source>
        <translation>Image inserted as an editable object.</translation>
    </message>
    <message>
        <source>Aufnahme %1</source>
        <translation>Capture %1</translation>
    </message>
    <message>
        <source>Unbenannt</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>Aufnahme im Archiv</source>
        <translation>Capture in the archive</translation>
    </message>
    <message>
        <source>%1[*] – Orvanthelix</source>
        <translation>%1[*] – Orvanthelix</translation>
    </message>
    <message>
        <source>Dein nächster Screenshot</source>
        <translation>Your next screenshot</translation>
    </message>
    <message>
        <source>Im Archiv</source>
        <translation>In the archive</translation>
    </message>
    <message>
        <source>Nicht im Archiv</source>
        <translation>Not in the archive</translation>
    </message>
    <message>
        <source>Archivspeicherung fehlgeschlagen</source>
        <translation>Saving to the archive failed</translation>
    </message>
    <message>
        <source>Wird gespeichert …</source>
        <translation>Saving …</translation>
    </message>
    <message>
        <source>Änderungen ungespeichert</source>
        <translation>Changes not saved</translation>
    </message>
    <message>
        <source>✓ Gespeichert</source>
        <translation>✓ Saved</translation>
    </message>
    <message>
        <source>Ungespeichert</source>
        <translation>Not saved</translation>
    </message>
    <message>
        <source>Aktuelles Bild ohne Rückfrage löschen</source>
        <translation>Delete the current image without asking</translation>
    </message>
    <message>
        <source>Platz für deine nächste Idee</source>
        <translation>Room for your next idea</translation>
    </message>
    <message>
        <source>Nimm ein Fenster auf, ziehe einen Bereich auf</source>
        <translation>Capture a window, drag out an area</translation>
    </message>
    <message>
        <source>oder öffne ein Bild zum Bearbeiten.</source>
        <translation>or open an image to edit.</translation>
    </message>
    <message>
        <source>Bild öffnen …</source>
        <translation>Open image …</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Archiv ▾</source>
        <translation>Archive ▾</translation>
    </message>
    <message>
        <source>Ausgewählte Archivaufnahmen löschen (Entf)</source>
        <translation>Delete selected archive captures (Del)</translation>
    </message>
    <message>
        <source>Vorschau der letzten Aufnahmen ein- oder ausklappen</source>
        <translation>Show or hide the preview of the latest captures</translation>
    </message>
    <message>
        <source>Gesamter Speicherplatz des Archivs einschließlich Videos, Bildern, Projekten und Vorschaubildern</source>
        <translation>Total storage of the archive including videos, images, projects and thumbnails</translation>
    </message>
    <message>
        <source>Editor ausblenden und Aufnahmepanel weiterverwenden</source>
        <translation>Hide the editor and keep using the capture panel</translation>
    </message>
    <message>
        <source>Editor schließen und Orvanthelix beenden</source>
        <translation>Close the editor and quit Orvanthelix</translation>
    </message>
    <message>
        <source>Aufnahme</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Verzögerung</source>
        <translation>Delay</translation>
    </message>
    <message>
        <source>Aufnahme starten oder Aufnahmeoptionen öffnen</source>
        <translation>Start a capture or open the capture options</translation>
    </message>
    <message>
        <source>Aufnehmen</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Text erkennen</source>
        <translation>Recognise text</translation>
    </message>
    <message>
        <source>Orvanthelix</source>
        <translation>Orvanthelix</translation>
    </message>
    <message>
        <source>Editor in die Taskleiste minimieren</source>
        <translation>Minimise the editor to the taskbar</translation>
    </message>
    <message>
        <source>Maximieren</source>
        <translation>Maximise</translation>
    </message>
    <message>
        <source>Vorherige Fenstergröße wiederherstellen</source>
        <translation>Restore the previous window size</translation>
    </message>
    <message>
        <source>Editor auf die Bildschirmfläche maximieren</source>
        <translation>Maximise the editor to the screen</translation>
    </message>
    <message>
        <source>Deckkraft in ganzen Prozent (0–100).</source>
        <translation>Opacity in whole percent (0–100).</translation>
    </message>
    <message>
        <source>Deckkraft</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>Bild verschieben oder an den Griffen skalieren und drehen. Umschalt hält beim Skalieren das Seitenverhältnis.

Mit Rückgängig lässt sich das Einfügen zurücknehmen.</source>
        <translation>Move the picture, or scale and rotate it at its handles. Shift keeps the aspect ratio while scaling.

Undo takes the insertion back.</translation>
    </message>
    <message>
        <source>Pfeilart und Doppelpfeil hier oder im Werkzeugmenü wählen. Am mittleren Anfasser biegen; Umschalt richtet die Endpunkte aus.</source>
        <translation>Choose the arrow head and double arrow here or in the tool menu. Bend at the middle handle; Shift aligns the end points.</translation>
    </message>
    <message>
        <source>Klicken und direkt schreiben. Der Rahmen wächst mit. Strg+Enter übernimmt, Esc verwirft.</source>
        <translation>Click and type right away. The frame grows with the text. Ctrl+Enter applies, Esc discards.</translation>
    </message>
    <message>
        <source>Wie mit einem Textmarker über den Text ziehen. Die Schrift bleibt lesbar.</source>
        <translation>Drag over the text as with a highlighter pen. The text stays readable.</translation>
    </message>
    <message>
        <source>Schwärzen verdeckt den gewählten Bereich vollständig.

Zum Teilen das bearbeitete Bild kopieren oder exportieren.</source>
        <translation>Redaction covers the chosen area completely.

For sharing, copy or export the edited image.</translation>
    </message>
    <message>
        <source>Verpixeln ist ein optischer Effekt und kein sicheres Schwärzen.</source>
        <translation>Pixelation is a visual effect, not a safe redaction.</translation>
    </message>
    <message>
        <source>Rahmen an Ecken oder Kanten anpassen, innen verschieben oder außen einen neuen Bereich aufziehen.

Format und Pixelmaße stehen über dem Bild. Enter übernimmt, Esc verwirft. Das Original bleibt erhalten.</source>
        <translation>Adjust the frame at its corners or edges, move it from inside, or drag a new area outside.

Format and pixel size are shown above the image. Enter applies, Esc discards. The original is kept.</translation>
    </message>
    <message>
        <source>Bereich mit Unschärfe verdecken. Für vertrauliche Inhalte vollständig schwärzen.</source>
        <translation>Conceal an area with blur. Redact confidential content completely.</translation>
    </message>
    <message>
        <source>Einen Bereich aufziehen. Über die Abdunkelung einstellen, wie dunkel die Umgebung wird.</source>
        <translation>Drag an area. The darkening sets how dark the surroundings become.</translation>
    </message>
    <message>
        <source>Zwei Messpunkte anklicken. Den Zeiger nach oben oder unten für ein horizontales Maß bewegen, nach links oder rechts für ein vertikales. Klicken, um die Maßlinie zu setzen. Der nächste Klick platziert die Zahl.

Die Linie rastet an benachbarten parallelen Maßlinien ein, die Zahl in der Linienmitte. Alt erlaubt freies Platzieren. Das erste Maß legt den Maßstab fest. Zum Ändern eine Maßzahl anklicken.</source>
        <translation>Click two measuring points. Move the pointer up or down for a horizontal dimension, left or right for a vertical one. Click to place the dimension line. The next click places the value.

The line snaps to neighbouring parallel dimension lines, the value to the middle of the line. Alt allows free placement. The first dimension sets the scale. Click a dimension value to change it.</translation>
    </message>
    <message>
        <source>Werkzeug wählen, dann auf dem Bild zeichnen.

Objekte direkt mit der Maus verändern. Text mit Doppelklick bearbeiten.

Esc  zurück zur Auswahl</source>
        <translation>Choose a tool, then draw on the image.

Change objects directly with the mouse. Double-click text to edit it.

Esc  back to selection</translation>
    </message>
    <message>
        <source>Bild</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Auswahl</source>
        <translation>Selection</translation>
    </message>
    <message>
        <source>Eigenschaften des ausgewählten Objekts</source>
        <translation>Properties of the selected object</translation>
    </message>
    <message>
        <source>Vorgaben für neue Objekte</source>
        <translation>Defaults for new objects</translation>
    </message>
    <message>
        <source>Abdunkelung</source>
        <translation>Darkening</translation>
    </message>
    <message>
        <source>Abdunkelung der Umgebung in Prozent (0–100).</source>
        <translation>Darkening of the surroundings in percent (0–100).</translation>
    </message>
    <message>
        <source>Das vollständige Archiv öffnen und verwalten (Strg+L)</source>
        <translation>Open and manage the whole archive (Ctrl+L)</translation>
    </message>
    <message>
        <source>Video · %1 × %2 Pixel</source>
        <translation>Video · %1 × %2 pixels</translation>
    </message>
    <message>
        <source>Schnitt ungespeichert</source>
        <translation>Cut not saved</translation>
    </message>
    <message>
        <source>Bearbeitbares Video im Archiv speichern</source>
        <translation>Save editable video to the archive</translation>
    </message>
    <message>
        <source>Originalvideo mit Schnitten, Zooms, Hintergrund und Einblendungen zum Weiterbearbeiten im Archiv speichern.</source>
        <translation>Save the original video with cuts, zooms, background and overlays to the archive for further editing.</translation>
    </message>
    <message>
        <source>Archivstand konnte nicht geladen werden</source>
        <translation>Archived state could not be loaded</translation>
    </message>
</context>
<context>
    <name>orvanthelix::ManualScrollComposer</name>
    <message>
        <source>Es fehlt ein gültiges Aufnahmebild.</source>
        <translation>A valid capture frame is missing.</translation>
    </message>
    <message>
        <source>Der Scrollbereich hat seine Größe geändert.</source>
        <translation>The scrolling area has changed its size.</translation>
    </message>
    <message>
        <source>Es fehlen Scrollaufnahmen.</source>
        <translation>There are no scroll frames.</translation>
    </message>
    <message>
        <source>Die Scrollaufnahme ist unvollständig. Der letzte Abschnitt konnte nicht sicher verbunden werden. %1</source>
        <translation>The scrolling capture is incomplete. The last section could not be joined safely. %1</translation>
    </message>
</context>
<context>
    <name>orvanthelix::ManualScrollPanel</name>
    <message>
        <source>Manuelle Scrollaufnahme</source>
        <translation>Manual scrolling capture</translation>
    </message>
    <message>
        <source>Fertig</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Mit Mausrad oder Scrollbar langsam nach unten scrollen …</source>
        <translation>Scroll down slowly with the mouse wheel or the scroll bar …</translation>
    </message>
    <message>
        <source>Der Aufnahmebereich ist ungültig.</source>
        <translation>The capture area is invalid.</translation>
    </message>
    <message>
        <source>Außerhalb des Aufnahmebereichs ist kein Platz für die Steuerung. Bitte den Bereich verkleinern.</source>
        <translation>There is no room for the controls outside the capture area. Please make the area smaller.</translation>
    </message>
    <message>
        <source>Die Steuerung für die manuelle Scrollaufnahme ist nicht verfügbar.</source>
        <translation>The controls of the manual scrolling capture are not available.</translation>
    </message>
    <message>
        <source>Aufgenommen: %1 × %2 Pixel</source>
        <translation>Captured: %1 × %2 pixels</translation>
    </message>
</context>
<context>
    <name>orvanthelix::OcrService</name>
    <message>
        <source>Texterkennung hat das Zeitlimit überschritten.</source>
        <translation>Text recognition timed out.</translation>
    </message>
    <message>
        <source>Texterkennung läuft bereits.</source>
        <translation>Text recognition is already running.</translation>
    </message>
    <message>
        <source>Das Bild ist für die lokale Texterkennung leer oder zu groß (maximal 32 Millionen Pixel).</source>
        <translation>The image is empty or too large for local text recognition (at most 32 million pixels).</translation>
    </message>
    <message>
        <source>Texterkennung abgebrochen.</source>
        <translation>Text recognition cancelled.</translation>
    </message>
    <message>
        <source>QR-Code erkannt und als unformatierter Text kopiert.</source>
        <translation>QR code recognised and copied as plain text.</translation>
    </message>
    <message>
        <source>Tesseract ist nicht verfügbar. Bitte Tesseract mit den Sprachdaten Deutsch und Englisch installieren.</source>
        <translation>Tesseract is not available. Please install Tesseract with the German and English language data.</translation>
    </message>
    <message>
        <source>Lokale Texterkennung konnte nicht ausgeführt werden. Bitte Tesseract und die Sprachpakete Deutsch/Englisch prüfen.</source>
        <translation>Local text recognition could not be run. Please check Tesseract and the German/English language packs.</translation>
    </message>
    <message>
        <source>Das Bild konnte nicht an Tesseract übergeben werden.</source>
        <translation>The image could not be passed to Tesseract.</translation>
    </message>
    <message>
        <source>Die Textausgabe überschreitet die zulässige Größe.</source>
        <translation>The text output exceeds the permitted size.</translation>
    </message>
    <message>
        <source>Lokale Texterkennung ist fehlgeschlagen. Bitte die Sprachpakete Deutsch und Englisch prüfen.</source>
        <translation>Local text recognition failed. Please check the German and English language packs.</translation>
    </message>
    <message>
        <source>Tesseract hat keine gültige Textausgabe geliefert.</source>
        <translation>Tesseract did not deliver valid text output.</translation>
    </message>
    <message>
        <source>Kein Text erkannt. Die Zwischenablage bleibt unverändert.</source>
        <translation>No text recognised. The clipboard is left unchanged.</translation>
    </message>
    <message>
        <source>Text erkannt und als unformatierter Text kopiert.</source>
        <translation>Text recognised and copied as plain text.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::PCloudAuth</name>
    <message>
        <source>Die pCloud-Anbindung ist in dieser Programmversion noch nicht eingerichtet.</source>
        <translation>The pCloud connection is not set up in this version of the program yet.</translation>
    </message>
    <message>
        <source>Die lokale pCloud-Anmeldung konnte nicht gestartet werden. Bitte andere Anmeldefenster schließen und erneut versuchen.</source>
        <translation>The local pCloud sign-in could not be started. Please close other sign-in windows and try again.</translation>
    </message>
    <message>
        <source>Anmeldung wird abgeschlossen …</source>
        <translation>Completing the sign-in …</translation>
    </message>
    <message>
        <source>Keine Anmeldedaten erhalten. Bitte in Orvanthelix erneut verbinden.</source>
        <translation>No sign-in data received. Please connect again in Orvanthelix.</translation>
    </message>
    <message>
        <source>Anmeldung an Orvanthelix übergeben. Sie können zu Orvanthelix zurückkehren.</source>
        <translation>Sign-in handed over to Orvanthelix. You can return to Orvanthelix.</translation>
    </message>
    <message>
        <source>Anmeldung konnte nicht übernommen werden. Bitte in Orvanthelix erneut verbinden.</source>
        <translation>The sign-in could not be taken over. Please connect again in Orvanthelix.</translation>
    </message>
    <message>
        <source>Orvanthelix ist nicht mehr erreichbar. Bitte dort erneut verbinden.</source>
        <translation>Orvanthelix can no longer be reached. Please connect again there.</translation>
    </message>
    <message>
        <source>pCloud hat die Anmeldung nicht bestätigt. Bitte erneut versuchen.</source>
        <translation>pCloud did not confirm the sign-in. Please try again.</translation>
    </message>
    <message>
        <source>pCloud hat keine gültigen Anmeldedaten zurückgegeben.</source>
        <translation>pCloud did not return valid sign-in data.</translation>
    </message>
    <message>
        <source>Die pCloud-Anmeldung hat zu lange gedauert. Bitte erneut verbinden.</source>
        <translation>The pCloud sign-in took too long. Please connect again.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::PCloudProvider</name>
    <message>
        <source>pCloud antwortet nicht mehr. Bitte die Verbindung prüfen und erneut versuchen.</source>
        <translation>pCloud no longer answers. Please check the connection and try again.</translation>
    </message>
    <message>
        <source>Die pCloud-Verbindung ist ungültig. Bitte das Konto erneut verbinden.</source>
        <translation>The pCloud connection is invalid. Please connect the account again.</translation>
    </message>
    <message>
        <source>Die Datei für das Teilen ist ungültig.</source>
        <translation>The file to share is invalid.</translation>
    </message>
    <message>
        <source>Die Datei für das Teilen konnte nicht gelesen werden oder ist leer.</source>
        <translation>The file to share could not be read or is empty.</translation>
    </message>
    <message>
        <source>pCloud-Ordner vorbereiten …</source>
        <translation>Preparing the pCloud folder …</translation>
    </message>
    <message>
        <source>Teilen abgebrochen. Die hochgeladene Datei bleibt im pCloud-Ordner Orvanthelix erhalten.</source>
        <translation>Sharing cancelled. The uploaded file stays in the pCloud folder Orvanthelix.</translation>
    </message>
    <message>
        <source>Teilen abgebrochen. Falls der Upload bereits beim Server angekommen ist, kann die Datei im pCloud-Ordner Orvanthelix liegen.</source>
        <translation>Sharing cancelled. If the upload already reached the server, the file may be in the pCloud folder Orvanthelix.</translation>
    </message>
    <message>
        <source>Die Antwort von pCloud ist unerwartet groß. Der Vorgang wurde beendet.</source>
        <translation>The answer from pCloud is unexpectedly large. The operation was stopped.</translation>
    </message>
    <message>
        <source>pCloud hat eine unerwartete Weiterleitung geliefert. Der Vorgang wurde beendet.</source>
        <translation>pCloud sent an unexpected redirect. The operation was stopped.</translation>
    </message>
    <message>
        <source>Die pCloud-Anmeldung ist nicht mehr gültig oder die Berechtigung fehlt. Bitte erneut verbinden.</source>
        <translation>The pCloud sign-in is no longer valid or the permission is missing. Please connect again.</translation>
    </message>
    <message>
        <source>Die Verbindung zu pCloud ist fehlgeschlagen. Bitte die Internetverbindung prüfen.</source>
        <translation>The connection to pCloud failed. Please check the internet connection.</translation>
    </message>
    <message>
        <source>pCloud hat eine ungültige Antwort geliefert.</source>
        <translation>pCloud sent an invalid answer.</translation>
    </message>
    <message>
        <source>Die pCloud-Anmeldung ist nicht mehr gültig. Bitte das Konto erneut verbinden.</source>
        <translation>The pCloud sign-in is no longer valid. Please connect the account again.</translation>
    </message>
    <message>
        <source>pCloud erlaubt diesen Upload oder diese Freigabe nicht. Bitte die Kontoberechtigungen prüfen.</source>
        <translation>pCloud does not allow this upload or this share. Please check the account permissions.</translation>
    </message>
    <message>
        <source>Der pCloud-Speicher ist voll. Bitte Speicher freigeben und erneut versuchen.</source>
        <translation>The pCloud storage is full. Please free some space and try again.</translation>
    </message>
    <message>
        <source>Bitte zuerst die E-Mail-Adresse im pCloud-Konto bestätigen.</source>
        <translation>Please confirm the e-mail address of the pCloud account first.</translation>
    </message>
    <message>
        <source>pCloud hat zu viele Anfragen erhalten. Bitte später erneut versuchen.</source>
        <translation>pCloud received too many requests. Please try again later.</translation>
    </message>
    <message>
        <source>pCloud konnte den Vorgang nicht ausführen (Fehler %1).</source>
        <translation>pCloud could not carry out the operation (error %1).</translation>
    </message>
    <message>
        <source>pCloud hat keinen gültigen Zielordner zurückgegeben.</source>
        <translation>pCloud did not return a valid target folder.</translation>
    </message>
    <message>
        <source>Die Datei wurde während der Vorbereitung verändert. Bitte erneut teilen.</source>
        <translation>The file was changed during the preparation. Please share it again.</translation>
    </message>
    <message>
        <source>Datei zu pCloud hochladen …</source>
        <translation>Uploading the file to pCloud …</translation>
    </message>
    <message>
        <source>pCloud hat den Upload nicht eindeutig bestätigt. Bitte den Cloudordner prüfen, bevor erneut hochgeladen wird.</source>
        <translation>pCloud did not confirm the upload unambiguously. Please check the cloud folder before uploading again.</translation>
    </message>
    <message>
        <source>pCloud hat den Upload nicht vollständig bestätigt. Bitte den Cloudordner prüfen, bevor erneut hochgeladen wird.</source>
        <translation>pCloud did not fully confirm the upload. Please check the cloud folder before uploading again.</translation>
    </message>
    <message>
        <source>Freigabelink erstellen …</source>
        <translation>Creating the share link …</translation>
    </message>
    <message>
        <source>pCloud hat keinen gültigen Freigabelink zurückgegeben.</source>
        <translation>pCloud did not return a valid share link.</translation>
    </message>
    <message>
        <source>Die Datei wurde hochgeladen, aber der Freigabelink konnte nicht erstellt werden. %1</source>
        <translation>The file was uploaded, but the share link could not be created. %1</translation>
    </message>
</context>
<context>
    <name>orvanthelix::PictureFile</name>
    <message>
        <source>Die Datei ist keine gewöhnliche Datei und wird nicht geöffnet.</source>
        <translation>The file is not a regular file and is not opened.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::PinnedImageWindow</name>
    <message>
        <source>Angehefteter Screenshot</source>
        <translation>Pinned screenshot</translation>
    </message>
    <message>
        <source>Zum Vergleichen verschieben oder die Fenstergröße ändern. Esc schließt das Fenster.</source>
        <translation>Move or resize to compare. Esc closes the window.</translation>
    </message>
    <message>
        <source>Vordergrund konnte nicht bestätigt werden</source>
        <translation>Foreground could not be confirmed</translation>
    </message>
</context>
<context>
    <name>orvanthelix::QuitFlow</name>
    <message>
        <source>Aufnahmen werden vor dem Schließen im Archiv gespeichert …</source>
        <translation>Saving captures in the archive before closing …</translation>
    </message>
    <message>
        <source>Bitte den laufenden Vorgang beenden oder abbrechen.</source>
        <translation>Please finish or cancel the running operation.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::RecordingControlWindow</name>
    <message>
        <source>Orvanthelix – Aufnahme läuft</source>
        <translation>Orvanthelix – Recording</translation>
    </message>
    <message>
        <source>Aufnahmedauer</source>
        <translation>Recording time</translation>
    </message>
    <message>
        <source>Aufnahme beenden</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>Aufnahme fortsetzen</source>
        <translation>Resume recording</translation>
    </message>
    <message>
        <source>Aufnahme pausieren</source>
        <translation>Pause recording</translation>
    </message>
    <message>
        <source>Neu anfangen</source>
        <translation>Start over</translation>
    </message>
    <message>
        <source>Aufnahme verwerfen</source>
        <translation>Discard recording</translation>
    </message>
</context>
<context>
    <name>orvanthelix::RecordingDeviceProbe</name>
    <message>
        <source>Kürzel werden in erkannten Bedienelementen im Aufnahmebereich angezeigt. Passworteingaben, Eingabemethoden und nicht erkennbare Felder werden übersprungen.</source>
        <translation>Shortcuts are shown in recognised controls inside the recording area. Password entries, input methods and unrecognisable fields are skipped.</translation>
    </message>
    <message>
        <source>Standard-Ausgabegerät (PulseAudio)</source>
        <translation>Default output device (PulseAudio)</translation>
    </message>
    <message>
        <source>FFmpeg mit x11grab und libx264 ist für die Videoaufnahme erforderlich.</source>
        <translation>FFmpeg with x11grab and libx264 is required for video recording.</translation>
    </message>
    <message>
        <source>Linux (X11): Videoaufnahme mit PulseAudio-Systemton; Kamera und Mikrofon hängen von verfügbaren Geräten ab.</source>
        <translation>Linux (X11): video recording with PulseAudio system sound; camera and microphone depend on the available devices.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::RecordingOptionsBox</name>
    <message>
        <source>Kein Gerät verfügbar</source>
        <translation>No device available</translation>
    </message>
    <message>
        <source>Bereit für die Videoaufnahme</source>
        <translation>Ready to record video</translation>
    </message>
    <message>
        <source>Abbrechen (Esc)</source>
        <translation>Cancel (Esc)</translation>
    </message>
    <message>
        <source>Die Videovorbereitung ohne Aufnahme verlassen (Esc).</source>
        <translation>Leave the video setup without recording (Esc).</translation>
    </message>
    <message>
        <source>Beim Öffnen im Editor aktiv</source>
        <translation>Active when opened in the editor</translation>
    </message>
    <message>
        <source>Mauszeiger</source>
        <translation>Mouse pointer</translation>
    </message>
    <message>
        <source>Den Mauszeiger in der Videoaufnahme ein- oder ausblenden.</source>
        <translation>Show or hide the mouse pointer in the recording.</translation>
    </message>
    <message>
        <source>Systemton</source>
        <translation>System sound</translation>
    </message>
    <message>
        <source>Systemton beim Öffnen im Editor abspielen.</source>
        <translation>Play the system sound when opened in the editor.</translation>
    </message>
    <message>
        <source>Webcam</source>
        <translation>Webcam</translation>
    </message>
    <message>
        <source>Die Webcam beim Öffnen im Editor anzeigen.</source>
        <translation>Show the webcam when opened in the editor.</translation>
    </message>
    <message>
        <source>Mikrofon</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Mikrofon beim Öffnen im Editor abspielen.</source>
        <translation>Play the microphone when opened in the editor.</translation>
    </message>
    <message>
        <source>Mausklicks hervorheben</source>
        <translation>Highlight mouse clicks</translation>
    </message>
    <message>
        <source>Ein Ring zeigt im Video, wo im Aufnahmebereich geklickt wurde.</source>
        <translation>A ring shows in the video where the recorded area was clicked.</translation>
    </message>
    <message>
        <source>Tastenkürzel anzeigen</source>
        <translation>Show keyboard shortcuts</translation>
    </message>
    <message>
        <source>Das Video zeigt Tastenkombinationen und Funktionstasten.</source>
        <translation>The video shows key combinations and function keys.</translation>
    </message>
    <message>
        <source>Aufnahme vorbereiten · 3 Sekunden Countdown</source>
        <translation>Prepare recording · 3-second countdown</translation>
    </message>
    <message>
        <source>Zeiger im Video anzeigen</source>
        <translation>Show the pointer in the video</translation>
    </message>
    <message>
        <source>%1 – Gerät</source>
        <translation>%1 – device</translation>
    </message>
    <message>
        <source>Der Mauszeiger kann in dieser Sitzung nicht aufgenommen werden.</source>
        <translation>The mouse pointer cannot be recorded in this session.</translation>
    </message>
    <message>
        <source>Das System kann den Mauszeiger nur direkt ins Videobild aufnehmen.</source>
        <translation>The system can only record the mouse pointer directly into the video picture.</translation>
    </message>
    <message>
        <source>Nach der Systemfreigabe startet der Countdown in der Mitte des Aufnahmebereichs.</source>
        <translation>Once the system allows it, the countdown starts in the middle of the recorded area.</translation>
    </message>
    <message>
        <source>%1 × %2 Pixel · 3 Sekunden Countdown
Beenden über Orvanthelix im Infobereich oder das Kürzel „Editor zeigen“.</source>
        <translation>%1 × %2 pixels · 3-second countdown
Stop with Orvanthelix in the notification area or the “Show editor” shortcut.</translation>
    </message>
    <message>
        <source>%1 – nicht verfügbar</source>
        <translation>%1 – not available</translation>
    </message>
    <message>
        <source>Bildschirm</source>
        <translation>Screen</translation>
    </message>
    <message>
        <source>Mausklicks</source>
        <translation>Mouse clicks</translation>
    </message>
    <message>
        <source>Tastenkürzel</source>
        <translation>Keyboard shortcuts</translation>
    </message>
    <message>
        <source>Aufgenommen werden: %1. Die Auswahl oben bestimmt, welche Quellen und Effekte beim Öffnen im Editor aktiv sind.</source>
        <translation>Recorded: %1. The choice above decides which sources and effects are active when opened in the editor.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::ScrollStitchSession</name>
    <message>
        <source>Es fehlen Scrollaufnahmen.</source>
        <translation>There are no scroll frames.</translation>
    </message>
    <message>
        <source>Die Speichergrenze der Scrollaufnahme ist erreicht.</source>
        <translation>The memory limit of the scrolling capture has been reached.</translation>
    </message>
    <message>
        <source>Der Scrollbereich hat seine Größe geändert.</source>
        <translation>The scrolling area has changed its size.</translation>
    </message>
    <message>
        <source>Für die gerasterte Scrollbewegung fehlt eine unveränderte Bildnaht.</source>
        <translation>The rastered scroll movement lacks an unchanged seam.</translation>
    </message>
    <message>
        <source>Die bestätigten Scrollbilder lassen eine Lücke in der Ausgabe.</source>
        <translation>The confirmed scroll frames leave a gap in the output.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::SegmentedVideoRecording</name>
    <message>
        <source>Die Videoaufnahme konnte nicht gespeichert werden.</source>
        <translation>The video recording could not be saved.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::SettingsDialog</name>
    <message>
        <source>Systemstandard</source>
        <translation>System default</translation>
    </message>
    <message>
        <source>Gewähltes Gerät nicht verfügbar</source>
        <translation>Chosen device not available</translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Orvanthelix Einstellungen</source>
        <translation>Orvanthelix settings</translation>
    </message>
    <message>
        <source>Einstellungsbereiche</source>
        <translation>Settings sections</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Übernehmen</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Der Archivordner konnte nicht geöffnet werden.</source>
        <translation>The archive folder could not be opened.</translation>
    </message>
    <message>
        <source>Exportordner auswählen</source>
        <translation>Choose the export folder</translation>
    </message>
    <message>
        <source>Bitte eine Taste oder Tastenkombination wählen.</source>
        <translation>Please choose a key or key combination.</translation>
    </message>
    <message>
        <source>Bitte einen vorhandenen, vollständigen Pfad als Exportordner wählen.</source>
        <translation>Please choose an existing, complete path as the export folder.</translation>
    </message>
    <message>
        <source>Die Einstellungen konnten nicht gespeichert werden. Auch die Autostarteinstellung konnte nicht zurückgesetzt werden: %1</source>
        <translation>The settings could not be saved. The autostart setting could not be reset either: %1</translation>
    </message>
    <message>
        <source>Die Einstellungen konnten nicht gespeichert werden. Bitte Schreibrechte und Speicherplatz prüfen.</source>
        <translation>The settings could not be saved. Please check the write permissions and the free space.</translation>
    </message>
    <message>
        <source>Einstellungen übernommen. Sprache und Fensterdarstellung werden beim nächsten Start übernommen.</source>
        <translation>Settings applied. Language and window appearance take effect at the next start.</translation>
    </message>
    <message>
        <source>Einstellungen übernommen.</source>
        <translation>Settings applied.</translation>
    </message>
    <message>
        <source>Allgemein</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Sprache, Darstellung und Verhalten im Hintergrund.</source>
        <translation>Language, appearance and behaviour in the background.</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Die Sprache wird beim nächsten Start übernommen.</source>
        <translation>The language takes effect at the next start.</translation>
    </message>
    <message>
        <source>Hell</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Dunkel</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Darstellung</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Aufnahmepanel im Hintergrund verwenden</source>
        <translation>Use the capture panel in the background</translation>
    </message>
    <message>
        <source>Mit aktivem Aufnahmepanel blendet Schließen den Editor aus. Über Datei → Beenden wird Orvanthelix vollständig beendet.</source>
        <translation>With the capture panel active, closing hides the editor. File → Quit ends Orvanthelix completely.</translation>
    </message>
    <message>
        <source>Beim Anmelden nur das Aufnahmepanel starten</source>
        <translation>Start only the capture panel at sign-in</translation>
    </message>
    <message>
        <source>Beim Anmelden wird das Aufnahmepanel aktiviert. Das Editorfenster bleibt geschlossen.</source>
        <translation>The capture panel is activated at sign-in. The editor window stays closed.</translation>
    </message>
    <message>
        <source>Aufnahme</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Verzögerung, Fensterverhalten und Herkunft deiner Aufnahmen.</source>
        <translation>Delay, window behaviour and origin of your captures.</translation>
    </message>
    <message>
        <source>Editor vor der Aufnahme ausblenden</source>
        <translation>Hide the editor before capturing</translation>
    </message>
    <message>
        <source>Sofort</source>
        <translation>Immediately</translation>
    </message>
    <message>
        <source>%1 Sekunden</source>
        <translation>%1 seconds</translation>
    </message>
    <message>
        <source>Aufnahmeverzögerung</source>
        <translation>Capture delay</translation>
    </message>
    <message>
        <source>HEX (#RRGGBB)</source>
        <translation>HEX (#RRGGBB)</translation>
    </message>
    <message>
        <source>RGB (rgb(R, G, B))</source>
        <translation>RGB (rgb(R, G, B))</translation>
    </message>
    <message>
        <source>HSL (hsl(H, S%, L%))</source>
        <translation>HSL (hsl(H, S%, L%))</translation>
    </message>
    <message>
        <source>Farbformat der Pipette</source>
        <translation>Colour format of the colour picker</translation>
    </message>
    <message>
        <source>Die Pipette im Aufnahmepanel kopiert die gewählte Farbe in diesem Format in die Zwischenablage.</source>
        <translation>The colour picker of the capture panel copies the picked colour to the clipboard in this format.</translation>
    </message>
    <message>
        <source>Aufnahmequelle</source>
        <translation>Capture source</translation>
    </message>
    <message>
        <source>Anwendung zur Aufnahme speichern</source>
        <translation>Save the application with the capture</translation>
    </message>
    <message>
        <source>Website-Domain zur Aufnahme speichern</source>
        <translation>Save the website domain with the capture</translation>
    </message>
    <message>
        <source>Die Website-Erkennung benötigt eine vom Browser bereitgestellte Zugriffsschnittstelle. Es wird nur die Domain gespeichert, ohne URL-Pfad, Suchparameter oder Seiteninhalt.</source>
        <translation>Website detection needs an accessibility interface provided by the browser. Only the domain is saved, without URL path, search parameters or page content.</translation>
    </message>
    <message>
        <source>Editor</source>
        <translation>Editor</translation>
    </message>
    <message>
        <source>Zeichenwerkzeuge, Zwischenablage und Tastenkürzel für deine Bearbeitung.</source>
        <translation>Drawing tools, clipboard and shortcuts for your editing.</translation>
    </message>
    <message>
        <source> px</source>
        <translation> px</translation>
    </message>
    <message>
        <source>Grundlinienbreite</source>
        <translation>Base line width</translation>
    </message>
    <message>
        <source>Gilt für Werkzeuge ohne eigene Linienbreite. Änderungen im Editor werden zusammen mit der Deckkraft für jedes Werkzeug getrennt gespeichert.</source>
        <translation>Applies to tools without a line width of their own. Changes in the editor are saved separately for each tool, together with the opacity.</translation>
    </message>
    <message>
        <source>Aktuelles Bild automatisch in die Zwischenablage kopieren</source>
        <translation>Copy the current image to the clipboard automatically</translation>
    </message>
    <message>
        <source>Nach einer Bildänderung wird die sichtbare Komposition kopiert. Ein kopiertes OCR-Ergebnis bleibt bis zur nächsten Änderung erhalten.</source>
        <translation>After each image change the visible composition is copied. A copied OCR result stays until the next change.</translation>
    </message>
    <message>
        <source>Wiedergabegerät für die Videovorschau.</source>
        <translation>Playback device for the video preview.</translation>
    </message>
    <message>
        <source>Audio-Ausgabe</source>
        <translation>Audio output</translation>
    </message>
    <message>
        <source>Audiospur im Videoeditor anzeigen</source>
        <translation>Show the audio track in the video editor</translation>
    </message>
    <message>
        <source>Zeigt die Wellenform unter dem Filmstreifen. Das Audiospur-Symbol im Videoeditor schaltet dieselbe Einstellung um.</source>
        <translation>Shows the waveform below the filmstrip. The audio track button of the video editor switches the same setting.</translation>
    </message>
    <message>
        <source>Tastenkürzel einrichten …</source>
        <translation>Set up shortcuts …</translation>
    </message>
    <message>
        <source>Globale Tastenkürzel werden über die Systemauswahl eingerichtet.</source>
        <translation>Global shortcuts are set up through the system dialog.</translation>
    </message>
    <message>
        <source>Archiv</source>
        <translation>Archive</translation>
    </message>
    <message>
        <source>Automatische Ablage und Anzeige deiner Aufnahmen.</source>
        <translation>Automatic filing and display of your captures.</translation>
    </message>
    <message>
        <source>Neue Bilder und ihre Bearbeitungen automatisch archivieren</source>
        <translation>Archive new images and their edits automatically</translation>
    </message>
    <message>
        <source>Neue Videoaufnahmen automatisch archivieren</source>
        <translation>Archive new video recordings automatically</translation>
    </message>
    <message>
        <source>Archivleiste im Editor aufgeklappt anzeigen</source>
        <translation>Show the archive strip in the editor expanded</translation>
    </message>
    <message>
        <source>Dateien in der Archivleiste</source>
        <translation>Files in the archive strip</translation>
    </message>
    <message>
        <source>Vor dem Löschen von Archivdateien nachfragen</source>
        <translation>Ask before deleting archive files</translation>
    </message>
    <message>
        <source>Archivordner</source>
        <translation>Archive folder</translation>
    </message>
    <message>
        <source>Aktueller Archivordner</source>
        <translation>Current archive folder</translation>
    </message>
    <message>
        <source>Ordner öffnen</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Voreinstellungen für den Export fertiger Bilder.</source>
        <translation>Presets for exporting finished images.</translation>
    </message>
    <message>
        <source>JPEG (.jpg)</source>
        <translation>JPEG (.jpg)</translation>
    </message>
    <message>
        <source>PNG (.png)</source>
        <translation>PNG (.png)</translation>
    </message>
    <message>
        <source>Standardformat</source>
        <translation>Default format</translation>
    </message>
    <message>
        <source>Exportordner</source>
        <translation>Export folder</translation>
    </message>
    <message>
        <source>Beim Export auswählen</source>
        <translation>Choose when exporting</translation>
    </message>
    <message>
        <source>Standardordner für den Bildexport</source>
        <translation>Default folder for the image export</translation>
    </message>
    <message>
        <source>Auswählen …</source>
        <translation>Choose …</translation>
    </message>
    <message>
        <source>Format und Zielordner lassen sich bei jedem Export erneut auswählen.</source>
        <translation>Format and target folder can be chosen again at every export.</translation>
    </message>
    <message>
        <source>Erweitert</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>Lokale Verarbeitung, Erkennungsstatus und Standardwerte.</source>
        <translation>Local processing, detection status and defaults.</translation>
    </message>
    <message>
        <source>Aufnahmen, Bearbeitungen und OCR werden lokal verarbeitet. Orvanthelix lädt diese Inhalte nicht in eine Cloud hoch.</source>
        <translation>Captures, edits and OCR are processed locally. Orvanthelix does not upload this content to a cloud.</translation>
    </message>
    <message>
        <source>Herkunftserkennung</source>
        <translation>Origin detection</translation>
    </message>
    <message>
        <source>Der aktuelle Status wurde noch nicht geprüft.</source>
        <translation>The current status has not been checked yet.</translation>
    </message>
    <message>
        <source>Erneut prüfen</source>
        <translation>Check again</translation>
    </message>
    <message>
        <source>Diese Einstellungen zurücksetzen</source>
        <translation>Reset these settings</translation>
    </message>
    <message>
        <source>Setzt die Optionen dieses Dialogs auf ihre Standardwerte. Anschließend mit Übernehmen oder OK speichern.</source>
        <translation>Resets the options of this dialog to their defaults. Then save with Apply or OK.</translation>
    </message>
    <message>
        <source>Blackbox</source>
        <translation>Blackbox</translation>
    </message>
    <message>
        <source>Rückblick im aktiven Fenster</source>
        <translation>Replay of the active window</translation>
    </message>
    <message>
        <source>Blackbox bei der Anmeldung starten</source>
        <translation>Start the blackbox at sign-in</translation>
    </message>
</context>
<context>
    <name>orvanthelix::ShareExportJob</name>
    <message>
        <source>Die Datei zum Teilen konnte nicht vorbereitet werden.</source>
        <translation>The file to share could not be prepared.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::ShareFlow</name>
    <message>
        <source>Freigabelink in die Zwischenablage kopiert.</source>
        <translation>Share link copied to the clipboard.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::TagDialog</name>
    <message>
        <source>Tags bearbeiten</source>
        <translation>Edit tags</translation>
    </message>
    <message>
        <source>Tags für diese Datei</source>
        <translation>Tags for this file</translation>
    </message>
    <message>
        <source>Tags für %1 Dateien</source>
        <translation>Tags for %1 files</translation>
    </message>
    <message>
        <source>Vorhandene Tags auswählen oder einen neuen Tag hinzufügen.</source>
        <translation>Choose existing tags or add a new tag.</translation>
    </message>
    <message>
        <source>Vorhandene Tags auswählen</source>
        <translation>Choose existing tags</translation>
    </message>
    <message>
        <source>Noch keine Tags vorhanden. Lege unten den ersten an.</source>
        <translation>No tags yet. Create the first one below.</translation>
    </message>
    <message>
        <source>Ein Strich bedeutet: nur einigen Dateien zugewiesen. Unveränderte Tags bleiben je Datei erhalten.</source>
        <translation>A dash means: assigned to some of the files only. Tags left unchanged stay as they are on each file.</translation>
    </message>
    <message>
        <source>Neuer Tag …</source>
        <translation>New tag …</translation>
    </message>
    <message>
        <source>Neuen Tag erstellen</source>
        <translation>Create a new tag</translation>
    </message>
    <message>
        <source>Hinzufügen</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ein Tag darf höchstens 128 Zeichen enthalten.</source>
        <translation>A tag may hold at most 128 characters.</translation>
    </message>
    <message>
        <source>Tags dürfen keine Steuerzeichen enthalten.</source>
        <translation>Tags must not contain control characters.</translation>
    </message>
    <message>
        <source>Die Datei wird gerade gespeichert. Bitte kurz warten und erneut speichern.</source>
        <translation>The file is being saved. Please wait a moment and save again.</translation>
    </message>
    <message>
        <source>Eine ausgewählte Datei ist nicht mehr im Archiv verfügbar.</source>
        <translation>A selected file is no longer available in the archive.</translation>
    </message>
    <message>
        <source>Pro Datei sind höchstens 64 Tags möglich. Bitte die Auswahl reduzieren.</source>
        <translation>A file can have at most 64 tags. Please reduce the selection.</translation>
    </message>
    <message>
        <source>Die Tags konnten nicht vollständig gespeichert werden. %1</source>
        <translation>The tags could not be saved completely. %1</translation>
    </message>
</context>
<context>
    <name>orvanthelix::TextRecognitionFlow</name>
    <message>
        <source>Text wird lokal erkannt … Über Abbrechen kannst du die Erkennung beenden.</source>
        <translation>Recognising text locally … Use Cancel to stop the recognition.</translation>
    </message>
    <message>
        <source>Text in die Zwischenablage kopiert.</source>
        <translation>Text copied to the clipboard.</translation>
    </message>
    <message>
        <source>Texterkennung abgebrochen.</source>
        <translation>Text recognition cancelled.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::ToolProperties</name>
    <message>
        <source>Füllung: </source>
        <translation>Fill: </translation>
    </message>
    <message>
        <source>Linie und Text: </source>
        <translation>Line and text: </translation>
    </message>
    <message>
        <source>Eigene Füllfarbe</source>
        <translation>Custom fill colour</translation>
    </message>
    <message>
        <source>Eigene Linien- und Textfarbe</source>
        <translation>Custom line and text colour</translation>
    </message>
    <message>
        <source>Eigene Farbe …
Aktuell: %1 · Deckkraft %2 %</source>
        <translation>Custom colour…
Current: %1 · opacity %2 %</translation>
    </message>
    <message>
        <source>Eigenschaften</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>Bei Aufnahme ausblenden</source>
        <translation>Hide during capture</translation>
    </message>
    <message>
        <source>Für eine Aufnahme des eigenen Testbilds kann diese Option ausgeschaltet werden.</source>
        <translation>This option can be switched off to capture the program&apos;s own test image.</translation>
    </message>
    <message>
        <source>Bild automatisch kopieren</source>
        <translation>Copy image automatically</translation>
    </message>
    <message>
        <source>Das fertige Bild nach Aufnahme und Bearbeitung automatisch in die Zwischenablage übernehmen.</source>
        <translation>Put the finished image on the clipboard automatically after capturing and editing.</translation>
    </message>
    <message>
        <source>Text mit Doppelklick bearbeiten.
Bild mit mittlerer Maustaste verschieben.

Projekte enthalten das Originalbild. Zum Teilen PNG/JPEG exportieren.

Schwärzen verdeckt vollständig; Verpixeln ist ein optischer Effekt.</source>
        <translation>Double-click text to edit it.
Move the picture with the middle mouse button.

Projects contain the original image. Export PNG/JPEG for sharing.

Redaction covers completely; pixelation is a visual effect.</translation>
    </message>
    <message>
        <source>Objekt horizontal auf der Ausgabefläche zentrieren</source>
        <translation>Centre the object horizontally on the output canvas</translation>
    </message>
    <message>
        <source>Objekt vertikal auf der Ausgabefläche zentrieren</source>
        <translation>Centre the object vertically on the output canvas</translation>
    </message>
    <message>
        <source>Pfeilart für neue Pfeile oder den ausgewählten Pfeil ändern.</source>
        <translation>Change the arrow head for new arrows or the selected arrow.</translation>
    </message>
    <message>
        <source>Pfeilart</source>
        <translation>Arrow style</translation>
    </message>
    <message>
        <source>Doppelpfeil</source>
        <translation>Double arrow</translation>
    </message>
    <message>
        <source>Eine Pfeilspitze an beiden Enden anzeigen.</source>
        <translation>Show an arrowhead at both ends.</translation>
    </message>
    <message>
        <source>Nur Rahmen</source>
        <translation>Outline only</translation>
    </message>
    <message>
        <source>Rahmen und Fläche</source>
        <translation>Outline and fill</translation>
    </message>
    <message>
        <source>Nur Fläche</source>
        <translation>Fill only</translation>
    </message>
    <message>
        <source>Darstellung</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Randfarbe</source>
        <translation>Outline colour</translation>
    </message>
    <message>
        <source>Füllfarbe</source>
        <translation>Fill colour</translation>
    </message>
    <message>
        <source>Mit Rand</source>
        <translation>With outline</translation>
    </message>
    <message>
        <source>Ohne Rand</source>
        <translation>Without outline</translation>
    </message>
    <message>
        <source>Leichtes 3D</source>
        <translation>Subtle 3D</translation>
    </message>
    <message>
        <source>Nummernstil</source>
        <translation>Number style</translation>
    </message>
    <message>
        <source>Durchmesser</source>
        <translation>Diameter</translation>
    </message>
    <message>
        <source>Baubemaßung</source>
        <translation>Architectural</translation>
    </message>
    <message>
        <source>Maschinenbau</source>
        <translation>Mechanical</translation>
    </message>
    <message>
        <source>Bemaßungsart</source>
        <translation>Dimension style</translation>
    </message>
    <message>
        <source>Kurze Maßhilfslinien</source>
        <translation>Short extension lines</translation>
    </message>
    <message>
        <source>Die Hilfslinien nur an den Enden der Maßlinie zeichnen.</source>
        <translation>Draw the extension lines only at the ends of the dimension line.</translation>
    </message>
    <message>
        <source>Maßzahl hinterlegen</source>
        <translation>Label background</translation>
    </message>
    <message>
        <source>Eine abgerundete Farbfläche hinter der Maßzahl anzeigen.</source>
        <translation>Show a rounded colour area behind the dimension value.</translation>
    </message>
    <message>
        <source>Farbe …</source>
        <translation>Colour…</translation>
    </message>
    <message>
        <source>Hintergrundfarbe der Maßzahl</source>
        <translation>Background colour of the dimension value</translation>
    </message>
    <message>
        <source>LINIE / TEXT</source>
        <translation>LINE / TEXT</translation>
    </message>
    <message>
        <source>Linie / Text</source>
        <translation>Line / text</translation>
    </message>
    <message>
        <source>Füllung</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>Wähle, ob die gemeinsame Palette die Linie oder die Füllung verändert.</source>
        <translation>Choose whether the shared palette changes the line or the fill.</translation>
    </message>
    <message>
        <source>Farbe aus der Aufnahme wählen (Esc zum Abbrechen)</source>
        <translation>Pick a colour from the capture (Esc to cancel)</translation>
    </message>
    <message>
        <source>Stil für andere Werkzeuge</source>
        <translation>Style for other tools</translation>
    </message>
    <message>
        <source>Geänderte Eigenschaften als Vorgaben für passende Werkzeuge übernehmen. Bei einer Auswahl auch auf die passenden Elemente im aktuellen Bild oder Video anwenden.</source>
        <translation>Use changed properties as defaults for matching tools. With a selection, also apply them to the matching elements of the current image or video.</translation>
    </message>
    <message>
        <source>Die Verdeckungsart des ausgewählten Bereichs sofort ändern.</source>
        <translation>Change how the selected area is concealed right away.</translation>
    </message>
    <message>
        <source>Verdeckungsart</source>
        <translation>Concealment</translation>
    </message>
    <message>
        <source>Blockgröße beziehungsweise Unschärfestärke in Bildpixeln.</source>
        <translation>Block size or blur strength in image pixels.</translation>
    </message>
    <message>
        <source>Stärke</source>
        <translation>Strength</translation>
    </message>
    <message>
        <source>Linienbreite in ganzen Bildpixeln (0–1024).</source>
        <translation>Line width in whole image pixels (0–1024).</translation>
    </message>
    <message>
        <source>Linienbreite</source>
        <translation>Line width</translation>
    </message>
    <message>
        <source>Deckkraft in ganzen Prozent (0–100).</source>
        <translation>Opacity in whole percent (0–100).</translation>
    </message>
    <message>
        <source>Deckkraft</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>Schrift</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>Schriftgröße in ganzen Bildpixeln (1–2048).</source>
        <translation>Font size in whole image pixels (1–2048).</translation>
    </message>
    <message>
        <source>Schriftgröße</source>
        <translation>Font size</translation>
    </message>
    <message>
        <source>Text linksbündig</source>
        <translation>Align text left</translation>
    </message>
    <message>
        <source>Text zentriert</source>
        <translation>Centre text</translation>
    </message>
    <message>
        <source>Text im Blocksatz</source>
        <translation>Justify text</translation>
    </message>
    <message>
        <source>Text rechtsbündig</source>
        <translation>Align text right</translation>
    </message>
    <message>
        <source>Zeilenhöhe relativ zum normalen Zeilenabstand (25–400 %)</source>
        <translation>Line height relative to the normal line spacing (25–400 %)</translation>
    </message>
    <message>
        <source>Zeilenhöhe</source>
        <translation>Line height</translation>
    </message>
    <message>
        <source>Fett</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>Kursiv</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>Durchgestrichen</source>
        <translation>Strikethrough</translation>
    </message>
    <message>
        <source>Unterstrichen</source>
        <translation>Underline</translation>
    </message>
    <message>
        <source>Nummer des ausgewählten Markers. Neue Marker folgen der höchsten vorhandenen Nummer.</source>
        <translation>Number of the selected marker. New markers follow the highest existing number.</translation>
    </message>
    <message>
        <source>Markernummer</source>
        <translation>Marker number</translation>
    </message>
    <message>
        <source>Linien- und Textfarbe</source>
        <translation>Line and text colour</translation>
    </message>
</context>
<context>
    <name>orvanthelix::UpdateDialog</name>
    <message>
        <source>Auf Updates prüfen</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Installierte Version %1</source>
        <translation>Installed version %1</translation>
    </message>
    <message>
        <source>Downloadfortschritt</source>
        <translation>Download progress</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Die Installation wurde abgebrochen.</source>
        <translation>The installation was cancelled.</translation>
    </message>
    <message>
        <source>Download wiederholen</source>
        <translation>Retry download</translation>
    </message>
    <message>
        <source>Für dieses System ist keine Installation über Orvanthelix verfügbar.</source>
        <translation>No installation through Orvanthelix is available for this system.</translation>
    </message>
    <message>
        <source>Orvanthelix prüft, ob ein Update verfügbar ist …</source>
        <translation>Orvanthelix is checking whether an update is available …</translation>
    </message>
    <message>
        <source>Die Updateprüfung ist fehlgeschlagen. Bitte versuche es erneut.</source>
        <translation>The update check failed. Please try again.</translation>
    </message>
    <message>
        <source>Erneut prüfen</source>
        <translation>Check again</translation>
    </message>
    <message>
        <source>Orvanthelix ist auf dem neuesten Stand.</source>
        <translation>Orvanthelix is up to date.</translation>
    </message>
    <message>
        <source>Orvanthelix %1 ist verfügbar. Für die Installation wird Orvanthelix geschlossen. Speichere offene Projekte, wenn du dazu aufgefordert wirst.</source>
        <translation>Orvanthelix %1 is available. Orvanthelix will close for the installation. Save open projects when you are asked to.</translation>
    </message>
    <message>
        <source>Update installieren</source>
        <translation>Install update</translation>
    </message>
    <message>
        <source>Die Prüfsumme des Installers wird geladen …</source>
        <translation>Loading the installer&apos;s checksum …</translation>
    </message>
    <message>
        <source>Die Prüfsumme des Installers konnte nicht gelesen werden.</source>
        <translation>The installer&apos;s checksum could not be read.</translation>
    </message>
    <message>
        <source>Der Installer konnte nicht auf diesem Rechner gespeichert werden.</source>
        <translation>The installer could not be saved on this computer.</translation>
    </message>
    <message>
        <source>Orvanthelix %1 wird heruntergeladen …</source>
        <translation>Downloading Orvanthelix %1 …</translation>
    </message>
    <message>
        <source>Der Installer konnte nicht vollständig heruntergeladen werden.</source>
        <translation>The installer could not be downloaded completely.</translation>
    </message>
    <message>
        <source>Die Prüfsumme stimmt nicht mit dem heruntergeladenen Installer überein.</source>
        <translation>The checksum does not match the downloaded installer.</translation>
    </message>
    <message>
        <source>Der Installer ist bereit.</source>
        <translation>The installer is ready.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::UpdateFlow</name>
    <message>
        <source>Auf Updates prüfen</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Beende zuerst die laufende Aufnahme oder den laufenden Vorgang.</source>
        <translation>Finish the running recording or operation first.</translation>
    </message>
    <message>
        <source>Der Installer konnte nicht gestartet werden.</source>
        <translation>The installer could not be started.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::VideoAudioTrack</name>
    <message>
        <source>Audiospur</source>
        <translation>Audio track</translation>
    </message>
    <message>
        <source>Die Audioanalyse antwortet nicht mehr.</source>
        <translation>The audio analysis stopped responding.</translation>
    </message>
    <message>
        <source>Die Audioanalyse hat zu lange gedauert.</source>
        <translation>The audio analysis took too long.</translation>
    </message>
    <message>
        <source>Audio · %1</source>
        <translation>Audio · %1</translation>
    </message>
    <message>
        <source>Audioabschnitt zum Verschieben ziehen.</source>
        <translation>Drag the audio section to move it.</translation>
    </message>
    <message>
        <source>Audiospur wird geladen …</source>
        <translation>Loading audio track …</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Klicken um Datei zuzufügen</source>
        <translation>Click to add a file</translation>
    </message>
    <message>
        <source>Die Audioquelle ist nicht verfügbar.</source>
        <translation>The audio source is not available.</translation>
    </message>
    <message>
        <source>FFmpeg ist für die Audiospur nicht verfügbar.</source>
        <translation>FFmpeg is not available for the audio track.</translation>
    </message>
    <message>
        <source>Die Audioanalyse konnte nicht gestartet werden.</source>
        <translation>The audio analysis could not be started.</translation>
    </message>
    <message>
        <source>Die Antwort der Audioanalyse ist ungültig.</source>
        <translation>The audio analysis gave an invalid answer.</translation>
    </message>
    <message>
        <source>Die Audioquelle wurde während der Analyse geändert.</source>
        <translation>The audio source changed during the analysis.</translation>
    </message>
    <message>
        <source>Die Audiospur konnte nicht ausgewertet werden.</source>
        <translation>The audio track could not be analysed.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::VideoCapturePanel</name>
    <message>
        <source>Orvanthelix – Aufnahme %1 · Klick zum Beenden</source>
        <translation>Orvanthelix – Recording %1 · Click to stop</translation>
    </message>
    <message>
        <source>Der Aufnahmebildschirm wurde getrennt.</source>
        <translation>The recording screen was disconnected.</translation>
    </message>
    <message>
        <source>Die Bildschirmgeometrie hat sich geändert. Bitte erneut auswählen.</source>
        <translation>The screen geometry has changed. Please select again.</translation>
    </message>
    <message>
        <source>Videoaufnahme abbrechen</source>
        <translation>Cancel video recording</translation>
    </message>
    <message>
        <source>Orvanthelix – Video wird gespeichert</source>
        <translation>Orvanthelix – Saving video</translation>
    </message>
    <message>
        <source>Orvanthelix – Videoaufnahme</source>
        <translation>Orvanthelix – Video recording</translation>
    </message>
    <message>
        <source>Der Aufnahmebereich ist ungültig.</source>
        <translation>The recording area is invalid.</translation>
    </message>
    <message>
        <source>Der Aufnahmebildschirm ist nicht mehr verfügbar.</source>
        <translation>The recording screen is no longer available.</translation>
    </message>
    <message>
        <source>Die Videoaufnahme kann auf diesem Bildschirm nicht angezeigt werden.</source>
        <translation>The video recording cannot be shown on this screen.</translation>
    </message>
    <message>
        <source>Für die Stoppsteuerung wird Platz außerhalb des Aufnahmebereichs oder ein Infobereich benötigt. Bitte einen kleineren Bereich wählen.</source>
        <translation>The stop controls need room outside the recorded area or a notification area. Please choose a smaller area.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::VideoCaptureSurface</name>
    <message>
        <source>Orvanthelix – Videoaufnahme</source>
        <translation>Orvanthelix – Video recording</translation>
    </message>
</context>
<context>
    <name>orvanthelix::VideoEditor</name>
    <message>
        <source>Orvanthelix · Videoeditor</source>
        <translation>Orvanthelix · Video editor</translation>
    </message>
    <message>
        <source>Audiospur ausblenden</source>
        <translation>Hide audio track</translation>
    </message>
    <message>
        <source>Audiospur einblenden</source>
        <translation>Show audio track</translation>
    </message>
    <message>
        <source>Export abbrechen</source>
        <translation>Cancel export</translation>
    </message>
    <message>
        <source>Videoeigenschaften</source>
        <translation>Video properties</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Video öffnen oder eine Aufnahme beenden.</source>
        <translation>Open a video or finish a recording.</translation>
    </message>
    <message>
        <source>Quellen und Effekte</source>
        <translation>Sources and effects</translation>
    </message>
    <message>
        <source>Mauszeiger</source>
        <translation>Mouse pointer</translation>
    </message>
    <message>
        <source>Webcam</source>
        <translation>Webcam</translation>
    </message>
    <message>
        <source>Systemton</source>
        <translation>System sound</translation>
    </message>
    <message>
        <source>Mikrofon</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Mausklicks</source>
        <translation>Mouse clicks</translation>
    </message>
    <message>
        <source>Tastenkürzel</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>Clip</source>
        <translation>Clip</translation>
    </message>
    <message>
        <source>Clip-Anfang</source>
        <translation>Clip start</translation>
    </message>
    <message>
        <source>Clip-Ende</source>
        <translation>Clip end</translation>
    </message>
    <message>
        <source>Audioabschnitt</source>
        <translation>Audio section</translation>
    </message>
    <message>
        <source>Lautstärke</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Einblendung auswählen</source>
        <translation>Select an overlay</translation>
    </message>
    <message>
        <source>Beginn</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Ende</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Einblenden</source>
        <translation>Fade in</translation>
    </message>
    <message>
        <source>Ausblenden</source>
        <translation>Fade out</translation>
    </message>
    <message>
        <source>Zeitstrahl</source>
        <translation>Timeline</translation>
    </message>
    <message>
        <source>Spur-Zoom</source>
        <translation>Track zoom</translation>
    </message>
    <message>
        <source>S: teilen · Abschnitt zum Verschieben ziehen</source>
        <translation>S: split · drag a section to move it</translation>
    </message>
    <message>
        <source>Zum Springen in die Zeitskala klicken</source>
        <translation>Click the time scale to jump</translation>
    </message>
    <message>
        <source>Ton der Videovorschau einschalten</source>
        <translation>Unmute the video preview</translation>
    </message>
    <message>
        <source>Vorschau stummschalten</source>
        <translation>Mute the preview</translation>
    </message>
    <message>
        <source>Video öffnen</source>
        <translation>Open video</translation>
    </message>
    <message>
        <source>Eine Videodatei zur Vorschau und Bearbeitung öffnen</source>
        <translation>Open a video file to preview and edit it</translation>
    </message>
    <message>
        <source>Rückgängig</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Letzte Schnitt- oder Einblendungsänderung rückgängig machen</source>
        <translation>Undo the last cut or overlay change</translation>
    </message>
    <message>
        <source>Wiederholen</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Rückgängig gemachte Schnitt- oder Einblendungsänderung wiederholen</source>
        <translation>Redo the undone cut or overlay change</translation>
    </message>
    <message>
        <source>✂ Teilen</source>
        <translation>✂ Split</translation>
    </message>
    <message>
        <source>Am Abspielkopf teilen</source>
        <translation>Split at the playhead</translation>
    </message>
    <message>
        <source>Ausgewählte Abschnitte entfernen</source>
        <translation>Remove selected sections</translation>
    </message>
    <message>
        <source>Markierte Video- und Audioabschnitte löschen (Entf)</source>
        <translation>Delete the marked video and audio sections (Del)</translation>
    </message>
    <message>
        <source>Video exportieren …</source>
        <translation>Export video …</translation>
    </message>
    <message>
        <source>Den Schnitt als MP4 oder einen Ausschnitt als animiertes GIF exportieren.</source>
        <translation>Export the cut as MP4 or a part of it as an animated GIF.</translation>
    </message>
    <message>
        <source>Frame als Aufnahme speichern</source>
        <translation>Save frame as capture</translation>
    </message>
    <message>
        <source>Aktuellen Frame mit sichtbaren Einblendungen als neue Bildaufnahme im Archiv speichern</source>
        <translation>Save the current frame with its visible overlays as a new image capture in the archive</translation>
    </message>
    <message>
        <source>Video im Archiv speichern</source>
        <translation>Save video in archive</translation>
    </message>
    <message>
        <source>Video mit Schnitten und Einblendungen im Archiv speichern. Das Original bleibt erhalten.</source>
        <translation>Save the video with its cuts and overlays in the archive. The original is kept.</translation>
    </message>
    <message>
        <source>Videoschnitt</source>
        <translation>Video editing</translation>
    </message>
    <message>
        <source>Höhe des Zeitstrahls ändern</source>
        <translation>Change the timeline height</translation>
    </message>
    <message>
        <source>Obere Kante ziehen, um den Zeitstrahlbereich zu vergrößern oder zu verkleinern. Auch mit den Pfeiltasten bedienbar.</source>
        <translation>Drag the top edge to enlarge or shrink the timeline area. The arrow keys work too.</translation>
    </message>
    <message>
        <source>Ein Bild zurück (Pfeiltaste links)</source>
        <translation>One frame back (Left arrow)</translation>
    </message>
    <message>
        <source>Abspielen</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Videovorschau abspielen (Leertaste)</source>
        <translation>Play the video preview (Space)</translation>
    </message>
    <message>
        <source>Ein Bild vor (Pfeiltaste rechts)</source>
        <translation>One frame forward (Right arrow)</translation>
    </message>
    <message>
        <source>Vorschaulautstärke</source>
        <translation>Preview volume</translation>
    </message>
    <message>
        <source>Nächste Schnittgrenze (Strg: Videoende)</source>
        <translation>Next cut boundary (Ctrl: end of video)</translation>
    </message>
    <message>
        <source>Vorherige Schnittgrenze (Strg: Videoanfang)</source>
        <translation>Previous cut boundary (Ctrl: start of video)</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Videoexport läuft</source>
        <translation>Video export running</translation>
    </message>
    <message>
        <source>Export abbrechen und Videoeditor schließen?</source>
        <translation>Cancel the export and close the video editor?</translation>
    </message>
    <message>
        <source>Schnitte noch nicht exportiert</source>
        <translation>Cuts not exported yet</translation>
    </message>
    <message>
        <source>Die Schnitte wurden noch nicht als Video gespeichert.</source>
        <translation>The cuts have not been saved as a video yet.</translation>
    </message>
    <message>
        <source>Original: %1 × %2 px · %3 Bilder/s
MP4: %4 × %5 px</source>
        <translation>Original: %1 × %2 px · %3 fps
MP4: %4 × %5 px</translation>
    </message>
    <message>
        <source>Video wird geprüft …</source>
        <translation>Checking the video …</translation>
    </message>
    <message>
        <source>Videos (*.mp4 *.mkv *.webm *.mov *.avi);;Alle Dateien (*)</source>
        <translation>Videos (*.mp4 *.mkv *.webm *.mov *.avi);;All files (*)</translation>
    </message>
    <message>
        <source>Anderes Video öffnen</source>
        <translation>Open another video</translation>
    </message>
    <message>
        <source>Die aktuellen Schnitte sind noch nicht exportiert. Schnitte verwerfen?</source>
        <translation>The current cuts have not been exported yet. Discard the cuts?</translation>
    </message>
    <message>
        <source>Die Videodatei ist nicht lesbar oder FFmpeg/ffprobe fehlt.</source>
        <translation>The video file cannot be read, or FFmpeg/ffprobe is missing.</translation>
    </message>
    <message>
        <source>Die Video-Prüfantwort ist zu groß.</source>
        <translation>The video check answer is too large.</translation>
    </message>
    <message>
        <source>ffprobe konnte nicht gestartet werden.</source>
        <translation>ffprobe could not be started.</translation>
    </message>
    <message>
        <source>Die Datei konnte nicht als Video gelesen werden.</source>
        <translation>The file could not be read as a video.</translation>
    </message>
    <message>
        <source>%1[*] · Orvanthelix Videoeditor</source>
        <translation>%1[*] · Orvanthelix video editor</translation>
    </message>
    <message>
        <source>%1 × %2 px · %3 Bilder/s · %4 · Original bleibt erhalten</source>
        <translation>%1 × %2 px · %3 fps · %4 · the original is kept</translation>
    </message>
    <message>
        <source>mit Ton</source>
        <translation>with sound</translation>
    </message>
    <message>
        <source>ohne Ton</source>
        <translation>without sound</translation>
    </message>
    <message>
        <source>Schnitte verwerfen</source>
        <translation>Discard cuts</translation>
    </message>
    <message>
        <source>Die Videoprüfung hat zu lange gedauert.</source>
        <translation>Checking the video took too long.</translation>
    </message>
    <message>
        <source>Die Videovorschau hat kein passendes Bild geliefert. Wähle die Position erneut.</source>
        <translation>The video preview did not deliver a matching frame. Choose the position again.</translation>
    </message>
    <message>
        <source>Die Webcamspur liefert kein passendes Vorschaubild. Das Video kann erneut geöffnet oder die Webcam ausgeblendet werden.</source>
        <translation>The webcam track does not deliver a matching preview frame. Open the video again or hide the webcam.</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Videovorschau pausieren (Leertaste)</source>
        <translation>Pause the video preview (Space)</translation>
    </message>
    <message>
        <source>Die Vorschau konnte nicht abgespielt werden: %1</source>
        <translation>The preview could not be played: %1</translation>
    </message>
    <message>
        <source>Die Webcamspur konnte nicht als Vorschau abgespielt werden: %1</source>
        <translation>The webcam track could not be played as a preview: %1</translation>
    </message>
    <message>
        <source>Animiertes GIF speichern</source>
        <translation>Save animated GIF</translation>
    </message>
    <message>
        <source>Geschnittenes Video speichern</source>
        <translation>Save edited video</translation>
    </message>
    <message>
        <source>Animiertes GIF (*.gif)</source>
        <translation>Animated GIF (*.gif)</translation>
    </message>
    <message>
        <source>MP4-Video (*.mp4)</source>
        <translation>MP4 video (*.mp4)</translation>
    </message>
    <message>
        <source>Eine Quelldatei kann nicht überschrieben werden.</source>
        <translation>A source file cannot be overwritten.</translation>
    </message>
    <message>
        <source>Bitte einen Dateinamen mit der Endung .gif wählen.</source>
        <translation>Please choose a file name ending in .gif.</translation>
    </message>
    <message>
        <source>Die GIF-Vorschau konnte nicht vorbereitet werden.</source>
        <translation>The GIF preview could not be prepared.</translation>
    </message>
    <message>
        <source>GIF gespeichert: %1</source>
        <translation>GIF saved: %1</translation>
    </message>
    <message>
        <source>Video gespeichert: %1</source>
        <translation>Video saved: %1</translation>
    </message>
    <message>
        <source>Export abgebrochen; vorhandene Dateien bleiben erhalten.</source>
        <translation>Export cancelled; existing files are kept.</translation>
    </message>
    <message>
        <source>Die gespeicherten Videoschnitte konnten nicht geladen werden: %1</source>
        <translation>The saved video edits could not be loaded: %1</translation>
    </message>
    <message>
        <source>Videoobjekt bearbeiten</source>
        <translation>Edit video object</translation>
    </message>
    <message>
        <source>Zoom entfernen</source>
        <translation>Remove zoom</translation>
    </message>
    <message>
        <source>Zum Teilen eine Position innerhalb des Clips wählen.</source>
        <translation>To split, choose a position inside the clip.</translation>
    </message>
    <message>
        <source>MP4 exportieren</source>
        <translation>Export MP4</translation>
    </message>
    <message>
        <source>Einblendung · %1</source>
        <translation>Overlay · %1</translation>
    </message>
    <message>
        <source>Spur nach oben oder unten ziehen</source>
        <translation>Drag the track up or down</translation>
    </message>
    <message>
        <source>Leere Spur entfernen</source>
        <translation>Remove empty track</translation>
    </message>
    <message>
        <source>Stumme Audiospur entfernen</source>
        <translation>Remove silent audio track</translation>
    </message>
    <message>
        <source>Spur darunter hinzufügen</source>
        <translation>Add a track below</translation>
    </message>
    <message>
        <source>Spur verschieben</source>
        <translation>Move track</translation>
    </message>
    <message>
        <source>Spur entfernen</source>
        <translation>Remove track</translation>
    </message>
    <message>
        <source>Spur hinzufügen</source>
        <translation>Add track</translation>
    </message>
    <message>
        <source>Zoom bearbeiten</source>
        <translation>Edit zoom</translation>
    </message>
    <message>
        <source>Audiodatei einfügen</source>
        <translation>Insert audio file</translation>
    </message>
    <message>
        <source>Videodatei einfügen</source>
        <translation>Insert video file</translation>
    </message>
    <message>
        <source>Die Mediendatei ist nicht lesbar.</source>
        <translation>The media file is not readable.</translation>
    </message>
    <message>
        <source>Die Datei enthält keine lesbare Spur dieses Typs.</source>
        <translation>The file holds no readable track of this kind.</translation>
    </message>
    <message>
        <source>Die Laufzeit der Mediendatei ist ungültig.</source>
        <translation>The running time of the media file is invalid.</translation>
    </message>
    <message>
        <source>Die Datei passt an dieser Position nicht in die Spur.</source>
        <translation>The file does not fit into the track at this position.</translation>
    </message>
    <message>
        <source>Vorbereiten …</source>
        <translation>Preparing …</translation>
    </message>
    <message>
        <source>Medienspuren werden für die Wiedergabe vorbereitet …</source>
        <translation>Preparing the media tracks for playback …</translation>
    </message>
    <message>
        <source>Die Medienspuren konnten nicht vorbereitet werden. Bitte Quelldateien und Speicherplatz prüfen.</source>
        <translation>The media tracks could not be prepared. Please check the source files and the free disk space.</translation>
    </message>
    <message>
        <source>Das temporäre Verzeichnis für die Medienspuren ist nicht beschreibbar.</source>
        <translation>The temporary folder for the media tracks is not writable.</translation>
    </message>
    <message>
        <source>FFmpeg konnte für die Medienspuren nicht gestartet werden.</source>
        <translation>FFmpeg could not be started for the media tracks.</translation>
    </message>
    <message>
        <source>Die Medienspuren konnten nicht verarbeitet werden: %1</source>
        <translation>The media tracks could not be processed: %1</translation>
    </message>
</context>
<context>
    <name>orvanthelix::VideoExportDialog</name>
    <message>
        <source>GIF-Ausschnitt</source>
        <translation>GIF range</translation>
    </message>
    <message>
        <source>Beginn</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Ende</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Lange Kante</source>
        <translation>Long edge</translation>
    </message>
    <message>
        <source>Ausgabegröße</source>
        <translation>Output size</translation>
    </message>
    <message>
        <source>Bilder pro Sekunde</source>
        <translation>Frames per second</translation>
    </message>
    <message>
        <source>Endlosschleife</source>
        <translation>Loop forever</translation>
    </message>
    <message>
        <source>GIF-Vorschau</source>
        <translation>GIF preview</translation>
    </message>
    <message>
        <source>Vorschau erstellen</source>
        <translation>Create preview</translation>
    </message>
    <message>
        <source>Nicht verfügbar</source>
        <translation>Not available</translation>
    </message>
    <message>
        <source>%1 × %2 px</source>
        <translation>%1 × %2 px</translation>
    </message>
    <message>
        <source>Vorschau abbrechen</source>
        <translation>Cancel preview</translation>
    </message>
    <message>
        <source>GIF-Vorschau wird erstellt …</source>
        <translation>Creating GIF preview …</translation>
    </message>
    <message>
        <source>Vorschau wiedergeben</source>
        <translation>Play preview</translation>
    </message>
    <message>
        <source>GIF-Vorschau konnte nicht geöffnet werden.</source>
        <translation>The GIF preview could not be opened.</translation>
    </message>
    <message>
        <source>Video exportieren</source>
        <translation>Export video</translation>
    </message>
    <message>
        <source>MP4-Video</source>
        <translation>MP4 video</translation>
    </message>
    <message>
        <source>Animiertes GIF</source>
        <translation>Animated GIF</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Exportieren</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Auflösung</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>Qualität</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Ton exportieren</source>
        <translation>Export sound</translation>
    </message>
    <message>
        <source>Dieses Video enthält keinen Ton.</source>
        <translation>This video has no sound.</translation>
    </message>
    <message>
        <source>Geschätzte Dateigröße</source>
        <translation>Estimated file size</translation>
    </message>
    <message>
        <source>Ungefähre Bandbreite für H.264. Bildinhalt, Bewegung und Komprimierung beeinflussen die Größe; die tatsächliche Datei kann deutlich abweichen.</source>
        <translation>Approximate range for H.264. Picture content, motion and compression affect the size; the actual file may differ considerably.</translation>
    </message>
    <message>
        <source>Original (%1 × %2)</source>
        <translation>Original (%1 × %2)</translation>
    </message>
    <message>
        <source>%1p (%2 × %3)</source>
        <translation>%1p (%2 × %3)</translation>
    </message>
    <message>
        <source>Niedrig</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>Mittel</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Gut</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>Hoch</source>
        <translation>High</translation>
    </message>
    <message>
        <source>Sehr hoch</source>
        <translation>Very high</translation>
    </message>
    <message>
        <source>ca. %1–%2 MB</source>
        <translation>approx. %1–%2 MB</translation>
    </message>
</context>
<context>
    <name>orvanthelix::VideoExportJob</name>
    <message>
        <source>Das Videoobjekt konnte nicht vorbereitet werden.</source>
        <translation>The video object could not be prepared.</translation>
    </message>
    <message>
        <source>Die Videoverarbeitung antwortet nicht mehr.</source>
        <translation>Video processing is no longer responding.</translation>
    </message>
    <message>
        <source>Die Exportoptionen sind ungültig.</source>
        <translation>The export options are invalid.</translation>
    </message>
    <message>
        <source>Im Zielordner kann keine Exportdatei angelegt werden.</source>
        <translation>No export file can be created in the target folder.</translation>
    </message>
    <message>
        <source>FFmpeg/ffprobe konnte nicht gestartet werden.</source>
        <translation>FFmpeg/ffprobe could not be started.</translation>
    </message>
    <message>
        <source>Der Videoexport ist fehlgeschlagen.
%1</source>
        <translation>The video export failed.
%1</translation>
    </message>
    <message>
        <source>Ungültige Video-Prüfantwort.</source>
        <translation>Invalid video check response.</translation>
    </message>
    <message>
        <source>Die exportierte Datei hat die GIF-Prüfung nicht bestanden.</source>
        <translation>The exported file failed the GIF check.</translation>
    </message>
    <message>
        <source>Die exportierte Datei hat die Video-/Tonprüfung nicht bestanden. %1</source>
        <translation>The exported file failed the video/audio check. %1</translation>
    </message>
    <message>
        <source>Die geprüfte Videodatei kann nicht am Ziel gespeichert werden.</source>
        <translation>The checked video file cannot be saved at the target.</translation>
    </message>
    <message>
        <source>Beim Speichern des Videos ist ein Schreibfehler aufgetreten.</source>
        <translation>A write error occurred while saving the video.</translation>
    </message>
    <message>
        <source>Das Video konnte nicht sicher gespeichert werden.</source>
        <translation>The video could not be saved safely.</translation>
    </message>
    <message>
        <source>Exportziel oder Video ist ungültig. Das Original kann nicht überschrieben werden; FFmpeg und ffprobe werden benötigt.</source>
        <translation>The export target or the video is invalid. The original cannot be overwritten; FFmpeg and ffprobe are required.</translation>
    </message>
    <message>
        <source>Die Schnittbereiche sind ungültig.</source>
        <translation>The cut ranges are invalid.</translation>
    </message>
    <message>
        <source>Eine Quelldatei kann nicht überschrieben werden.</source>
        <translation>A source file cannot be overwritten.</translation>
    </message>
    <message>
        <source>Der GIF-Zeitbereich oder die GIF-Exportoptionen sind ungültig.</source>
        <translation>The GIF time range or the GIF export options are invalid.</translation>
    </message>
    <message>
        <source>Die Cursordaten passen nicht zum Video.</source>
        <translation>The cursor data do not match the video.</translation>
    </message>
    <message>
        <source>Das Videoformat überschreitet die unterstützte Größe.</source>
        <translation>The video format exceeds the supported size.</translation>
    </message>
    <message>
        <source>Das Videobild konnte nicht verarbeitet werden (Speicher- oder Laufzeitfehler).</source>
        <translation>The video frame could not be processed (memory or run-time error).</translation>
    </message>
</context>
<context>
    <name>orvanthelix::VideoFilmstrip</name>
    <message>
        <source>Video-Filmstreifen mit Schnittmarken</source>
        <translation>Video filmstrip with cut marks</translation>
    </message>
    <message>
        <source>In die Zeitskala klicken oder den Abspielkopf am Anfasser ziehen.</source>
        <translation>Click the time scale or drag the playhead by its handle.</translation>
    </message>
    <message>
        <source>Clip oder Schnitt ziehen, um den Abschnitt zu verschieben.</source>
        <translation>Drag a clip or a cut to move the section.</translation>
    </message>
    <message>
        <source>Markierte Clipränder ziehen: kürzen. S: teilen. Entf: Clip entfernen.</source>
        <translation>Drag the marked clip edges: trim. S: split. Del: remove clip.</translation>
    </message>
    <message>
        <source>Alt: ohne Einrasten ziehen.</source>
        <translation>Alt: drag without snapping.</translation>
    </message>
    <message>
        <source>Mausrad: Spur-Zoom ändern.</source>
        <translation>Mouse wheel: change the track zoom.</translation>
    </message>
    <message>
        <source>Clip %1 · %2</source>
        <translation>Clip %1 · %2</translation>
    </message>
    <message>
        <source>Klicken um Datei zuzufügen</source>
        <translation>Click to add a file</translation>
    </message>
</context>
<context>
    <name>orvanthelix::VideoOverlayTrack</name>
    <message>
        <source>Einblendungsspuren</source>
        <translation>Overlay tracks</translation>
    </message>
    <message>
        <source>Eine Einblendung anklicken. Den Balken zum Verschieben ziehen, seine Ränder zum Ändern der Dauer. Entf entfernt die ausgewählte Einblendung.</source>
        <translation>Click an overlay. Drag the bar to move it, its edges to change its duration. Del removes the selected overlay.</translation>
    </message>
    <message>
        <source>Ziehen rastet am Abspielkopf und an Zeitgrenzen ein. Alt: ohne Einrasten.</source>
        <translation>Dragging snaps to the playhead and to time boundaries. Alt: without snapping.</translation>
    </message>
    <message>
        <source>Einblendungen</source>
        <translation>Overlays</translation>
    </message>
</context>
<context>
    <name>orvanthelix::VideoSession</name>
    <message>
        <source>Video öffnen</source>
        <translation>Open video</translation>
    </message>
    <message>
        <source>Videos (*.mp4 *.mkv *.webm *.mov *.avi *.m4v);;Alle Dateien (*)</source>
        <translation>Videos (*.mp4 *.mkv *.webm *.mov *.avi *.m4v);;All files (*)</translation>
    </message>
    <message>
        <source>Videobearbeitungen werden im Archiv gespeichert …</source>
        <translation>Saving video edits to the archive …</translation>
    </message>
    <message>
        <source>Video wird im Archiv gespeichert …</source>
        <translation>Saving video to the archive …</translation>
    </message>
    <message>
        <source>Frame als neue Bildaufnahme im Archiv gespeichert.</source>
        <translation>Frame saved to the archive as a new image capture.</translation>
    </message>
    <message>
        <source>Video im Archiv gespeichert.</source>
        <translation>Video saved to the archive.</translation>
    </message>
    <message>
        <source>Frame konnte nicht im Archiv gespeichert werden: %1. Bitte die Frame-Aufnahme erneut versuchen.</source>
        <translation>The frame could not be saved to the archive: %1. Please capture the frame again.</translation>
    </message>
    <message>
        <source>Archivspeicherung fehlgeschlagen: %1</source>
        <translation>Saving to the archive failed: %1</translation>
    </message>
    <message>
        <source>Video konnte nicht im Archiv gespeichert werden: %1</source>
        <translation>The video could not be saved to the archive: %1</translation>
    </message>
    <message>
        <source>Archivdatei löschen</source>
        <translation>Delete archive file</translation>
    </message>
    <message>
        <source>Diese Archivdatei endgültig löschen?</source>
        <translation>Delete this archive file permanently?</translation>
    </message>
    <message>
        <source>Diese Aufnahme wird noch gespeichert. Bitte kurz warten.</source>
        <translation>This capture is still being saved. Please wait a moment.</translation>
    </message>
    <message>
        <source>Frame wird als neue Bildaufnahme im Archiv gespeichert …</source>
        <translation>Saving the frame as a new image capture in the archive …</translation>
    </message>
    <message>
        <source>GIF gespeichert: %1</source>
        <translation>GIF saved: %1</translation>
    </message>
</context>
<context>
    <name>orvanthelix::VideoTimeline</name>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Ungültiger oder nicht zur Videodatei passender Schnittstand.</source>
        <translation>Invalid edit state, or one that does not belong to this video file.</translation>
    </message>
    <message>
        <source>Abschnitt verschieben</source>
        <translation>Move section</translation>
    </message>
    <message>
        <source>Clip-Lautstärke ändern</source>
        <translation>Change clip volume</translation>
    </message>
    <message>
        <source>Mediendatei einfügen</source>
        <translation>Insert media file</translation>
    </message>
    <message>
        <source>Clip teilen</source>
        <translation>Split clip</translation>
    </message>
    <message>
        <source>Clip kürzen</source>
        <translation>Trim clip</translation>
    </message>
    <message>
        <source>Markierte Abschnitte entfernen</source>
        <translation>Remove marked sections</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Spur hinzufügen</source>
        <translation>Add track</translation>
    </message>
    <message>
        <source>Spur entfernen</source>
        <translation>Remove track</translation>
    </message>
    <message>
        <source>Spur verschieben</source>
        <translation>Move track</translation>
    </message>
    <message>
        <source>Spur umschalten</source>
        <translation>Toggle track</translation>
    </message>
    <message>
        <source>Videodarstellung bearbeiten</source>
        <translation>Edit video presentation</translation>
    </message>
    <message>
        <source>Videoobjekte bearbeiten</source>
        <translation>Edit video objects</translation>
    </message>
    <message>
        <source>Videoobjekt bearbeiten</source>
        <translation>Edit video object</translation>
    </message>
    <message>
        <source>Videoobjekt entfernen</source>
        <translation>Remove video object</translation>
    </message>
    <message>
        <source>Die eingefügten Bilder überschreiten das Speicherbudget des Videoprojekts (4 MiB). Bitte kleinere Bilder verwenden.</source>
        <translation>The inserted images exceed the memory budget of the video project (4 MiB). Please use smaller images.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::VideoToolsPanel</name>
    <message>
        <source>Videodarstellung bearbeiten</source>
        <translation>Edit video presentation</translation>
    </message>
    <message>
        <source>Schwarz</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>Transparente Bereiche erscheinen im MP4 schwarz.</source>
        <translation>Transparent areas appear black in the MP4.</translation>
    </message>
    <message>
        <source>Videohintergrund bearbeiten</source>
        <translation>Edit video background</translation>
    </message>
    <message>
        <source>Cursor</source>
        <translation>Cursor</translation>
    </message>
    <message>
        <source>Cursor anzeigen</source>
        <translation>Show cursor</translation>
    </message>
    <message>
        <source>Cursorform</source>
        <translation>Cursor shape</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Dunkler Pfeil</source>
        <translation>Dark arrow</translation>
    </message>
    <message>
        <source>Handzeiger</source>
        <translation>Hand pointer</translation>
    </message>
    <message>
        <source>Fadenkreuz</source>
        <translation>Crosshair</translation>
    </message>
    <message>
        <source>Touch-Punkt</source>
        <translation>Touch dot</translation>
    </message>
    <message>
        <source>Cursorgröße</source>
        <translation>Cursor size</translation>
    </message>
    <message>
        <source>Mausklicks</source>
        <translation>Mouse clicks</translation>
    </message>
    <message>
        <source>Klickeffekt</source>
        <translation>Click effect</translation>
    </message>
    <message>
        <source>Ring</source>
        <translation>Ring</translation>
    </message>
    <message>
        <source>Doppelring</source>
        <translation>Double ring</translation>
    </message>
    <message>
        <source>Gefüllter Punkt</source>
        <translation>Filled dot</translation>
    </message>
    <message>
        <source>Ohne Effekt</source>
        <translation>No effect</translation>
    </message>
    <message>
        <source>Klickgröße</source>
        <translation>Click size</translation>
    </message>
    <message>
        <source>Dieses Video enthält keine aufgezeichneten Mausklicks.</source>
        <translation>This video contains no recorded mouse clicks.</translation>
    </message>
    <message>
        <source>Cursorform ändern</source>
        <translation>Change cursor shape</translation>
    </message>
    <message>
        <source>Klickeffekt ändern</source>
        <translation>Change click effect</translation>
    </message>
    <message>
        <source>Füllfarbe des Cursors</source>
        <translation>Cursor fill colour</translation>
    </message>
    <message>
        <source>Randfarbe des Cursors</source>
        <translation>Cursor outline colour</translation>
    </message>
    <message>
        <source>Füllfarbe des Mausklicks</source>
        <translation>Mouse click fill colour</translation>
    </message>
    <message>
        <source>Randfarbe des Mausklicks</source>
        <translation>Mouse click outline colour</translation>
    </message>
    <message>
        <source>Füllfarbe</source>
        <translation>Fill colour</translation>
    </message>
    <message>
        <source>Randfarbe</source>
        <translation>Outline colour</translation>
    </message>
    <message>
        <source>Farbe innerhalb des Rings oder Punkts.</source>
        <translation>Colour inside the ring or dot.</translation>
    </message>
    <message>
        <source>Farbe des Rings oder des Punktrands.</source>
        <translation>Colour of the ring or of the dot&apos;s edge.</translation>
    </message>
    <message>
        <source>Standardfarbe</source>
        <translation>Default colour</translation>
    </message>
    <message>
        <source>Farbe ändern</source>
        <translation>Change colour</translation>
    </message>
    <message>
        <source>Dieses Video enthält keine getrennten Cursordaten. Ein fest aufgenommener Zeiger kann nachträglich nicht verändert werden.</source>
        <translation>This video contains no separate cursor data. A pointer recorded into the picture cannot be changed afterwards.</translation>
    </message>
    <message>
        <source>Aufgezeichnete Cursorbilder behalten im Standardmodus ihre Farben. Andere Cursorformen sind einfärbbar.</source>
        <translation>Recorded cursor images keep their colours in standard mode. Other cursor shapes can be coloured.</translation>
    </message>
    <message>
        <source>Form, Größe und Sichtbarkeit des aufgezeichneten Zeigers sind bearbeitbar.</source>
        <translation>The shape, size and visibility of the recorded pointer can be edited.</translation>
    </message>
    <message>
        <source>Webcam</source>
        <translation>Webcam</translation>
    </message>
    <message>
        <source>Webcam anzeigen</source>
        <translation>Show webcam</translation>
    </message>
    <message>
        <source>Ausschnitt</source>
        <translation>Shape</translation>
    </message>
    <message>
        <source>Rechteck</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>Quadrat</source>
        <translation>Square</translation>
    </message>
    <message>
        <source>Kreis</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>Außenrahmen</source>
        <translation>Outer border</translation>
    </message>
    <message>
        <source>Farbe …</source>
        <translation>Colour …</translation>
    </message>
    <message>
        <source>Farbe des Webcamrahmens</source>
        <translation>Webcam border colour</translation>
    </message>
    <message>
        <source>Aus</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Breite des Webcamrahmens</source>
        <translation>Webcam border width</translation>
    </message>
    <message>
        <source>Breite des Außenrahmens in Videopixeln. 0 schaltet den Rahmen aus.</source>
        <translation>Width of the outer border in video pixels. 0 switches the border off.</translation>
    </message>
    <message>
        <source>Webcam im Vollbild</source>
        <translation>Webcam full screen</translation>
    </message>
    <message>
        <source>Die Webcam füllt das Videobild. Beim Ausschalten werden Position, Größe und Ausschnitt wiederhergestellt.</source>
        <translation>The webcam fills the video picture. Switching it off restores position, size and crop.</translation>
    </message>
    <message>
        <source>Größe</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Position zurücksetzen</source>
        <translation>Reset position</translation>
    </message>
    <message>
        <source>Horizontal zentrieren</source>
        <translation>Centre horizontally</translation>
    </message>
    <message>
        <source>Vertikal zentrieren</source>
        <translation>Centre vertically</translation>
    </message>
    <message>
        <source>Webcam bearbeiten</source>
        <translation>Edit webcam</translation>
    </message>
    <message>
        <source>Webcam über das Video und den Hintergrund verschieben oder an den Ecken vergrößern. Ein Ausschnitt schneidet die Kamera mittig zu.</source>
        <translation>Move the webcam over the video and the background or enlarge it at its corners. A crop trims the camera around its middle.</translation>
    </message>
    <message>
        <source>Dieses Video enthält keine getrennte Webcamspur. Eine bereits eingebrannte Webcam lässt sich nicht nachträglich verschieben.</source>
        <translation>This video contains no separate webcam track. A webcam recorded into the picture cannot be moved afterwards.</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Zoom hinzufügen</source>
        <translation>Add zoom</translation>
    </message>
    <message>
        <source>Ab dem Abspielkopf einen Zoomabschnitt hinzufügen.</source>
        <translation>Add a zoom section starting at the playhead.</translation>
    </message>
    <message>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Den ausgewählten Zoomabschnitt entfernen.</source>
        <translation>Remove the selected zoom section.</translation>
    </message>
    <message>
        <source>Zoomstufe</source>
        <translation>Zoom level</translation>
    </message>
    <message>
        <source>Zoomstufe auf alle anwenden</source>
        <translation>Apply zoom level to all</translation>
    </message>
    <message>
        <source>Nur die Vergrößerung auf alle Zoomabschnitte übertragen. Positionen, Zeiten und Modi bleiben erhalten.</source>
        <translation>Copy only the magnification to all zoom sections. Positions, times and modes stay as they are.</translation>
    </message>
    <message>
        <source>Zoommodus</source>
        <translation>Zoom mode</translation>
    </message>
    <message>
        <source>Cursor folgen</source>
        <translation>Follow cursor</translation>
    </message>
    <message>
        <source>Manuell</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Den Zoomausschnitt in der Vorschau selbst positionieren.</source>
        <translation>Position the zoomed area yourself in the preview.</translation>
    </message>
    <message>
        <source>Beginn</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Ende</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Übergang</source>
        <translation>Transition</translation>
    </message>
    <message>
        <source>Den getrennt aufgezeichneten Cursor im Zoomausschnitt halten.</source>
        <translation>Keep the separately recorded cursor inside the zoomed area.</translation>
    </message>
    <message>
        <source>Dieses Video enthält keine getrennten Cursordaten. Wähle den Ausschnitt manuell.</source>
        <translation>This video contains no separate cursor data. Choose the area manually.</translation>
    </message>
    <message>
        <source>Zoom entfernen</source>
        <translation>Remove zoom</translation>
    </message>
    <message>
        <source>Zoom bearbeiten</source>
        <translation>Edit zoom</translation>
    </message>
</context>
<context>
    <name>orvanthelix::VideoZoomPreview</name>
    <message>
        <source>Zoomausschnitt</source>
        <translation>Zoomed area</translation>
    </message>
    <message>
        <source>Den weißen Fokuspunkt ziehen oder die gewünschte Zoommitte anklicken. Das Mausrad ändert die Zoomstufe. Pfeiltasten verschieben den Fokus; Esc bricht das Ziehen ab.</source>
        <translation>Drag the white focus point or click the desired zoom centre. The mouse wheel changes the zoom level. Arrow keys move the focus; Esc cancels the drag.</translation>
    </message>
    <message>
        <source>Videovorschau wird geladen …</source>
        <translation>Loading video preview …</translation>
    </message>
</context>
<context>
    <name>orvanthelix::VideoZoomTrack</name>
    <message>
        <source>Zoomspur</source>
        <translation>Zoom track</translation>
    </message>
    <message>
        <source>Einen Zoombereich anklicken. Den Balken verschieben oder seine Ränder ziehen. Entf entfernt den ausgewählten Zoom.</source>
        <translation>Click a zoom section. Move the bar or drag its edges. Del removes the selected zoom.</translation>
    </message>
    <message>
        <source>Ziehen rastet am Abspielkopf und an Zeitgrenzen ein. Alt: ohne Einrasten.</source>
        <translation>Dragging snaps to the playhead and to time boundaries. Alt: without snapping.</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Zoom · %1 %</source>
        <translation>Zoom · %1 %</translation>
    </message>
</context>
<context>
    <name>orvanthelix::os::Accessibility</name>
    <message>
        <source>Die Barrierefreiheit des Desktops ist nicht verfügbar: %1</source>
        <translation>The desktop’s accessibility is not available: %1</translation>
    </message>
    <message>
        <source>Kein Sitzungsbus (D-Bus) erreichbar.</source>
        <translation>No session bus (D-Bus) can be reached.</translation>
    </message>
    <message>
        <source>Der Barrierefreiheitsbus (AT-SPI) ist nicht erreichbar.</source>
        <translation>The accessibility bus (AT-SPI) cannot be reached.</translation>
    </message>
    <message>
        <source>Die Registrierung der Barrierefreiheit (AT-SPI) antwortet nicht.</source>
        <translation>The accessibility registry (AT-SPI) does not answer.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::os::Backend</name>
    <message>
        <source>Die Verbindung zum X-Server ist abgebrochen.</source>
        <translation>The connection to the X server was lost.</translation>
    </message>
    <message>
        <source>Der Testdesktop „%1“ konnte nicht geladen werden: %2</source>
        <translation>The test desktop “%1” could not be loaded: %2</translation>
    </message>
    <message>
        <source>Unbekannte Desktopanbindung „%1“.</source>
        <translation>Unknown desktop backend “%1”.</translation>
    </message>
    <message>
        <source>Es ist kein X-Display angegeben (DISPLAY ist leer).</source>
        <translation>No X display is given (DISPLAY is empty).</translation>
    </message>
    <message>
        <source>Das X-Display „%1“ ist nicht erreichbar.</source>
        <translation>The X display “%1” cannot be reached.</translation>
    </message>
    <message>
        <source>Der X-Server hat den angegebenen Bildschirm nicht.</source>
        <translation>The X server does not have the given screen.</translation>
    </message>
    <message>
        <source>Der X-Server antwortet nicht.</source>
        <translation>The X server is not responding.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::os::FakeDesktop</name>
    <message>
        <source>unbekannter Schlüssel „%1“</source>
        <translation>unknown key “%1”</translation>
    </message>
    <message>
        <source>ganze Zahl von %1 bis %2 erwartet</source>
        <translation>whole number from %1 to %2 expected</translation>
    </message>
    <message>
        <source>true oder false erwartet</source>
        <translation>true or false expected</translation>
    </message>
    <message>
        <source>Text erwartet</source>
        <translation>text expected</translation>
    </message>
    <message>
        <source>Farbe wie „#336699“ erwartet</source>
        <translation>colour such as “#336699” expected</translation>
    </message>
    <message>
        <source>Fensterkennung als Hexadezimaltext ungleich 0 erwartet</source>
        <translation>window ID expected as non-zero hexadecimal text</translation>
    </message>
    <message>
        <source>[x, y, Breite, Höhe] erwartet</source>
        <translation>[x, y, width, height] expected</translation>
    </message>
    <message>
        <source>Objekt erwartet</source>
        <translation>object expected</translation>
    </message>
    <message>
        <source>Liste erwartet</source>
        <translation>list expected</translation>
    </message>
    <message>
        <source>Liste mit höchstens %1 Einträgen erwartet</source>
        <translation>list of at most %1 entries expected</translation>
    </message>
    <message>
        <source>[x, y] erwartet</source>
        <translation>[x, y] expected</translation>
    </message>
    <message>
        <source>Kein gültiges JSON: %1</source>
        <translation>Not valid JSON: %1</translation>
    </message>
    <message>
        <source>Ein JSON-Objekt wird erwartet.</source>
        <translation>A JSON object is expected.</translation>
    </message>
    <message>
        <source>„%1“ ist nicht lesbar.</source>
        <translation>“%1” is not readable.</translation>
    </message>
    <message>
        <source>„%1“ ist größer als 16 MiB.</source>
        <translation>“%1” is larger than 16 MiB.</translation>
    </message>
    <message>
        <source>Zahl von %1 bis %2 erwartet</source>
        <translation>number from %1 to %2 expected</translation>
    </message>
    <message>
        <source>höchstens %1 Ebenen tief erwartet</source>
        <translation>at most %1 levels deep expected</translation>
    </message>
    <message>
        <source>unbekannte Rolle „%1“</source>
        <translation>unknown role “%1”</translation>
    </message>
    <message>
        <source>unbekannter Zustand „%1“</source>
        <translation>unknown state “%1”</translation>
    </message>
    <message>
        <source>[Wert, Minimum, Maximum] erwartet</source>
        <translation>[value, minimum, maximum] expected</translation>
    </message>
</context>
<context>
    <name>orvanthelix::windows::ManualScrollController</name>
    <message>
        <source>Das Aufnahmefenster oder die Bildschirmgeometrie wurde verändert.</source>
        <translation>The captured window or the screen geometry has changed.</translation>
    </message>
    <message>
        <source>Die isolierte Fensteraufnahme konnte nicht pixelgenau zugeordnet werden.</source>
        <translation>The isolated window capture could not be matched pixel for pixel.</translation>
    </message>
    <message>
        <source>Das Fensterbild ist nicht verfügbar.</source>
        <translation>The window picture is not available.</translation>
    </message>
    <message>
        <source>Das erste Teilbild ist ungültig oder zu groß.</source>
        <translation>The first frame is invalid or too large.</translation>
    </message>
    <message>
        <source>Die Teilbilder konnten nicht sicher verbunden werden. Bitte nur den scrollenden Inhalt wählen und langsam scrollen. Ständig wechselnde Diagramme oder Werte können die Verbindung verhindern.</source>
        <translation>The frames could not be joined safely. Please select only the scrolling content and scroll slowly. Constantly changing charts or values can prevent joining.</translation>
    </message>
    <message>
        <source>Der Bereich für die manuelle Scrollaufnahme ist ungültig.</source>
        <translation>The area of the manual scrolling capture is invalid.</translation>
    </message>
    <message>
        <source>Langsam nach unten scrollen. Danach Fertig wählen.</source>
        <translation>Scroll down slowly. Then choose Done.</translation>
    </message>
    <message>
        <source>Letztes Teilbild wird aufgenommen …</source>
        <translation>Taking the last frame …</translation>
    </message>
    <message>
        <source>Manuelle Scrollaufnahme abgebrochen.</source>
        <translation>Manual scrolling capture cancelled.</translation>
    </message>
    <message>
        <source>Das letzte Fensterbild konnte nicht frisch aufgenommen werden.</source>
        <translation>The last window picture could not be taken fresh.</translation>
    </message>
    <message>
        <source>Das Fensterbild konnte nicht stabil aufgenommen werden.</source>
        <translation>The window picture could not be captured steadily.</translation>
    </message>
    <message>
        <source>Unvollständige Scrollaufnahme: Nur der sicher verbundene Teil wurde gespeichert. %1</source>
        <translation>Incomplete scrolling capture: only the safely joined part was kept. %1</translation>
    </message>
    <message>
        <source>Manuelle Scrollaufnahme abgeschlossen.</source>
        <translation>Manual scrolling capture finished.</translation>
    </message>
    <message>
        <source>Ein weiterer kleiner Scrollschritt ist nötig, um den Bildrand zu bestätigen.</source>
        <translation>One more small scroll step is needed to confirm the edge of the picture.</translation>
    </message>
    <message>
        <source>Keine sichere Überlappung. Ein Stück zurückscrollen und erneut langsam nach unten scrollen.</source>
        <translation>No safe overlap. Scroll back a little and scroll down slowly again.</translation>
    </message>
    <message>
        <source>%1 Teilbilder verbunden. Langsam weiterscrollen oder Fertig wählen.</source>
        <translation>%1 frames joined. Keep scrolling slowly or choose Done.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::windows::VideoRecorder</name>
    <message>
        <source>Der Videobereich muss vollständig auf einem Monitor liegen und alle gewählten Geräte müssen verfügbar sein.</source>
        <translation>The video area must lie entirely on one monitor and all chosen devices must be available.</translation>
    </message>
    <message>
        <source>Die Video-Zieldatei ist ungültig oder bereits vorhanden.</source>
        <translation>The video target file is invalid or already exists.</translation>
    </message>
    <message>
        <source>Die Monitoranordnung hat sich geändert. Bitte erneut auswählen.</source>
        <translation>The monitor arrangement has changed. Please select again.</translation>
    </message>
    <message>
        <source>Die temporäre Videodatei konnte nicht angelegt werden.</source>
        <translation>The temporary video file could not be created.</translation>
    </message>
    <message>
        <source>Systemton fehlgeschlagen: %1</source>
        <translation>System sound failed: %1</translation>
    </message>
    <message>
        <source>Deaktivierte Eingabeoptionen sind in dieser Sitzung nicht verfügbar.</source>
        <translation>Disabled input options are not available in this session.</translation>
    </message>
    <message>
        <source>Die Videoaufnahme hat nicht rechtzeitig geantwortet.</source>
        <translation>The video recording did not answer in time.</translation>
    </message>
    <message>
        <source>FFmpeg konnte nicht gestartet werden: %1</source>
        <translation>FFmpeg could not be started: %1</translation>
    </message>
    <message>
        <source>Die Videoaufnahme ist fehlgeschlagen: %1</source>
        <translation>The video recording failed: %1</translation>
    </message>
    <message>
        <source>Die aufgenommene Videodatei konnte nicht geprüft werden.</source>
        <translation>The recorded video file could not be verified.</translation>
    </message>
    <message>
        <source>Video und Systemton konnten nicht zusammengeführt werden. Quelldateien bleiben erhalten.</source>
        <translation>Video and system sound could not be merged. The source files are kept.</translation>
    </message>
    <message>
        <source>FFprobe konnte die Videoaufnahme nicht prüfen.</source>
        <translation>FFprobe could not verify the video recording.</translation>
    </message>
    <message>
        <source>Die getrennten Cursordaten sind beschädigt oder gehören nicht zu diesem Video.</source>
        <translation>The separate cursor data is damaged or does not belong to this video.</translation>
    </message>
    <message>
        <source>Die getrennten Cursordaten konnten nicht gespeichert werden: %1</source>
        <translation>The separate cursor data could not be saved: %1</translation>
    </message>
    <message>
        <source>Die Aufnahme bleibt unter %1 erhalten; die Zieldatei konnte nicht angelegt werden.</source>
        <translation>The recording is kept at %1; the target file could not be created.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::windows::WindowsCaptureService</name>
    <message>
        <source>Das ausgewählte Fenster ist nicht mehr verfügbar.</source>
        <translation>The selected window is no longer available.</translation>
    </message>
    <message>
        <source>Eine Aufnahme läuft bereits.</source>
        <translation>A capture is already running.</translation>
    </message>
    <message>
        <source>Die Monitoranordnung hat sich geändert. Bitte erneut auswählen.</source>
        <translation>The monitor arrangement has changed. Please select again.</translation>
    </message>
    <message>
        <source>Der Aufnahmebereich oder die Monitoranordnung ist nicht mehr gültig.</source>
        <translation>The capture area or the monitor arrangement is no longer valid.</translation>
    </message>
    <message>
        <source>Bitte einen zusammenhängenden rechteckigen Pixelbereich wählen; bei unterschiedlicher Monitorskalierung innerhalb eines Monitors.</source>
        <translation>Please choose one contiguous rectangular pixel area; with different monitor scaling, within one monitor.</translation>
    </message>
    <message>
        <source>Das Vollbildspiel konnte kein freigegebenes Standbild liefern.</source>
        <translation>The full-screen game could not provide a capturable still image.</translation>
    </message>
    <message>
        <source>Für Video bitte einen Bereich innerhalb eines einzelnen Monitors wählen.</source>
        <translation>For a video, please choose an area within a single monitor.</translation>
    </message>
    <message>
        <source>Der Videoordner konnte nicht angelegt werden.</source>
        <translation>The video folder could not be created.</translation>
    </message>
    <message>
        <source>Scrollaufnahme läuft. Die Ausgangsposition wird anschließend wiederhergestellt.</source>
        <translation>Scrolling capture in progress. The starting position will be restored afterwards.</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Der Scrollbereich ist nicht mehr verfügbar.</source>
        <translation>The scrolling area is no longer available.</translation>
    </message>
    <message>
        <source>Bitte Platz außerhalb des Scrollbereichs für die Abbruchsteuerung lassen.</source>
        <translation>Please leave room outside the scrolling area for the cancel control.</translation>
    </message>
    <message>
        <source>Bitte für die manuelle Scrollaufnahme einen Bereich innerhalb eines Fensters wählen.</source>
        <translation>Please choose an area inside one window for the manual scrolling capture.</translation>
    </message>
    <message>
        <source>Diese Aufnahmeart ist noch nicht verfügbar.</source>
        <translation>This capture mode is not available yet.</translation>
    </message>
    <message>
        <source>Linux (X11): Fenster, Bereiche und Farbpipette; Scrollaufnahme und Website-Erkennung bei eindeutig zugänglichen Fenstern.</source>
        <translation>Linux (X11): windows, areas and colour picker; scrolling capture and website detection for clearly accessible windows.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::windows::WindowsGamingEnvironment</name>
    <message>
        <source>Die Speichertaste ist ungültig, reserviert oder bereits belegt. Vorhandene Kürzel bleiben erhalten.</source>
        <translation>The save key is invalid, reserved or already in use. Existing shortcuts are kept.</translation>
    </message>
    <message>
        <source>Gaming verwendet ein bestätigtes Vollbildfenster und eine regulär registrierte Speichertaste.</source>
        <translation>Gaming uses a confirmed full-screen window and a regularly registered save key.</translation>
    </message>
    <message>
        <source>Die Monitorgeometrie hat sich geändert.</source>
        <translation>The monitor geometry has changed.</translation>
    </message>
    <message>
        <source>Das gewählte Spiel wurde geschlossen.</source>
        <translation>The chosen game was closed.</translation>
    </message>
    <message>
        <source>Das Spiel wurde minimiert, geschlossen oder hat Vollbild verlassen.</source>
        <translation>The game was minimised, closed or left full screen.</translation>
    </message>
</context>
<context>
    <name>orvanthelix::windows::WindowsGamingRecorder</name>
    <message>
        <source>Ein gewähltes Gaminggerät oder die Quelle ist nicht verfügbar. Bitte Auswahl prüfen.</source>
        <translation>A chosen gaming device or the source is not available. Please check your selection.</translation>
    </message>
    <message>
        <source>Es ist noch keine Gaminghistorie verfügbar.</source>
        <translation>No gaming history is available yet.</translation>
    </message>
    <message>
        <source>Spielmonitor freigeben</source>
        <translation>Release game monitor</translation>
    </message>
    <message>
        <source>Diesen Monitor erst nach der Freigabe für das Vollbildspiel verwenden:</source>
        <translation>Use this monitor for the full-screen game only after releasing it:</translation>
    </message>
    <message>
        <source>Gaming: begrenzte Videosegmente, PulseAudio-Systemton und getrennte Webcamspur. Geschützte oder exklusive GPU-Ausgaben können nicht mit x11grab aufgenommen werden.</source>
        <translation>Gaming: bounded video segments, PulseAudio system sound and a separate webcam track. Protected or exclusive GPU output cannot be recorded with x11grab.</translation>
    </message>
    <message>
        <source>Der gewählte Spielmonitor ist nicht mehr verfügbar.</source>
        <translation>The chosen game monitor is no longer available.</translation>
    </message>
    <message>
        <source>Die Monitoranordnung hat sich geändert.</source>
        <translation>The monitor arrangement has changed.</translation>
    </message>
    <message>
        <source>Der Spielmonitor benötigt ein bestätigtes geradzahliges Videoraster.</source>
        <translation>The game monitor needs a confirmed even video raster.</translation>
    </message>
    <message>
        <source>X11 hat den Bildschirmzugriff nicht bestätigt.</source>
        <translation>X11 did not confirm access to the screen.</translation>
    </message>
    <message>
        <source>Gaming-Export konnte nicht gestartet werden.</source>
        <translation>The gaming export could not be started.</translation>
    </message>
    <message>
        <source>Gamingquelle oder begrenzter Pufferspeicher ist nicht verfügbar.</source>
        <translation>The gaming source or the bounded buffer storage is not available.</translation>
    </message>
    <message>
        <source>Die gewählte Systemtonquelle konnte nicht gestartet werden: %1</source>
        <translation>The chosen system sound source could not be started: %1</translation>
    </message>
    <message>
        <source>Der Videokanal für das aktive Fenster konnte nicht geöffnet werden.</source>
        <translation>The video channel for the active window could not be opened.</translation>
    </message>
    <message>
        <source>Der Gamingprozess konnte nicht sicher verwaltet werden.</source>
        <translation>The gaming process could not be managed safely.</translation>
    </message>
    <message>
        <source>FFmpeg konnte für Gaming nicht gestartet werden.</source>
        <translation>FFmpeg could not be started for gaming.</translation>
    </message>
    <message>
        <source>Die Gamingquelle wurde unerwartet beendet: %1</source>
        <translation>The gaming source ended unexpectedly: %1</translation>
    </message>
    <message>
        <source>Systemton fehlgeschlagen: %1</source>
        <translation>System sound failed: %1</translation>
    </message>
    <message>
        <source>Die Gamingquelle hat nicht rechtzeitig geantwortet.</source>
        <translation>The gaming source did not answer in time.</translation>
    </message>
    <message>
        <source>Die Gaming-Speichergrenze von 4 GiB wurde erreicht.</source>
        <translation>The gaming storage limit of 4 GiB was reached.</translation>
    </message>
    <message>
        <source>Die Gamingquelle wurde getrennt, verändert oder liefert keine Bilder mehr.</source>
        <translation>The gaming source was disconnected, changed or no longer delivers pictures.</translation>
    </message>
    <message>
        <source>Die native Gaming-Zeitbasis konnte nicht bestätigt werden.</source>
        <translation>The native gaming time base could not be confirmed.</translation>
    </message>
    <message>
        <source>Die Gamingquellzeit ist nicht eindeutig.</source>
        <translation>The gaming source time is ambiguous.</translation>
    </message>
    <message>
        <source>Die Gamingquelle liefert ungültige Metadaten.</source>
        <translation>The gaming source delivers invalid metadata.</translation>
    </message>
    <message>
        <source>Der Gaming-Segmentpuffer ist nicht zusammenhängend.</source>
        <translation>The gaming segment buffer is not contiguous.</translation>
    </message>
    <message>
        <source>Ein Gamingsegment ist nicht verfügbar.</source>
        <translation>A gaming segment is not available.</translation>
    </message>
    <message>
        <source>Clips werden noch gespeichert. Bitte kurz warten.</source>
        <translation>Clips are still being saved. Please wait a moment.</translation>
    </message>
    <message>
        <source>Das Gaming-Clipziel ist ungültig oder bereits vorhanden.</source>
        <translation>The gaming clip target is invalid or already exists.</translation>
    </message>
    <message>
        <source>Dieser Gamingclip wird bereits gespeichert.</source>
        <translation>This gaming clip is already being saved.</translation>
    </message>
    <message>
        <source>Die Kamera liefert noch keine Historie.</source>
        <translation>The camera has not delivered any history yet.</translation>
    </message>
    <message>
        <source>Das Mikrofon liefert noch keine Historie.</source>
        <translation>The microphone has not delivered any history yet.</translation>
    </message>
    <message>
        <source>Es ist noch keine vollständige Gaminghistorie verfügbar.</source>
        <translation>No complete gaming history is available yet.</translation>
    </message>
    <message>
        <source>Der angeforderte Gamingzeitraum ist nicht vollständig verfügbar.</source>
        <translation>The requested gaming period is not completely available.</translation>
    </message>
    <message>
        <source>Gaming-Export fehlgeschlagen: %1</source>
        <translation>Gaming export failed: %1</translation>
    </message>
    <message>
        <source>Gamingclip konnte nicht geprüft werden.</source>
        <translation>The gaming clip could not be checked.</translation>
    </message>
    <message>
        <source>Der Gamingclip oder seine getrennten Spuren konnten nicht bestätigt werden.</source>
        <translation>The gaming clip or its separate tracks could not be confirmed.</translation>
    </message>
    <message>
        <source>Das aktive Fenster konnte nicht an den Videopuffer übergeben werden.</source>
        <translation>The active window could not be handed to the video buffer.</translation>
    </message>
    <message>
        <source>Die Blackbox benötigt die isolierte Fensteraufnahme (X11 Composite).</source>
        <translation>The blackbox needs the isolated window capture (X11 Composite).</translation>
    </message>
</context>
</TS>
