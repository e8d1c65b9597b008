// Capture panel: its looks. The tab or body background, the style sheets
// for a light or a dark palette, and the buttons' icons; all of it follows
// from the docked edge, the slide and the palette.

#include "capture/CapturePanel.h"

#include "app/Theme.h"
#include "capture/CapturePanelIcons.h"

#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <utility>

namespace orvanthelix {
namespace {

const QColor kDarkText(0xe8, 0xed, 0xf4);
const QColor kDarkOutline(0x46, 0x50, 0x5e);
const QColor kLightOutline(0xc7, 0xcd, 0xd6);
const QColor kTabFill(0xe5, 0x33, 0x49);

// One multi-argument arg() call fills all the markers, so %2, used three times, gets the same
// value everywhere. The id selectors outrank the plain hover, pressed and disabled rules, which
// keeps the handle transparent in those states; the options button gets its own hover fill, %7.
// Renumbering a marker means changing both argument lists in applyPanelStyle.
constexpr char kBodyTemplate[]
    = "QToolButton {background:%1;color:%2;border:none;border-radius:9px;}"
      "QToolButton:hover {background:%3;} QToolButton:pressed {background:%4;}"
      "QToolButton:disabled {background:%5;color:%6;}"
      "QToolButton#capturePanelHandle, QToolButton#capturePanelOptions {background:transparent;}"
      "QToolButton#capturePanelOptions:hover {background:%7;}"
      "QLabel#capturePanelLabel {color:%2;font-size:15px;background:transparent;}"
      "QFrame#capturePanelDivider {background:%8;border:none;}"
      "QLabel#capturePanelNotification {color:%2;background:%9;border-radius:6px;padding:6px;}";
// The markers count from %1 again, so this text must be filled before it is joined to the body
// sheet.
constexpr char kLightTemplate[]
    = "QToolButton#capturePanelOptions:pressed {background:%1;}"
      "QToolTip {background-color:%2;color:%3;border:1px solid %4;border-radius:6px;padding:7px 10px;}";
// Only the disabled colour depends on the palette; %1 gives it to both the fill and the border.
constexpr char kCaptureTemplate[]
    = "QToolButton {background:#e53349;border:1px solid #d4293e;border-radius:40px;}"
      "QToolButton:hover {background:#f04459;} QToolButton:pressed {background:#c9253a;}"
      "QToolButton:disabled {background:%1;border-color:%1;}";

QString hex(const QColor& color)
{
    // name() yields #rrggbb without the alpha part, so kDarkText becomes "#e8edf4".
    return color.name();
}

// The normal pixmap, and one for the disabled mode when a colour is given
// (else the style derives the disabled look).
QIcon buttonIcon(PanelIcon kind, const QColor& normal, const QColor& disabled)
{
    QIcon icon(panelIcon(kind, normal));
    if (disabled.isValid())
        icon.addPixmap(panelIcon(kind, disabled), QIcon::Disabled, QIcon::Off);
    return icon;
}

} // namespace

// Rebuilds both style sheets and the eight button icons from the current palette. A dark palette
// only selects the branch, whose colours are constants; the light branch mixes palette roles with
// constants. The body and all the buttons must exist before the first call.
void CapturePanel::applyPanelStyle()
{
    const QPalette& colors = palette();
    const bool dark = isDarkPalette(colors);
    // The colour groups are named outright, so the colours do not shift when the window gains or
    // loses focus.
    const QColor text = colors.color(QPalette::Active, QPalette::WindowText);
    const QColor disabledText = colors.color(QPalette::Disabled, QPalette::WindowText);
    QString body = dark ? QString::fromLatin1(kBodyTemplate)
                              .arg(QStringLiteral("#272e38"), hex(kDarkText), QStringLiteral("#394552"),
                                   QStringLiteral("#465b6c"), QStringLiteral("#222831"), hex(kDarkText),
                                   QStringLiteral("#303944"), hex(kDarkOutline), QStringLiteral("#303e4c"))
                        : QString::fromLatin1(kBodyTemplate)
                              .arg(hex(colors.color(QPalette::Active, QPalette::Window)), hex(text),
                                   QStringLiteral("#e8eeff"), QStringLiteral("#dbe6ff"),
                                   hex(colors.color(QPalette::Active, QPalette::AlternateBase)), hex(disabledText),
                                   QStringLiteral("#e8eeff"), hex(kLightOutline), QStringLiteral("#e8eeff"));
    if (!dark) {
        body += QString::fromLatin1(kLightTemplate)
                    .arg(QStringLiteral("#dbe6ff"), hex(colors.color(QPalette::Active, QPalette::Base)), hex(text),
                         hex(kLightOutline));
    }
    m_body->setStyleSheet(body);
    // A widget's own sheet wins over an inherited one, so the general QToolButton rules cannot
    // replace the red here.
    m_capture->setStyleSheet(
        QString::fromLatin1(kCaptureTemplate).arg(dark ? QStringLiteral("#87535d") : QStringLiteral("#efd2d6")));

    const QColor toolColor = dark ? kDarkText : text;
    // An invalid colour makes buttonIcon leave the disabled look to the style.
    const QColor toolDisabled = dark ? QColor() : disabledText;
    m_handle->setIcon(buttonIcon(PanelIcon::Grip, dark ? QColor(0x98, 0xa6, 0xb3) : text, toolDisabled));
    // The camera lies on red in either palette, so it is white in a light one instead of taking
    // the text colour.
    m_capture->setIcon(buttonIcon(PanelIcon::Camera, dark ? kDarkText : QColor(Qt::white),
                                  dark ? QColor() : QColor(0x92, 0x50, 0x5c)));
    m_editor->setIcon(buttonIcon(PanelIcon::Editor, toolColor, toolDisabled));
    m_options->setIcon(buttonIcon(PanelIcon::VerticalDots, toolColor, toolDisabled));
    m_colorPick->setIcon(buttonIcon(PanelIcon::Pipette, toolColor, toolDisabled));
    m_measure->setIcon(buttonIcon(PanelIcon::MeasuringFrame, toolColor, toolDisabled));
    m_directOcr->setIcon(buttonIcon(PanelIcon::TextFrame, toolColor, toolDisabled));
    m_gaming->setIcon(buttonIcon(PanelIcon::Gamepad, toolColor, toolDisabled));
    // The background comes from paintEvent and not from the sheets, so it needs its own repaint.
    update();
}

void CapturePanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyPanelStyle();
}

