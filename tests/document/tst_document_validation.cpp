/*
 * Checks the validator of document states against tables of small edits. Each row holds a function
 * that changes a valid document and the error text expected afterwards, where an empty text means
 * the document must still pass. One shared check applies the edit to a fresh state, so rows cannot
 * influence each other. The first table covers limits of the whole document, the second those of
 * single objects. Because the exact message is compared, the rows also fix which rule answers
 * first when several are broken.
 */
#include "support/TestMain.h"

#include "document/DocumentValidation.h"

#include <cmath>
#include <functional>

using namespace orvanthelix;

namespace {

using StateEdit = std::function<void(DocumentState&)>;

// The baseline for every row. It has to pass validation by itself, otherwise a failing row would
// no longer show that its own edit is the cause.
DocumentState validState()
{
    DocumentState state;
    state.id = QStringLiteral("doc");
    state.baseImage = QImage(200, 100, QImage::Format_RGB32);
    state.baseImage.fill(Qt::gray);
    return state;
}

// Builds an object that is valid for its kind, so that a row needs to break just one thing. Lines,
// arrows and dimensions need points, image objects need a picture, and a redaction needs an opaque
// fill because the default fill is fully transparent.
Annotation object(int kind, const QString& id = QStringLiteral("a"))
{
    Annotation annotation;
    annotation.id = id;
    annotation.kind = kind;
    annotation.bounds = QRectF(10, 10, 40, 30);
    if (kind == AnnotationArrow || kind == AnnotationLine)
        annotation.points = {QPointF(10, 10), QPointF(50, 40)};
    // The first two points differ in x by 80 and share y = 50, which suits a dimension that is not
    // vertical. Rows below rely on these numbers.
    if (kind == AnnotationDimension)
        annotation.points = {QPointF(10, 50), QPointF(90, 50), QPointF(0, 30)};
    if (kind == AnnotationImage)
        annotation.image = QImage(8, 8, QImage::Format_ARGB32);
    if (kind == AnnotationRedaction)
        annotation.fill = Qt::black;
    return annotation;
}

// Turns an edit of one object into an edit of the document. The lambda captures edit and kind by
// value because it runs later, when QTest reaches the row and the arguments of this call are gone.
StateEdit withObject(std::function<void(Annotation&)> edit, int kind = AnnotationRectangle)
{
    return [edit, kind](DocumentState& state) {
        Annotation annotation = object(kind);
        edit(annotation);
        state.annotations.append(annotation);
    };
}

// Mono images carry a size for almost no memory; the budget charges 4 bytes per pixel anyway.
QImage sized(int width, int height)
{
    // An 8000 x 8000 image takes 8,000,000 bytes here but is charged as 256,000,000, so the rows
    // can reach the limits without allocating that much.
    return QImage(width, height, QImage::Format_Mono);
}

// These texts are compared character for character with the validator's output, so rewording a
// message there requires the same change here. They contain umlauts and are read as UTF-8 in
// row().
const char* idMessage = "Ungültige Dokumentkennung.";
const char* baseMessage = "Das Basisbild ist leer oder überschreitet die Bildgrenzen (64 Millionen Pixel, 256 MiB).";
const char* sharedMessage = "Bild und Hintergrund überschreiten zusammen das Speicherbudget (256 MiB).";
const char* cropMessage = "Der Zuschnitt muss vollständig innerhalb des Bildes liegen.";
const char* tooManyMessage = "Zu viele Bildobjekte (höchstens 10.000).";
const char* uniqueMessage = "Bildobjekte benötigen eindeutige Kennungen.";
const char* insertedMessage = "Ein eingefügtes Bild ist leer oder überschreitet das gemeinsame Speicherbudget (256 MiB).";
const char* onlyImagesMessage = "Nur Bildobjekte dürfen eingebettete Bilddaten enthalten.";
const char* geometryMessage = "Ein Bildobjekt enthält ungültige Geometrie- oder Stilwerte.";
const char* curvedMessage = "Ein gebogener Pfeil benötigt zwei Endpunkte und einen Kontrollpunkt.";
const char* styleMessage = "Der Stil passt nicht zum Bildobjekt.";
const char* pointsMessage = "Linien und Pfeile benötigen mindestens zwei Punkte.";
const char* dimensionMessage = "Die Bemaßung ist ungültig.";
const char* areaMessage = "Das Bildobjekt benötigt eine Fläche mit positiver Breite und Höhe.";
const char* coordinateMessage = "Ungültige Punktkoordinaten im Bildobjekt.";
const char* alignmentMessage = "Text unterstützt linksbündige, zentrierte, rechtsbündige Ausrichtung oder Blocksatz.";
const char* redactionMessage = "Schwärzungen benötigen eine vollständig deckende Füllung und 100 % Deckkraft.";

} // namespace

