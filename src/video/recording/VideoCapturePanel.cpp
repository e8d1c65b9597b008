#include "video/recording/VideoCapturePanel.h"

#include <utility>

namespace orvanthelix {

VideoCapturePanel::VideoCapturePanel(QObject* parent)
    : QObject(parent)
{
}

VideoCapturePanel::~VideoCapturePanel() = default;

void VideoCapturePanel::setPresenter(Presenter presenter)
{
    m_presenter = std::move(presenter);
}

void VideoCapturePanel::setStartPermission(std::function<bool()> permission)
{
    m_permission = std::move(permission);
}

void VideoCapturePanel::reset()
{
    // Still idle: nothing is shown that could be taken down.
}

} // namespace orvanthelix
