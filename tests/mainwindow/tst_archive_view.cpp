// The archive workspace as a page of the editor window: switching to it and
// back, what the window hides and locks meanwhile, opening an entry from the
// workspace and the strip, the selection the archive bar acts on there, and
// the tags of the shown capture.

#include "support/TestMain.h"

#include "ArchiveWindowFixture.h"

#include "app/ActionIcon.h"
#include "app/SettingsKeys.h"
#include "archive/views/TagDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QSettings>
#include <QStackedWidget>
#include <QToolBar>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

QAction* archiveAction(const ArchiveWindowFixture& fixture)
{
    // The lookup yields null in a window built without an archive, as
    // refusedWhileBusyOrWithoutArchive() checks. The other tests use the result unchecked because
    // their fixture has an archive.
    return fixture.main().findChild<QAction*>(QStringLiteral("captureArchiveAction"));
}

QWidget* currentPage(const ArchiveWindowFixture& fixture)
{
    return fixture.child<QStackedWidget>("mediaWorkspace")->currentWidget();
}

bool focusWithin(const QWidget* widget)
{
    // Focus can rest on a child, such as a list inside the page, so the loop climbs from the focus
    // widget through its parents until it meets the widget asked about. With no focus in the
    // application, focusWidget() is null and the answer is false.
    for (const QWidget* focus = QApplication::focusWidget(); focus; focus = focus->parentWidget()) {
        if (focus == widget)
            return true;
    }
    return false;
}

} // namespace

// The test functions share no window: each builds its own fixture, whose number is how many
// entries the archive starts with. Settings a test depends on are written before that, so the
// window is built with them in place, and init() clears them again before the next test.
class ArchiveViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { clearSettings(); }

    void archiveActionTogglesThePage();
    void archiveViewHidesTheEditorsWidgets();
    void backAndManageButtonsLeave();
    void workspaceButtonsCarryTheWindowsIcons();
    void refusedWhileBusyOrWithoutArchive();
    void busyLocksTheArchiveWidgets();
    void entriesOpenAsArchivedCaptures();
    void deleteActsOnTheWorkspaceSelection();
    void tagsOfTheShownCapture();
};

