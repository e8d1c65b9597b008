/*
 * Drives Document through its edits and checks the state, the undo stack and the emitted signals
 * after each call. Many tests start from prepare(), whose setState call leaves three rectangles
 * and an empty history. Where several edits share one expectation, a _data function stores them as
 * callables and the test of the same name fetches and runs each row. Signal spies are created
 * after the setup, so their counts cover the edits under test and not the preparation. The later
 * tests follow the one scale that dimension objects share, from the typed reference measure to the
 * derived labels.
 */
#include "support/TestMain.h"

#include "document/Dimension.h"
#include "document/Document.h"
#include "document/DocumentCommand.h"
#include "document/DocumentValidation.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <functional>

using namespace orvanthelix;

namespace {

using Edit = std::function<bool(Document&)>;
using StateEdit = std::function<void(DocumentState&)>;

// Fields other than id and bounds keep their defaults, and some rows depend on that: "style every
// object has already" expects a default stroke width of 3. An empty id suits editObject, which
// keeps the id of the object it replaces.
Annotation rectangle(const QString& id)
{
    Annotation object;
    object.id = id;
    object.bounds = QRectF(10, 10, 30, 20);
    return object;
}

Annotation dimension(const QString& id, double length, const QString& input = QString())
{
    Annotation object;
    object.id = id;
    object.kind = AnnotationDimension;
    object.points = {QPointF(10, 60), QPointF(10 + length, 60), QPointF(0, 40)};
    object.input = input;
    object.bounds = QRectF(0, 0, 1, 1); // recomputed by the document
    return object;
}

QImage picture()
{
    // The crop rows count on this size: a crop 301 pixels wide must be refused, while 100 x 50 at
    // (10, 10) fits.
    QImage image(300, 200, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels. Without the fill, two calls of picture() could
    // differ and comparing a document's picture with a fresh one would fail at random.
    image.fill(Qt::darkCyan);
    return image;
}

// A document with three rectangles a, b, c (paint order) and a fresh history.
void prepare(Document& document)
{
    DocumentState state;
    state.id = QStringLiteral("doc");
    state.baseImage = picture();
    state.annotations = {rectangle(QStringLiteral("a")), rectangle(QStringLiteral("b")), rectangle(QStringLiteral("c"))};
    // QVERIFY returns from this helper alone. A failure is recorded, but the calling test still
    // runs on with whatever the document holds.
    QVERIFY(document.setState(state));
}

// Reads the ids in list order, the order that reorderObject changes, so one string list comparison
// checks a whole move.
QStringList order(const Document& document)
{
    QStringList ids;
    for (const Annotation& object : document.state().annotations)
        ids << object.id;
    return ids;
}

// Both checks must accept the state. The scale check runs second and is skipped when the general
// validation has already refused.
bool stateIsStorable(const DocumentState& state)
{
    return validateDocumentState(state) && hasValidDimensionScale(state);
}

} // namespace

// Test data columns carry their values through Qt's meta-type system, which has to know these
// std::function types. The macro specialises a Qt template, so it stands outside the anonymous
// namespace and ahead of the first column that uses the types.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(StateEdit)

class DocumentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Walks from a new document, where adding is refused, through a first picture with one object,
    // to a second picture that must drop both the object and its undo step.
    void setImageStartsAFreshHistory()
    {
        Document document;
        QVERIFY(document.undoStack()->isClean());
        QCOMPARE(document.undoStack()->undoLimit(), 100);
        QVERIFY(!document.addObject(rectangle(QStringLiteral("x")))); // no picture yet

        QVERIFY(document.setImage(picture()));
        QVERIFY(document.addObject(rectangle(QStringLiteral("x"))));
        QSignalSpy changed(&document, &Document::changed);
        bool historyEmptyWhenAnnounced = false;
        // Reads the stack while the signal is being delivered. A listener must already find the
        // old commands gone; clearing them after the signal would pass the later count check but
        // fail this one.
        connect(&document, &Document::changed, this,
            [&] { historyEmptyWhenAnnounced = document.undoStack()->count() == 0; });
        QVERIFY(document.setImage(picture()));
        QCOMPARE(changed.count(), 1);
        QVERIFY(historyEmptyWhenAnnounced);
        // The id must be a lower-case UUID without braces, in groups of 8, 4, 4, 4 and 12 hex
        // digits.
        QVERIFY(document.state().id.contains(QRegularExpression(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$"))));
        QCOMPARE(document.state().baseImage, picture());
        QVERIFY(document.state().annotations.isEmpty());
        QCOMPARE(document.undoStack()->count(), 0);
        QVERIFY(document.undoStack()->isClean());
    }

    void setStateRefusalsKeepTheOldDocument_data()
    {
        // Each row turns a copy of an accepted state into one that setState must refuse, and names
        // the message it must report.
        QTest::addColumn<StateEdit>("edit");
        QTest::addColumn<QString>("message");
        QTest::newRow("no picture") << StateEdit([](DocumentState& s) { s.baseImage = QImage(); })
                                    << QString::fromUtf8("Das Basisbild ist leer oder überschreitet die Bildgrenzen (64 Millionen Pixel, 256 MiB).");
        QTest::newRow("scale names a missing reference") << StateEdit([](DocumentState& s) {
            Annotation measured = dimension(QStringLiteral("m"), 100);
            measured.text = QStringLiteral("1 m");
            // The dummy bounds from dimension() are replaced by the real outline, and the label
            // fits the scale (100 pixels at 0.01 is 1 m). That leaves the reference to an id no
            // object has as the reason for the refusal.
            measured.bounds = dimensionOutline(measured).boundingRect();
            s.annotations.append(measured);
            s.dimensionScale = {QStringLiteral("gone"), 0.01, QStringLiteral("1 m")};
        }) << QString::fromUtf8("Der Maßstab der Bemaßung ist ungültig.");
    }

    void setStateRefusalsKeepTheOldDocument()
    {
        QFETCH(StateEdit, edit);
        QFETCH(QString, message);
        Document document;
        prepare(document);
        // Puts one step on the undo stack, so the test can tell a refused setState from one that
        // clears the history before it validates.
        QVERIFY(document.addObject(rectangle(QStringLiteral("d"))));
        const DocumentState before = document.state();
        DocumentState replacement = before;
        // A changed id makes a partly adopted replacement visible in the comparison with the old
        // state.
        replacement.id = QStringLiteral("other");
        edit(replacement);

        QSignalSpy changed(&document, &Document::changed);
        QSignalSpy failed(&document, &Document::operationFailed);
        QVERIFY(!document.setState(replacement));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), message);
        QCOMPARE(changed.count(), 0);
        QVERIFY(document.state() == before);
        QCOMPARE(document.undoStack()->count(), 1);
    }

    // Uses ratios of 2 and 1.5 because QPainter draws an image with a ratio of 2 at half its pixel
    // size. Both the base picture and the pictures inside objects must come back with ratio 1, so
    // that one image pixel stays one document unit.
    void setStateNormalisesPixelRatios()
    {
        DocumentState state;
        state.id = QStringLiteral("doc");
        state.baseImage = picture();
        state.baseImage.setDevicePixelRatio(2);
        Annotation image = rectangle(QStringLiteral("img"));
        image.kind = AnnotationImage;
        image.image = picture();
        image.image.setDevicePixelRatio(1.5);
        state.annotations = {image};
        Document document;
        QVERIFY(document.setState(state));
        QCOMPARE(document.state().baseImage.devicePixelRatio(), 1.0);
        QCOMPARE(document.state().annotations.at(0).image.devicePixelRatio(), 1.0);
    }

    void everyEditIsOneUndoStep_data()
    {
        // The text column is the label that the pushed command must show in the undo stack.
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("text");
        QTest::newRow("add") << Edit([](Document& d) { return d.addObject(rectangle(QStringLiteral("n"))); })
                             << QString::fromUtf8("Objekt hinzufügen");
        QTest::newRow("edit") << Edit([](Document& d) {
            // The id given here differs from "b" on purpose: the first argument of editObject
            // picks the target, and the id inside the new object does not count.
            Annotation moved = rectangle(QStringLiteral("ignored"));
            moved.bounds.translate(5, 5);
            return d.editObject(QStringLiteral("b"), moved);
        }) << QString::fromUtf8("Objekt bearbeiten");
        QTest::newRow("reorder") << Edit([](Document& d) { return d.reorderObject(QStringLiteral("a"), 1); })
                                 << QString::fromUtf8("Objektreihenfolge ändern");
        QTest::newRow("remove") << Edit([](Document& d) { return d.removeObject(QStringLiteral("c")); })
                                << QString::fromUtf8("Objekt löschen");
        QTest::newRow("background") << Edit([](Document& d) {
            BackgroundStyle style;
            style.enabled = true;
            return d.setBackground(style);
        }) << QString::fromUtf8("Hintergrund bearbeiten");
        QTest::newRow("crop") << Edit([](Document& d) { return d.setCrop(QRect(10, 10, 100, 50)); })
                              << QString::fromUtf8("Bild zuschneiden");
        // The value 7 differs from the default of 3, so all three rectangles change and the test
        // still expects a single undo step.
        QTest::newRow("styles") << Edit([](Document& d) { return d.applyStyleToAll({QStringLiteral("strokeWidth"), 7}); })
                                << QString::fromUtf8("Objektstile ändern");
    }

    // Takes one edit forward, back and forward again. The push, the undo and the redo must each
    // emit changed once, and undo and redo must restore the exact states on either side of the
    // edit.
    void everyEditIsOneUndoStep()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, text);
        Document document;
        prepare(document);
        const DocumentState before = document.state();
        QSignalSpy changed(&document, &Document::changed);
        QSignalSpy failed(&document, &Document::operationFailed);

