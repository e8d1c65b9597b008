/*
 * Splits a millisecond count into hours, minutes and seconds by integer division, dropping the
 * fraction: 3725900 ms gives 1, 2 and 5, so "01:02:05".
 */
#include "video/recording/RecordingElapsedText.h"

namespace orvanthelix {

QString recordingElapsedText(qint64 totalMs)
{
    const qint64 hours = totalMs / 3'600'000;
    const qint64 minutes = totalMs / 60'000 - hours * 60;
    const qint64 seconds = totalMs / 1000 - (totalMs / 60'000) * 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

} // namespace orvanthelix
