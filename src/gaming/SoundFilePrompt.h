#pragma once

#include <QString>

class QWidget;

namespace orvanthelix {

// The question the gaming panel asks when the user picks a cue sound. The
// panel uses the file dialog below; tests install their own answers.
class SoundFilePrompt {
public:
    virtual ~SoundFilePrompt() = default;

    // An empty path when cancelled.
    virtual QString chooseSoundFile(QWidget* parent, const QString& caption, const QString& filter) = 0;
};

// QFileDialog's open-file dialog, without a start folder.
class DialogSoundFilePrompt final : public SoundFilePrompt {
public:
    QString chooseSoundFile(QWidget* parent, const QString& caption, const QString& filter) override;
};

} // namespace orvanthelix