// Lets QTest keep the std::function in a table column and hand it back through QFETCH. It has to
// stand at global scope and before the first use of the type as a column.
Q_DECLARE_METATYPE(StateEdit)

class DocumentValidationTest : public QObject {
    Q_OBJECT

    void row(const char* name, StateEdit edit, const char* message = "")
    {
        QTest::newRow(name) << edit << QString::fromUtf8(message);
    }

    // Not a slot, so QTest does not run it as a test of its own. The two test slots call it, and
    // QFETCH then reads the current row of whichever one is running.
    void check()
    {
        QFETCH(StateEdit, edit);
        QFETCH(QString, message);
        DocumentState state = validState();
        edit(state);
        // A leftover text shows that the validator clears the error on success; without it, a
        // validator that leaves the string alone would pass the valid rows.
        QString error = QStringLiteral("stale");
        QCOMPARE(validateDocumentState(state, &error), message.isEmpty());
        QCOMPARE(error, message);
        // The error pointer is optional, and leaving it out must not change the verdict.
        QCOMPARE(validateDocumentState(state), message.isEmpty());
    }

    void addColumns()
    {
        QTest::addColumn<StateEdit>("edit");
        QTest::addColumn<QString>("message");
    }

private Q_SLOTS:
    void documentLimits_data()
    {
        addColumns();
        row("valid", [](DocumentState&) {});
        // The default state lacks both an id and a picture. Expecting the id message fixes that
        // the id is checked first.
        row("default state", [](DocumentState& s) { s = DocumentState(); }, idMessage);
        row("id of 128", [](DocumentState& s) { s.id = QString(128, QLatin1Char('x')); });
        row("id of 129", [](DocumentState& s) { s.id = QString(129, QLatin1Char('x')); }, idMessage);
        row("no picture", [](DocumentState& s) { s.baseImage = QImage(); }, baseMessage);
        // 32768 x 1953 is 63,995,904 pixels, just under 64 million; one more line makes
        // 64,028,672. At 4 bytes per pixel that is still below 256 MiB, so the pixel limit decides
        // here.
        row("32768 x 1953", [](DocumentState& s) { s.baseImage = sized(32768, 1953); });
        row("32768 x 1954", [](DocumentState& s) { s.baseImage = sized(32768, 1954); }, baseMessage);
        // Few pixels and little memory, so this row isolates the limit of 32768 on a single side.
        row("32769 x 1", [](DocumentState& s) { s.baseImage = sized(32769, 1); }, baseMessage);
        row("8000 x 8000 alone", [](DocumentState& s) { s.baseImage = sized(8000, 8000); });
        // Each image is allowed alone, but together they are charged 512,000,000 bytes against
        // 268,435,456. The background is disabled by default, so its image counts even when it is
        // not enabled.
        row("8000 x 8000 with background image", [](DocumentState& s) {
            s.baseImage = sized(8000, 8000);
            s.background.image = sized(8000, 8000);
        }, sharedMessage);
        row("whole-picture crop", [](DocumentState& s) { s.crop = QRect(0, 0, 200, 100); });
        row("crop one pixel wider", [](DocumentState& s) { s.crop = QRect(0, 0, 201, 100); }, cropMessage);
        // With height 10 this rectangle is not null in Qt's sense, so it counts as a crop, and an
        // empty one is refused.
        row("crop of width 0", [](DocumentState& s) { s.crop = QRect(5, 5, 0, 10); }, cropMessage);
        // isNull() is true for this rectangle as well, yet it must fail. Only the default QRect at
        // the origin means that there is no crop, so the validator cannot rely on isNull() alone.
        row("crop of size 0 away from the origin", [](DocumentState& s) { s.crop = QRect(5, 5, 0, 0); }, cropMessage);
        row("crop left of the picture", [](DocumentState& s) { s.crop = QRect(-1, 0, 10, 10); }, cropMessage);
        row("invalid background", [](DocumentState& s) { s.background.padding = 2000; },
            "Der Hintergrund enthält ungültige Einstellungen.");
        // The picture already uses exactly 64,000,000 pixels, so the default padding of 64 takes
        // the result over the limit.
        row("background beyond 64 million", [](DocumentState& s) {
            s.baseImage = sized(8000, 8000);
            s.background.enabled = true;
        }, "Der Hintergrund überschreitet die Bildgrenzen (64 Millionen Pixel). Abstand oder Seitenverhältnis verkleinern.");
        // Same picture and padding as the row before, but the size is worked out from the 100 x
        // 100 crop and not from the full picture.
        row("crop makes room for the background", [](DocumentState& s) {
            s.baseImage = sized(8000, 8000);
            s.background.enabled = true;
            s.crop = QRect(100, 100, 100, 100);
        });
        row("10,000 objects", [](DocumentState& s) {
            // The ids have to differ, or the uniqueness rule would fail this row before it could
            // show that the maximum itself is allowed.
            for (int i = 0; i < maxDocumentObjects; ++i)
                s.annotations.append(object(AnnotationRectangle, QString::number(i)));
        });
        row("10,001 objects fail before any object check", [](DocumentState& s) {
            s.annotations.resize(maxDocumentObjects + 1); // all without ids
        }, tooManyMessage);
    }

