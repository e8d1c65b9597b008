/*
 * Puts a widget on a given screen as an overlay, combining Qt's window attributes with calls on
 * the native window through the active backend. The click-through presenter checks its
 * preconditions, makes the native window transparent for input and then hands over to the general
 * presenter. Native handles are fetched anew after showing, because a handle read earlier may name
 * a window that has been replaced.
 */
#include "platform/windows/CaptureSurface.h"

#include "platform/os/ActiveBackend.h"

#include <QCoreApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace orvanthelix::windows {
namespace {

QString clickThroughFailedText()
{
    return QCoreApplication::translate("WindowsPlatform",
        "Die Aufnahmefläche konnte nicht eingabetransparent dargestellt werden.");
}

// Changing the flags of a shown window hides it, so only missing ones are set.
void addWindowFlag(QWidget* surface, Qt::WindowType flag)
{
    if (!surface->windowFlags().testFlag(flag))
        surface->setWindowFlag(flag, true);
}

} // namespace

quint64 surfaceHandle(QWidget* surface)
{
    // This call comes first because it creates a missing native window; before that,
    // windowHandle() may be null.
    const WId created = surface->winId();
    const QWindow* window = surface->windowHandle();
    return quint64(window ? window->winId() : created);
}

QString presentCaptureSurface(QWidget* surface, QScreen* screen, const QRect& geometry, bool activate,
                              bool excludeFromCapture)
{
    if (!surface || !screen || geometry.isEmpty())
        return QCoreApplication::translate("WindowsPlatform", "Die Aufnahmefläche ist nicht verfügbar.");

    // Written in both directions, so a surface once shown without the focus can take it on a later
    // call.
    surface->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    addWindowFlag(surface, Qt::WindowStaysOnTopHint);

    // This handle serves only the exclusion request made before show(), so that the request is in
    // place before the surface becomes visible.
    quint64 handle = surfaceHandle(surface);
    if (QWindow* window = surface->windowHandle())
        window->setScreen(screen);
    surface->setGeometry(geometry);

    os::Surfaces& system = os::activeBackend().surfaces();
    // Without the system's support the surface is still shown; only the
    // recording corner marks learn of it.
    if (excludeFromCapture)
        system.excludeFromCapture(handle);
    surface->show();
    // Showing may have given the widget another native window, so everything below works on a
    // handle read afresh.
    handle = surfaceHandle(surface);

    if (surface->objectName() == QLatin1String("videoRecordingCorners")) {
        // The request and the read-back must both succeed; a refused request already gives false
        // without asking further.
        const bool excluded = system.excludeFromCapture(handle) && system.isExcludedFromCapture(handle);
        surface->setProperty("videoRecordingCornersExcluded", excluded);
        surface->update();
    }

    system.keepAbove(handle);
    if (activate) {
        surface->raise();
        surface->activateWindow();
        system.bringToForeground(handle);
        surface->setFocus(Qt::ActiveWindowFocusReason);
    }
    return {};
}

QString presentClickThroughSurface(QWidget* surface, QScreen* screen, const QRect& geometry, bool activate)
{
    // activate contradicts a surface that never takes the focus, so it is refused here instead of
    // being ignored.
    if (!surface || activate || !surface->testAttribute(Qt::WA_TranslucentBackground)
        || !surface->windowFlags().testFlag(Qt::WindowTransparentForInput))
        return QCoreApplication::translate("WindowsPlatform", "Die transparente Aufnahmefläche ist nicht verfügbar.");

    surface->setAttribute(Qt::WA_ShowWithoutActivating, true);
    addWindowFlag(surface, Qt::WindowDoesNotAcceptFocus);

    os::Surfaces& system = os::activeBackend().surfaces();
    // Applied before showing, so a failure here returns with the surface not yet shown by this
    // call.
    if (!system.makeClickThrough(surfaceHandle(surface)))
        return clickThroughFailedText();
    const QString error = presentCaptureSurface(surface, screen, geometry, false, false);
    if (!error.isEmpty())
        return error;
    // Showing may have renewed the native window's state: apply it again.
    if (!system.makeClickThrough(surfaceHandle(surface)))
        return clickThroughFailedText();
    return {};
}

} // namespace orvanthelix::windows