        QVERIFY(edit(document));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(document.undoStack()->count(), 1);
        QCOMPARE(document.undoStack()->text(0), text);
        QVERIFY(!document.undoStack()->isClean());
        const DocumentState after = document.state();
        // Without this check, an edit that pushes a command with two equal states would pass the
        // undo and redo comparisons below.
        QVERIFY(!(after == before));

        document.undoStack()->undo();
        QCOMPARE(changed.count(), 2);
        QVERIFY(document.state() == before);
        document.undoStack()->redo();
        QCOMPARE(changed.count(), 3);
        QVERIFY(document.state() == after);
    }

    // A default QRect stands for no crop, so setting it is an accepted edit with its own undo
    // step.
    void cropCanBeRemovedAgain()
    {
        Document document;
        prepare(document);
        QVERIFY(document.setCrop(QRect(10, 10, 100, 50)));
        QVERIFY(document.setCrop(QRect()));
        QCOMPARE(document.state().crop, QRect());
        QCOMPARE(document.undoStack()->count(), 2);
    }

    void refusalsLeaveStateAndHistoryUntouched_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("message");
        const QString referenceMessage = QString::fromUtf8("Gib für das Referenzmaß eine positive Zahl mit optionaler Einheit ein.");
        // The ids differ in case only, so this row also fixes that the lookup is case-sensitive.
        QTest::newRow("edit unknown id") << Edit([](Document& d) { return d.editObject(QStringLiteral("B"), rectangle({})); })
                                         << QString::fromUtf8("Das zu bearbeitende Objekt existiert nicht.");
        QTest::newRow("reorder unknown id") << Edit([](Document& d) { return d.reorderObject(QStringLiteral("zz"), 1); })
                                            << QString::fromUtf8("Das zu verschiebende Objekt existiert nicht.");
        QTest::newRow("remove unknown id") << Edit([](Document& d) { return d.removeObject(QString()); })
                                           << QString::fromUtf8("Das zu löschende Objekt existiert nicht.");
        QTest::newRow("add duplicate id") << Edit([](Document& d) { return d.addObject(rectangle(QStringLiteral("a"))); })
                                          << QString::fromUtf8("Bildobjekte benötigen eindeutige Kennungen.");
        QTest::newRow("edit into an invalid object") << Edit([](Document& d) {
            Annotation flat = rectangle({});
            flat.bounds.setHeight(0);
            return d.editObject(QStringLiteral("a"), flat);
        }) << QString::fromUtf8("Das Bildobjekt benötigt eine Fläche mit positiver Breite und Höhe.");
        // No scale exists yet and nothing was typed, so there is nothing to derive a label from.
        // The next row types a measure that has no digits and must get the same message.
        QTest::newRow("first dimension without measure") << Edit([](Document& d) {
            return d.addObject(dimension(QStringLiteral("m"), 100));
        }) << referenceMessage;
        QTest::newRow("first dimension with bad measure") << Edit([](Document& d) {
            return d.addObject(dimension(QStringLiteral("m"), 100, QStringLiteral("zwei Meter")));
        }) << referenceMessage;
        // Turning an existing object into a dimension follows the same rule as adding one: the
        // first dimension needs a typed measure.
        QTest::newRow("rectangle into a dimension without measure") << Edit([](Document& d) {
            return d.editObject(QStringLiteral("b"), dimension({}, 100));
        }) << referenceMessage;
        // This rectangle is empty but not equal to QRect(), so it does not count as removing the
        // crop and is refused.
        QTest::newRow("empty crop") << Edit([](Document& d) { return d.setCrop(QRect(5, 5, 0, 0)); })
                                    << QString::fromUtf8("Der Zuschnitt muss vollständig innerhalb des Bildes liegen.");
        QTest::newRow("crop outside") << Edit([](Document& d) { return d.setCrop(QRect(0, 0, 301, 10)); })
                                      << QString::fromUtf8("Der Zuschnitt muss vollständig innerhalb des Bildes liegen.");
        QTest::newRow("invalid background") << Edit([](Document& d) {
            // The background stays disabled, as that is the default, which means its settings are
            // checked even when it would not be drawn.
            BackgroundStyle style;
            style.shadow = 101;
            return d.setBackground(style);
        }) << QString::fromUtf8("Der Hintergrund enthält ungültige Einstellungen.");
    }

    void refusalsLeaveStateAndHistoryUntouched()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, message);
        Document document;
        prepare(document);
        // One accepted move first, giving the order c, a, b and one undo step, so that a lost or
        // additional step would show in the count and index.
        QVERIFY(document.reorderObject(QStringLiteral("c"), -2));
        const DocumentState before = document.state();
        QSignalSpy changed(&document, &Document::changed);
        QSignalSpy failed(&document, &Document::operationFailed);
        // Catches a command that is pushed and taken back again, which the final count and index
        // might not reveal.
        QSignalSpy stackIndex(document.undoStack(), &QUndoStack::indexChanged);

        QVERIFY(!edit(document));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), message);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(stackIndex.count(), 0);
        QVERIFY(document.state() == before);
        QCOMPARE(document.undoStack()->count(), 1);
        QCOMPARE(document.undoStack()->index(), 1);
    }

    void editsThatChangeNothingPushNothing_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::newRow("reorder by 0") << Edit([](Document& d) { return d.reorderObject(QStringLiteral("b"), 0); });
        // "a" is already at index 0, so the clamped target equals its present place.
        QTest::newRow("first object back by 5") << Edit([](Document& d) { return d.reorderObject(QStringLiteral("a"), -5); });
        QTest::newRow("same background") << Edit([](Document& d) { return d.setBackground(BackgroundStyle()); });
        QTest::newRow("same crop") << Edit([](Document& d) { return d.setCrop(QRect()); });
        // Rectangles have no font size to set. The call must succeed with no effect instead of
        // reporting a failure.
        QTest::newRow("style no object has") << Edit([](Document& d) { return d.applyStyleToAll({QStringLiteral("fontSize"), 30}); });
        QTest::newRow("style every object has already")
            << Edit([](Document& d) { return d.applyStyleToAll(QStringLiteral("strokeWidth"), 3); });
    }

    // An edit without effect returns true: it is neither a refusal, so operationFailed stays
    // silent, nor a step, so undo will not appear to do nothing.
    void editsThatChangeNothingPushNothing()
    {
        QFETCH(Edit, edit);
        Document document;
        prepare(document);
        const DocumentState before = document.state();
        QSignalSpy changed(&document, &Document::changed);
        QSignalSpy failed(&document, &Document::operationFailed);
        QVERIFY(edit(document));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(document.undoStack()->count(), 0);
        QVERIFY(document.state() == before);
    }

    void reorderClampsToTheList_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("one forward") << "a" << 1 << QStringList{"b", "a", "c"};
        // Index 0 plus 1000 is cut to the last index, 2, and the other two objects close the gap
        // in their old order.
        QTest::newRow("to the front") << "a" << 1000 << QStringList{"b", "c", "a"};
        QTest::newRow("to the back") << "c" << -3 << QStringList{"c", "a", "b"};
        // "b" is at index 1, and 1 + INT_MAX does not fit into an int. The target therefore has to
        // be limited before the sum is formed, or formed in a wider type.
        QTest::newRow("huge delta") << "b" << INT_MAX << QStringList{"a", "c", "b"};
        QTest::newRow("huge negative delta") << "b" << INT_MIN << QStringList{"b", "a", "c"};
    }

    void reorderClampsToTheList()
    {
        QFETCH(QString, id);
        QFETCH(int, delta);
        QFETCH(QStringList, order);
        Document document;
        prepare(document);
        QVERIFY(document.reorderObject(id, delta));
        // The fetched column named order hides the helper function here; the leading :: reaches
        // it.
        QCOMPARE(::order(document), order);
    }

    // The new objects land behind a, b and c, at indexes 3 and 4. A UUID without braces has 36
    // characters.
    void addGivesMissingIdsAFreshUuid()
    {
        Document document;
        prepare(document);
        QVERIFY(document.addObject(rectangle(QString())));
        QVERIFY(document.addObject(rectangle(QString())));
        const QString first = document.state().annotations.at(3).id;
        QCOMPARE(first.size(), 36);
        QVERIFY(!first.startsWith(QLatin1Char('{')));
        QVERIFY(first != document.state().annotations.at(4).id);
        // After undo and redo the object must still carry a generated id, not the empty one it was
        // passed in with.
        document.undoStack()->undo();
        document.undoStack()->redo();
        QCOMPARE(document.state().annotations.at(4).id.size(), 36);
    }

    void onlyTheLastHundredEditsCanBeUndone()
    {
        Document document;
        prepare(document);
        // Even steps move "a" to the end and odd steps move it back to the start, so every step
        // changes the order and is pushed. The 101 steps exceed the limit of 100 by one, which
        // drops the oldest.
        for (int i = 0; i < 101; ++i)
            QVERIFY(document.reorderObject(QStringLiteral("a"), i % 2 == 0 ? 2 : -2));
        QCOMPARE(document.undoStack()->count(), 100);
        while (document.undoStack()->canUndo())
            document.undoStack()->undo();
        // The first edit cannot be undone: "a" stays where it put it.
        QCOMPARE(order(document), (QStringList{"b", "c", "a"}));
    }

    void backgroundEditsNeverMerge()
    {
        Document document;
        prepare(document);
        // Two changes to the same setting in direct succession must stay two steps that can be
        // undone one at a time.
        BackgroundStyle style;
        style.enabled = true;
        QVERIFY(document.setBackground(style));
        style.padding = 10;
        QVERIFY(document.setBackground(style));
        QCOMPARE(document.undoStack()->count(), 2);
    }

    // Builds the commands directly instead of pushing them, so mergeWith can be called with chosen
    // partners. The last constructor argument is the merge key, and the state ids a, b and c show
    // which state a redo or undo puts in place.
    void commandsWithTheSameKeyMerge()
    {
        Document document;
        Document other;
        DocumentState a, b, c;
        a.id = QStringLiteral("a");
        b.id = QStringLiteral("b");
        c.id = QStringLiteral("c");
        DocumentCommand first(QStringLiteral("t"), &document, a, b, 4);
        const DocumentCommand same(QStringLiteral("t"), &document, b, c, 4);
        const DocumentCommand otherKey(QStringLiteral("t"), &document, b, c, 5);
        const DocumentCommand otherDocument(QStringLiteral("t"), &other, b, c, 4);
        DocumentCommand never(QStringLiteral("t"), &document, a, b, -1);
        const DocumentCommand neverEither(QStringLiteral("t"), &document, b, c, -1);
        QCOMPARE(first.id(), 182);
        // QUndoStack does not try to merge commands whose id is -1, so a key of -1 keeps a step
        // separate. The check on mergeWith below covers a direct call as well.
        QCOMPARE(never.id(), -1);
        // The refused merges come first, because the accepted one changes the command.
        QVERIFY(!first.mergeWith(&otherKey));
        QVERIFY(!first.mergeWith(&otherDocument));
        QVERIFY(!never.mergeWith(&neverEither));
        // Merging a to b with b to c must leave one step from a to c: the first command keeps its
        // own old state and takes over the new state of the second.
        QVERIFY(first.mergeWith(&same));
        first.redo();
        QCOMPARE(document.state().id, QStringLiteral("c"));
        first.undo();
        QCOMPARE(document.state().id, QStringLiteral("a"));
    }

    // One edit is made beforehand so there is history to drop. Clearing is no undo step itself,
    // and it must be announced once.
    void clearLeavesAnEmptyCleanDocument()
    {
        Document document;
        prepare(document);
        QVERIFY(document.removeObject(QStringLiteral("a")));
        QSignalSpy changed(&document, &Document::changed);
        document.clear();
        QCOMPARE(changed.count(), 1);
        QVERIFY(document.state() == DocumentState());
        QCOMPARE(document.undoStack()->count(), 0);
        QVERIFY(document.undoStack()->isClean());
    }

    // Follows one scale through its life: set by a typed measure, used for labels, changed by
    // editing the reference, kept when the reference goes, and reset with the last dimension.
    void dimensionsKeepTheirScale()
    {
        Document document;
        prepare(document);
        // The blanks around the input must be trimmed, and the comma is the decimal sign: 2.24 /
        // 224 = 0.01 units per pixel.
        QVERIFY(document.addObject(dimension(QStringLiteral("ref"), 224, QStringLiteral(" 2,24 m "))));
        const DimensionScale scale = document.state().dimensionScale;
        QCOMPARE(scale.reference, QStringLiteral("ref"));
        QCOMPARE(scale.format, QStringLiteral("2,24 m"));
        QCOMPARE(scale.unitsPerPixel, 0.01);
        QCOMPARE(document.state().annotations.last().text, QStringLiteral("2,24 m"));

        QVERIFY(document.addObject(dimension(QStringLiteral("d1"), 150)));
        QVERIFY(document.addObject(dimension(QStringLiteral("d2"), 50)));
        // 150 pixels at 0.01 are 1.5, written with the two decimals and the unit of the reference
        // text.
        QCOMPARE(document.state().annotations.at(4).text, QStringLiteral("1,50 m"));
        const Annotation labelled = document.state().annotations.at(4);
        QCOMPARE(labelled.bounds, dimensionOutline(labelled).boundingRect());

        // A new reference measure relabels every dimension without typed input.
        QVERIFY(document.editObject(QStringLiteral("ref"), dimension({}, 224, QStringLiteral("4,48 m"))));
        // The new scale is 4.48 / 224 = 0.02, so 150 pixels become 3,00 m and 50 pixels become
        // 1,00 m, although neither of these objects was edited.
        QCOMPARE(document.state().annotations.at(4).text, QStringLiteral("3,00 m"));
        QCOMPARE(document.state().annotations.at(5).text, QStringLiteral("1,00 m"));

        QVERIFY(document.removeObject(QStringLiteral("ref")));
        // Removing the reference clears its id but keeps the factor and format, so the remaining
        // labels stay as they were. "d1" moves from index 4 to index 3.
        QVERIFY(document.state().dimensionScale.reference.isEmpty());
        QCOMPARE(document.state().dimensionScale.format, QStringLiteral("4,48 m"));
        QCOMPARE(document.state().annotations.at(3).text, QStringLiteral("3,00 m"));
        // No typed measure is needed here because the scale outlives its reference: 10 x 0.02 =
        // 0.20.
        QVERIFY(document.addObject(dimension(QStringLiteral("d3"), 10)));
        QCOMPARE(document.state().annotations.last().text, QStringLiteral("0,20 m"));

        for (const QString& id : {QStringLiteral("d1"), QStringLiteral("d2"), QStringLiteral("d3")})
            QVERIFY(document.removeObject(id));
        // With the last dimension gone the scale returns to its default, the state in which the
        // first dimension needs a typed measure.
        QCOMPARE(document.state().dimensionScale, DimensionScale());
        QVERIFY(stateIsStorable(document.state()));
    }

    void editsIntoAndOutOfDimensionsStayStorable_data()
    {
        QTest::addColumn<Edit>("setup");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<DimensionScale>("scale");
        const Edit noSetup = [](Document&) { return true; };
        // The reference spans 100 pixels labelled 5 cm, so the scale is 0.05.
        const Edit addReference = [](Document& d) { return d.addObject(dimension(QStringLiteral("ref"), 100, QStringLiteral("5 cm"))); };
        QTest::newRow("only dimension becomes a rectangle")
            << addReference << Edit([](Document& d) { return d.editObject(QStringLiteral("ref"), rectangle({})); })
            << DimensionScale();
        // The lambda copies addReference, since the row is run after this function and its locals
        // are gone. One dimension remains, so factor and format stay and the reference id is
        // emptied.
        QTest::newRow("reference becomes a rectangle, another remains")
            << Edit([=](Document& d) { return addReference(d) && d.addObject(dimension(QStringLiteral("d"), 40)); })
            << Edit([](Document& d) { return d.editObject(QStringLiteral("ref"), rectangle({})); })
            << DimensionScale{QString(), 0.05, QStringLiteral("5 cm")};
        // The scale is 2 / 80 = 0.025 and names "b", the id of the edited object, because the new
        // object brought none.
        QTest::newRow("rectangle becomes the first dimension")
            << noSetup << Edit([](Document& d) { return d.editObject(QStringLiteral("b"), dimension({}, 80, QStringLiteral("2 m"))); })
            << DimensionScale{QStringLiteral("b"), 0.025, QStringLiteral("2 m")};
        QTest::newRow("rectangle becomes a further dimension")
            << addReference << Edit([](Document& d) { return d.editObject(QStringLiteral("b"), dimension({}, 80)); })
            << DimensionScale{QStringLiteral("ref"), 0.05, QStringLiteral("5 cm")};
    }

    void editsIntoAndOutOfDimensionsStayStorable()
    {
        QFETCH(Edit, setup);
        QFETCH(Edit, edit);
        QFETCH(DimensionScale, scale);
        Document document;
        prepare(document);
        QVERIFY(setup(document));
        // Taken after the setup, so a single undo must bring back the object and the scale
        // together.
        const DocumentState before = document.state();
        QVERIFY(edit(document));
        QCOMPARE(document.state().dimensionScale, scale);
        QVERIFY(stateIsStorable(document.state()));
        document.undoStack()->undo();
        QVERIFY(document.state() == before);
    }
};

// The test class is defined in a .cpp file, so its generated moc code has to be included after the
// class, as done below.
ORVANTHELIX_TEST_MAIN(DocumentTest)
#include "tst_document.moc"
