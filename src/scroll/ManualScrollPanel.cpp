#include "scroll/ManualScrollPanel.h"

#include <utility>

namespace orvanthelix {

ManualScrollPanel::ManualScrollPanel(QObject* parent)
    : QObject(parent)
{
}

ManualScrollPanel::~ManualScrollPanel() = default;

void ManualScrollPanel::setPanelPresenter(Presenter presenter)
{
    m_panelPresenter = std::move(presenter);
}

void ManualScrollPanel::dismiss()
{
    // No window is ever built yet, so none is left to take down.
}

} // namespace orvanthelix
