#pragma once

#include "app/ActionIcon.h"

#include <QIconEngine>
#include <QPointer>

namespace orvanthelix {

// Draws one ActionIcon at any size, in a palette colour looked up at every
// paint, so icons follow theme changes. Nothing is cached.
class ActionIconEngine : public QIconEngine {
public:
    ActionIconEngine(ActionIcon icon, QPalette::ColorRole colorRole, QWidget* paletteSource);
    ~ActionIconEngine() override;

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;

private:
    ActionIcon icon;
    QPalette::ColorRole colorRole;
    QPointer<QWidget> paletteSource;
};

} // namespace orvanthelix
