#pragma once

#include "capture/PanelPlacement.h"

#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QEnterEvent;
class QFrame;
class QLabel;
class QMenu;
class QScreen;
class QTimer;
class QToolButton;
class QVariantAnimation;

namespace orvanthelix {

// The program's launcher: a frameless tool window docked to one edge of one
// monitor. Collapsed it is a thin red tab; when the pointer enters it, or a
// notification arrives, it slides out into a body with the capture button
// and the tool buttons. It only emits requests: every button is a signal,
// and the owner feeds it with state (busy, suppressed, capabilities,
// blackbox) and with the placement callback that positions and shows the
// window. It keeps its docking position (edge, offset along the edge,
// monitor) in the settings, lets the user drag it to another edge or monitor
// by its handle, and offers a menu for edge, monitor, blackbox stop, hiding
// and quitting. The window is visible only after a placement the callback
// reported as done; every other path hides it. GUI thread only.
class CapturePanel : public QWidget {
    Q_OBJECT

public:
    // Positions the panel, keeping its current size, on that screen at that
    // edge and offset, and shows it on top without activating it: an empty
    // text when done, else a user-readable reason with the panel left
    // unshown. May process events.
    using PlacementHandler = std::function<QString(QWidget* panel, QScreen* screen, PanelEdge edge, double offset)>;

    // Builds the widgets and reads the stored position; it neither places
    // nor shows the window (the owner queues showAtEdge after wiring).
    explicit CapturePanel(QWidget* parent = nullptr);
    ~CapturePanel() override;

    // Takes the callback and places the panel once from the event loop.
    void setPlacementHandler(PlacementHandler handler);
    // Places and shows the panel, or hides it when it is disabled,
    // suppressed or cannot be placed (reporting why once).
    void showAtEdge();

    // The user's choice, kept in the settings.
    void setPanelEnabled(bool enabled);
    // Hidden for a while (a capture's selection or a game is up).
    void setSuppressed(bool suppressed);
    void setBusy(bool busy);
    void setBlackboxActive(bool active);
    void setColorPickAvailable(bool available);
    void setRegionToolsAvailable(bool available);
    // Rounded corners away from the docked edge (on by default); square ones
    // where the desktop does not compose translucent windows, whose clear
    // corners would show black.
    void setRoundedCorners(bool rounded);
    bool hasRoundedCorners() const { return m_roundedCorners; }
    // Slides the panel out with the text for a while; nothing when the text
    // is empty or the panel is disabled or suppressed.
    void showNotification(const QString& text);
    // How long a notification stays (2400 ms unless set).
    void setNotificationDuration(int milliseconds);

    PanelEdge dockEdge() const;
    double dockOffset() const;
    // Empty for the primary screen.
    QString dockScreenName() const;
    bool isPanelEnabled() const;
    bool isOperational() const;
    bool isExpanded() const;
    // The panel's rectangle at its last successful placement, where handle
    // drags start from; null before one and on a screen too small for it.
    QRect placedGeometry() const;

Q_SIGNALS:
    void captureRequested();
    void colorPickRequested();
    void measureRequested();
    void directOcrRequested();
    void gamingRequested();
    void stopBlackboxRequested();
    void editorRequested();
    void archiveRequested();
    void quitRequested();
    void operationalChanged(bool operational);
    void enabledChanged(bool enabled);
    void presentationError(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Construction.
    QToolButton* addButton(const char* name, const QSize& size, const QSize& iconSize, const QString& text,
                           const QString& toolTip);
    void readSettings();
    void refreshButtons();
    // Ends what only a shown panel has: a notification, a pending collapse,
    // a handle drag and the menu.
    void endTransientState();

    // Placement.
    void schedulePlacement();
    QScreen* targetScreen() const;
    void setPlacement(int edge, double offset, const QString& screenName);
    // Records the state and emits operationalChanged when it changes.
    void setOperational(bool operational);
    void watchScreen(QScreen* screen);
    void handleScreenGeometryChange();

    // Sliding out and back.
    void setExpanded(bool expanded);
    void snapExpanded(bool expanded);
    void updatePanelSize();
    QPoint slideOffset() const;
    bool collapseAllowed() const;
    bool pointerOverPanel() const;
    // Starts the collapse timer when nothing holds the panel open.
    void collapseWhenLeft();
    void collapseTimedOut();
    void finishNotification();
    void finishReveal();

    // Handle drags and the menu.
    bool handleDragEvent(QEvent* event);
    QPointF dragPoint(const QPointF& handlePosition) const;
    void dropAt(const QPointF& point);
    void showPanelMenu();

    // Looks.
    void applyPanelStyle();

    PlacementHandler m_placementHandler;
    PanelEdge m_edge = PanelEdge::Top;
    double m_offset = 0.5;
    QString m_screenName;
    bool m_enabled = true;
    bool m_operational = false;
    bool m_suppressed = false;
    bool m_expanded = false;
    bool m_roundedCorners = true;
    bool m_animating = false;
    double m_revealProgress = 0;
    bool m_blackboxActive = false;
    bool m_colorPickAvailable = false;
    bool m_regionToolsAvailable = false;
    bool m_busy = false;
    bool m_dragging = false;
    bool m_dragMoved = false;
    bool m_menuOpen = false;
    bool m_placementPending = false;
    quint64 m_generation = 0; // bumped by every change that makes a running placement stale
    QString m_lastPresentationError;
    QRect m_placedGeometry;
    QRect m_dragStartGeometry;
    QPointF m_pressPoint;
    QPointF m_grabOffset; // the press point less the panel's centre
    QPointer<QMenu> m_menu;

    QWidget* m_body = nullptr;
    QToolButton* m_handle = nullptr;
    QToolButton* m_capture = nullptr;
    QToolButton* m_options = nullptr;
    QToolButton* m_editor = nullptr;
    QToolButton* m_colorPick = nullptr;
    QToolButton* m_measure = nullptr;
    QToolButton* m_directOcr = nullptr;
    QToolButton* m_gaming = nullptr;
    QToolButton* m_archive = nullptr;
    QLabel* m_label = nullptr;
    QFrame* m_divider = nullptr;
    QLabel* m_notificationLabel = nullptr;
    // A child named "capturePanelCollapseTimer", so tests can shorten it.
    QTimer* m_collapseTimer = nullptr;
    QTimer* m_notificationTimer = nullptr;
    // "capturePanelRevealAnimation": 0 collapsed, 1 expanded.
    QVariantAnimation* m_revealAnimation = nullptr;
};

} // namespace orvanthelix
