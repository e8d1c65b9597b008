// Capture panel: construction, the stored position, the owner's inputs and
// what they enable, and turning the panel on and off.

#include "capture/CapturePanel.h"

#include "app/SettingsKeys.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvanthelix {
namespace {

// Single-shot delay handed to the collapse timer, so a pointer that slips off the panel for less
// than this does not fold it away.
constexpr int kCollapseDelayMs = 350;
constexpr int kNotificationMs = 2400;

} // namespace

// The order matters. m_body comes first because addButton() parents each button to it. The
// buttons, label and timers exist before readSettings(), and refreshButtons(), applyPanelStyle()
// and updatePanelSize() run last, once the widgets are built and the stored edge is known. The
// window is not shown here.
CapturePanel::CapturePanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("capturePanel"));
    setWindowTitle(tr("Orvanthelix Aufnahmepanel"));
    setAttribute(Qt::WA_TranslucentBackground, true);
    // Qt shows tooltips only in active windows by default. This window is shown without being
    // activated, so its buttons would have no tooltips without this attribute.
    setAttribute(Qt::WA_AlwaysShowToolTips, true);
    setAttribute(Qt::WA_MouseTracking, true);
    setFocusPolicy(Qt::NoFocus);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("capturePanelBody"));
    // The handle has no text, so addButton() gives it an empty accessible name; the next line
    // supplies one for screen readers.
    m_handle = addButton("capturePanelHandle", QSize(28, 32), QSize(24, 24), QString(),
                         tr("Zum gewünschten Rand ziehen und loslassen"));
    m_handle->setAccessibleName(tr("Panel verschieben"));
    m_handle->setCursor(Qt::SizeAllCursor);
    m_handle->setMouseTracking(true);
    // Mouse events of the handle go through eventFilter() before the button sees them, which is
    // how a drag starts.
    m_handle->installEventFilter(this);
    m_capture = addButton("capturePanelCapture", QSize(80, 80), QSize(34, 34), tr("Aufnehmen"),
                          tr("Ein Fenster oder einen Bereich auswählen und die Aufnahme bestätigen."));
    m_options = addButton("capturePanelOptions", QSize(28, 32), QSize(24, 24), tr("Panel-Optionen"),
                          tr("Bildschirmrand und Monitor für das Aufnahmepanel wählen."));
    m_editor = addButton("capturePanelEditor", QSize(44, 44), QSize(28, 28), tr("Editor anzeigen"),
                         tr("Editor öffnen"));
    // The tooltip is left empty because refreshButtons() sets it according to whether colour
    // picking is available, and the constructor calls that before it ends.
    m_colorPick = addButton("capturePanelColorPick", QSize(44, 44), QSize(28, 28), tr("Farbe auswählen"), QString());
    m_measure = addButton("capturePanelMeasure", QSize(44, 44), QSize(28, 28), tr("Bereich messen"),
                          tr("Bereich messen"));
    m_directOcr = addButton("capturePanelDirectOcr", QSize(44, 44), QSize(28, 28), tr("Text direkt erkennen"),
                            tr("Text kopieren"));
    m_gaming = addButton("capturePanelGaming", QSize(44, 44), QSize(28, 28), tr("Gaming-Modus"),
                         tr("Gaming-Aufnahme einrichten"));
    // Hidden and in no layout; a click still asks for the archive.
    m_archive = new QToolButton(m_body);
    m_archive->setObjectName(QStringLiteral("capturePanelArchive"));
    m_archive->hide();

    connect(m_capture, &QToolButton::clicked, this, &CapturePanel::captureRequested);
    connect(m_options, &QToolButton::clicked, this, &CapturePanel::showPanelMenu);
    connect(m_editor, &QToolButton::clicked, this, &CapturePanel::editorRequested);
    connect(m_colorPick, &QToolButton::clicked, this, &CapturePanel::colorPickRequested);
    connect(m_measure, &QToolButton::clicked, this, &CapturePanel::measureRequested);
    connect(m_directOcr, &QToolButton::clicked, this, &CapturePanel::directOcrRequested);
    connect(m_gaming, &QToolButton::clicked, this, &CapturePanel::gamingRequested);
    connect(m_archive, &QToolButton::clicked, this, &CapturePanel::archiveRequested);

    m_label = new QLabel(tr("Aufnehmen"), m_body);
    m_label->setObjectName(QStringLiteral("capturePanelLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFixedHeight(20);
    m_divider = new QFrame(m_body);
    m_divider->setObjectName(QStringLiteral("capturePanelDivider"));
    m_divider->setFixedHeight(1);
    m_notificationLabel = new QLabel(m_body);
    m_notificationLabel->setObjectName(QStringLiteral("capturePanelNotification"));
    // The messages may quote other programs' names: never rich text.
    m_notificationLabel->setTextFormat(Qt::PlainText);
    m_notificationLabel->setWordWrap(true);
    m_notificationLabel->setAlignment(Qt::AlignCenter);
    // Equal to the tool row below: five buttons of 44 plus four gaps of 8 give 220 + 32 = 252. A
    // long message therefore wraps and makes the body taller instead of wider. Change this
    // together with the button size, count or spacing.
    m_notificationLabel->setFixedWidth(252);
    m_notificationLabel->hide();

    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    // The handle and the options button are both 28 wide and the stretches on either side are
    // equal, so the capture button sits in the middle of the row.
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    top->addWidget(m_handle, 0, Qt::AlignTop);
    top->addStretch();
    top->addWidget(m_capture);
    top->addStretch();
    top->addWidget(m_options, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addWidget(m_label);
    column->addWidget(m_divider);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(8);
    for (QToolButton* tool : {m_editor, m_colorPick, m_measure, m_directOcr, m_gaming})
        tools->addWidget(tool);
    column->addLayout(tools);
    column->addWidget(m_notificationLabel);

    m_collapseTimer = new QTimer(this);
    m_collapseTimer->setObjectName(QStringLiteral("capturePanelCollapseTimer"));
    m_collapseTimer->setSingleShot(true);
    m_collapseTimer->setInterval(kCollapseDelayMs);
    connect(m_collapseTimer, &QTimer::timeout, this, &CapturePanel::collapseTimedOut);
    m_notificationTimer = new QTimer(this);
    m_notificationTimer->setSingleShot(true);
    m_notificationTimer->setInterval(kNotificationMs);
    connect(m_notificationTimer, &QTimer::timeout, this, &CapturePanel::finishNotification);
    m_revealAnimation = new QVariantAnimation(this);
    m_revealAnimation->setObjectName(QStringLiteral("capturePanelRevealAnimation"));
    m_revealAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    // Runs for each animation step. The progress is stored before the body is moved and the
    // repaint requested, so both work with the new value. A value that arrives while the panel is
    // neither expanded nor animating leaves the body where it is.
    connect(m_revealAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_revealProgress = value.toDouble();
        if (m_expanded || m_animating)
            m_body->move(slideOffset());
        update();
    });
    connect(m_revealAnimation, &QVariantAnimation::finished, this, &CapturePanel::finishReveal);

    readSettings();
    // Screens already connected are registered here; one plugged in later is registered by the
    // screenAdded handler below.
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    // The new screen may be the one named in the settings, so the panel is placed again after the
    // screen is being watched.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        schedulePlacement();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen*) { handleScreenGeometryChange(); });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen*) { schedulePlacement(); });

    refreshButtons();
    applyPanelStyle();
    updatePanelSize();
}

// Nothing is freed by hand: the widgets, timers, animation and menu are children of the panel or
// of its body, and Qt deletes them with it.
CapturePanel::~CapturePanel() = default;

// Needs m_body to exist. The text is not drawn, because the style is icon only, but it serves as
// the accessible name. With no focus policy, a click does not take keyboard focus.
QToolButton* CapturePanel::addButton(const char* name, const QSize& size, const QSize& iconSize, const QString& text,
                                     const QString& toolTip)
{
    auto* button = new QToolButton(m_body);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setAccessibleName(text);
    button->setToolTip(toolTip);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFixedSize(size);
    button->setIconSize(iconSize);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Each value is checked by itself, so one bad entry does not discard the others. A rejected value
// leaves the member's initial one in place: top edge, offset 0.5, primary screen.
void CapturePanel::readSettings()
{
    const QSettings settings;
    m_enabled = readBoolSetting(settings, settingKeys::capturePanelEnabled);
    bool ok = false;
    const int edge = settings.value(settingKeys::capturePanelEdge).toInt(&ok);
    if (ok && isValidPanelEdge(edge))
        m_edge = PanelEdge(edge);
    const double offset = settings.value(settingKeys::capturePanelOffset).toDouble(&ok);
    if (ok && isValidPanelOffset(offset))
        m_offset = offset;
    const QString screenName = settings.value(settingKeys::capturePanelScreen).toString();
    if (isValidPanelScreenName(screenName))
        m_screenName = screenName;
}

// Works out the button states afresh from m_busy and the two availability flags, so the setters
// can be called in any order. Handle, options, editor and gaming button are not touched and stay
// usable while busy. The colour tooltip depends on availability alone: a busy panel does not claim
// that the function is missing.
void CapturePanel::refreshButtons()
{
    m_capture->setEnabled(!m_busy);
    m_archive->setEnabled(!m_busy);
    m_colorPick->setEnabled(m_colorPickAvailable && !m_busy);
    m_measure->setEnabled(m_regionToolsAvailable && !m_busy);
    m_directOcr->setEnabled(m_regionToolsAvailable && !m_busy);
    m_colorPick->setToolTip(m_colorPickAvailable ? tr("Farbe kopieren")
                                                 : tr("Farbauswahl ist auf dieser Sitzung nicht verfügbar."));
}

void CapturePanel::setBusy(bool busy)
{
    m_busy = busy;
    refreshButtons();
}

void CapturePanel::setColorPickAvailable(bool available)
{
    m_colorPickAvailable = available;
    refreshButtons();
}

void CapturePanel::setRegionToolsAvailable(bool available)
{
    m_regionToolsAvailable = available;
    refreshButtons();
}

// The flag is also read by showPanelMenu() when it builds the menu, so a menu that is already open
// keeps the entries it has.
void CapturePanel::setBlackboxActive(bool active)
{
    m_blackboxActive = active;
    m_options->setToolTip(active ? tr("Panel-Optionen · Blackbox aktiv") : tr("Panel-Optionen"));
}

// An unchanged value returns early, without a settings write or a signal. Otherwise the choice is
// stored before the panel is shown or hidden, so it is kept even when placing the panel fails.
void CapturePanel::setPanelEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // A placement may process events and so still be running when this is called; the new number
    // marks it as out of date.
    ++m_generation;
    QSettings().setValue(settingKeys::capturePanelEnabled, enabled);
    // Placing the panel can process events, and closing the menu runs signal handlers. Either may
    // delete the panel, so the guard is checked before members are used again or the signal is
    // sent.
    const QPointer<CapturePanel> guard(this);
    if (enabled) {
        showAtEdge();
    } else {
        endTransientState();
        if (!guard)
            return;
        // The panel snaps back without an animation before it is hidden, so it does not come back
        // half open. The operational state is reported after the window is gone, and
        // enabledChanged follows last.
        snapExpanded(false);
        hide();
        setOperational(false);
    }
    if (guard)
        Q_EMIT enabledChanged(enabled);
}

// Temporary, unlike setPanelEnabled(): neither the settings nor m_enabled change, and no
// enabledChanged is sent, so the user's choice still holds when the suppression ends.
void CapturePanel::setSuppressed(bool suppressed)
{
    if (suppressed == m_suppressed)
        return;
    ++m_generation;
    m_suppressed = suppressed;
    // Lifting the suppression only asks for a placement; the window is not shown directly, because
    // it may be disabled or have no usable screen by then.
    if (!suppressed) {
        schedulePlacement();
        return;
    }
    endTransientState();
    snapExpanded(false);
    hide();
}

// Clearing m_dragging makes handleDragEvent() ignore the moves and the release that may still
// follow, so an interrupted drag does not dock the panel elsewhere. Closing the menu runs the
// aboutToHide handler set in showPanelMenu(), which clears m_menuOpen and calls
// collapseWhenLeft().
void CapturePanel::endTransientState()
{
    m_notificationTimer->stop();
    m_notificationLabel->hide();
    m_collapseTimer->stop();
    m_dragging = false;
    if (m_menu)
        m_menu->close();
}

// When a notification is showing, Qt restarts its running timer with the new interval, so the full
// new duration counts from this call.
void CapturePanel::setNotificationDuration(int milliseconds)
{
    m_notificationTimer->setInterval(milliseconds);
}

PanelEdge CapturePanel::dockEdge() const
{
    return m_edge;
}

// Position of the panel's centre along the docked edge as a fraction of the screen's width or
// height, the way dropAt() computes it: 0.5 is the middle.
double CapturePanel::dockOffset() const
{
    return m_offset;
}

QString CapturePanel::dockScreenName() const
{
    return m_screenName;
}

bool CapturePanel::isPanelEnabled() const
{
    return m_enabled;
}

bool CapturePanel::isOperational() const
{
    return m_operational;
}

bool CapturePanel::isExpanded() const
{
    return m_expanded;
}

QRect CapturePanel::placedGeometry() const
{
    return m_placedGeometry;
}

} // namespace orvanthelix
