#pragma once

#include <QWidgetAction>

#include <functional>

namespace orvanthelix {

// A toolbar entry made of several buttons: each toolbar that shows the
// action gets its own widget from the factory (parent: that toolbar).
class ToolbarButtonCluster : public QWidgetAction {
    Q_OBJECT

public:
    using WidgetFactory = std::function<QWidget*(QWidget* parent)>;

    // factory must not be empty.
    ToolbarButtonCluster(WidgetFactory factory, QObject* parent);
    ~ToolbarButtonCluster() override;

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    WidgetFactory m_widgetFactory;
};

} // namespace orvanthelix
