#pragma once

#include "archive/CaptureArchiveEntry.h"

#include <QIcon>
#include <QIconEngine>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace orvanthelix::archive_preview {

// The icon of an archive card: the entry's picture from the preview service
// on a dark ground, the fallback icon while there is none, and a badge that
// tells a video from an image. The key is taken when the engine is made, so
// a view shows changed files once it rebuilds its items.
class Engine : public QIconEngine {
public:
    // fallback: the style's file or media icon; repaintTarget: the viewport
    // of the list that shows the icon.
    Engine(CaptureArchiveEntry entry, QIcon fallback, QWidget* repaintTarget);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    // size in device pixels, as QIcon::pixmap passes it; the pixmap carries scale as its ratio.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;

private:
    CaptureArchiveEntry m_entry;
    QIcon m_fallback;
    QPointer<QWidget> m_repaintTarget;
    QString m_key;
};

} // namespace orvanthelix::archive_preview
