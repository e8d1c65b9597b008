/*
 * Asks for the save target through Qt's static file dialog, which blocks until answered and
 * confirms overwriting itself.
 */
#include "share/EmailAttachmentSavePrompt.h"

#include <QFileDialog>

namespace orvanthelix {

QString DialogEmailAttachmentSavePrompt::chooseTarget(
    QWidget* parent, const QString& caption, const QString& proposedPath, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, proposedPath, filter);
}

} // namespace orvanthelix
