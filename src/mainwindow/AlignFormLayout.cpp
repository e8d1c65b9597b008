/*
 * Moves the fields of a filled form into right-aligned containers, row by row. Only rows that
 * exist at the time of the call are treated, so it belongs after the form is built. A second call
 * wraps nothing again, because a container has a layout of its own and is therefore left in place.
 */
#include "mainwindow/AlignFormLayout.h"

#include <QAbstractSlider>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>

namespace orvanthelix {
namespace {

// A layout marks a composite field. A key sequence edit is exempt from that test, as it may have
// an inner layout although it is a single field.
bool keepsItsPlace(const QWidget* field)
{
    return qobject_cast<const QAbstractSlider*>(field)
           || (field->layout() && !qobject_cast<const QKeySequenceEdit*>(field));
}

} // namespace

void alignFormLayout(QFormLayout* layout)
{
    QWidget* parent = layout ? layout->parentWidget() : nullptr;
    if (!parent)
        return;
    layout->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    for (int row = 0; row < layout->rowCount(); ++row) {
        QLayoutItem* labelItem = layout->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem* fieldItem = layout->itemAt(row, QFormLayout::FieldRole);
        QWidget* label = labelItem ? labelItem->widget() : nullptr;
        QWidget* field = fieldItem ? fieldItem->widget() : nullptr;
        if (!label || !field)
            continue;
        if (auto* text = qobject_cast<QLabel*>(label))
            text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (keepsItsPlace(field))
            continue;

        // Hidden by its owner, not merely not shown yet.
        const bool hidden = field->isHidden() && field->testAttribute(Qt::WA_WState_ExplicitShowHide);
        // Taking the item out frees the cell for the container; deleting the item does not delete
        // the field.
        delete layout->takeAt(layout->indexOf(field));
        auto* container = new QWidget(parent);
        container->setObjectName(field->objectName() + QStringLiteral("Row"));
        container->setProperty("settingsFieldContainer", true);
        container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* fieldRow = new QHBoxLayout(container);
        fieldRow->setContentsMargins(0, 0, 0, 0);
        fieldRow->setSpacing(0);
        fieldRow->addStretch(1);
        fieldRow->addWidget(field, 0, Qt::AlignRight | Qt::AlignVCenter);
        // From here the container carries the visibility. A field left hidden would stay invisible
        // even when its container is shown.
        field->show();
        container->setVisible(!hidden);
        layout->setWidget(row, QFormLayout::FieldRole, container);
    }
}

} // namespace orvanthelix
