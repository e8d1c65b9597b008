/*
 * Cuts the centred quarter-width strip out of a frame; a width of 1001 gives 250 columns starting
 * at (1001 - 250) / 2 = 375.
 */
#include "scroll/ScrollProbeStrip.h"

namespace orvanthelix {

QRect scrollProbeStripRect(QSize frameSize, int topInset, int bottomInset)
{
    const int width = frameSize.width();
    return QRect((width - width / 4) / 2, topInset, width / 4, frameSize.height() - topInset - bottomInset);
}

QImage scrollProbeStrip(const QImage& frame, int topInset, int bottomInset)
{
    return frame.copy(scrollProbeStripRect(frame.size(), topInset, bottomInset));
}

} // namespace orvanthelix
