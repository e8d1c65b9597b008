// The "Tastenkürzel" menu of the editor as the shortcut service's status
// shapes it.

#include "support/TestMain.h"

#include "mainwindow/MainWindowFixture.h"
#include "program/GlobalShortcutMenu.h"
#include "services/GlobalShortcutService.h"

#include <QMenu>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// A service whose status the test writes itself. Requests to enable, disable or configure do
// nothing, so the status changes only when the test changes it.
class ScriptedShortcuts final : public GlobalShortcutService {
public:
    GlobalShortcutStatus status() const override { return current; }
    void refresh() override { Q_EMIT changed(current); }
    void enable() override {}
    void disable() override {}
    void configure() override {}

    void publish(const GlobalShortcutStatus& next)
    {
        // Stored before the signal goes out, so a receiver that asks status() gets the same values
        // as the signal carries.
        current = next;
        Q_EMIT changed(current);
    }

    GlobalShortcutStatus current;
};

} // namespace

class GlobalShortcutMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { clearSettings(); }
    void theStatusRowShowsOnlyWhenThereIsSomethingToSay();
};

void GlobalShortcutMenuTest::theStatusRowShowsOnlyWhenThereIsSomethingToSay()
{
    WindowFixture fixture;
    ScriptedShortcuts service;
    // Set before the menu is built, so the menu starts from it without a signal.
    service.current.availability = 2;
    addGlobalShortcutMenu(fixture.window.get(), &service, false);
    auto* status = fixture.window->findChild<QAction*>(QStringLiteral("globalShortcutStatus"));
    QVERIFY(status);
    // Off: no message, so no empty row.
    QVERIFY(!status->isVisible());

    // Copied from the current status so that the availability stays the same and only state and
    // message differ.
    GlobalShortcutStatus active = service.current;
    active.state = 2;
    active.message = QStringLiteral("Globale Tastenkürzel sind aktiv.");
    service.publish(active);
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), active.message);

    // Clearing the message has to hide the row again, not leave it empty.
    GlobalShortcutStatus off = service.current;
    off.state = 0;
    off.message.clear();
    service.publish(off);
    QVERIFY(!status->isVisible());
}

ORVANTHELIX_TEST_MAIN(GlobalShortcutMenuTest)
#include "tst_global_shortcut_menu.moc"
