#include "platform/windows/scroll-source/ScrollSource.h"

#include <QThread>

namespace orvanthelix::windows {

ScrollSource::~ScrollSource() = default;

void ScrollSource::pause(int ms)
{
    QThread::msleep(ms > 0 ? ulong(ms) : 0);
}

} // namespace orvanthelix::windows
