#include "video/export/VideoExportJob.h"

namespace orvanthelix {

VideoExportJob::VideoExportJob(QObject* parent)
    : QObject(parent)
{
}

void VideoExportJob::cancel()
{
    if (!m_running)
        return;
    m_running = false;
    Q_EMIT cancelled();
}

} // namespace orvanthelix
