/*
 * Puts up a small control window with a finish and a cancel button for a capture region and, for
 * an isolated stream, a shade around the region and a preview of the picture so far. Nothing here
 * calls show: presenter callbacks receive each window with its screen and geometry and return an
 * error text, empty on success. One error takes all windows down and is reported by
 * presentationFailed. m_active is cleared before a finish or cancel signal goes out, so each
 * showing ends with at most one of them.
 */
#include "scroll/ManualScrollPanel.h"

#include "scroll/ManualScrollPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <utility>

namespace orvanthelix {
namespace {

// The style sheet selector below and the event filter depend on this object name, so the literals
// must change together.
constexpr char kPanelName[] = "manualScrollPanel";
constexpr QSize kMinPanelSize(330, 80);
constexpr int kMinStatusWidth = 320;
constexpr int kButtonHeight = 30;
constexpr int kIconSide = 26;
constexpr QSize kPreviewBounds(240, 720);
constexpr int kShadeAlpha = 115;
constexpr int kOutlineAlpha = 210;

const char kPanelStyleSheet[]
    = "QWidget#manualScrollPanel { background:#171a1f; border:0; border-radius:7px; }"
      "QLabel { color:#eeeeee; background:transparent; border:0; font-size:13px; }"
      "QPushButton { color:#eeeeee; padding:0; background:#373c43; border:0; border-radius:5px; font-size:13px; }"
      "QPushButton:hover { background:#505862; } QPushButton:pressed { background:#252b32; }"
      "QPushButton#manualScrollFinish { background:#087fba; }"
      "QPushButton#manualScrollFinish:hover { background:#149bd7; }";

// A white line drawing on a transparent 26 × 26 pixmap.
QIcon lineIcon(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(kIconSide, kIconSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(painter);
    // Painting has to end before the icon takes the pixmap.
    painter.end();
    return QIcon(pixmap);
}

QIcon checkMarkIcon()
{
    return lineIcon([](QPainter& painter) {
        const QPointF points[] = {{5, 13}, {10, 18}, {21, 7}};
        painter.drawPolyline(points, 3);
    });
}

QIcon crossIcon()
{
    return lineIcon([](QPainter& painter) {
        painter.drawLine(QPointF(7, 7), QPointF(19, 19));
        painter.drawLine(QPointF(19, 7), QPointF(7, 19));
    });
}

// The screen whose geometry shows most of region; the first of equals, none
// when no screen meets it.
QScreen* screenShowingMost(const QRectF& region)
{
    QScreen* best = nullptr;
    double bestArea = 0.0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRectF overlap = QRectF(screen->geometry()).intersected(region);
        const double area = overlap.isEmpty() ? 0.0 : overlap.width() * overlap.height();
        // A region from x 1900 to 2000 across two screens that meet at 1920 overlaps them by 20
        // and 80 columns, so the second wins if the heights are equal.
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

} // namespace

// A click-through window of the capture: the shade, which darkens a screen
// around the region's hole, or the preview of the picture joined so far.
class ScrollDecoration final : public QWidget {
public:
    // Input passes through to the window below, so the user can go on scrolling there, and showing
    // the decoration does not take the focus. The widget has no parent; the panel has to delete
    // it.
    ScrollDecoration(const QRectF& hole, bool preview)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                               | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
        , m_hole(hole)
        , m_preview(preview)
    {
        setObjectName(preview ? QStringLiteral("manualScrollPreview") : QStringLiteral("manualScrollShade"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_QuitOnClose, false);
        setFocusPolicy(Qt::NoFocus);
    }

    void setImage(const QImage& image)
    {
        m_image = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_preview) {
            if (m_image.isNull())
                return;
            // The image keeps 4 pixels from the window edges, room for the 3-pixel white frame,
            // and sits at the bottom. In a 200 × 400 window a 240 × 480 image becomes 192 × 384,
            // placed at x 4 and y 12.
            const QSize target = m_image.size().scaled(width() - 8, height() - 8, Qt::KeepAspectRatio);
            const QRect placed((width() - target.width()) / 2, height() - target.height() - 4, target.width(),
                               target.height());
            painter.fillRect(placed.adjusted(-3, -3, 3, 3), QColor(0xff, 0xff, 0xff));
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(placed, m_image);
            return;
        }
        QPainterPath shade;
        // With this rule the hole, covered by both rectangles, stays unfilled. A part of the hole
        // beyond this screen is clipped by the window.
        shade.setFillRule(Qt::OddEvenFill);
        shade.addRect(QRectF(rect()));
        shade.addRect(m_hole);
        painter.fillPath(shade, QColor(0, 0, 0, kShadeAlpha));
        painter.setPen(QPen(QColor(255, 255, 255, kOutlineAlpha), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        // One pixel larger on each side, to keep the line off the region itself.
        painter.drawRect(m_hole.adjusted(-1, -1, 1, 1));
    }

private:
    QRectF m_hole; // the capture region in this window's coordinates
    QImage m_image;
    bool m_preview = false;
};

ManualScrollPanel::ManualScrollPanel(QObject* parent)
    : QObject(parent)
{
}

// The windows have no parent, so they are deleted here; pointers to windows already gone are null,
// and deleting null does nothing.
ManualScrollPanel::~ManualScrollPanel()
{
    delete m_panelWindow.data();
    for (const QPointer<ScrollDecoration>& decoration : std::as_const(m_decorations))
        delete decoration.data();
}

// Needed for any showing: without it showForRegion fails.
void ManualScrollPanel::setPanelPresenter(Presenter presenter)
{
    m_panelPresenter = std::move(presenter);
}

// Serves the shade and the preview only; without it the control window appears alone.
void ManualScrollPanel::setPresenter(Presenter presenter)
{
    m_decorationPresenter = std::move(presenter);
}

// Besides returning the window, which has no parent, this points m_statusLabel at its label.
// Neither the window nor its buttons take the keyboard focus by policy.
QWidget* ManualScrollPanel::buildControlWindow()
{
    auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setObjectName(QLatin1String(kPanelName));
    window->setWindowTitle(tr("Manuelle Scrollaufnahme"));
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setFocusPolicy(Qt::NoFocus);
    window->installEventFilter(this);
    window->setStyleSheet(QLatin1String(kPanelStyleSheet));

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(5, 5, 5, 4);
    layout->setSpacing(3);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    layout->addLayout(buttons);

    // Each button remembers its own window, because a dismissed one lives on until the event loop
    // deletes it and may still deliver a click.
    const QPointer<QWidget> built(window);
    const auto addButton = [&](const QString& text, const QString& name, const QIcon& icon,
                               void (ManualScrollPanel::*signal)()) {
        auto* button = new QPushButton(icon, text, window);
        button->setObjectName(name);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedHeight(kButtonHeight);
        button->setAccessibleName(text);
        button->setToolTip(text);
        button->setIconSize(QSize(kIconSide, kIconSide));
        connect(button, &QPushButton::clicked, this, [this, built, signal] {
            // A click that was under way while the window was replaced or
            // hidden does nothing.
            if (!built || built != m_panelWindow || !m_active)
                return;
            // Hiding comes before the signal, so a slot that shows the panel again does not have
            // its new windows hidden afterwards.
            hideWindows();
            Q_EMIT(this->*signal)();
        });
        buttons->addWidget(button, 1);
    };
    addButton(tr("Fertig"), QStringLiteral("manualScrollFinish"), checkMarkIcon(), &ManualScrollPanel::finishRequested);
    addButton(tr("Abbrechen"), QStringLiteral("manualScrollCancel"), crossIcon(), &ManualScrollPanel::cancelRequested);

    auto* status = new QLabel(tr("Mit Mausrad oder Scrollbar langsam nach unten scrollen …"), window);
    status->setObjectName(QStringLiteral("manualScrollStatus"));
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    status->setAlignment(Qt::AlignCenter);
    status->setToolTip(status->text());
    // The style sheet's font size must be in force before the metrics are read. A line spacing of
    // 16 then reserves 48 pixels for three lines.
    status->ensurePolished();
    status->setMinimumSize(kMinStatusWidth, 3 * QFontMetrics(status->font()).lineSpacing());
    layout->addWidget(status);
    m_statusLabel = status;

    // The size is settled now because placement reads it before the window is shown; a longer
    // status text cannot enlarge it later.
    window->setFixedSize(window->sizeHint().expandedTo(kMinPanelSize));
    return window;
}

void ManualScrollPanel::showForRegion(const QRectF& logicalRegion, bool isolatedStream)
{
    dismiss();
    // isEmpty does not catch NaN, whose comparisons with zero are false, hence the separate finite
    // checks.
    if (!std::isfinite(logicalRegion.x()) || !std::isfinite(logicalRegion.y())
        || !std::isfinite(logicalRegion.width()) || !std::isfinite(logicalRegion.height()) || logicalRegion.isEmpty()) {
        Q_EMIT presentationFailed(tr("Der Aufnahmebereich ist ungültig."));
        return;
    }

    m_panelWindow = buildControlWindow();
    // Both lists keep the same order, since placement.screenIndex, found in one, is used on the
    // other.
    const QList<QScreen*> qtScreens = QGuiApplication::screens();
    QList<ScreenArea> screens;
    for (const QScreen* screen : qtScreens)
        screens.append({screen->geometry(), screen->availableGeometry()});
    const PanelPlacement placement
        = placeControlPanel(logicalRegion, m_panelWindow->size(), screens, isolatedStream);

    QString error;
    if (placement.screenIndex < 0) {
        error = tr("Außerhalb des Aufnahmebereichs ist kein Platz für die Steuerung. Bitte den Bereich verkleinern.");
    } else if (!m_panelPresenter) {
        error = tr("Die Steuerung für die manuelle Scrollaufnahme ist nicht verfügbar.");
    } else {
        // Set before the presenters run, so a click or close that arrives during their work
        // already counts.
        m_active = true;
        if (isolatedStream && m_decorationPresenter) {
            if (QScreen* screen = screenShowingMost(logicalRegion))
                error = showDecorations(logicalRegion, screen, placement.geometry);
        }
        // The control window comes last and is skipped when a decoration failed.
        if (error.isEmpty())
            error = m_panelPresenter(m_panelWindow, qtScreens.at(placement.screenIndex), placement.geometry, false);
    }
    if (!error.isEmpty()) {
        // Cleaning up first lets a slot call showForRegion again without losing its new windows.
        dismiss();
        Q_EMIT presentationFailed(error);
    }
}

QString ManualScrollPanel::showDecorations(const QRectF& region, QScreen* screen, const QRect& panelGeometry)
{
    for (QScreen* shown : QGuiApplication::screens()) {
        const QRect geometry = shown->geometry();
        if (!QRectF(geometry).intersects(region))
            continue;
        // The hole is given in window coordinates: for a screen at (1920, 0), a region at (2000,
        // 100) becomes (80, 100), and one starting at x 1900 begins at -20.
        auto* shade = new ScrollDecoration(region.translated(-QPointF(geometry.topLeft())), false);
        // Listed before it is presented, so that dismiss also finds a decoration whose presenter
        // failed.
        m_decorations.append(shade);
        const QString error = m_decorationPresenter(shade, shown, geometry, false);
        if (!error.isEmpty())
            return error;
    }

    const QRect previewGeometry = placeScrollPreview(region, screen->availableGeometry(), panelGeometry);
    // No room for the preview is not an error; the capture goes on without it.
    if (previewGeometry.isNull())
        return {};
    auto* preview = new ScrollDecoration(QRectF(), true);
    m_preview = preview;
    m_decorations.append(preview);
    return m_decorationPresenter(preview, screen, previewGeometry, false);
}

// Works on hidden windows too, until dismiss clears the label pointer.
void ManualScrollPanel::setStatus(const QString& text)
{
    if (!m_statusLabel)
        return;
    m_statusLabel->setText(text);
    m_statusLabel->setToolTip(text);
}

void ManualScrollPanel::setPreview(const QImage& thumbnail, const QSize& capturedSize)
{
    if (!m_active || !m_preview || thumbnail.isNull() || capturedSize.isEmpty())
        return;
    m_preview->setImage(thumbnail.scaled(kPreviewBounds, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_preview->setAccessibleName(
        tr("Aufgenommen: %1 × %2 Pixel").arg(capturedSize.width()).arg(capturedSize.height()));
    // setImage only schedules painting; this paints at once, without waiting for the event loop.
    m_preview->repaint();
}

// Keeps the windows and their pointers; only dismiss gives them up.
void ManualScrollPanel::hideWindows()
{
    m_active = false;
    if (m_panelWindow)
        m_panelWindow->hide();
    for (const QPointer<ScrollDecoration>& decoration : std::as_const(m_decorations)) {
        if (decoration)
            decoration->hide();
    }
}

void ManualScrollPanel::dismiss()
{
    hideWindows();
    // Deferred: a button or the event filter of the window may have led here.
    if (m_panelWindow)
        m_panelWindow->deleteLater();
    for (const QPointer<ScrollDecoration>& decoration : std::as_const(m_decorations)) {
        if (decoration)
            decoration->deleteLater();
    }
    // Forgotten at once although the windows still exist, so the button handlers can tell an old
    // window from the current one.
    m_panelWindow = nullptr;
    m_statusLabel = nullptr;
    m_decorations.clear();
    m_preview = nullptr;
}

bool ManualScrollPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on control windows only, also on one still waiting to be deleted.
    if (watched->objectName() != QLatin1String(kPanelName))
        return QObject::eventFilter(watched, event);
    const bool closing = event->type() == QEvent::Close;
    const bool escape = event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    if (!closing && !escape)
        return QObject::eventFilter(watched, event);
    // An ignored close event keeps Qt from closing the window itself; hideWindows takes it off the
    // screen instead. The event is swallowed even when the panel is inactive, but then no signal
    // follows.
    event->ignore();
    if (m_active) {
        hideWindows();
        Q_EMIT cancelRequested();
    }
    return true;
}

} // namespace orvanthelix
