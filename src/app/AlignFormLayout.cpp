/*
 * Restyles form layouts by putting fields into right-aligned containers. Aligning a form walks its
 * rows and hands each eligible field to the wrapping function, which marks the container with a
 * property. The row lookup later relies on that mark to get from a field to the widget that
 * occupies its form cell.
 */
#include "app/AlignFormLayout.h"

#include <QAbstractSlider>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>

namespace orvanthelix {
namespace {

constexpr char kContainerMark[] = "settingsFieldContainer";

// A container made by wrapFormField has a layout too, so aligning the same form again does not
// wrap it twice.
bool keepsItsPlace(const QWidget* field)
{
    return qobject_cast<const QAbstractSlider*>(field)
           || (field->layout() && !qobject_cast<const QKeySequenceEdit*>(field));
}

} // namespace

QWidget* wrapFormField(QFormLayout* layout, QWidget* field)
{
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::FieldRole;
    QWidget* parent = layout ? layout->parentWidget() : nullptr;
    if (!parent || !field)
        return nullptr;
    // Leaves row at -1 when the field is not in this form, which the next check relies on.
    layout->getWidgetPosition(field, &row, &role);
    if (row < 0)
        return nullptr;

    // Hidden by its owner, not merely not shown yet.
    const bool hidden = field->isHidden() && field->testAttribute(Qt::WA_WState_ExplicitShowHide);
    // Deletes only the layout item; the field itself lives on. The cell has to be empty before
    // setWidget can put the container there.
    delete layout->takeAt(layout->indexOf(field));
    auto* container = new QWidget(parent);
    container->setObjectName(field->objectName() + QStringLiteral("Row"));
    container->setProperty(kContainerMark, true);
    container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* fieldRow = new QHBoxLayout(container);
    fieldRow->setContentsMargins(0, 0, 0, 0);
    fieldRow->setSpacing(0);
    fieldRow->addStretch(1);
    fieldRow->addWidget(field, 0, Qt::AlignRight | Qt::AlignVCenter);
    // Visibility moves from the field to the container. A field left explicitly hidden would stay
    // invisible inside a shown container. Code that hides the row later has to hide the container,
    // found through formFieldRow, or an empty row remains.
    field->show();
    container->setVisible(!hidden);
    layout->setWidget(row, role, container);
    return container;
}

void alignFormLayout(QFormLayout* layout)
{
    QWidget* parent = layout ? layout->parentWidget() : nullptr;
    if (!parent)
        return;
    layout->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    // Wrapping refills the same cell, so the row count and indexes stay valid during the loop.
    for (int row = 0; row < layout->rowCount(); ++row) {
        QLayoutItem* labelItem = layout->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem* fieldItem = layout->itemAt(row, QFormLayout::FieldRole);
        QWidget* label = labelItem ? labelItem->widget() : nullptr;
        QWidget* field = fieldItem ? fieldItem->widget() : nullptr;
        if (!label || !field)
            continue;
        if (auto* text = qobject_cast<QLabel*>(label))
            text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (!keepsItsPlace(field))
            wrapFormField(layout, field);
    }
}

QWidget* formFieldRow(QWidget* field)
{
    QWidget* parent = field ? field->parentWidget() : nullptr;
    return parent && parent->property(kContainerMark).toBool() ? parent : field;
}

QWidget* makeControlRow(QWidget* parent, const char* objectName)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QLatin1StringView(objectName));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return row;
}

} // namespace orvanthelix