void ArchiveViewTest::archiveActionTogglesThePage()
{
    ArchiveWindowFixture fixture(2);
    QVERIFY(fixture.window->show());
    QAction* action = archiveAction(fixture);
    QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    QVERIFY(action->isEnabled());
    QWidget* canvasPage = currentPage(fixture);
    QCOMPARE(canvasPage->objectName(), QStringLiteral("editorCanvas"));
    // The canvas takes the focus back only with an image to show.
    QVERIFY(fixture.window->loadImage());

    // A key event rather than trigger() makes the test cover the shortcut's delivery as well as
    // the switch. The same key has to lead in and out again.
    QTest::keyClick(&fixture.main(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(currentPage(fixture), fixture.workspace());
    QTest::keyClick(&fixture.main(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(currentPage(fixture), canvasPage);
    QVERIFY(focusWithin(fixture.window->window->editorView()));
}

void ArchiveViewTest::archiveViewHidesTheEditorsWidgets()
{
    QSettings().setValue(settingKeys::archiveExpanded, true);
    ArchiveWindowFixture fixture(3);
    QVERIFY(fixture.window->show());
    // QStatusBar hides widgets placed with addWidget() while a temporary message shows. Clearing
    // it first keeps a leftover message from failing the visibility checks below.
    fixture.main().statusBar()->clearMessage();
    // The capture hint ("statusLabel") shows only while a capture wants it;
    // it stays hidden in the archive view all the same.
    const QList<QWidget*> editorOnly {fixture.child("toolsToolbar"), fixture.child("propertiesDock"),
        fixture.child("autoClipboard"), fixture.child("saveStatus"), fixture.strip()};
    for (QWidget* widget : editorOnly)
        QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
    QWidget* filters = fixture.child("archiveFilters");
    // isVisible() needs the parents to be shown as well, while isHidden() tells only about the
    // widget itself. The isHidden() checks therefore prove that a widget was hidden in its own
    // right and not through a parent.
    QVERIFY(filters->isHidden());
    QCOMPARE(filters->parentWidget(), fixture.child("mediaSidebar"));

    archiveAction(fixture)->trigger();
    for (QWidget* widget : editorOnly)
        QVERIFY2(widget->isHidden(), qPrintable(widget->objectName()));
    QVERIFY(fixture.child("statusLabel")->isHidden());
    QVERIFY(filters->isVisible());
    QVERIFY(fixture.button("archiveButton")->isChecked());
    QVERIFY(!fixture.button("archiveButton")->isEnabled());
    QCOMPARE(fixture.button("manageArchiveButton")->text(), QStringLiteral("Zurück zum Editor"));
    QVERIFY(focusWithin(fixture.workspace()));
    QCOMPARE(fixture.cards()->count(), 3);
    // The editor's commands wait until the editor is back.
    QVERIFY(!fixture.window->action(QStringLiteral("Rückgängig"))->isEnabled());

    // A status message that ends does not bring the capture hint back here.
    fixture.window->window->statusBar()->showMessage(QStringLiteral("kurz"));
    // When a message ends, QStatusBar shows its ordinary widgets again. The hint has to stay
    // hidden through that restore, not just at the moment of the switch.
    fixture.window->window->statusBar()->clearMessage();
    QVERIFY(fixture.child("statusLabel")->isHidden());

    archiveAction(fixture)->trigger();
    for (QWidget* widget : editorOnly)
        QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
    QVERIFY(filters->isHidden());
    QVERIFY(fixture.button("archiveButton")->isEnabled());
    QCOMPARE(fixture.button("manageArchiveButton")->text(), QStringLiteral("Alle Aufnahmen …"));
}

void ArchiveViewTest::backAndManageButtonsLeave()
{
    ArchiveWindowFixture fixture(1);
    QVERIFY(fixture.window->show());
    QToolButton* manage = fixture.button("manageArchiveButton");
    QCOMPARE(manage->toolTip(), QStringLiteral("Das vollständige Archiv öffnen und verwalten (Strg+L)"));
    manage->click();
    QCOMPARE(currentPage(fixture), fixture.workspace());
    manage->click();
    QCOMPARE(currentPage(fixture)->objectName(), QStringLiteral("editorCanvas"));

    // The third click opens the workspace again so that its own back button can be tried. The
    // manage button's text must return to its first wording even though that button did not cause
    // the return this time.
    manage->click();
    fixture.workspace()->findChild<QToolButton*>(QStringLiteral("archiveBack"))->click();
    QCOMPARE(currentPage(fixture)->objectName(), QStringLiteral("editorCanvas"));
    QCOMPARE(manage->text(), QStringLiteral("Alle Aufnahmen …"));
    QVERIFY(fixture.child("archiveFilters")->isHidden());
}

void ArchiveViewTest::workspaceButtonsCarryTheWindowsIcons()
{
    ArchiveWindowFixture fixture(0);
    const std::pair<const char*, ActionIcon> icons[] = {{"archiveBack", ActionIcon::Back},
        {"captureArchiveOpen", ActionIcon::Open}, {"archiveProperties", ActionIcon::Properties},
        {"archiveTags", ActionIcon::Tags}, {"archiveOpenWith", ActionIcon::Export},
        {"captureArchiveDelete", ActionIcon::DeleteObject}};
    for (const auto& [name, icon] : icons) {
        auto* button = fixture.workspace()->findChild<QToolButton*>(QLatin1StringView(name));
        QVERIFY2(button, name);
        // QIcon has no comparison by content, so both icons are rendered at the same size and
        // compared as images.
        const QImage expected = actionIcon(icon, QPalette::ButtonText, button).pixmap(QSize(20, 20)).toImage();
        // Two null images compare equal, so without this check an icon that failed to render on
        // both sides would pass.
        QVERIFY2(!expected.isNull(), name);
        QCOMPARE(button->icon().pixmap(QSize(20, 20)).toImage(), expected);
    }
}

void ArchiveViewTest::refusedWhileBusyOrWithoutArchive()
{
    ArchiveWindowFixture fixture(1);
    QVERIFY(fixture.window->show());
    fixture.main().setBusy(true);
    fixture.main().showArchive();
    QCOMPARE(currentPage(fixture)->objectName(), QStringLiteral("editorCanvas"));
    fixture.main().setBusy(false);

    // Without an archive the window has no action to trigger, but showArchive() can still be
    // called. It must then change nothing: the stack keeps its two pages, and the tools toolbar,
    // which the switch would hide, stays visible.
    WindowFixture plain;
    QVERIFY(plain.show());
    QVERIFY(!plain.window->findChild<QAction*>(QStringLiteral("captureArchiveAction")));
    plain.window->showArchive();
    // The canvas and the video page, no workspace.
    QCOMPARE(plain.window->findChild<QStackedWidget*>(QStringLiteral("mediaWorkspace"))->count(), 2);
    QVERIFY(plain.window->findChild<QWidget*>(QStringLiteral("toolsToolbar"))->isVisible());
}

void ArchiveViewTest::busyLocksTheArchiveWidgets()
{
    QSettings().setValue(settingKeys::archiveExpanded, true);
    ArchiveWindowFixture fixture(2);
    QVERIFY(fixture.window->show());
    fixture.main().showArchive();
    const QList<QWidget*> locked {fixture.workspace(), fixture.child("archiveFilters"), fixture.strip()};
    fixture.main().setBusy(true);
    for (QWidget* widget : locked)
        QVERIFY2(!widget->isEnabled(), qPrintable(widget->objectName()));
    fixture.main().setBusy(false);
    for (QWidget* widget : locked)
        QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName()));

    // A capture that leaves the editor on screen keeps them usable.
    fixture.main().showArchive();
    fixture.child<QCheckBox>("hideDuringCapture")->setChecked(false);
    fixture.main().startSelectedCapture();
    // isBusy() is true here just as under setBusy(true), yet the widgets must stay enabled. Busy
    // alone therefore does not decide the lock; a capture that keeps the window on screen is the
    // exception.
    QVERIFY(fixture.main().isBusy());
    for (QWidget* widget : locked)
        QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName()));
}

