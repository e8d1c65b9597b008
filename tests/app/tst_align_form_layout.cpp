// The form-layout routine: which fields are wrapped in a right-aligned
// "…Row" container, how the form is aligned, and which layouts stay as
// they are.

#include "support/TestMain.h"

#include "app/AlignFormLayout.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include <functional>
#include <memory>

using namespace orvanthelix;

namespace {

using FieldFactory = std::function<QWidget*(QWidget* parent)>;

// A field made of several widgets in a layout of its own. The inner widgets belong to the returned
// one, which in turn belongs to the parent, so nothing is freed by hand.
QWidget* composite(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(widget);
    layout->addWidget(new QLineEdit(widget));
    layout->addWidget(new QLineEdit(widget));
    return widget;
}

} // namespace

// Needed for addColumn and QFETCH, which carry the factory in a QVariant. The macro has to stand
// at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(FieldFactory)

class AlignFormLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fieldsAreWrappedOrKept_data();
    void fieldsAreWrappedOrKept();
    void nullAndParentlessLayoutsAreUntouched();
};

void AlignFormLayoutTest::fieldsAreWrappedOrKept_data()
{
    // The rows hold a factory and not a finished widget, so that each run builds its field as a
    // child of its own page, which then deletes it.
    QTest::addColumn<FieldFactory>("makeField");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("wrapped");

    // This edit has an internal layout and is still expected to be wrapped, unlike the composite
    // in the last row. Having a layout is therefore not enough to be left alone.
    QTest::addRow("key sequence edit (a layout of its own)")
        << FieldFactory([](QWidget* parent) { return new QKeySequenceEdit(parent); }) << false << true;
    QTest::addRow("spin box") << FieldFactory([](QWidget* parent) { return new QSpinBox(parent); }) << false << true;
    QTest::addRow("hidden field")
        << FieldFactory([](QWidget* parent) { return new QLineEdit(parent); }) << true << true;
    QTest::addRow("slider")
        << FieldFactory([](QWidget* parent) { return new QSlider(Qt::Horizontal, parent); }) << false << false;
    QTest::addRow("composite with its own layout") << FieldFactory(composite) << false << false;
}

void AlignFormLayoutTest::fieldsAreWrappedOrKept()
{
    QFETCH(FieldFactory, makeField);
    QFETCH(bool, hidden);
    QFETCH(bool, wrapped);

    QWidget page;
    auto* form = new QFormLayout(&page);
    auto* label = new QLabel(QStringLiteral("Feld"), &page);
    QWidget* field = makeField(&page);
    // Named before the call, because the container's name is derived from it: "exampleField"
    // becomes "exampleFieldRow".
    field->setObjectName(QStringLiteral("exampleField"));
    form->addRow(label, field);
    // A row that spans the form without a field; it must come through unchanged in second place.
    auto* plain = new QLabel(QStringLiteral("ohne Beschriftung"), &page);
    form->addRow(plain);
    // Hidden before the form is aligned, so that the routine meets a field that is already hidden
    // and has to carry that state over.
    if (hidden)
        field->hide();

    alignFormLayout(form);
    // isVisible() is true only when the parents are shown as well, so the visibility checks need
    // the page on screen.
    page.show();

    QCOMPARE(form->labelAlignment(), Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(form->formAlignment(), Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(form->fieldGrowthPolicy(), QFormLayout::AllNonFixedFieldsGrow);
    QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    // Still two rows: a wrapped field takes the place of the old one and adds no row.
    QCOMPARE(form->rowCount(), 2);
    QCOMPARE(form->itemAt(1, QFormLayout::SpanningRole)->widget(), plain);

    QWidget* inForm = form->itemAt(0, QFormLayout::FieldRole)->widget();
    // A field that is kept must still sit directly in the form and on the page; the container
    // checks below do not apply to it.
    if (!wrapped) {
        QCOMPARE(inForm, field);
        QCOMPARE(field->parentWidget(), &page);
        QVERIFY(field->isVisible());
        return;
    }
    QVERIFY(inForm != field);
    QCOMPARE(inForm->objectName(), QStringLiteral("exampleFieldRow"));
    QCOMPARE(inForm->property("settingsFieldContainer"), QVariant(true));
    QCOMPARE(inForm->parentWidget(), &page);
    QCOMPARE(inForm->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(inForm->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(field->parentWidget(), inForm);

    auto* row = qobject_cast<QHBoxLayout*>(inForm->layout());
    QVERIFY(row);
    QCOMPARE(row->contentsMargins(), QMargins());
    QCOMPARE(row->spacing(), 0);
    QCOMPARE(row->count(), 2);
    QVERIFY(row->itemAt(0)->spacerItem());
    // The spacer takes all the spare width, which pushes the field to the right edge.
    QCOMPARE(row->stretch(0), 1);
    QCOMPARE(row->itemAt(1)->widget(), field);
    QCOMPARE(row->itemAt(1)->alignment(), Qt::AlignRight | Qt::AlignVCenter);

    // The container carries the visibility; the field itself is shown.
    QCOMPARE(inForm->isHidden(), hidden);
    QCOMPARE(inForm->isVisible(), !hidden);
    // isHidden() and not isVisible(), because in the hidden row the field is out of sight through
    // its container without being hidden itself.
    QVERIFY(!field->isHidden());
}

void AlignFormLayoutTest::nullAndParentlessLayoutsAreUntouched()
{
    // Passes if the call simply returns.
    alignFormLayout(nullptr);

    QWidget owner;
    // No widget owns this layout, so the unique_ptr does. The label and the field are children of
    // owner, which is declared earlier and so outlives the form.
    auto form = std::make_unique<QFormLayout>();
    auto* label = new QLabel(QStringLiteral("Feld"), &owner);
    auto* field = new QLineEdit(&owner);
    form->addRow(label, field);
    // Both settings differ from what alignFormLayout applies in the test above, so finding them
    // unchanged shows that the layout was left alone.
    form->setLabelAlignment(Qt::AlignRight);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

    alignFormLayout(form.get());
    QCOMPARE(form->labelAlignment(), Qt::AlignRight);
    QCOMPARE(form->fieldGrowthPolicy(), QFormLayout::FieldsStayAtSizeHint);
    QCOMPARE(form->itemAt(0, QFormLayout::FieldRole)->widget(), field);
    QCOMPARE(field->parentWidget(), &owner);
}

ORVANTHELIX_TEST_MAIN(AlignFormLayoutTest)
#include "tst_align_form_layout.moc"
