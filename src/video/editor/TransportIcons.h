#pragma once

#include <QIcon>
#include <QPalette>
#include <QStyle>

// The video editor's own drawings of its transport and a few action icons,
// in the ButtonText colour of a palette on a 24-unit grid. The style's
// pixmaps are never used: the kind only picks a drawing.

namespace orvanthelix {

// Play, pause, frame steps, boundary jumps, speaker, muted speaker, camera
// (SP_DialogSaveButton) and disk (SP_DriveFDIcon); any other kind draws play.
QIcon transportIcon(QStyle::StandardPixmap kind, const QPalette& palette);

// Seven bars of a waveform, for the audio lane's toggle.
QIcon audioTrackToggleIcon(const QPalette& palette);

// The style's own icon of that kind. Qt's common styles decode their PNG
// files on every request, so one copy serves every editor while the style
// lives.
QIcon styleIcon(QStyle* style, QStyle::StandardPixmap kind);

} // namespace orvanthelix