void ArchiveViewTest::entriesOpenAsArchivedCaptures()
{
    QSettings().setValue(settingKeys::archiveExpanded, true);
    ArchiveWindowFixture fixture(0);
    QVERIFY(fixture.window->show());
    // The two sizes differ so that the size of the loaded base image tells which entry was opened.
    // Red is filed first and is thus the older one.
    const QString red = fixture.fileImage(QSize(40, 30), Qt::red);
    const QString blue = fixture.fileImage(QSize(20, 10), Qt::blue);
    QVERIFY(!red.isEmpty() && !blue.isEmpty());

    // Enter in the workspace opens the current card on the image page.
    fixture.main().showArchive();
    QListWidget* cards = fixture.cards();
    QCOMPARE(cards->count(), 2);
    // An empty text with MatchStartsWith matches each card, so value(1) is the second in the list,
    // the older red one behind the newer blue. Out of range, value() would give null instead of
    // asserting.
    QListWidgetItem* redCard = cards->findItems(QString(), Qt::MatchStartsWith).value(1);
    cards->setCurrentItem(redCard);
    QTest::keyClick(cards, Qt::Key_Return);
    QTRY_COMPARE(fixture.window->document().state().baseImage.size(), QSize(40, 30));
    QVERIFY(fixture.main().windowTitle().startsWith(QStringLiteral("Aufnahme im Archiv")));
    QCOMPARE(currentPage(fixture)->objectName(), QStringLiteral("editorCanvas"));

    // A double-click in the strip opens that entry the same way.
    QListWidget* thumbnails = fixture.thumbnails();
    QTRY_COMPARE(thumbnails->count(), 2);
    QListWidgetItem* newest = thumbnails->item(0);
    const QRect cell = thumbnails->visualItemRect(newest);
    // The item view accepts a double-click only on the item that was pressed before; otherwise it
    // treats the event as a plain press. The single click supplies that first press.
    QTest::mouseClick(thumbnails->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(thumbnails->viewport(), Qt::LeftButton, {}, cell.center());
    QTRY_COMPARE(fixture.window->document().state().baseImage.size(), QSize(20, 10));
    QVERIFY(fixture.main().windowTitle().startsWith(QStringLiteral("Aufnahme im Archiv")));
}

void ArchiveViewTest::deleteActsOnTheWorkspaceSelection()
{
    QSettings().setValue(settingKeys::confirmArchiveDelete, false);
    QSettings().setValue(settingKeys::archiveExpanded, true);
    ArchiveWindowFixture fixture(4);
    QVERIFY(fixture.window->show());
    // Three of the four entries are selected in the strip and later two in the workspace, so the
    // count in the tool tip and the number deleted show which selection was used.
    fixture.selectInStrip(3);
    fixture.main().showArchive();
    QToolButton* remove = fixture.button("deleteArchiveSelection");
    // The strip's selection does not count here.
    fixture.cards()->clearSelection();
    QVERIFY(!remove->isEnabled());
    QCOMPARE(fixture.usage()->text(), QStringLiteral("Archiv: %1").arg(dataSize(fixture.archive->totalSize())));
    ArchiveWindowFixture::selectRows(fixture.cards(), 2);
    // The ids are kept before the click because the selection cannot tell them any more once the
    // cards are gone.
    const QStringList selected = fixture.workspace()->selectedIds();
    QCOMPARE(selected.size(), 2);
    QVERIFY(remove->isEnabled());
    QCOMPARE(remove->toolTip(), QStringLiteral("2 ausgewählte Archivaufnahmen löschen (Entf)"));
    QCOMPARE(fixture.usage()->text(), QStringLiteral("Archiv: %1 · 2 ausgewählt · %2")
                                          .arg(dataSize(fixture.archive->totalSize()), dataSize(fixture.sizeOf(selected))));
    remove->click();
    QTRY_COMPARE(fixture.archive->entries().size(), 2);
    // Four entries minus two leave two, the same number as were deleted, so the count cannot show
    // that the right ones went. The ids can.
    for (const CaptureArchiveEntry& entry : fixture.archive->entries())
        QVERIFY(!selected.contains(entry.id));
}

void ArchiveViewTest::tagsOfTheShownCapture()
{
    ArchiveWindowFixture fixture(0);
    QVERIFY(fixture.window->show());
    const QString shown = fixture.fileImage(QSize(30, 20), Qt::green);
    const QString other = fixture.fileImage(QSize(30, 20), Qt::gray);
    QVERIFY(!shown.isEmpty() && !other.isEmpty());
    QAction* tags = fixture.main().findChild<QAction*>(QStringLiteral("editCaptureTagsAction"));
    QCOMPARE(tags->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+T")));

    // A plain image has no entry: no dialog.
    QVERIFY(fixture.window->loadImage());
    QVERIFY(!tags->isEnabled());
    bool asked = false;
    // The timer fires in whichever event loop runs next. If a modal dialog opened, that would be
    // its own loop, and closing it would let trigger() return; otherwise processEvents() runs the
    // timer. It must fire inside this function, because the lambda holds a reference to a local.
    QTimer::singleShot(0, [&asked] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            asked = true;
            dialog->close();
        }
    });
    tags->trigger();
    QCoreApplication::processEvents();
    QVERIFY(!asked);

    fixture.main().loadImage(fixture.archive->filePath(shown));
    settle();
    QVERIFY(tags->isEnabled());
    // The tool tip adds the shortcut to this help.
    QCOMPARE(tags->property("toolHelp").toString(), QStringLiteral("Bestehende Tags wählen oder neue erstellen"));
    fixture.main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&fixture.main()));
    // The timer has to be armed before the key: the key click returns only after the modal dialog
    // has ended, so the lambda must fill in the tag and accept from inside the dialog's loop.
    QTimer::singleShot(0, [&asked] {
        auto* dialog = qobject_cast<TagDialog*>(QApplication::activeModalWidget());
        asked = dialog != nullptr;
        if (!dialog)
            return;
        dialog->findChild<QLineEdit*>(QStringLiteral("archiveTagsEdit"))->setText(QStringLiteral("Kunde"));
        dialog->accept();
    });
    QTest::keyClick(&fixture.main(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(asked);
    settle();

    // The shown capture alone got the tag, and the help says so.
    for (const CaptureArchiveEntry& entry : fixture.archive->entries())
        QCOMPARE(entry.tags, entry.id == shown ? QStringList {QStringLiteral("Kunde")} : QStringList());
    QCOMPARE(tags->property("toolHelp").toString(), QStringLiteral("Tags: Kunde"));
    Q_UNUSED(other);
}

ORVANTHELIX_TEST_MAIN(ArchiveViewTest)
#include "tst_archive_view.moc"
