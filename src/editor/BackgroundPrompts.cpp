/*
 * Asks for a colour, an image file or a text through Qt's static modal dialogs; each call blocks
 * until the user answers or cancels.
 */
#include "editor/BackgroundPrompts.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>

namespace orvanthelix {

QColor DialogBackgroundPrompts::chooseColor(QWidget* parent, const QString& title, const QColor& initial)
{
    return QColorDialog::getColor(initial, parent, title, QColorDialog::ShowAlphaChannel);
}

QString DialogBackgroundPrompts::chooseImageFile(QWidget* parent, const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

std::optional<QString> DialogBackgroundPrompts::askText(QWidget* parent, const QString& title, const QString& label,
    const QString& proposed)
{
    // getText also returns an empty string on cancel, so only this flag tells a cancel from an
    // accepted empty text.
    bool accepted = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, proposed, &accepted);
    if (!accepted)
        return std::nullopt;
    return text;
}

} // namespace orvanthelix