    void documentLimits() { check(); }

    void objectLimits_data()
    {
        addColumns();
        // Confirms that object() gives a valid result for every kind. The rows below depend on
        // this, as each of them breaks or changes such an object.
        row("one of every kind", [](DocumentState& s) {
            for (int kind = 0; kind < annotationKindCount; ++kind)
                s.annotations.append(object(kind, QString::number(kind)));
        });
        row("empty id", withObject([](Annotation& a) { a.id.clear(); }), uniqueMessage);
        row("duplicate id", [](DocumentState& s) {
            s.annotations.append(object(AnnotationRectangle, QStringLiteral("same")));
            s.annotations.append(object(AnnotationEllipse, QStringLiteral("same")));
        }, uniqueMessage);
        // Ids are compared case-sensitively, so "same" and "Same" may stand side by side.
        row("ids differ in case", [](DocumentState& s) {
            s.annotations.append(object(AnnotationRectangle, QStringLiteral("same")));
            s.annotations.append(object(AnnotationEllipse, QStringLiteral("Same")));
        });
        row("image without picture", withObject([](Annotation& a) { a.image = QImage(); }, AnnotationImage),
            insertedMessage);
        row("picture on a rectangle", withObject([](Annotation& a) { a.image = sized(2, 2); }), onlyImagesMessage);
        row("images fill the budget exactly", [](DocumentState& s) {
            // 64,000,000 + 2 x 96,000,000 + 12,435,456 bytes = 256 MiB
            s.baseImage = sized(4000, 4000);
            // Only the first element spells out std::pair; the other braces convert to its type.
            for (const auto& [id, size] : {std::pair{"1", QSize(8000, 3000)}, {"2", QSize(8000, 3000)}, {"3", QSize(1024, 3036)}}) {
                Annotation image = object(AnnotationImage, QString::fromLatin1(id));
                image.image = sized(size.width(), size.height());
                s.annotations.append(image);
            }
        });
        row("images exceed the budget", [](DocumentState& s) {
            s.baseImage = sized(4000, 4000);
            // One column wider than the row above: 1025 x 3036 adds 3036 x 4 = 12,144 bytes, which
            // takes the sum past 256 MiB.
            for (const auto& [id, size] : {std::pair{"1", QSize(8000, 3000)}, {"2", QSize(8000, 3000)}, {"3", QSize(1025, 3036)}}) {
                Annotation image = object(AnnotationImage, QString::fromLatin1(id));
                image.image = sized(size.width(), size.height());
                s.annotations.append(image);
            }
        }, insertedMessage);
        // Charged only 131,076 bytes, so it is the side limit that fails. Inserted images share
        // one message for size and budget.
        row("image too wide", withObject([](Annotation& a) { a.image = sized(32769, 1); }, AnnotationImage), insertedMessage);
        row("kind 14", withObject([](Annotation& a) { a.kind = 14; }), geometryMessage);
        row("kind -1", withObject([](Annotation& a) { a.kind = -1; }), geometryMessage);
        row("arrow head 4", withObject([](Annotation& a) { a.arrowHeadStyle = 4; }, AnnotationArrow), geometryMessage);
        // Comparisons with NaN are false, so a plain test for "too large" would let it through.
        // setX() keeps the right edge, which makes the width NaN too.
        row("NaN bounds", withObject([](Annotation& a) { a.bounds.setX(std::nan("")); }), geometryMessage);
        row("bounds beyond ten million", withObject([](Annotation& a) { a.bounds.setWidth(1e7 + 1); }), geometryMessage);
        // The limit is inclusive: ten million passes as a coordinate and as a size.
        row("bounds at ten million", withObject([](Annotation& a) { a.bounds = QRectF(-1e7, -1e7, 1e7, 1e7); }));
        // A negative width counts as bad geometry, while a width or height of exactly 0 gets the
        // area message further down.
        row("negative width", withObject([](Annotation& a) { a.bounds.setWidth(-1); }), geometryMessage);
        row("invalid stroke", withObject([](Annotation& a) { a.stroke = QColor(); }), geometryMessage);
        row("stroke width 1025", withObject([](Annotation& a) { a.strokeWidth = 1025; }), geometryMessage);
        row("stroke width 0", withObject([](Annotation& a) { a.strokeWidth = 0; }));
        row("opacity 1.5", withObject([](Annotation& a) { a.opacity = 1.5; }), geometryMessage);
        // Rotation runs from 0 up to but not including 360, so a full turn has to be stored as 0.
        row("rotation 360", withObject([](Annotation& a) { a.rotationDegrees = 360; }), geometryMessage);
        row("rotation 359.9", withObject([](Annotation& a) { a.rotationDegrees = 359.9; }));
        row("rotation -1", withObject([](Annotation& a) { a.rotationDegrees = -1; }), geometryMessage);
        // Font size, line height and block size are checked on a rectangle here, so these ranges
        // hold even for an object that makes no use of the values.
        row("font size 0", withObject([](Annotation& a) { a.fontSize = 0; }), geometryMessage);
        row("font size 2048", withObject([](Annotation& a) { a.fontSize = 2048; }));
        row("line height 24", withObject([](Annotation& a) { a.lineHeight = 24; }), geometryMessage);
        row("block size 1", withObject([](Annotation& a) { a.blockSize = 1; }), geometryMessage);
        row("block size 257", withObject([](Annotation& a) { a.blockSize = 257; }), geometryMessage);
        row("text of 100,001", withObject([](Annotation& a) { a.text = QString(100'001, QLatin1Char('t')); }, AnnotationText),
            geometryMessage);
        row("sequence 0", withObject([](Annotation& a) { a.sequenceValue = 0; }, AnnotationStep), geometryMessage);
        row("sequence 999,999", withObject([](Annotation& a) { a.sequenceValue = 999'999; }, AnnotationStep));
        row("font family of 201", withObject([](Annotation& a) { a.fontFamily = QString(201, QLatin1Char('f')); }),
            geometryMessage);
        // One point and no points fail under different rules: a single point is already refused as
        // geometry, an empty list only by the rule that lines need two points.
        row("line with one point", withObject([](Annotation& a) { a.points = {QPointF(1, 1)}; }, AnnotationLine),
            geometryMessage);
        row("line without points", withObject([](Annotation& a) { a.points.clear(); }, AnnotationLine), pointsMessage);
        // object() supplies the two end points, and the appended one is the control point. Setting
        // the flag alone leaves two points and fails, as the next row shows.
        row("curved arrow, 3 points", withObject([](Annotation& a) {
            a.curvedArrow = true;
            a.points.append(QPointF(30, 0));
        }, AnnotationArrow));
        row("curved arrow, 2 points", withObject([](Annotation& a) { a.curvedArrow = true; }, AnnotationArrow), curvedMessage);
        // The same three points that suit an arrow are refused on a line, since only arrows may be
        // curved.
        row("curved line", withObject([](Annotation& a) {
            a.curvedArrow = true;
            a.points.append(QPointF(30, 0));
        }, AnnotationLine), curvedMessage);
        row("rectangle with a step style", withObject([](Annotation& a) { a.stepAppearance = StepFlat; }), styleMessage);
        row("step with a shape style", withObject([](Annotation& a) { a.shapeAppearance = ShapeOutlineAndFill; }, AnnotationStep),
            styleMessage);
        // An unknown step style gives the style message even on a step, unlike the unknown arrow
        // head above, which counts as geometry.
        row("step style 3", withObject([](Annotation& a) { a.stepAppearance = 3; }, AnnotationStep), styleMessage);
        row("ellipse filled", withObject([](Annotation& a) { a.shapeAppearance = ShapeFill; }, AnnotationEllipse));
        // Moves the second point from x = 90 to x = 10, so a horizontal dimension would measure a
        // length of 0.
        row("dimension with equal x", withObject([](Annotation& a) { a.points[1].setX(a.points[0].x()); }, AnnotationDimension),
            dimensionMessage);
        // Equal x is fine once the dimension is vertical, because y then counts: 50 against 90.
        row("same dimension vertical", withObject([](Annotation& a) {
            a.points[1] = QPointF(a.points[0].x(), 90);
            a.vertical = true;
        }, AnnotationDimension));
        row("dimension with two points", withObject([](Annotation& a) { a.points.removeLast(); }, AnnotationDimension),
            dimensionMessage);
        row("dimension label of 351", withObject([](Annotation& a) { a.text = QString(351, QLatin1Char('1')); },
            AnnotationDimension), dimensionMessage);
        row("dimension style 2", withObject([](Annotation& a) { a.dimensionStyle = 2; }, AnnotationDimension), dimensionMessage);
        row("dimension input unparsable", withObject([](Annotation& a) { a.input = QStringLiteral("1 234"); },
            AnnotationDimension), dimensionMessage);
        // Input may carry a decimal comma and a unit, whereas the blank inside the number in the
        // row above makes it unparsable.
        row("dimension input parses", withObject([](Annotation& a) { a.input = QStringLiteral("2,24 m"); }, AnnotationDimension));
        // A label may sit beyond the ends of the dimension line, so the fraction is not held to
        // 0..1.
        row("label fraction outside 0..1", withObject([](Annotation& a) { a.labelFraction = -3; }, AnnotationDimension));
        // The fraction itself is below ten million; the resulting position is what counts. Over a
        // length of 80 it lies 160,000,000 away.
        row("label beyond ten million", withObject([](Annotation& a) { a.labelFraction = 2e6; }, AnnotationDimension),
            dimensionMessage);
        row("invalid label background", withObject([](Annotation& a) { a.labelBackgroundColor = QColor(); },
            AnnotationDimension), dimensionMessage);
        row("zero height", withObject([](Annotation& a) { a.bounds.setHeight(0); }), areaMessage);
        // Points have a message of their own, separate from the one for NaN or oversized bounds.
        row("NaN point", withObject([](Annotation& a) { a.points[1].setY(std::nan("")); }, AnnotationLine), coordinateMessage);
        row("point beyond ten million", withObject([](Annotation& a) { a.points[0].setX(-1e7 - 1); }, AnnotationArrow),
            coordinateMessage);
        row("centred text", withObject([](Annotation& a) { a.textAlignment = Qt::AlignHCenter; }, AnnotationText));
        // 132 is 128 + 4, so it contains the AlignHCenter value of the row above plus another
        // flag. The value must match as a whole, not by a single bit.
        row("text aligned 132", withObject([](Annotation& a) { a.textAlignment = 132; }, AnnotationText), alignmentMessage);
        // Alignment is checked on objects without text as well, so they have to keep a permitted
        // value such as the default of 1.
        row("rectangle aligned 0", withObject([](Annotation& a) { a.textAlignment = 0; }), alignmentMessage);
        // Opacity has to be exactly 1 and the fill alpha exactly 255; values that look the same on
        // screen are still refused.
        row("redaction opacity 0.999", withObject([](Annotation& a) { a.opacity = 0.999; }, AnnotationRedaction),
            redactionMessage);
        row("redaction fill alpha 254", withObject([](Annotation& a) { a.fill.setAlpha(254); }, AnnotationRedaction),
            redactionMessage);
        // The second object's opacity of 2 would give the geometry message. Expecting the area
        // message shows that objects are checked one after another, not rule by rule across the
        // list.
        row("first failing object decides", [](DocumentState& s) {
            Annotation area = object(AnnotationRectangle, QStringLiteral("1"));
            area.bounds.setWidth(0);
            Annotation style = object(AnnotationRectangle, QStringLiteral("2"));
            style.opacity = 2;
            s.annotations = {area, style};
        }, areaMessage);
    }

    void objectLimits() { check(); }
};

ORVANTHELIX_TEST_MAIN(DocumentValidationTest)
#include "tst_document_validation.moc"
