#include "video/editor/VideoEditorPrompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPushButton>

namespace orvanthelix {

QString DialogVideoEditorPrompts::openFileName(QWidget* parent, const QString& caption, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QMessageBox::StandardButton DialogVideoEditorPrompts::question(QWidget* parent, const QString& title,
    const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return QMessageBox::question(parent, title, text, buttons, defaultButton);
}

bool DialogVideoEditorPrompts::discardUnexportedEdits(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Cancel, parent);
    QPushButton* discard = box.addButton(
        QCoreApplication::translate("orvanthelix::VideoEditor", "Schnitte verwerfen"), QMessageBox::DestructiveRole);
    box.exec();
    return box.clickedButton() == discard;
}

} // namespace orvanthelix
