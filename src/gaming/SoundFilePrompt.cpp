/*
 * Answers the sound file question with Qt's static dialog, which blocks until it is closed.
 */
#include "gaming/SoundFilePrompt.h"

#include <QFileDialog>

namespace orvanthelix {

QString DialogSoundFilePrompt::chooseSoundFile(QWidget* parent, const QString& caption, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

} // namespace orvanthelix
