/*
 * Hands Qt's requests for a toolbar widget on to the stored factory, while the base class keeps
 * track of the widgets returned.
 */
#include "mainwindow/ToolbarButtonCluster.h"

#include <utility>

namespace orvanthelix {

ToolbarButtonCluster::ToolbarButtonCluster(WidgetFactory factory, QObject* parent)
    : QWidgetAction(parent)
    , m_widgetFactory(std::move(factory))
{
}

ToolbarButtonCluster::~ToolbarButtonCluster() = default;

QWidget* ToolbarButtonCluster::createWidget(QWidget* parent)
{
    return m_widgetFactory(parent);
}

} // namespace orvanthelix
