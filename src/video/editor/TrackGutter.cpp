#include "video/editor/TrackGutter.h"

#include "app/Theme.h"
#include "video/widgets/VideoTimelinePalette.h"

#include <QLayout>
#include <QPainter>

namespace orvanthelix {
namespace {

constexpr int kLanePitch = 42;
constexpr int kLaneHeight = 38;

bool isLaneWidget(const QWidget* widget)
{
    return widget->objectName() == QLatin1String("videoZoomTrack")
        || widget->objectName() == QLatin1String("videoOverlayTrack");
}

} // namespace

TrackGutter::TrackGutter(QWidget* contents)
    : QWidget(contents)
{
    setObjectName(QStringLiteral("videoTrackGutter"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    new detail::VideoTimelinePaletteWatcher(this);
}

void TrackGutter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor background = workspaceBackground(palette());
    painter.fillRect(rect(), background);
    QLayout* rows = parentWidget() ? parentWidget()->layout() : nullptr;
    if (!rows)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // From the last row to the first, so that the pinned top row, which may
    // lie over other rows, is painted last.
    for (int i = rows->count() - 1; i >= 0; --i) {
        QWidget* row = rows->itemAt(i)->widget();
        if (!row || row->isHidden())
            continue;
        const QRect band(0, row->y(), width(), row->height());
        if (i == 0)
            painter.fillRect(band, background);
        painter.setBrush(detail::videoTimelinePalette(row->palette()).base);
        // Wider than the gutter: only the rounded left end shows.
        if (isLaneWidget(row)) {
            for (int k = 0; k * kLanePitch < row->height(); ++k)
                painter.drawRoundedRect(QRect(0, row->y() + k * kLanePitch, width() + 5, kLaneHeight), 5, 5);
        } else {
            painter.drawRoundedRect(QRect(0, row->y(), width() + 5, row->height()), 5, 5);
        }
    }
}

} // namespace orvanthelix
