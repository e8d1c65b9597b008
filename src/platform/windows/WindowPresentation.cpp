/*
 * Adjusts the editor's capture toolbar as soon as it is complete. The event filter narrows the
 * events down by type, object name and window, and the styling step then checks whether the action
 * cluster is in place. Whether a toolbar is done is kept as a property on the toolbar itself, so
 * the filter holds no state and a toolbar created later is styled as well.
 */
#include "platform/windows/WindowPresentation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QToolBar>
#include <QToolButton>

namespace orvanthelix::windows {
namespace {

// Events that accompany showing, styling or laying out a toolbar, when its buttons may have just
// been added.
bool isCaptureToolbarEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Polish:
    case QEvent::LayoutRequest:
    case QEvent::StyleChange:
        return true;
    default:
        return false;
    }
}

// Styles the cluster's outlined buttons once the toolbar ends with the
// cluster beside the primary capture button; until then the next event of
// the toolbar tries again.
void styleCaptureActions(QToolBar* toolbar)
{
    const QList<QAction*> actions = toolbar->actions();
    QWidget* last = actions.isEmpty() ? nullptr : toolbar->widgetForAction(actions.last());
    if (!toolbar->findChild<QToolButton*>(QStringLiteral("primaryCaptureButton")) || !last
        || last->objectName() != QLatin1StringView("captureActionCluster"))
        return;

    // Set before the changes below, since they can cause further toolbar events that would come
    // back here and add a second gap.
    toolbar->setProperty("windowsActionsStyled", true);
    for (QToolButton* button : last->findChildren<QToolButton*>()) {
        if (button->property("role").toString() != QLatin1StringView("outlinedAction"))
            continue;
        button->setStyleSheet(QStringLiteral("QToolButton { min-height: 26px; padding-top: 4px; padding-bottom: 4px; }"));
        QSizePolicy policy = button->sizePolicy();
        // Keeps the layout from stretching the button beyond the height its style gives it.
        policy.setVerticalPolicy(QSizePolicy::Fixed);
        button->setSizePolicy(policy);
    }
    auto* gap = new QWidget(toolbar);
    gap->setObjectName(QStringLiteral("windowsCaptureTrailingGap"));
    gap->setFixedSize(0, 0);
    toolbar->addWidget(gap);
}

} // namespace

WindowPresentation::WindowPresentation(QObject* parent)
    : QObject(parent)
{
}

WindowPresentation::~WindowPresentation()
{
    // The application object may already be gone when this filter is destroyed.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool WindowPresentation::eventFilter(QObject* watched, QEvent* event)
{
    // The cheap tests come first, as an application-wide filter sees the events of every object.
    if (!isCaptureToolbarEvent(event->type()) || !watched->isWidgetType())
        return false;
    auto* toolbar = qobject_cast<QToolBar*>(watched);
    if (!toolbar || toolbar->objectName() != QLatin1StringView("captureToolbar")
        || toolbar->window()->objectName() != QLatin1StringView("OrvanthelixEditor")
        || toolbar->property("windowsActionsStyled").toBool())
        return false;
    styleCaptureActions(toolbar);
    return false;
}

} // namespace orvanthelix::windows
