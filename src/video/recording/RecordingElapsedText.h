#pragma once

#include <QString>

namespace orvanthelix {

// A recorded duration as "hh:mm:ss", each part at least two digits.
QString recordingElapsedText(qint64 totalMs);

} // namespace orvanthelix
