/*
 * Checks dimension annotations from the typed measure to the painted pixels. A reference dimension
 * with a typed measure gives the document its units per pixel and its number format; the labels of
 * other dimensions are derived from both, and the stored scale must keep matching its reference.
 * The geometry tests then compare lines, ticks, heads and label box with positions worked out by
 * hand. The last tests paint into an image to see what reaches the pixels.
 */
#include "support/TestMain.h"

#include "document/Dimension.h"

#include <QPainter>

#include <cmath>

using namespace orvanthelix;

namespace {

// The first two points are the measured ones, the third only places the dimension line: its y
// counts for a horizontal dimension, its x for a vertical one. Style, stroke width and font size
// stay at their defaults, on which the expected numbers below depend.
Annotation dimension(QPointF p0, QPointF p1, QPointF onLine, const QString& id = QStringLiteral("d"))
{
    Annotation object;
    object.id = id;
    object.kind = AnnotationDimension;
    object.points = {p0, p1, onLine};
    return object;
}

// A state whose scale comes from a horizontal reference of the given length.
DocumentState scaledState(const QString& measure, double pixels)
{
    DocumentState state;
    Annotation reference = dimension({0, 0}, {pixels, 0}, {0, -20}, QStringLiteral("ref"));
    reference.input = measure;
    // QVERIFY returns from the enclosing function without a value, so it cannot be used in a
    // helper that returns a state; a refused measure ends the run instead.
    if (!setReferenceMeasure(state, reference))
        qFatal("reference measure refused");
    // The scale names its reference by id, so the annotation has to be in the state as well for
    // the scale to count as valid. With "2,24 m" over 224 pixels, one pixel is worth 0.01 m.
    state.annotations.append(reference);
    return state;
}

} // namespace

class DimensionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesReferenceMeasures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("separator");
        QTest::newRow("comma and unit") << "2,24 m" << 2.24 << "m" << 2 << ",";
        QTest::newRow("point, no unit") << "2.5" << 2.5 << "" << 1 << ".";
        // Blanks around the text are ignored. Where no separator was typed, as here, a comma is
        // expected.
        QTest::newRow("blanks around") << " 7 in " << 7.0 << "in" << 0 << ",";
        QTest::newRow("unit without blank") << "10ft" << 10.0 << "ft" << 0 << ",";
        QTest::newRow("prime") << "3\u2032" << 3.0 << "\u2032" << 0 << ",";
        QTest::newRow("micro sign") << "12 \u00b5m" << 12.0 << "\u00b5m" << 0 << ",";
        QTest::newRow("greek mu and degree") << "4 \u03bc\u00b0" << 4.0 << "\u03bc\u00b0" << 0 << ",";
        QTest::newRow("locale separator") << "5" << 5.0 << "" << 0 << ",";
        // A typed zero decimal still counts: the value equals that of "5", but the format
        // remembers one decimal and the point.
        QTest::newRow("typed point") << "5.0" << 5.0 << "" << 1 << ".";
        // The longest number that is read: 15 digits before the separator and 12 after it. One
        // more on either side is refused below.
        QTest::newRow("15 digits, 12 decimals") << "123456789012345,123456789012" << 123456789012345.123456789012
                                                << "" << 12 << ",";
        QTest::newRow("16 unit letters") << "1 abcdefghijklmnop" << 1.0 << "abcdefghijklmnop" << 0 << ",";
        QTest::newRow("cyrillic unit") << "3 \u043c" << 3.0 << "\u043c" << 0 << ",";
    }

    void parsesReferenceMeasures()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(QString, unit);
        QFETCH(int, decimals);
        QFETCH(QString, separator);
        const std::optional<ReferenceMeasure> measure = parseReferenceMeasure(text);
        QVERIFY(measure.has_value());
        QVERIFY(isValidReferenceMeasure(text));
        QCOMPARE(measure->value, value);
        QCOMPARE(measure->unit, unit);
        QCOMPARE(measure->decimals, decimals);
        // Wrapped in a QString because QCOMPARE wants the same type on both sides.
        QCOMPARE(QString(measure->decimalSeparator), separator);
    }

    void refusesMalformedMeasures_data()
    {
        QTest::addColumn<QString>("text");
        // A reference of zero would give every pixel the value 0, so zero is refused in both
        // spellings.
        QTest::newRow("zero") << "0";
        QTest::newRow("zero with decimals") << "0,0 m";
        QTest::newRow("no integer part") << ",5";
        QTest::newRow("no decimals after point") << "1.";
        QTest::newRow("digit group blank") << "1 234";
        // Letters and a few signs such as the prime or the degree pass as a unit, but a
        // superscript digit does not.
        QTest::newRow("superscript two") << "2 m\u00b2";
        QTest::newRow("13 decimals") << "1,1234567890123";
        QTest::newRow("16 digits") << "1234567890123456";
        QTest::newRow("17 unit letters") << "1 abcdefghijklmnopq";
        QTest::newRow("negative") << "-2 m";
        QTest::newRow("empty") << "";
        QTest::newRow("unit only") << "m";
        // Trailing blanks are harmless in themselves, so it is the length of 65 that gets this
        // refused. The limit therefore applies to the text before trimming.
        QTest::newRow("65 characters") << QStringLiteral("5 m").leftJustified(65, QLatin1Char(' '));
    }

    void refusesMalformedMeasures()
    {
        QFETCH(QString, text);
        QVERIFY(!parseReferenceMeasure(text).has_value());
        QVERIFY(!isValidReferenceMeasure(text));
    }

    void sixtyFourCharactersAreStillRead()
    {
        QVERIFY(isValidReferenceMeasure(QStringLiteral("5 m").leftJustified(64, QLatin1Char(' '))));
    }

    void labelsFollowTheReferenceFormat_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<double>("referencePixels");
        QTest::addColumn<double>("pixels");
        QTest::addColumn<QString>("label");
        // 2.24 / 224 * 150 = 1.5, padded to the two decimals typed in the reference.
        QTest::newRow("typed decimals stay") << "2,24 m" << 224.0 << 150.0 << "1,50 m";
        QTest::newRow("whole value") << "5 cm" << 100.0 << 40.0 << "2 cm";
        // The reference has no decimals, yet 5 / 100 * 37 = 1.85 keeps two. Zeros that carry
        // nothing are dropped, which is why the row above reads "2 cm" and not "2,00 cm".
        QTest::newRow("two decimals") << "5 cm" << 100.0 << 37.0 << "1,85 cm";
        QTest::newRow("small value") << "5 cm" << 100.0 << 1.0 << "0,05 cm";
        // 1 / 1000 * 4 = 0.004 would read as 0 with two decimals, so a small value gets more of
        // them.
        QTest::newRow("below a hundredth") << "1" << 1000.0 << 4.0 << "0,004";
        QTest::newRow("point separator kept") << "2.0 ft" << 100.0 << 125.0 << "2.5 ft";
        QTest::newRow("more typed decimals") << "1,000 m" << 100.0 << 50.0 << "0,500 m";
    }

    void labelsFollowTheReferenceFormat()
    {
        QFETCH(QString, reference);
        QFETCH(double, referencePixels);
        QFETCH(double, pixels);
        QFETCH(QString, label);
        const DocumentState state = scaledState(reference, referencePixels);
        QCOMPARE(dimensionLabelText(dimension({10, 10}, {10 + pixels, 10}, {0, 0}), state), label);
        // The same length measured along y by a vertical dimension.
        Annotation vertical = dimension({10, 10}, {500, 10 + pixels}, {0, 0});
        // The points also differ by 490 in x, which must not enter the length: with this flag set,
        // only the distance in y counts.
        vertical.vertical = true;
        QCOMPARE(dimensionLabelText(vertical, state), label);
    }

    void labelWithoutScaleOrWithTypedInput()
    {
        const DocumentState unscaled;
        Annotation object = dimension({0, 0}, {50, 0}, {0, -10});
        // Without a scale there is nothing to compute, so the label is a single ellipsis
        // character.
        QCOMPARE(dimensionLabelText(object, unscaled), QString(QChar(0x2026)));

        // Typed input takes precedence over the measured length and is trimmed. By the scale,
        // these 50 pixels would read "2,5 cm".
        object.input = QStringLiteral("  3 m ");
        updateDimensionLabel(object, scaledState(QStringLiteral("5 cm"), 100));
        QCOMPARE(object.text, QStringLiteral("3 m"));
        // Updating the label also refreshes the stored bounds, which have to include the label
        // box, as its size follows the text.
        QCOMPARE(object.bounds, dimensionOutline(object).boundingRect());
        QVERIFY(object.bounds.contains(dimensionLabelRect(object)));

        // With the input emptied, the same call goes back to the measured label, so no trace of
        // the typed text may remain.
        object.input.clear();
        updateDimensionLabel(object, scaledState(QStringLiteral("5 cm"), 100));
        QCOMPARE(object.text, QStringLiteral("2,5 cm"));
    }

    void referenceMeasureNeedsALengthAndANumber_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("horizontal, same x") << "2 m" << false << false;
        QTest::newRow("vertical, different y") << "2 m" << true << true;
        QTest::newRow("unparsable") << "zwei" << true << false;
        QTest::newRow("empty") << "" << true << false;
    }

    void referenceMeasureNeedsALengthAndANumber()
    {
        QFETCH(QString, input);
        QFETCH(bool, vertical);
        QFETCH(bool, accepted);
        // Both points share x = 40 and lie 80 apart in y. As a horizontal dimension it has length
        // zero and cannot define a scale; as a vertical one it gives 2 / 80 = 0.025 units per
        // pixel.
        Annotation object = dimension({40, 10}, {40, 90}, {0, 50}, QStringLiteral("x"));
        object.vertical = vertical;
        object.input = input;
        DocumentState state;
        QCOMPARE(setReferenceMeasure(state, object), accepted);
        if (accepted) {
            QCOMPARE(state.dimensionScale.reference, QStringLiteral("x"));
            QCOMPARE(state.dimensionScale.unitsPerPixel, 2.0 / 80);
            QCOMPARE(state.dimensionScale.format, input);
        } else {
            // A refused measure must leave the state's scale untouched, here at its default.
            QCOMPARE(state.dimensionScale, DimensionScale());
        }
    }

    void scaleValidity_data()
    {
        QTest::addColumn<DocumentState>("state");
        QTest::addColumn<bool>("valid");

        DocumentState empty;
        QTest::newRow("no dimensions, empty scale") << empty << true;
        // Without a reference, a scale must be either wholly empty or usable; a format with no
        // units per pixel is neither.
        DocumentState stray = empty;
        stray.dimensionScale.format = QStringLiteral("1 m");
        QTest::newRow("no dimensions, stray format") << stray << false;

        const DocumentState scaled = scaledState(QStringLiteral("2,24 m"), 224);
        QTest::newRow("reference present") << scaled << true;
        DocumentState orphan = scaled;
        orphan.annotations[0].id = QStringLiteral("other");
        QTest::newRow("reference missing") << orphan << false;
        // The row above holds its own copy, so orphan can be changed further. A scale may outlive
        // its reference, provided it no longer names one: a dangling id is refused, an empty one
        // accepted.
        orphan.dimensionScale.reference.clear();
        QTest::newRow("reference emptied") << orphan << true;
        DocumentState otherInput = scaled;
        // The scale's format is the reference's input, so changing one without the other breaks
        // the pair.
        otherInput.annotations[0].input = QStringLiteral("2,25 m");
        QTest::newRow("reference input changed") << otherInput << false;
        DocumentState otherLength = scaled;
        // At 225 instead of 224 pixels the reference would yield about 0.00996 units per pixel,
        // while the scale still says 0.01.
        otherLength.annotations[0].points[1].rx() += 1;
        QTest::newRow("reference length changed") << otherLength << false;
        DocumentState tiny = scaled;
        // A relative deviation of 1e-14 is mere rounding and has to be tolerated, so the stored
        // value cannot be compared bit by bit.
        tiny.dimensionScale.unitsPerPixel *= 1 + 1e-14;
        QTest::newRow("fuzzy equal") << tiny << true;
        // Taken from orphan after its reference was emptied, so no reference can cause the refusal
        // and the format alone decides. The next state isolates the units per pixel in the same
        // way.
        DocumentState unparsable = orphan;
        unparsable.dimensionScale.format = QStringLiteral("m");
        QTest::newRow("format unparsable") << unparsable << false;
        DocumentState zero = orphan;
        zero.dimensionScale.unitsPerPixel = 0;
        QTest::newRow("no units per pixel") << zero << false;
        DocumentState notDimension = scaled;
        // Now two annotations share the id "ref", a line first and a dimension second. The lookup
        // stops at the first match and must not go on to find the dimension that would fit.
        notDimension.annotations.append(notDimension.annotations[0]);
        notDimension.annotations[0].kind = AnnotationLine;
        QTest::newRow("first match is no dimension") << notDimension << false;
    }

    void scaleValidity()
    {
        QFETCH(DocumentState, state);
        QFETCH(bool, valid);
        QCOMPARE(hasValidDimensionScale(state), valid);
    }

    void mechanicalHeadsFlipWhenTheSpanIsShort_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<double>("lineLeft");
        QTest::addColumn<double>("lineRight");
        QTest::addColumn<double>("headsLeft");
        QTest::addColumn<double>("headsRight");
        // strokeWidth 3, fontSize 24: D = 19.2, h = 9, g = 4.5; flips below 2 (D + g) = 47.4.
        QTest::newRow("flipped") << 30.0 << 100 - 28.2 << 130 + 28.2 << 100 - 19.2 << 130 + 19.2;
        // 200 is well above 47.4, so the heads fit between the measured points: their tips touch
        // 100 and 300, and the line ends there too. In the flipped row the heads sit outside, and
        // the line runs on past them by h, 19.2 + 9 = 28.2 on each side.
        QTest::newRow("inside") << 200.0 << 100.0 << 300.0 << 100.0 << 300.0;
    }

    void mechanicalHeadsFlipWhenTheSpanIsShort()
    {
        QFETCH(double, span);
        QFETCH(double, lineLeft);
        QFETCH(double, lineRight);
        QFETCH(double, headsLeft);
        QFETCH(double, headsRight);
        Annotation object = dimension({100, 50}, {100 + span, 50}, {0, 20});
        object.dimensionStyle = DimensionMechanical;
        object.text = QStringLiteral("1");
        const DimensionGeometry geometry = dimensionGeometry(object);
        // Mechanical heads are filled shapes, so the path for the heavy tick strokes stays empty;
        // the architectural test expects the reverse.
        QVERIFY(geometry.heavyPath.isEmpty());
        QCOMPARE(geometry.linePath.boundingRect().left(), lineLeft);
        QCOMPARE(geometry.linePath.boundingRect().right(), lineRight);
        const QRectF heads = geometry.filledPath.boundingRect();
        QCOMPARE(heads.left(), headsLeft);
        QCOMPARE(heads.right(), headsRight);
        // A head is 0.44 D wide in all, centred on the line at y = 20, so it reaches from 15.776
        // to 24.224.
        const double halfWidth = 0.22 * 19.2;
        QCOMPARE(heads.top(), 20 - halfWidth);
        QCOMPARE(heads.bottom(), 20 + halfWidth);
    }

    void architecturalTicksAndWitnessLines_data()
    {
        QTest::addColumn<bool>("shortWitness");
        QTest::addColumn<double>("witnessBottom");
        // The measured points lie 30 below the line; short lines take 0.75 * 30.
        QTest::newRow("full") << false << 50.0;
        // The shortening takes place at the measured point: the line still starts above the
        // dimension line but stops at 42.5, leaving a gap of 7.5 to the point at 50.
        QTest::newRow("short") << true << 20 + 22.5;
    }

    void architecturalTicksAndWitnessLines()
    {
        QFETCH(bool, shortWitness);
        QFETCH(double, witnessBottom);
        // No style is set, so the architectural look has to be the default.
        Annotation object = dimension({100, 50}, {200, 50}, {0, 20});
        object.shortWitnessLines = shortWitness;
        const DimensionGeometry geometry = dimensionGeometry(object);
        QVERIFY(geometry.filledPath.isEmpty());
        // Each tick reaches 9 to every side of its end point. Around (100, 20) and (200, 20) that
        // spans x from 91 to 209 and y from 11 to 29.
        QCOMPARE(geometry.heavyPath.boundingRect(), QRectF(100 - 9, 20 - 9, 118, 18));
        const QRectF lines = geometry.linePath.boundingRect();
        QCOMPARE(lines.left(), 100 - 9.0);
        QCOMPARE(lines.right(), 200 + 9.0);
        QCOMPARE(lines.top(), 20 - 9.0); // witness lines pass the dimension line by h
        QCOMPARE(lines.bottom(), witnessBottom);
    }

    void labelSitsAboveOrLeftOfTheLine()
    {
        Annotation horizontal = dimension({100, 50}, {200, 50}, {0, 20});
        horizontal.text = QStringLiteral("12,5 cm");
        const QRectF above = dimensionLabelRect(horizontal);
        QCOMPARE(above.center().x(), 150.0);
        // The label keeps a gap of g = 4.5 to the line, so its box ends at y = 15.5. The vertical
        // case below has the same gap to the left of the line.
        QCOMPARE(above.bottom(), 20 - 4.5);
        QVERIFY(above.width() > above.height());

        Annotation vertical = dimension({50, 100}, {50, 200}, {20, 0});
        vertical.vertical = true;
        vertical.text = horizontal.text;
        const QRectF left = dimensionLabelRect(vertical);
        QCOMPARE(left.center().y(), 150.0);
        QCOMPARE(left.right(), 20 - 4.5);
        // The text of a vertical dimension is turned, so its box is the same one with width and
        // height swapped.
        QCOMPARE(left.size(), above.size().transposed());
    }

    void labelBeyondTheSecondPointExtendsTheLine()
    {
        Annotation object = dimension({100, 50}, {200, 50}, {0, 20});
        object.text = QStringLiteral("1,00 m");
        // The fraction runs along the measured span, 0 at the first point and 1 at the second, so
        // 1.5 puts the label's centre at 100 + 1.5 * 100 = 250. The line is drawn on to the far
        // edge of the label, while the other end keeps its usual overhang of 9.
        object.labelFraction = 1.5;
        const DimensionGeometry geometry = dimensionGeometry(object);
        QCOMPARE(geometry.labelRect.center().x(), 250.0);
        QCOMPARE(geometry.linePath.boundingRect().right(), geometry.labelRect.right());
        QCOMPARE(geometry.linePath.boundingRect().left(), 100 - 9.0);
    }

    void degenerateDimensionsHaveNoGeometry_data()
    {
        QTest::addColumn<Annotation>("object");
        Annotation twoPoints = dimension({0, 0}, {10, 0}, {0, 0});
        twoPoints.points.removeLast();
        QTest::newRow("two points") << twoPoints;
        Annotation farLabel = dimension({0, 0}, {10, 0}, {0, 5});
        // 2e6 times the span of 10 puts the label at 20,000,000, beyond the limit.
        farLabel.labelFraction = 2e6;
        QTest::newRow("label beyond ten million") << farLabel;
        Annotation nanLabel = farLabel;
        // Every ordered comparison with NaN is false, so a test that only asks whether the
        // position is too large would let this through.
        nanLabel.labelFraction = std::nan("");
        QTest::newRow("NaN label") << nanLabel;
    }

    void degenerateDimensionsHaveNoGeometry()
    {
        QFETCH(Annotation, object);
        const DimensionGeometry geometry = dimensionGeometry(object);
        QVERIFY(geometry.linePath.isEmpty() && geometry.heavyPath.isEmpty() && geometry.filledPath.isEmpty());
        QVERIFY(geometry.labelRect.isNull());
        QVERIFY(dimensionOutline(object).isEmpty());
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The copy is taken before painting, so the comparison below proves that not a single
        // pixel changed.
        const QImage before = image.copy();
        QPainter painter(&image);
        paintDimension(&painter, object);
        painter.end();
        QCOMPARE(image, before);
    }

    void zeroWidthPaintsOnlyTheLabel_data()
    {
        QTest::addColumn<double>("strokeWidth");
        QTest::addColumn<bool>("linesPainted");
        QTest::newRow("width 0") << 0.0 << false;
        QTest::newRow("width 2") << 2.0 << true;
    }

    void zeroWidthPaintsOnlyTheLabel()
    {
        QFETCH(double, strokeWidth);
        QFETCH(bool, linesPainted);
        Annotation object = dimension({20, 80}, {180, 80}, {0, 60});
        // A QPen of width 0 still draws a line one pixel wide, so zero has to be handled
        // explicitly for the lines to vanish.
        object.strokeWidth = strokeWidth;
        object.stroke = Qt::red;
        object.labelBackgroundEnabled = true;
        object.labelBackgroundColor = Qt::green;
        object.text = QStringLiteral("4 m");

        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintDimension(&painter, object);
        // Painting has to be finished before the pixels are read.
        painter.end();

        // Rounded outwards, so that pixels the label box covers only in part are not mistaken for
        // painted lines.
        const QRect label = dimensionLabelRect(object).toAlignedRect();
        bool paintedOutsideLabel = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (!label.contains(x, y) && qAlpha(image.pixel(x, y)) != 0)
                    paintedOutsideLabel = true;
            }
        }
        QCOMPARE(paintedOutsideLabel, linesPainted);
        // Sampled two pixels in from the left edge at half height, to show that the label
        // background is painted opaque green whatever the stroke width.
        QCOMPARE(image.pixel(label.left() + 2, label.center().y()), qRgb(0, 255, 0));
    }
};

ORVANTHELIX_TEST_MAIN(DimensionTest)
#include "tst_dimension.moc"
