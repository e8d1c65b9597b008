/*
 * Stands in for a working backend so that callers can use the areas without null checks on the
 * backend's accessors. One object plays both parts: it is the Backend and, through private
 * inheritance, also the areas that its accessors return. Outside code therefore reaches the area
 * methods only through those references. Apart from the two strings and the clock it holds no
 * state, so no order of calls is needed.
 */
#pragma once

#include "platform/os/Backend.h"

namespace orvanthelix::os {

// A backend that cannot reach its desktop (not built in, no connection, a
// script that failed to load): it says so, and every area answers as a
// system that has nothing and refuses every change.
class UnavailableBackend final : public Backend,
                                 private Monitors,
                                 private TopLevelWindows,
                                 private ScreenPixels,
                                 private MouseCursor,
                                 private Surfaces,
                                 private WindowFrames,
                                 private Hotkeys,
                                 private Autostart,
                                 private Accessibility,
                                 private InputWatch,
                                 private Credentials {
public:
    // The reason ends up inside a user-visible sentence, so it should be text that a user can
    // read.
    UnavailableBackend(QString name, QString reason);

    QString name() const override;
    bool isAvailable() const override;
    QString unavailableReason() const override;

    // Returns a reference to a base of this object, not to a separate one: it must not be deleted
    // and must not outlive the backend.
    Monitors& monitors() override;
    TopLevelWindows& windows() override;
    ScreenPixels& pixels() override;
    MouseCursor& cursor() override;
    Surfaces& surfaces() override;
    WindowFrames& windowFrames() override;
    Hotkeys& hotkeys() override;
    Autostart& autostart() override;
    // Clock is not among the bases, so this one refers to m_clock instead of this object.
    Clock& clock() override;
    Accessibility& accessibility() override;
    InputWatch& inputWatch() override;
    Credentials& credentials() override;

private:
    // These overrides are private, but virtual calls through the area interfaces still reach them.
    // Since one class implements all the areas, two areas that declare a method with the same name
    // and parameters would share a single override here; a new area method needs a check for that.
    QList<Monitor> connectedMonitors() const override;
    QList<DisplayDevice> displayDevices(const QString& deviceName) const override;
    QString display() const override;
    QList<quint64> topLevelWindows() const override;
    std::optional<WindowAttributes> windowAttributes(quint64 handle) const override;
    quint64 foregroundWindow() const override;
    QString executableBaseName(quint32 pid) const override;
    QImage grabPhysicalRect(const QRect& physical) const override;
    std::optional<QPoint> cursorPosition() const override;
    bool moveCursor(const QPoint& physical) override;
    std::optional<bool> cursorShowing() const override;
    bool keepAbove(quint64 window) override;
    bool bringToForeground(quint64 window) override;
    bool excludeFromCapture(quint64 window) override;
    bool isExcludedFromCapture(quint64 window) const override;
    bool makeClickThrough(quint64 window) override;
    bool setDarkDecoration(quint64 window, bool dark) override;
    bool compositingManagerRuns() const override;
    // Belongs to WindowFrames: whether single windows can be captured, not whether the backend as
    // a whole works.
    bool isSupported() const override;
    std::optional<QRect> windowRect(quint64 window) const override;
    std::unique_ptr<WindowFrameStream> openStream(quint64 window, bool withCursor) override;
    bool grab(const QList<Hotkey>& hotkeys) override;
    void release(const QList<int>& ids) override;
    void setPressHandler(const QList<int>& ids, std::function<void(int id)> handler) override;
    AutostartEntryRead readEntry() const override;
    bool writeEntry(const QByteArray& entry) override;
    bool removeEntry() override;
    AccessibilitySessionOpening openSession(int timeoutMs) override;
    AccessibleFocusWatchOpening watchFocus(int timeoutMs) override;
    std::unique_ptr<ButtonPressWatch> watchButtonPresses(std::function<void(const ButtonPress&)> handler) override;
    std::unique_ptr<KeyboardReader> readKeyboard() override;
    StoredSecret readSecret(const QString& target) override;
    SecretAnswer storeSecret(
        const QString& target, const QString& account, const QString& label, const QByteArray& secret) override;
    SecretAnswer removeSecret(const QString& target) override;
    // Not an override but the shared text for openSession() and watchFocus(), so that both fail
    // with the same words.
    QString accessibilityFailure() const;

    QString m_name;
    // Returned as it is by unavailableReason() and built into accessibilityFailure().
    QString m_reason;
    SteadyClock m_clock;
};

} // namespace orvanthelix::os
