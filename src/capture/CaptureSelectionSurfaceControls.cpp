// Selection surface: the confirmation panel and the target switcher, their
// clicks, where and how refreshControls shows them, and the tooltip the
// surface shows for their buttons in place of Qt's.

#include "capture/CaptureSelectionSurface.h"

#include "capture/CaptureSelectionOverlay.h"
#include "capture/ConfirmationIcon.h"
#include "capture/SelectionGeometry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <iterator>

namespace orvanthelix {
namespace {

// The id selectors match the object names set in confirmationPanel() and listed in kPanelButtons.
// A name changed in one place but not the other silently loses its colours.
constexpr char kPanelStyle[]
    = "QWidget#captureConfirmationPanel { background:#171a1f; border:0; border-radius:7px; }"
      "QLabel { color:#eeeeee; font-size:13px; } "
      "QPushButton { padding:0; background:#373c43; border:0; border-radius:5px; }"
      "QPushButton:hover { background:#505862; } QPushButton:pressed { background:#252b32; }"
      "QPushButton#selectionConfirm { background:#087fba; } QPushButton#selectionConfirm:hover { background:#149bd7; }"
      "QPushButton:disabled { background:#292d32; }";
// The state rules weigh the same, so the later one wins: a checked button keeps its blue while
// hovered, and a disabled one looks disabled even when checked. Reordering them changes that.
constexpr char kSwitcherStyle[]
    = "QWidget#captureTargetSwitcher { background:#171a1f; border:1px solid #4b525c; border-radius:7px; }"
      "QPushButton { color:#eeeeee; background:#373c43; border:0; border-radius:4px; padding:6px 8px; "
      "font-size:13px; } QPushButton:hover { background:#505862; }"
      "QPushButton:checked { background:#087fba; } QPushButton:disabled { color:#858b93; background:#292d32; }";
// It has no selector because it is set on the tooltip label itself.
constexpr char kTooltipStyle[] = "color:#eeeeee; background:#111111; border:1px solid #484848; border-radius:4px; "
                                 "padding:5px 8px; font-size:13px;";
// Serves twice in showButtonTooltip(): as the distance from the button's container, and as the
// border added around the selection that a tooltip may not enter.
constexpr int kTooltipGap = 7;
// How far a tooltip stays from the surface's own edges.
constexpr int kTooltipAreaMargin = 5;

struct ButtonText {
    const char* objectName;
    const char* text;    // the accessible name (and the switcher's label)
    // The nullptr fallback exists in confirmationPanel() alone. targetSwitcher() passes this field
    // straight to translated(), so an entry of kTargetButtons has to supply one.
    const char* toolTip; // nullptr: the accessible name
};

// In layout order; the index is the ConfirmationIconKind.
constexpr ButtonText kPanelButtons[] = {
    {"selectionConfirm", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Im Editor öffnen"),
     QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Im Editor öffnen (Enter)")},
    {"selectionCopy", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "In die Zwischenablage kopieren"),
     nullptr},
    {"selectionManualScroll", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Manuelle Scrollaufnahme"),
     nullptr},
    {"selectionVideo", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Video aufnehmen"), nullptr},
    {"selectionReselect", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Neu wählen"), nullptr},
    {"selectionCancel", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Abbrechen"),
     QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Abbrechen (Esc)")},
};

// By SelectionTarget.
constexpr ButtonText kTargetButtons[] = {
    {"captureTargetWindow", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Fenster"),
     QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Das gesamte Fenster auswählen")},
    {"captureTargetBrowser", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Browser ohne Tabs"),
     QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface",
                       "Adressleiste und Webseiteninhalt ohne Tableiste auswählen")},
    {"captureTargetWebPage", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Webseite"),
     QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface",
                       "Sichtbaren Webseiteninhalt ohne Browserleisten auswählen")},
    {"captureTargetElement", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Element"),
     QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Bereich unter dem Mauszeiger automatisch erkennen")},
};

} // namespace

// Builds the panel on the first call and returns the same widget afterwards. It stays hidden and
// unplaced here; refreshControls() gives it geometry, texts and button states. Code that touches
// m_sizeLabel or m_panelButtons has to come after a call to this, since both are filled here.
QWidget* CaptureSelectionSurface::confirmationPanel()
{
    if (m_confirmationPanel)
        return m_confirmationPanel;
    m_confirmationPanel = new QWidget(this);
    m_confirmationPanel->setObjectName(QStringLiteral("captureConfirmationPanel"));
    // A child without a cursor of its own inherits the surface's, which may be blank or a resize
    // shape.
    m_confirmationPanel->setCursor(Qt::ArrowCursor);
    m_confirmationPanel->setStyleSheet(QLatin1String(kPanelStyle));
    // The panel is watched as well as its buttons, so that hiding it or leaving it also takes the
    // tooltip away.
    m_confirmationPanel->installEventFilter(this);
    auto* column = new QVBoxLayout(m_confirmationPanel);
    column->setContentsMargins(5, 5, 5, 4);
    column->setSpacing(3);
    m_sizeLabel = new QLabel(m_confirmationPanel);
    m_sizeLabel->setAlignment(Qt::AlignCenter);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    // The loop index doubles as the ConfirmationIconKind: it picks the icon, selects the action on
    // a click and is the button's position in m_panelButtons, which refreshControls() relies on. A
    // new button needs its entry at the matching place in the table.
    for (int kind = 0; kind < int(std::size(kPanelButtons)); ++kind) {
        const ButtonText& text = kPanelButtons[kind];
        auto* button = new QPushButton(m_confirmationPanel);
        button->setObjectName(QLatin1String(text.objectName));
        button->setAccessibleName(translated(text.text));
        button->setToolTip(translated(text.toolTip ? text.toolTip : text.text));
        button->setIcon(confirmationIcon(kind));
        button->setIconSize(QSize(26, 26));
        button->setMaximumWidth(46);
        button->setFixedHeight(42);
        // With the width hint ignored and equal stretch in the row, the buttons share the panel's
        // width evenly, each up to its maximum of 46, whatever their content.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Clicking a button must not take the keyboard focus from the surface, which handles
        // Escape, Enter and Tab.
        button->setFocusPolicy(Qt::NoFocus);
        button->installEventFilter(this);
        row->addWidget(button, 1);
        m_panelButtons.append(button);
        // kind is captured by value because the loop variable is gone by the time of a click. The
        // live test drops clicks on a surface that is retired or belongs to an earlier run, and it
        // also covers an overlay that no longer exists.
        connect(button, &QPushButton::clicked, this, [this, kind] {
            if (!isLive())
                return;
            switch (ConfirmationIconKind(kind)) {
            case ConfirmationIconKind::Editor:
                m_overlay->confirmSelection(CaptureDestination::Editor);
                break;
            case ConfirmationIconKind::Clipboard:
                m_overlay->confirmSelection(CaptureDestination::Clipboard);
                break;
            case ConfirmationIconKind::ManualScroll:
                m_overlay->confirmManualScroll();
                break;
            case ConfirmationIconKind::Video:
                m_overlay->confirmVideo();
                break;
            case ConfirmationIconKind::Reselect:
                m_overlay->reselect();
                break;
            case ConfirmationIconKind::Cancel:
                m_overlay->cancel();
                break;
            }
        });
    }
    column->addLayout(row);
    column->addWidget(m_sizeLabel);
    // Hidden explicitly, because a child that was not would appear together with a surface shown
    // later.
    m_confirmationPanel->hide();
    return m_confirmationPanel;
}

// Builds the switcher once, like confirmationPanel(). The first call may come from
// switcherSizeHint(), before there is anything to show, so the widget starts hidden. Positions in
// m_targetButtons equal the SelectionTarget values.
QWidget* CaptureSelectionSurface::targetSwitcher()
{
    if (m_targetSwitcher)
        return m_targetSwitcher;
    m_targetSwitcher = new QWidget(this);
    m_targetSwitcher->setObjectName(QStringLiteral("captureTargetSwitcher"));
    m_targetSwitcher->setCursor(Qt::ArrowCursor);
    m_targetSwitcher->setStyleSheet(QLatin1String(kSwitcherStyle));
    auto* row = new QHBoxLayout(m_targetSwitcher);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(4);
    for (int index = 0; index < int(std::size(kTargetButtons)); ++index) {
        const ButtonText& text = kTargetButtons[index];
        auto* button = new QPushButton(translated(text.text), m_targetSwitcher);
        // A click toggles the button by itself. refreshControls() later sets the checked state of
        // the whole row from the overlay's target, so the marks follow the state and not the
        // clicks.
        button->setCheckable(true);
        button->setObjectName(QLatin1String(text.objectName));
        button->setAccessibleName(translated(text.text));
        button->setToolTip(translated(text.toolTip));
        button->setFocusPolicy(Qt::NoFocus);
        button->installEventFilter(this);
        row->addWidget(button, 0);
        m_targetButtons.append(button);
        connect(button, &QPushButton::clicked, this, [this, index] {
            // The overlay serves several surfaces, so it is told which one's switcher was clicked
            // along with the target's index.
            if (isLive())
                m_overlay->chooseTarget(*this, index);
        });
    }
    m_targetSwitcher->hide();
    return m_targetSwitcher;
}

// Creates the switcher if needed, because the size comes from its laid-out, translated buttons;
// hence the method is not const.
QSize CaptureSelectionSurface::switcherSizeHint()
{
    return targetSwitcher()->sizeHint();
}

// Written by refreshControls() and empty whenever this surface does not show the switcher.
QString CaptureSelectionSurface::switcherWindowId() const
{
    return m_switcherWindowId;
}

// Carries the overlay's state into the child widgets. On a surface that is not live both
// rectangles are left null, so both widgets are hidden. The overlay is read before any check, so
// it has to exist when this is called.
void CaptureSelectionSurface::refreshControls()
{
    const CaptureSelectionState& s = m_overlay->state();
    const bool live = isLive();
    const QRectF screenArea(m_screenGeometry);
    const QRectF local(rect());

    // Each widget shows on the one screen that holds its centre.
    const QRectF switcher = live ? m_overlay->targetSwitcherRect() : QRectF();
    // The null test is needed besides the centre test: a null rectangle has its centre at (0, 0),
    // which lies on a screen placed at the origin.
    if (!switcher.isNull() && screenArea.contains(switcher.center())) {
        // Global coordinates become local ones: with a 1920 wide surface on a screen starting at x
        // 1920, a switcher at global x 2400 goes to local x 480. The aligned rectangle rounds
        // outwards, so fractions cut nothing off.
        targetSwitcher()->setGeometry(mapRect(switcher, screenArea, local).toAlignedRect());
        m_switcherWindowId = s.hoveredWindowId;
        // When the chosen target is not available here, the window button is marked instead. The
        // target in the state stays as it is.
        const int checked = m_overlay->isTargetAvailable(s.target) ? int(s.target) : int(SelectionTarget::Window);
        for (int i = 0; i < m_targetButtons.size(); ++i) {
            QPushButton* button = m_targetButtons.at(i);
            button->setChecked(i == checked);
            button->setEnabled(!s.interactionSuspended && s.surfacesExposed
                               && m_overlay->isTargetAvailable(SelectionTarget(i)));
        }
        m_targetSwitcher->show();
        m_targetSwitcher->raise();
    } else {
        m_switcherWindowId.clear();
        // Tests the pointer instead of calling targetSwitcher(), which would build the widget just
        // to hide it.
        if (m_targetSwitcher)
            m_targetSwitcher->hide();
    }

    const QRectF panel = live && s.selectionPending ? m_overlay->confirmationPanelRect() : QRectF();
    const bool panelVisible = !panel.isNull() && screenArea.contains(panel.center());
    const QRect panelGeometry = panelVisible ? mapRect(panel, screenArea, local).toAlignedRect() : QRect();
    // Has to run before the early return below, since the pointer shape also changes on surfaces
    // that show no panel.
    refreshPointerShape();
    // The tooltip was placed around the panel's old position, so a move makes it wrong. The
    // comparison must come before setGeometry() below, after which the old geometry is lost.
    if (!panelVisible || s.interactionSuspended || s.pointerPressed
        || (m_confirmationPanel && m_confirmationPanel->geometry() != panelGeometry))
        hideButtonTooltip();
    if (!panelVisible) {
        if (m_confirmationPanel)
            m_confirmationPanel->hide();
        return;
    }
    // This call also guarantees that the size label and the buttons used below exist.
    confirmationPanel()->setGeometry(panelGeometry);
    const QSize pixels = m_overlay->selectedPixelSize();
    m_sizeLabel->setText(translated(QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "%1 × %2 Pixel"))
                             .arg(pixels.width())
                             .arg(pixels.height()));
    for (int kind = 0; kind < m_panelButtons.size(); ++kind) {
        QPushButton* button = m_panelButtons.at(kind);
        bool enabled = !s.interactionSuspended;
        if (kind == int(ConfirmationIconKind::ManualScroll)) {
            // Without manual scrolling the button leaves the row and the others may widen. The
            // video button, by contrast, stays in place and is disabled.
            button->setVisible(s.manualScrollAvailable);
            enabled = enabled && s.manualScrollAvailable;
        } else if (kind == int(ConfirmationIconKind::Video)) {
            enabled = enabled && s.videoAvailable;
            if (s.videoAvailable)
                button->setToolTip(translated(kPanelButtons[kind].text));
            else if (!s.videoUnavailableReason.isEmpty())
                button->setToolTip(s.videoUnavailableReason);
            else
                button->setToolTip(translated(QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface",
                                                                  "Videoaufnahme ist nicht verfügbar")));
        } else if (kind == int(ConfirmationIconKind::Cancel)) {
            enabled = true; // cancelling works even while suspended
        }
        button->setEnabled(enabled);
    }
    m_confirmationPanel->show();
    m_confirmationPanel->raise();
}

// Maps the overlay's handle index to a shape. Opposite handles differ by four and share one: 0 and
// 4 take one diagonal, 2 and 6 the other, 1 and 5 the vertical, 3 and 7 the horizontal; 8 means
// moving. Without a pending selection the pointer stays blank.
void CaptureSelectionSurface::refreshPointerShape()
{
    const CaptureSelectionState& s = m_overlay->state();
    Qt::CursorShape shape = Qt::BlankCursor;
    if (s.selectionPending) {
        // An unknown pointer position counts as -1, no handle, and ends at the arrow.
        switch (s.cursorKnown ? m_overlay->handleAt(s.cursorPosition) : -1) {
        case 8:
            shape = Qt::SizeAllCursor;
            break;
        case 0:
        case 4:
            shape = Qt::SizeFDiagCursor;
            break;
        case 2:
        case 6:
            shape = Qt::SizeBDiagCursor;
            break;
        case 1:
        case 5:
            shape = Qt::SizeVerCursor;
            break;
        case 3:
        case 7:
            shape = Qt::SizeHorCursor;
            break;
        default:
            shape = Qt::ArrowCursor;
            break;
        }
    }
    // This runs before every repaint, so the cursor is set just when its shape differs.
    if (cursor().shape() != shape)
        setCursor(shape);
}

// Changing the interval of a countdown that is already running starts it over with the new delay.
void CaptureSelectionSurface::setButtonTooltipDelay(int milliseconds)
{
    m_tooltipTimer->setInterval(milliseconds);
}

// Watches the buttons of both widgets and the panel itself, for which button is null. Apart from a
// button's tooltip event, everything is passed on, so clicks and hover effects work as usual.
bool CaptureSelectionSurface::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QPushButton*>(watched);
    switch (event->type()) {
    case QEvent::ToolTip:
        if (button) {
            event->accept(); // Qt's own tooltip never shows over the frozen desktop
            return true;
        }
        break;
    case QEvent::Enter:
        if (button) {
            // Has to come before the assignment, because it clears m_tooltipButton.
            hideButtonTooltip();
            m_tooltipButton = button;
            m_tooltipTimer->start();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::EnabledChange:
        // This forgets the button too, so after a press the tooltip does not come back until the
        // pointer enters a button again.
        hideButtonTooltip();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Stops the countdown, hides the label and forgets the button, so a pending timeout cannot bring
// up a stale tooltip. It may be called at any time, even before the label exists.
void CaptureSelectionSurface::hideButtonTooltip()
{
    m_tooltipTimer->stop();
    if (m_tooltipLabel)
        m_tooltipLabel->hide();
    m_tooltipButton = nullptr;
}

// Runs when the pointer has rested on a button for the delay. The state may have changed
// meanwhile, so everything is checked again: the surface is live, interaction is not suspended and
// the button still exists, is visible and is enabled.
void CaptureSelectionSurface::showButtonTooltip()
{
    QPushButton* button = m_tooltipButton;
    // The switcher's tooltips may show without a pending selection, the panel's may not. This also
    // decides which container the tooltip has to avoid.
    const bool inSwitcher = button && m_targetSwitcher && m_targetSwitcher->isAncestorOf(button);
    if (!isLive() || !(m_overlay->state().selectionPending || inSwitcher) || m_overlay->state().interactionSuspended)
        return;
    if (!button || !button->isVisible() || !button->isEnabled())
        return;
    if (!m_tooltipLabel) {
        m_tooltipLabel = new QLabel(this);
        m_tooltipLabel->setObjectName(QStringLiteral("captureSelectionTooltip"));
        // The label must not catch the mouse, or it would take presses and moves meant for the
        // surface.
        m_tooltipLabel->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        m_tooltipLabel->setFocusPolicy(Qt::NoFocus);
        m_tooltipLabel->setTextFormat(Qt::PlainText);
        m_tooltipLabel->setStyleSheet(QLatin1String(kTooltipStyle));
        m_tooltipLabel->hide();
    }
    m_tooltipLabel->setText(button->toolTip());
    // The size is measured right after this, so text and adjustment come first.
    m_tooltipLabel->adjustSize();
    const QSizeF size(m_tooltipLabel->size());
    const QRectF area = QRectF(rect()).adjusted(kTooltipAreaMargin, kTooltipAreaMargin, -kTooltipAreaMargin,
                                                -kTooltipAreaMargin);
    // A tooltip larger than the usable area fits at no place, so none is shown.
    if (size.width() > area.width() || size.height() > area.height())
        return;

    // Widened by 7 on each side. A place beside it, a further gap of 7 away, is therefore 14 from
    // the selection itself; a corner place, 1 away, is 8 from it.
    const QRectF selection = toLocal(m_overlay->state().selectionRect)
                                 .adjusted(-kTooltipGap, -kTooltipGap, kTooltipGap, kTooltipGap);
    const QRectF owner(inSwitcher ? m_targetSwitcher->geometry() : confirmationPanel()->geometry());
    const QRectF anchor(QPointF(button->mapTo(this, QPoint(0, 0))), QSizeF(button->size()));
    const double w = size.width();
    const double h = size.height();
    // Centred on the button, but held within the area: on a surface 1920 wide a tooltip of 200 may
    // start between 5 and 1715.
    const double x0 = clampUpperFirst(anchor.center().x() - w / 2, area.left(), area.right() - w);
    const double y0 = clampUpperFirst(anchor.center().y() - h / 2, area.top(), area.bottom() - h);
    const double gap = kTooltipGap;
    // Beside the buttons first, then beside the selection, then at its corners.
    const QPointF places[] = {
        {x0, owner.bottom() + gap},
        {x0, owner.top() - h - gap},
        {owner.right() + gap, y0},
        {owner.left() - w - gap, y0},
        {selection.right() + gap, y0},
        {selection.left() - w - gap, y0},
        {x0, selection.bottom() + gap},
        {x0, selection.top() - h - gap},
        {selection.right() + 1, owner.bottom() + gap},
        {selection.right() + 1, owner.top() - h - gap},
        {selection.left() - w - 1, owner.bottom() + gap},
        {selection.left() - w - 1, owner.top() - h - gap},
    };
    // The first place that lies inside the area and clear of both rectangles wins. With the
    // container's bottom at 1050, a height of 30 and the area ending at 1075, the place below
    // would reach 1087 and fails, so the one above is tried next. If none fits, the label stays
    // hidden.
    for (const QPointF& place : places) {
        const QRectF candidate(place, size);
        if (area.contains(candidate) && !candidate.intersects(selection) && !candidate.intersects(owner)) {
            m_tooltipLabel->move(int(std::lround(place.x())), int(std::lround(place.y())));
            m_tooltipLabel->raise();
            m_tooltipLabel->show();
            return;
        }
    }
}

} // namespace orvanthelix
