/*
 * Pins down the value types of the document model: their stored default values, the words that
 * stand for enum values, the kind predicates, the rotation transform and background equality.
 * Tests with a `_data` slot run once per table row, and the row's columns must match the fetched
 * names and types. The word tests choose their pair of translation functions by a string column
 * through a small lookup. The remaining tests build their objects directly and share no state.
 */
#include "support/TestMain.h"

#include "document/DocumentState.h"

#include <functional>

using namespace orvanthelix;

namespace {

// A pair of translation functions wrapped in std::function, so one test body can run over enums
// whose functions have different names.
struct NameFamily {
    std::function<QString(int)> name;
    std::function<std::optional<int>(const QString&)> fromName;
};

// Any name not matched above the last return selects the background functions, so a misspelt
// family in a data row tests backgrounds instead of failing.
NameFamily family(const QString& which)
{
    if (which == QLatin1String("kind"))
        return {annotationKindName, annotationKindFromName};
    if (which == QLatin1String("arrowHead"))
        return {arrowHeadStyleName, arrowHeadStyleFromName};
    if (which == QLatin1String("shape"))
        return {shapeAppearanceName, shapeAppearanceFromName};
    if (which == QLatin1String("step"))
        return {stepAppearanceName, stepAppearanceFromName};
    return {backgroundKindName, backgroundKindFromName};
}

} // namespace

class DocumentTypesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultsAreTheStoredDefaults()
    {
        // Files leave default values out, so these are part of the format.
        const Annotation object;
        // These read a freshly constructed object. Changing a default changes how an existing file
        // that omits the value is read, so a failure here is a format question and not only a test
        // to adjust.
        QVERIFY(object.id.isEmpty());
        QCOMPARE(object.kind, int(AnnotationRectangle));
        QCOMPARE(object.bounds, QRectF());
        QCOMPARE(object.stroke, QColor(QStringLiteral("#dc3545")));
        QCOMPARE(object.fill.alpha(), 0);
        QCOMPARE(object.strokeWidth, 3.0);
        QCOMPARE(object.opacity, 1.0);
        QCOMPARE(object.fontFamily, QStringLiteral("Sans Serif"));
        QCOMPARE(object.fontSize, 24.0);
        QCOMPARE(object.textAlignment, 1);
        QCOMPARE(object.lineHeight, 100.0);
        QCOMPARE(object.blockSize, 12);
        QCOMPARE(object.sequenceValue, 1);
        QCOMPARE(object.labelBackgroundColor, QColor(Qt::white));
        QCOMPARE(object.labelFraction, 0.5);

        const BackgroundStyle style;
        QVERIFY(!style.enabled);
        QCOMPARE(style.kind, int(BackgroundGradient));
        QCOMPARE(style.color, QColor(QStringLiteral("#667eea")));
        QCOMPARE(style.color2, QColor(QStringLiteral("#ee7aa8")));
        QCOMPARE(style.color3, QColor(QStringLiteral("#ffd29b")));
        QCOMPARE(style.padding, 64);
        QCOMPARE(style.inset, 0);
        QCOMPARE(style.shadow, 35);
        QCOMPARE(style.radius, 16);
        QCOMPARE(style.alignment, 132);
        QCOMPARE(style.aspectRatio, QSize(-1, -1));

        const DocumentState state;
        QVERIFY(state.crop.isNull());
        // isNull() only says that width and height are 0. QRect computes right() as x + width - 1,
        // so -1 for right and bottom also fixes the position at (0, 0).
        QCOMPARE(state.crop.right(), -1);
        QCOMPARE(state.crop.bottom(), -1);
        QCOMPARE(state.background, BackgroundStyle());
        QCOMPARE(state.dimensionScale.unitsPerPixel, 0.0);
        QVERIFY(state.dimensionScale.reference.isEmpty() && state.dimensionScale.format.isEmpty());
    }

    void wordsTranslateBothWays_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("word");
        // The position in each list is the expected enum value: "arrow" is 0 and "dimension" is
        // 13. Inserting a word in the middle shifts every later value, so the order matters as
        // much as the spelling.
        const QStringList kinds{"arrow", "line", "rectangle", "ellipse", "text", "highlight", "redaction",
            "pixelate", "step", "blur", "blur-smooth", "image", "spotlight", "dimension"};
        for (int i = 0; i < kinds.size(); ++i)
            QTest::addRow("kind %d", i) << "kind" << i << kinds[i];
        const QStringList heads{"classic", "open", "stealth", "block"};
        for (int i = 0; i < heads.size(); ++i)
            QTest::addRow("arrowHead %d", i) << "arrowHead" << i << heads[i];
        const QStringList shapes{"automatic", "outline", "outline-and-fill", "fill"};
        for (int i = 0; i < shapes.size(); ++i)
            QTest::addRow("shape %d", i) << "shape" << i << shapes[i];
        const QStringList steps{"outlined", "flat", "raised"};
        for (int i = 0; i < steps.size(); ++i)
            QTest::addRow("step %d", i) << "step" << i << steps[i];
        const QStringList backgrounds{"solid", "gradient", "image", "blurred"};
        for (int i = 0; i < backgrounds.size(); ++i)
            QTest::addRow("background %d", i) << "background" << i << backgrounds[i];
    }

    void wordsTranslateBothWays()
    {
        QFETCH(QString, family);
        QFETCH(int, value);
        QFETCH(QString, word);
        // QFETCH declares a local variable called family that hides the function, hence the
        // leading `::`.
        const NameFamily names = ::family(family);
        QCOMPARE(names.name(value), word);
        if (names.fromName)
            QCOMPARE(names.fromName(word), std::optional<int>(value));
    }

    void unknownValuesAndWordsGiveNothing_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("outOfRange");
        QTest::addColumn<QString>("unknownWord");
        // The words are near misses of valid ones: different case, surrounding blanks, an
        // underscore for a hyphen, a trailing newline. Lookup must be exact, without trimming or
        // case folding. Numbers such as 14 for kinds and 3 for steps lie just past the last value.
        QTest::newRow("kind 14, capital") << "kind" << 14 << "Arrow";
        QTest::newRow("kind -1, leading blank") << "kind" << -1 << " arrow";
        QTest::newRow("kind, trailing blank") << "kind" << 100 << "blur-smooth ";
        QTest::newRow("kind, empty") << "kind" << INT_MIN << "";
        QTest::newRow("arrowHead") << "arrowHead" << 4 << "Classic";
        QTest::newRow("shape") << "shape" << -1 << "outline_and_fill";
        QTest::newRow("step") << "step" << 3 << "raised\n";
        QTest::newRow("background") << "background" << 4 << "";
    }

    void unknownValuesAndWordsGiveNothing()
    {
        QFETCH(QString, family);
        QFETCH(int, outOfRange);
        QFETCH(QString, unknownWord);
        const NameFamily names = ::family(family);
        QVERIFY(names.name(outOfRange).isEmpty());
        // Stricter than the line before: an empty QString need not be null, but a null one is also
        // empty. Unknown values must yield a null string.
        QVERIFY(names.name(outOfRange).isNull());
        if (names.fromName)
            QVERIFY(!names.fromName(unknownWord).has_value());
    }

    void kindPredicates_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("imageFilter");
        QTest::addColumn<bool>("areaEffect");
        QTest::addColumn<bool>("shape");
        // Runs over all kinds 0 to 13 plus one invalid value on either side, for which each
        // predicate must be false.
        for (int kind = -1; kind <= 14; ++kind) {
            const bool filter = kind == 7 || kind == 9 || kind == 10;
            // Each image filter is also an area effect, and redaction (6) is an area effect
            // without being a filter. Kind 6 therefore gives false, true, false and kind 9 gives
            // true, true, false.
            QTest::addRow("%d", kind) << kind << filter << (filter || kind == 6) << (kind == 2 || kind == 3);
        }
    }

    void kindPredicates()
    {
        QFETCH(int, kind);
        QFETCH(bool, imageFilter);
        QFETCH(bool, areaEffect);
        QFETCH(bool, shape);
        QCOMPARE(isImageFilterKind(kind), imageFilter);
        QCOMPARE(isAreaEffectKind(kind), areaEffect);
        QCOMPARE(isShapeKind(kind), shape);
    }

    void transformRotatesAboutTheCentreOfBounds()
    {
        Annotation object;
        object.bounds = QRectF(0, 0, 10, 20);
        QVERIFY(annotationTransform(object).isIdentity());

        // The centre is (5, 10), so (0, 0) lies at offset (-5, -10). A quarter turn with y
        // pointing down maps (x, y) to (-y, x), giving (10, -5) and thus (15, 5). The centre
        // itself must stay put.
        object.rotationDegrees = 90;
        const QTransform transform = annotationTransform(object);
        QCOMPARE(transform.map(QPointF(0, 0)), QPointF(15, 5));
        QCOMPARE(transform.map(QPointF(5, 10)), QPointF(5, 10));

        object.rotationDegrees = 180;
        QCOMPARE(annotationTransform(object).map(QPointF(0, 0)), QPointF(10, 20));
    }

    void backgroundStylesCompareEveryField()
    {
        BackgroundStyle a;
        a.image = QImage(4, 4, QImage::Format_ARGB32);
        a.image.fill(Qt::red);
        BackgroundStyle b = a;
        QVERIFY(a == b);

        // copy() allocates separate pixel data, so equality has to come from the pixels and not
        // from sharing one buffer.
        b.image = a.image.copy();
        QVERIFY(a == b);
        b.image.setPixel(3, 3, qRgb(0, 0, 255));
        QVERIFY(!(a == b));
        QCOMPARE(a.image.pixel(3, 3), qRgb(255, 0, 0)); // the copy did not write through

        BackgroundStyle c = a;
        c.aspectRatio = QSize(16, -1);
        QVERIFY(!(a == c));
        // Starts again from a, so that the last blue step of color3 (9b to 9a) is the only
        // difference.
        c = a;
        c.color3 = QColor(0xff, 0xd2, 0x9a);
        QVERIFY(!(a == c));
    }
};

ORVANTHELIX_TEST_MAIN(DocumentTypesTest)
#include "tst_document_types.moc"
