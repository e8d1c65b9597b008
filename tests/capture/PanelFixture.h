#pragma once

// A capture panel with a placement callback that records each call and
// places the panel as the desktop would (or answers with a scripted error,
// or runs a step of the test while it places), on a clean settings store,
// with the pointer parked away from every panel position.

#include "capture/CapturePanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

#include <functional>
#include <memory>

namespace orvanthelix::test {

struct PanelPlacementCall {
    QString screen;
    PanelEdge edge = PanelEdge::Top;
    double offset = 0;
};

inline void parkPointer()
{
    QCursor::setPos(QPoint(1500, 900));
    QCoreApplication::processEvents();
}

struct PanelHarness {
    // Settings are written before the panel reads them.
    explicit PanelHarness(const QVariantMap& stored = {})
    {
        parkPointer();
        QSettings settings;
        settings.clear();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
        panel = std::make_unique<CapturePanel>();
    }

    // Installs the callback; the first placement runs from the event loop.
    void install()
    {
        panel->setPlacementHandler([this](QWidget* widget, QScreen* screen, PanelEdge edge, double offset) {
            calls.append({screen->name(), edge, offset});
            if (during)
                during();
            if (!error.isEmpty())
                return error;
            widget->setGeometry(panelGeometry(screen->geometry(), screen->availableGeometry(), widget->size(), edge,
                                              offset));
            widget->show();
            return QString();
        });
    }

    // Installed, placed and shown.
    bool placed()
    {
        install();
        return QTest::qWaitFor([this] { return panel->isOperational() && panel->isVisible(); })
            && QTest::qWaitForWindowExposed(panel.get());
    }

    QTimer* collapseTimer() const
    {
        return panel->findChild<QTimer*>(QStringLiteral("capturePanelCollapseTimer"));
    }
    QVariantAnimation* revealAnimation() const
    {
        return panel->findChild<QVariantAnimation*>(QStringLiteral("capturePanelRevealAnimation"));
    }
    QToolButton* button(const QString& name) const { return panel->findChild<QToolButton*>(name); }

    // The pointer onto the panel: it slides out; the slide is run to its end
    // and the panel placed at its expanded size.
    bool expand()
    {
        QCursor::setPos(panel->geometry().center());
        if (!QTest::qWaitFor([this] { return panel->isExpanded(); }))
            return false;
        QVariantAnimation* animation = revealAnimation();
        if (animation->state() == QAbstractAnimation::Running)
            animation->setCurrentTime(animation->duration());
        const QSize expanded = panel->size();
        return QTest::qWaitFor([this, expanded] { return panel->placedGeometry().size() == expanded; });
    }

    std::unique_ptr<CapturePanel> panel;
    QList<PanelPlacementCall> calls;
    QString error;
    std::function<void()> during;
};

} // namespace orvanthelix::test
