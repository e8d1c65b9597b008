#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace orvanthelix::windows {

inline constexpr int kSystemAudioListTimeoutMs = 5000;
inline constexpr int kMaxSystemAudioDevices = 128;

// The outputs whose sound can be recorded: the monitor sources that the
// sound server (PulseAudio, or PipeWire's PulseAudio service) lists to
// `ffmpeg -sources pulse`, as (source name, description), at most
// kMaxSystemAudioDevices. Empty when ffmpeg is missing, no server answers or
// the listing takes longer than kSystemAudioListTimeoutMs. Blocks the calling
// thread while ffmpeg runs.
QList<QPair<QString, QString>> systemAudioDevices();

// Whether some output's sound can be recorded.
bool systemAudioAvailable();

} // namespace orvanthelix::windows
