/*
 * Checks how style properties, addressed by name and given as variants, change annotations of
 * different kinds, first on single objects and then through a Document. The single-property test
 * is a table: a row builds a sample object, applies one value and compares the whole object with a
 * copy edited by hand, so a side effect on another field fails too. A result of true stands for a
 * real change; wrong types, out-of-range numbers, unsuited kinds and values already set give
 * false. The document tests add that one call is one undo step and that dimension bounds follow
 * the font size.
 */
#include "support/TestMain.h"

#include "document/Dimension.h"
#include "document/Document.h"
#include "document/StyleProperties.h"

#include <QSignalSpy>

#include <cmath>
#include <functional>

using namespace orvanthelix;

namespace {

using ObjectEdit = std::function<void(Annotation&)>;

// A dimension is the special case: its bounds come from its outline, so they are computed after
// points and text are set. The plain 40 by 60 rectangle would not match what a later font size
// change recomputes.
Annotation objectOf(int kind, const QString& id = QStringLiteral("o"))
{
    Annotation object;
    object.id = id;
    object.kind = kind;
    object.bounds = QRectF(10, 10, 40, 60);
    if (kind == AnnotationDimension) {
        object.points = {QPointF(10, 80), QPointF(110, 80), QPointF(0, 60)};
        object.text = QStringLiteral("1 m");
        object.bounds = dimensionOutline(object).boundingRect();
    }
    return object;
}

// Fills the edit column of refused rows. The test runs the edit after an accepted value, so an
// accepted row has to bring its own.
const ObjectEdit unchanged = [](Annotation&) {};

} // namespace

// QTest columns carry their values as QVariant, which needs the function type registered. The
// macro specialises a Qt template, so it has to stand outside the unnamed namespace and before the
// first addColumn of this type.
Q_DECLARE_METATYPE(ObjectEdit)

class StylePropertiesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void appliesOneProperty_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<ObjectEdit>("expected"); // applied to the original object when accepted
        // The variant type of the value is part of the case: 1 and true, or 24 and the text "24",
        // reach applyStyleProperty as different types.
        const auto row = [](const char* name, int kind, const char* property, QVariant value, bool accepted,
                             ObjectEdit expected = unchanged) {
            QTest::newRow(name) << kind << QString::fromLatin1(property) << value << accepted << expected;
        };
        // For a highlight the stroke property lands in fill, and the stroke field keeps its
        // colour.
        row("stroke on a highlight sets its fill", AnnotationHighlight, "stroke", QColor(Qt::red), true,
            [](Annotation& a) { a.fill = Qt::red; });
        row("stroke as text", AnnotationArrow, "stroke", QStringLiteral("#00ff00"), true,
            [](Annotation& a) { a.stroke = QColor(0, 255, 0); });
        // This is the stroke the object already has, so the value is valid but the result is still
        // false.
        row("stroke unchanged", AnnotationArrow, "stroke", QColor(0xdc, 0x35, 0x45), false);
        row("stroke not a colour", AnnotationArrow, "stroke", QStringLiteral("kein Rot"), false);
        row("fill given a bool", AnnotationRectangle, "fill", true, false);
        row("fill on text", AnnotationText, "fill", QColor(Qt::red), false);
        row("stroke width", AnnotationLine, "strokeWidth", 0.5, true, [](Annotation& a) { a.strokeWidth = 0.5; });
        row("stroke width 1025", AnnotationLine, "strokeWidth", 1025, false);
        // NaN compares false with both ends of a range, so a check that merely looks for too small
        // or too large would let it in.
        row("stroke width NaN", AnnotationLine, "strokeWidth", std::nan(""), false);
        row("stroke width on a step", AnnotationStep, "strokeWidth", 8, true, [](Annotation& a) { a.strokeWidth = 8; });
        row("opacity on an image", AnnotationImage, "opacity", 0.25, true, [](Annotation& a) { a.opacity = 0.25; });
        row("opacity 1.01", AnnotationImage, "opacity", 1.01, false);
        row("stroke on an image", AnnotationImage, "stroke", QColor(Qt::red), false);
        row("opacity on a spotlight", AnnotationSpotlight, "opacity", 0.55, false);
        // The spotlight has its own property name, yet the value goes into the same opacity field
        // that plain opacity sets on an image.
        row("spotlight opacity", AnnotationSpotlight, "spotlightOpacity", 0.55, true, [](Annotation& a) { a.opacity = 0.55; });
        row("fill on a redaction", AnnotationRedaction, "fill", QColor(Qt::white), false);
        row("block size 12.5", AnnotationPixelate, "blockSize", 12.5, false);
        row("block size 12.0 unchanged", AnnotationBlur, "blockSize", 12.0, false);
        row("block size as text", AnnotationBlurSmooth, "blockSize", QStringLiteral("24"), true,
            [](Annotation& a) { a.blockSize = 24; });
        row("block size 257", AnnotationPixelate, "blockSize", 257, false);
        row("double-headed as 1", AnnotationArrow, "doubleHeaded", 1, false);
        row("double-headed", AnnotationArrow, "doubleHeaded", true, true, [](Annotation& a) { a.doubleHeaded = true; });
        row("double-headed on a line", AnnotationLine, "doubleHeaded", true, false);
        row("arrow head 3", AnnotationArrow, "arrowHeadStyle", 3, true, [](Annotation& a) { a.arrowHeadStyle = 3; });
        row("arrow head 4", AnnotationArrow, "arrowHeadStyle", 4, false);
        // The object's stroke is the opaque 0xdc3545. Fill takes that colour, while strokeWidth
        // stays as it was.
        row("outline keeps width, fill becomes opaque stroke", AnnotationRectangle, "shapeAppearance", 1, true,
            [](Annotation& a) {
                a.shapeAppearance = ShapeOutline;
                a.fill = QColor(0xdc, 0x35, 0x45);
            });
        row("shape appearance 1.5", AnnotationEllipse, "shapeAppearance", 1.5, false);
        row("step appearance raised", AnnotationStep, "stepAppearance", 2, true, [](Annotation& a) { a.stepAppearance = 2; });
        // The step grows around its centre: the sample bounds 10,10,40,60 are centred on 30,40,
        // and half of 48 is 24, so the new corner is 6,16. The result is square although the old
        // bounds were not.
        row("step diameter 48", AnnotationStep, "stepDiameter", 48, true, [](Annotation& a) { a.bounds = QRectF(6, 16, 48, 48); });
        // 40 is the sample's width, not its height of 60, so the width counts as the present
        // diameter.
        row("step diameter unchanged", AnnotationStep, "stepDiameter", 40, false);
        row("step diameter 0", AnnotationStep, "stepDiameter", 0, false);
        row("empty font family", AnnotationText, "fontFamily", QString(), true, [](Annotation& a) { a.fontFamily.clear(); });
        // QVariant could convert a byte array to a string, but the row demands that this
        // conversion is not used.
        row("font family as bytes", AnnotationText, "fontFamily", QByteArray("Serif"), false);
        row("font family of 201", AnnotationStep, "fontFamily", QString(201, QLatin1Char('f')), false);
        row("font size 0", AnnotationText, "fontSize", 0, false);
        row("font size 2048", AnnotationText, "fontSize", 2048, true, [](Annotation& a) { a.fontSize = 2048; });
        row("font size on a rectangle", AnnotationRectangle, "fontSize", 30, false);
        // 4 is Qt::AlignHCenter; the 3 refused in the next row would be left and right at once.
        row("centred text", AnnotationText, "textAlignment", 4, true, [](Annotation& a) { a.textAlignment = 4; });
        row("alignment 3", AnnotationText, "textAlignment", 3, false);
        row("alignment as words", AnnotationText, "textAlignment", QStringLiteral("links"), false);
        row("line height 24", AnnotationText, "lineHeight", 24, false);
        row("line height 400", AnnotationText, "lineHeight", 400, true, [](Annotation& a) { a.lineHeight = 400; });
        row("strike-out", AnnotationText, "strikeOut", true, true, [](Annotation& a) { a.strikeOut = true; });
        row("bold on a dimension", AnnotationDimension, "bold", true, false);
        row("name is case-sensitive", AnnotationText, "Bold", true, false);
        row("dimension font size moves its bounds", AnnotationDimension, "fontSize", 60, true, [](Annotation& a) {
            // The outline is computed from the object, so the new size has to be set first.
            a.fontSize = 60;
            a.bounds = dimensionOutline(a).boundingRect();
        });
        row("mechanical dimension", AnnotationDimension, "dimensionStyle", 1, true, [](Annotation& a) {
            a.dimensionStyle = DimensionMechanical;
            a.bounds = dimensionOutline(a).boundingRect();
        });
        row("label background colour", AnnotationDimension, "dimensionLabelBackgroundColor", QColor(Qt::yellow), true,
            [](Annotation& a) { a.labelBackgroundColor = Qt::yellow; });
    }

    void appliesOneProperty()
    {
        QFETCH(int, kind);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        QFETCH(ObjectEdit, expected);
        const Annotation original = objectOf(kind);
        Annotation object = original;
        QCOMPARE(applyStyleProperty(object, {property, value}), accepted);
        Annotation wanted = original;
        if (accepted)
            expected(wanted);
        QVERIFY(object == wanted);
        // The return value has to agree with the object: true exactly when something changed. This
        // also guards the table, as an accepted row whose edit leaves the object as it was would
        // fail here.
        QVERIFY(accepted != (object == original));
    }

    void leavingAutomaticLooksKeepsShapesVisible()
    {
        Annotation shape = objectOf(AnnotationRectangle);
        // Without a stroke width the chosen look would have no outline, so the change of look also
        // brings the width to 3 and gives fill the stroke colour.
        shape.strokeWidth = 0;
        QVERIFY(applyStyleProperty(shape, {QStringLiteral("shapeAppearance"), 2}));
        QCOMPARE(shape.strokeWidth, 3.0);
        QCOMPARE(shape.fill, QColor(0xdc, 0x35, 0x45));

        // A fill the user chose stays, and the fill-only look needs no outline.
        Annotation filled = objectOf(AnnotationEllipse);
        filled.strokeWidth = 0;
        // Alpha 100 makes sure that a translucent fill counts as chosen too.
        filled.fill = QColor(0, 0, 255, 100);
        QVERIFY(applyStyleProperty(filled, {QStringLiteral("shapeAppearance"), 3}));
        QCOMPARE(filled.fill, QColor(0, 0, 255, 100));
        QCOMPARE(filled.strokeWidth, 0.0);
    }

    void kindsWithoutProperties()
    {
        // Walks the whole property table, so a row added later is checked against these kinds as
        // well.
        for (const StyleProperty& row : styleProperties) {
            const QString name = QString::fromLatin1(row.name);
            QVERIFY2(!hasStyleProperty(AnnotationRedaction, name), row.name);
            QCOMPARE(hasStyleProperty(AnnotationImage, name), name == QLatin1String("opacity"));
            QCOMPARE(hasStyleProperty(AnnotationSpotlight, name), name == QLatin1String("spotlightOpacity"));
            // Kinds outside the range have to be answered with false, and so does 14, which lies
            // between these two numbers but has no properties.
            QVERIFY(!hasStyleProperty(-1, name));
            QVERIFY(!hasStyleProperty(32, name));
            QVERIFY(!hasStyleProperty(14, name));
        }
        // Compares addresses: the lookup returns a pointer into the table itself, and stroke is
        // its first row.
        QCOMPARE(findStyleProperty(AnnotationArrow, QStringLiteral("stroke")), &styleProperties[0]);
    }

    void applyToAllIsOneEdit()
    {
        Document document;
        DocumentState state;
        state.id = QStringLiteral("doc");
        state.baseImage = QImage(200, 200, QImage::Format_RGB32);
        Annotation redaction = objectOf(AnnotationRedaction, QStringLiteral("r"));
        redaction.fill = Qt::black;
        state.annotations = {objectOf(AnnotationRectangle, QStringLiteral("a")), objectOf(AnnotationHighlight, QStringLiteral("h")),
            redaction, objectOf(AnnotationText, QStringLiteral("t"))};
        QVERIFY(document.setState(state));
        // Created after setState, so the count starts with the style edit.
        QSignalSpy changed(&document, &Document::changed);

        QVERIFY(document.applyStyleToAll({QStringLiteral("stroke"), QColor(Qt::blue)}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(document.undoStack()->count(), 1);
        QCOMPARE(document.undoStack()->text(0), QString::fromUtf8("Objektstile ändern"));
        const QList<Annotation>& objects = document.state().annotations;
        QCOMPARE(objects.at(0).stroke, QColor(Qt::blue));
        QCOMPARE(objects.at(1).fill, QColor(Qt::blue));
        QCOMPARE(objects.at(1).stroke, QColor(0xdc, 0x35, 0x45));
        // The redaction has no style properties, so it is compared whole and has to come through
        // untouched.
        QVERIFY(objects.at(2) == redaction);
        QCOMPARE(objects.at(3).stroke, QColor(Qt::blue));

        // Refused values change nothing and push nothing.
        QVERIFY(document.applyStyleToAll(QStringLiteral("fontSize"), 12500));
        // Both calls return true although no object takes the value, so true does not mean that
        // something changed.
        QVERIFY(document.applyStyleToAll(QStringLiteral("bold"), 1));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(document.undoStack()->count(), 1);

        document.undoStack()->undo();
        // One undo has to bring back the objects together, as the edit was one step.
        QVERIFY(document.state() == state);
    }

    void applyToAllRecomputesDimensionBounds()
    {
        Document document;
        QVERIFY(document.setImage(QImage(300, 200, QImage::Format_RGB32)));
        Annotation reference = objectOf(AnnotationDimension, QStringLiteral("d"));
        reference.input = QStringLiteral("1 m");
        QVERIFY(document.addObject(reference));
        const QRectF before = document.state().annotations.at(0).bounds;
        QVERIFY(document.applyStyleToAll({QStringLiteral("fontSize"), 72}));
        // Taken after the edit, so the outline is computed from the same state as the bounds it is
        // compared with.
        const Annotation grown = document.state().annotations.at(0);
        QCOMPARE(grown.bounds, dimensionOutline(grown).boundingRect());
        QVERIFY(grown.bounds.height() > before.height());
    }
};

ORVANTHELIX_TEST_MAIN(StylePropertiesTest)
#include "tst_style_properties.moc"
