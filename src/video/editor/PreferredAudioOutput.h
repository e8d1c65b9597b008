#pragma once

#include <QAudioDevice>
#include <QByteArray>

namespace orvanthelix {

// The output device the video preview plays on: the present device whose id
// is the stored one byte for byte, else (an empty id, or one that no present
// device has) the system default output, which is a null device when there
// is no sound server.
QAudioDevice preferredAudioOutput(const QByteArray& storedId);

} // namespace orvanthelix
