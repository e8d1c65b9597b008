/*
 * Keeps the one desktop backend of the process and decides which kind it is. The first call of
 * activeBackend builds it from the environment and the Qt platform, and later calls return the
 * same object until replaceActiveBackend swaps it. One mutex guards the slot, but not the use of
 * the returned reference.
 */
#include "platform/os/ActiveBackend.h"

#include "platform/os/UnavailableBackend.h"
#include "platform/os/fake/FakeBackend.h"
#include "platform/os/x11/X11Backend.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <mutex>

namespace orvanthelix::os {
namespace {

Q_LOGGING_CATEGORY(lcBackend, "orvanthelix.os.backend")

std::mutex& backendMutex()
{
    // A local static is built on first use, so the lock is ready even for calls made during static
    // initialisation.
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<Backend>& backendSlot()
{
    static std::unique_ptr<Backend> backend;
    return backend;
}

std::unique_ptr<Backend> backendFromEnvironment()
{
    // Without a QGuiApplication the platform stays empty, which selects "fake" unless the override
    // says otherwise; the application has to exist before the first activeBackend call for its
    // platform to count.
    const QString platform =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::platformName() : QString();
    const QString name = chooseBackendName(platform, qEnvironmentVariable("ORVANTHELIX_DESKTOP"));
    std::unique_ptr<Backend> backend = createBackend(name, qEnvironmentVariable("ORVANTHELIX_FAKE_DESKTOP"));
    if (!backend->isAvailable())
        qCWarning(lcBackend).noquote() << "desktop backend" << backend->name()
                                       << "is not available:" << backend->unavailableReason();
    return backend;
}

} // namespace

Backend& activeBackend()
{
    std::lock_guard lock(backendMutex());
    std::unique_ptr<Backend>& backend = backendSlot();
    // The lock is held during creation, so a backend's construction must not call activeBackend
    // itself: the mutex is not recursive.
    if (!backend)
        backend = backendFromEnvironment();
    return *backend;
}

std::unique_ptr<Backend> replaceActiveBackend(std::unique_ptr<Backend> backend)
{
    std::lock_guard lock(backendMutex());
    // The old backend goes back to the caller, and references to it last only as long as the
    // caller keeps it. Passing null empties the slot, so the next activeBackend call builds a new
    // one.
    std::swap(backendSlot(), backend);
    return backend;
}

QString chooseBackendName(const QString& qtPlatform, const QString& desktopOverride)
{
    // " X11 " counts as "x11"; blanks alone count as unset and log no warning.
    const QString wanted = desktopOverride.trimmed().toLower();
    if (wanted == QLatin1String("fake") || wanted == QLatin1String("x11"))
        return wanted;
    if (!wanted.isEmpty())
        qCWarning(lcBackend).noquote() << "ignoring ORVANTHELIX_DESKTOP" << desktopOverride
                                       << "(known: fake, x11)";
    return qtPlatform == QLatin1String("xcb") ? QStringLiteral("x11") : QStringLiteral("fake");
}

std::unique_ptr<Backend> createBackend(const QString& name, const QString& fakeScript)
{
    if (name == QLatin1String("fake")) {
        auto desktop = std::make_shared<FakeDesktop>();
        if (fakeScript.isEmpty()) {
            desktop->setMonitors(FakeDesktop::monitorsForQtScreens());
        } else if (QString error; !desktop->loadScriptFile(fakeScript, &error)) {
            return std::make_unique<UnavailableBackend>(
                name, QCoreApplication::translate("orvanthelix::os::Backend",
                    "Der Testdesktop „%1“ konnte nicht geladen werden: %2").arg(fakeScript, error));
        }
        return std::make_unique<FakeBackend>(std::move(desktop));
    }
    if (name == QLatin1String("x11"))
        return x11::X11Backend::create();
    return std::make_unique<UnavailableBackend>(name, QCoreApplication::translate("orvanthelix::os::Backend",
        "Unbekannte Desktopanbindung „%1“.").arg(name));
}

} // namespace orvanthelix::os