void CapturePanel::setRoundedCorners(bool rounded)
{
    // exchange() stores the new value and returns the old one, so setting the same value again
    // causes no repaint.
    if (std::exchange(m_roundedCorners, rounded) != rounded)
        update();
}

void CapturePanel::paintEvent(QPaintEvent*)
{
    const bool dark = isDarkPalette(palette());
    // A collapsing body has m_expanded false already; m_animating keeps it painted as a body until
    // the slide ends.
    const bool body = m_expanded || m_animating;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Only the body in a light palette gets the light outline; the tab has the dark one in both
    // palettes.
    painter.setPen(QPen(body && !dark ? kLightOutline : kDarkOutline, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(body ? (dark ? QColor(0x19, 0x1d, 0x25) : palette().color(QPalette::Active, QPalette::Base))
                          : kTabFill);
    const double radius = !m_roundedCorners ? 0 : body ? 16 : 4;
    if (body)
        painter.translate(slideOffset()); // the background slides with the body

    // Square corners on the docked side, rounded ones away from it; the
    // body reaches 1 past the docked edge so no outline shows there.
    QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A strip as deep as the corner radius that squares off the two docked corners. For a rounded
    // 276 x 200 body at the top edge, shape runs from (0.5, -0.5) with size 275 x 200, and the
    // strip is its upper 275 x 16.
    QRectF docked;
    switch (m_edge) {
    case PanelEdge::Top:
        shape.setTop(shape.top() - (body ? 1 : 0));
        docked = QRectF(shape.left(), shape.top(), shape.width(), radius);
        break;
    case PanelEdge::Bottom:
        shape.setBottom(shape.bottom() + (body ? 1 : 0));
        docked = QRectF(shape.left(), shape.bottom() - radius, shape.width(), radius);
        break;
    case PanelEdge::Left:
        shape.setLeft(shape.left() - (body ? 1 : 0));
        docked = QRectF(shape.left(), shape.top(), radius, shape.height());
        break;
    case PanelEdge::Right:
        shape.setRight(shape.right() + (body ? 1 : 0));
        docked = QRectF(shape.right() - radius, shape.top(), radius, shape.height());
        break;
    }
    if (m_roundedCorners) {
        QPainterPath rounded;
        rounded.addRoundedRect(shape, radius, radius);
        QPainterPath square;
        square.addRect(docked);
        // Merged into one outline first; drawn separately, the strip would leave its inner edge as
        // a line across the panel.
        painter.drawPath(rounded.united(square));
    } else {
        // On the pixel grid, so that no edge pixel is left part clear.
        const QPainter::RenderHints hints = painter.renderHints();
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Without antialiasing, a pen 1 wide puts the right and bottom lines just beyond the
        // rectangle's size, so a 276 x 200 panel needs a 275 x 199 box to keep them inside.
        QRect box = rect().adjusted(0, 0, -1, -1);
        // Pushes the docked line out of the widget, where it is clipped, as the shift of shape
        // does for rounded corners.
        if (body) {
            if (m_edge == PanelEdge::Top)
                box.setTop(box.top() - 1);
            else if (m_edge == PanelEdge::Bottom)
                box.setBottom(box.bottom() + 1);
            else if (m_edge == PanelEdge::Left)
                box.setLeft(box.left() - 1);
            else
                box.setRight(box.right() + 1);
        }
        painter.drawRect(box);
        // Antialiasing comes back for the round caps of the grip line.
        painter.setRenderHints(hints);
    }

    if (!body) {
        // The grip line along the tab.
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        // An 80 x 10 tab gives w = 40 and h = 5, so the line runs from (28, 5) to (52, 5).
        const int w = width() / 2;
        const int h = height() / 2;
        if (width() > height())
            painter.drawLine(QPointF(w - 12, h), QPointF(w + 12, h));
        else
            painter.drawLine(QPointF(w, h - 12), QPointF(w, h + 12));
    }
}

} // namespace orvanthelix
