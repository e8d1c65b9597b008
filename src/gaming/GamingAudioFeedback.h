#pragma once

#include <QObject>

namespace orvanthelix {

// The spoken cues of a clip save. This build bundles no cue sounds yet, so
// play stays silent.
class GamingAudioFeedback : public QObject {
    Q_OBJECT

public:
    enum class Cue { SaveStarted, SaveCompleted };

    explicit GamingAudioFeedback(QObject* parent = nullptr);
    ~GamingAudioFeedback() override;

    void play(Cue cue, bool blackbox);
};

} // namespace orvanthelix
