/*
 * Builds the shortcut menu and keeps it in step with the service. The handlers share one
 * ShortcutMenu, and the service's changed signal feeds update(), which sets the texts and states
 * and records in the settings whether the shortcuts are on. A restored wish to enable them is not
 * carried out directly: pendingEnable holds it until an update sees availability 2 and queues the
 * call. A click on the enable action replaces that waiting wish.
 */
#include "program/GlobalShortcutMenu.h"

#include "app/SettingsKeys.h"
#include "mainwindow/MainWindow.h"
#include "services/GlobalShortcutService.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QSignalBlocker>
#include <QTimer>

#include <memory>

namespace orvanthelix {

namespace {

void storeShortcutsEnabled(bool enabled)
{
    QSettings().setValue(settingKeys::globalShortcutsEnabled, enabled);
}

// The menu's actions and the enable request that waits for the service.
struct ShortcutMenu : std::enable_shared_from_this<ShortcutMenu> {
    // Becomes null when the service is destroyed, so the handlers test it before each use. The
    // actions below belong to the menu.
    QPointer<GlobalShortcutService> service;
    QAction* enable = nullptr;
    QAction* captureKey = nullptr;
    QAction* editorKey = nullptr;
    QAction* configure = nullptr;
    QAction* status = nullptr;
    bool pendingEnable = false;

    void update(const GlobalShortcutStatus& current);
};

void ShortcutMenu::update(const GlobalShortcutStatus& current)
{
    const bool on = current.state == 1 || current.state == 2 || current.state == 3;
    {
        // The check mark set here is no user's choice, so the action's signals are held back until
        // the end of this scope.
        const QSignalBlocker blocker(enable);
        // A waiting request is shown as switched on and stays clickable even while the service is
        // unavailable, so that the user can withdraw it.
        enable->setChecked(on || pendingEnable);
        enable->setEnabled(on || pendingEnable || current.availability == 2);
        enable->setText(on || pendingEnable ? QObject::tr("Globale Tastenkürzel deaktivieren")
                                            : QObject::tr("Globale Tastenkürzel aktivieren …"));
    }
    configure->setEnabled((current.state == 2 || current.state == 3) && (current.configurable || current.level >= 2));

    // Both texts stay "nicht zugewiesen" unless a binding with a key is found. If an action has
    // several, the last one counts.
    QString captureText = QObject::tr("nicht zugewiesen");
    QString editorText = captureText;
    for (const GlobalShortcutBinding& binding : current.bindings) {
        if (binding.shortcut.isEmpty())
            continue;
        if (binding.actionId == QLatin1String("capture"))
            captureText = binding.shortcut;
        else if (binding.actionId == QLatin1String("show-editor"))
            editorText = binding.shortcut;
    }
    captureKey->setText(QObject::tr("Neue Aufnahme: %1").arg(captureText));
    editorKey->setText(QObject::tr("Editor zeigen / Aufnahme abbrechen: %1").arg(editorText));
    status->setText(current.message);
    // Nothing to say is no row.
    status->setVisible(!current.message.isEmpty());

    // Only states 2 and 4 touch the setting. In any other state the stored wish survives, so a
    // passing state does not change what the next start restores.
    if (current.state == 2)
        storeShortcutsEnabled(true);
    else if (current.state == 4)
        storeShortcutsEnabled(false);

    // Several updates may queue this call before the first one runs. The flag is cleared there, so
    // the later ones do nothing. weak_from_this() needs the object to be owned by a shared_ptr, as
    // addGlobalShortcutMenu makes it.
    if (pendingEnable && current.availability == 2 && service) {
        // The menu may be gone by then: the request dies with it.
        QTimer::singleShot(0, service, [weak = weak_from_this()] {
            // Everything is tested again, because between queueing and running a click may have
            // cleared the request, the service may have gone or its availability may have changed.
            const std::shared_ptr<ShortcutMenu> self = weak.lock();
            if (self && self->pendingEnable && self->service && self->service->status().availability == 2) {
                self->pendingEnable = false;
                self->service->enable();
            }
        });
    }
}

} // namespace

void addGlobalShortcutMenu(MainWindow* window, GlobalShortcutService* service, bool restoreEnabled)
{
    if (!window || !service)
        return;
    QObject::connect(service, &GlobalShortcutService::activated, window, [window](const QString& actionId) {
        if (actionId == QLatin1String("capture"))
            window->startCaptureFromShortcut();
        else if (actionId == QLatin1String("show-editor"))
            window->showEditor();
    });

    QMenu* menu = window->addMenu(QObject::tr("Tastenkürzel"));
    // Shared by the handlers below; it lives as long as the menu.
    auto state = std::make_shared<ShortcutMenu>();
    state->service = service;
    // Texts and states come from update() below.
    state->enable = menu->addAction(QString());
    state->enable->setObjectName(QStringLiteral("enableGlobalShortcuts"));
    state->enable->setCheckable(true);
    state->captureKey = menu->addAction(QString());
    // This row and the editor's only display a key; the disabled state keeps them from being
    // clicked.
    state->captureKey->setEnabled(false);
    state->editorKey = menu->addAction(QString());
    state->editorKey->setEnabled(false);
    state->configure = menu->addAction(QObject::tr("Tastenkürzel ändern …"));
    state->configure->setObjectName(QStringLiteral("configureGlobalShortcuts"));
    QObject::connect(state->configure, &QAction::triggered, service, &GlobalShortcutService::configure);
    menu->addSeparator();
    state->status = menu->addAction(QString());
    state->status->setObjectName(QStringLiteral("globalShortcutStatus"));
    state->status->setEnabled(false);
    QAction* retest = menu->addAction(QObject::tr("Verfügbarkeit erneut prüfen"));
    QObject::connect(retest, &QAction::triggered, service, &GlobalShortcutService::refresh);

    // Has to be set before the first update() at the end, which shows the waiting request and may
    // already queue it.
    state->pendingEnable = restoreEnabled && readBoolSetting(QSettings(), settingKeys::globalShortcutsEnabled);

    // triggered comes from a user's action and not from setChecked(), so update() cannot switch
    // the service through this handler. The request is cleared first; otherwise a queued call
    // could switch the shortcuts on again after the user had switched them off.
    QObject::connect(state->enable, &QAction::triggered, menu, [state](bool ticked) {
        state->pendingEnable = false;
        if (!state->service)
            return;
        if (ticked) {
            state->service->enable();
        } else {
            // Written here because update() stores false only when state 4 is reported.
            storeShortcutsEnabled(false);
            state->service->disable();
        }
    });
    QObject::connect(service, &GlobalShortcutService::changed, menu,
        [state](const GlobalShortcutStatus& current) { state->update(current); });
    // The signal tells only of later changes, so the present status is applied once by hand; until
    // then most rows have no text.
    state->update(service->status());
}

} // namespace orvanthelix
