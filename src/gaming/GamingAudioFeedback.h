#pragma once

#include <QObject>

namespace orvanthelix {

// The spoken cues of a clip save. This build has no cue sounds, and its
// controller saves no clips, so play is never asked to sound anything.
class GamingAudioFeedback : public QObject {
    Q_OBJECT

public:
    enum class Cue { SaveStarted, SaveCompleted };

    explicit GamingAudioFeedback(QObject* parent = nullptr);
    ~GamingAudioFeedback() override;

    void play(Cue cue, bool blackbox);
};

} // namespace orvanthelix
