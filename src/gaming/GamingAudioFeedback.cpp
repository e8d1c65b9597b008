#include "gaming/GamingAudioFeedback.h"

namespace orvanthelix {

GamingAudioFeedback::GamingAudioFeedback(QObject* parent)
    : QObject(parent)
{
}

GamingAudioFeedback::~GamingAudioFeedback() = default;

void GamingAudioFeedback::play(Cue, bool)
{
    // No cue sounds are bundled yet; a silent cue is the honest answer.
}

} // namespace orvanthelix
