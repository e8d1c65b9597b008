#pragma once

#include <QString>

namespace orvanthelix {

// The name the share dialogs give the shared file: no path, no colon and no
// control character, ending in extension (compared without regard to case)
// and more than the extension alone. Callers trim it first.
bool isValidShareFileName(const QString& name, const QString& extension);

// The extension of the shared file: ".mp4" for a video, ".png" for an image.
QString shareFileExtension(bool video);

// The name a share dialog proposes: "Orvanthelix-<local time>.png" or ".mp4".
QString proposedShareFileName(bool video);

} // namespace orvanthelix
