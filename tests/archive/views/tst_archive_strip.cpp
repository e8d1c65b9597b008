// The recent-captures strip over a real archive in a temporary root: its
// widgets and items, the limit, reloads that keep the selection and reuse
// their items, the status line, opening, deleting, visibility and layout.
#include "support/TestMain.h"

#include "ArchiveEntryFixture.h"
#include "RecordingArchivePrompts.h"

#include "archive/views/CaptureArchiveStrip.h"

#include "app/SettingsKeys.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>

#include <memory>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The smallest document that the archive accepts here. A default DocumentState has no base image,
// and statusFollowsTheArchive() uses that to make a write fail.
DocumentState smallDocument()
{
    DocumentState state;
    state.id = QStringLiteral("capture");
    state.baseImage = QImage(12, 12, QImage::Format_ARGB32);
    state.baseImage.fill(Qt::darkCyan);
    return state;
}

// Finds the list by its object name and gives null if the strip renames it. The helpers below use
// the result without a check.
QListWidget* listOf(const QWidget& strip)
{
    return strip.findChild<QListWidget*>(QStringLiteral("archiveThumbnails"));
}

QLabel* statusOf(const QWidget& strip)
{
    return strip.findChild<QLabel*>(QStringLiteral("archiveStripStatus"));
}

// The ids from left to right, read from Qt::UserRole, where the strip keeps each item's entry id.
QStringList itemIds(const QWidget& strip)
{
    QStringList ids;
    const QListWidget* list = listOf(strip);
    for (int row = 0; row < list->count(); ++row)
        ids.append(list->item(row)->data(Qt::UserRole).toString());
    return ids;
}

// Gives null for an id that is not shown. select() and centreOf() use the item directly, so they
// must only be given ids that are in the list.
QListWidgetItem* itemOf(const QWidget& strip, const QString& id)
{
    const QListWidget* list = listOf(strip);
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).toString() == id)
            return list->item(row);
    }
    return nullptr;
}

void select(const QWidget& strip, const QStringList& ids)
{
    // Clearing and then selecting item by item changes the selection several times, so tests
    // create or clear their signal spy after this call.
    listOf(strip)->clearSelection();
    for (const QString& id : ids)
        itemOf(strip, id)->setSelected(true);
}

// A set, because the tests care about which entries are selected and not about their order.
QSet<QString> selectedSet(const CaptureArchiveStrip& strip)
{
    const QStringList ids = strip.selectedIds();
    return {ids.cbegin(), ids.cend()};
}

// In viewport coordinates, as the mouse and menu events need them. The point changes when rows
// shift or the list scrolls, so take it right before use.
QPoint centreOf(const QWidget& strip, const QString& id)
{
    return listOf(strip)->visualItemRect(itemOf(strip, id)).center();
}

// Keys only reach the list when its window is active and it has the focus. Showing the strip also
// makes it reload, so entries should be written before this call.
bool showWindow(QWidget& strip, int width = 900)
{
    strip.resize(width, strip.height());
    strip.show();
    strip.activateWindow();
    if (!QTest::qWaitForWindowActive(&strip))
        return false;
    listOf(strip)->setFocus();
    return true;
}

// The strip's height as its layout rule gives it for the list's font now.
int expectedHeight(const CaptureArchiveStrip& strip)
{
    const QListWidget* list = listOf(strip);
    // The cell is the 64 pixel icon, one line of text and 6 more. With a line spacing of 16 that
    // is 86, the list with its spacing of 4 above and below is 94, and the strip with its margins
    // is 106, without scroll bar and status line.
    const int cell = 64 + QFontMetrics(list->font()).lineSpacing() + 6;
    const QScrollBar* bar = list->horizontalScrollBar();
    // The scroll bar counts only while there is something to scroll. Its range is used because it
    // shows the need for a bar directly.
    const int listHeight = cell + 2 * 4 + (bar->minimum() < bar->maximum() ? bar->sizeHint().height() : 0);
    const QLabel* status = statusOf(strip);
    // isHidden() tells whether the label itself was hidden, whatever the state of the strip around
    // it. The 4 is the layout's spacing, which falls away together with the label.
    return 6 + 6 + listHeight + (status->isHidden() ? 0 : 4 + status->sizeHint().height());
}

} // namespace

// Each test makes its strip as a local variable, so the strip is destroyed before cleanup() takes
// away the archive it points to. Most entries are written straight into the folder, past the
// archive, which makes large sets with known times possible. The archive does not announce such
// files, so the test has to reload the strip, show it or emit the signal itself.
class ArchiveStripTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void buildsTheStrip();
    void itemsCarryTheirEntries();
    void limit_data();
    void limit();
    void reloadsKeepSelectionCurrentItemAndScrollPosition();
    void entryPushedOutOfRangeLosesItsSelection();
    void statusFollowsTheArchive();
    void doubleClick_data();
    void doubleClick();
    void removedFileIsNotOpened();
    void deleting_data();
    void deleting();
    void busyArchiveRefusesDeletion();
    void unsafeSidecarsAreReported();
    void hiddenStripIgnoresTheArchive();
    void fontChangesGiveOneLayoutUpdate();
    void heightFollowsStatusAndScrollBar();

private:
    std::unique_ptr<CaptureArchiveStrip> makeStrip();
    // n image entries, one minute apart; their ids newest first.
    QStringList writeEntries(int n);

    std::unique_ptr<ArchiveRoot> m_base;
    std::unique_ptr<CaptureArchive> m_archive;
    // Not owned: it points to the prompts handed to the latest strip and is only good as long as
    // that strip keeps them.
    RecordingArchivePrompts* m_prompts = nullptr;
};

void ArchiveStripTest::init()
{
    // Limits and delete confirmation are read from the settings, so a value left by an earlier row
    // would change the defaults under test.
    QSettings().clear();
    m_base = std::make_unique<ArchiveRoot>();
    QVERIFY(m_base->isValid());
    m_archive = std::make_unique<CaptureArchive>(m_base->root());
}

void ArchiveStripTest::cleanup()
{
    // A write still running must end before the folder disappears. The archive is null if init()
    // failed before creating it.
    if (m_archive)
        QVERIFY(waitUntilIdle(*m_archive));
    m_archive.reset();
    m_base.reset();
}

std::unique_ptr<CaptureArchiveStrip> ArchiveStripTest::makeStrip()
{
    auto strip = std::make_unique<CaptureArchiveStrip>(m_archive.get());
    auto prompts = std::make_unique<RecordingArchivePrompts>();
    // The pointer has to be taken before the move, which leaves the local variable empty.
    m_prompts = prompts.get();
    strip->setPrompts(std::move(prompts));
    return strip;
}

QStringList ArchiveStripTest::writeEntries(int n)
{
    QStringList ids;
    // The oldest entry is written first and each newer one goes to the front. For n = 3 the list
    // holds the entries of minutes 2, 1 and 0, which is the order in which the strip shows them.
    for (int i = 0; i < n; ++i)
        ids.prepend(writeImageEntry(m_base->root(), minuteOf(i)));
    return ids;
}

void ArchiveStripTest::buildsTheStrip()
{
    auto strip = makeStrip();
    QCOMPARE(strip->objectName(), QStringLiteral("captureArchiveStrip"));
    QVERIFY(strip->testAttribute(Qt::WA_StyledBackground));
    QCOMPARE(strip->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(strip->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(strip->layout()->contentsMargins(), QMargins(8, 6, 8, 6));
    QCOMPARE(strip->layout()->spacing(), 4);

    QListWidget* list = listOf(*strip);
    QCOMPARE(list->accessibleName(), QStringLiteral("Zuletzt gespeicherte Bilder und Videos"));
    QCOMPARE(list->viewMode(), QListView::IconMode);
    QCOMPARE(list->flow(), QListView::LeftToRight);
    QVERIFY(!list->isWrapping());
    // The icon height of 64, the spacing of 4 and the layout margins above are the numbers that
    // expectedHeight() builds on, so change them together.
    QCOMPARE(list->iconSize(), QSize(104, 64));
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
    QCOMPARE(list->spacing(), 4);

    QLabel* status = statusOf(*strip);
    QCOMPARE(status->property("role").toString(), QStringLiteral("muted"));
    QCOMPARE(status->textFormat(), Qt::PlainText);
    // Before its first reload the strip knows no entry.
    QCOMPARE(status->text(), QStringLiteral("Noch keine Aufnahmen im Archiv."));
    auto* timer = strip->findChild<QTimer*>(QStringLiteral("archiveStripLayoutTimer"));
    // Single shot with an interval of 0: several requests within one pass of the event loop end in
    // one layout update, which fontChangesGiveOneLayoutUpdate() relies on.
    QVERIFY(timer && timer->isSingleShot());
    QCOMPARE(timer->interval(), 0);
}

void ArchiveStripTest::itemsCarryTheirEntries()
{
    const QString image = writeImageEntry(m_base->root(), minuteOf(1));
    // The title looks like markup on purpose. It must appear as typed and not be read as an image
    // tag.
    const QString video = writeVideoEntry(m_base->root(), minuteOf(2), 5000, QStringLiteral("<img src=\"x.png\">"));
    auto strip = makeStrip();
    strip->reload();
    // The video is one minute newer and therefore comes first.
    QCOMPARE(itemIds(*strip), (QStringList{video, image}));
    const QList<CaptureArchiveEntry> entries = m_archive->entries();
    const QString help = QStringLiteral(
        "\nDoppelklick: Aufnahme im Editor öffnen\nStrg/Umschalt: mehrere wählen · Entf: Auswahl löschen");
    const QListWidgetItem* first = listOf(*strip)->item(0);
    QCOMPARE(first->text(), QStringLiteral("<img src=\"x.png\">"));
    QCOMPARE(first->data(Qt::UserRole + 1).toInt(), int(CaptureArchiveEntryKind::Video));
    // Qt shows a tool tip as rich text when it looks like markup, so the text has to be escaped. A
    // "<" becomes "&lt;", which is why "<img" must not be found in it.
    QCOMPARE(first->toolTip(), Qt::convertFromPlainText("Video · <img src=\"x.png\">" + help));
    QVERIFY(!first->toolTip().contains("<img"));
    QVERIFY(!first->icon().isNull());
    const QListWidgetItem* second = listOf(*strip)->item(1);
    QCOMPARE(second->data(Qt::UserRole + 1).toInt(), int(CaptureArchiveEntryKind::Image));
    QCOMPARE(second->toolTip(), Qt::convertFromPlainText("Bild · " + entries.at(1).label() + help));
}

void ArchiveStripTest::limit_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    // An invalid QVariant means that nothing is stored, so the default of 25 applies. Three
    // entries are fewer and are all shown.
    QTest::addRow("three entries, the default") << 3 << QVariant() << 3;
    QTest::addRow("the default") << 205 << QVariant() << 25;
    // Numbers are brought into the range 1 to 200: 0 and -3 become 1, and 500 becomes 200. The 205
    // entries are just enough to show the upper end.
    QTest::addRow("zero") << 205 << QVariant(0) << 1;
    QTest::addRow("negative") << 205 << QVariant(-3) << 1;
    QTest::addRow("in range") << 205 << QVariant(40) << 40;
    QTest::addRow("too many") << 205 << QVariant(500) << 200;
    // Text that is no number must give the default of 25. Converted carelessly it would count as 0
    // and show a single entry.
    QTest::addRow("no number") << 205 << QVariant(QStringLiteral("abc")) << 25;
}

void ArchiveStripTest::limit()
{
    QFETCH(int, entries);
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    const QStringList ids = writeEntries(entries);
    if (stored.isValid())
        QSettings().setValue(settingKeys::archiveStripLimit, stored);
    auto strip = makeStrip();
    strip->reload();
    // Compares ids and order, so the strip must drop the oldest entries and not just any.
    QCOMPARE(itemIds(*strip), ids.first(shown));
}

void ArchiveStripTest::reloadsKeepSelectionCurrentItemAndScrollPosition()
{
    const QStringList ids = writeEntries(40);
    // All 40 entries fit the limit exactly, so the newer entry added later must push one out.
    QSettings().setValue(settingKeys::archiveStripLimit, 40);
    auto strip = makeStrip();
    QSignalSpy selection(strip.get(), &CaptureArchiveStrip::selectionChanged);
    // The narrow width leaves the list far too short for 40 icons, which gives it the scroll range
    // needed below.
    QVERIFY(showWindow(*strip, 600)); // shown: reloads
    QListWidget* list = listOf(*strip);
    // The first reload into an empty list selects the newest entry.
    QCOMPARE(strip->selectedIds(), QStringList{ids.first()});
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(selection.count(), 1);

    select(*strip, {ids.at(5), ids.at(8)});
    // NoUpdate moves only the current item. Without it the call would also change the selection
    // that was just made.
    list->setCurrentItem(itemOf(*strip, ids.at(8)), QItemSelectionModel::NoUpdate);
    QScrollBar* scroll = list->horizontalScrollBar();
    // The range is only known once the items are laid out. It must exceed 300, or setValue() would
    // cut the position down.
    QTRY_VERIFY(scroll->maximum() > 300);
    scroll->setValue(300);
    // Kept to compare pointers later: the same address after a reload shows that the item was
    // reused and not made anew.
    const QListWidgetItem* rowFive = list->item(5);

    selection.clear();
    strip->reload();
    // One signal per reload with the number of selected entries, even though the selection ends up
    // as it was. The steps in between must not be reported.
    QCOMPARE(selection.count(), 1);
    QCOMPARE(selection.first().at(0).toInt(), 2);
    QCOMPARE(selectedSet(*strip), (QSet<QString>{ids.at(5), ids.at(8)}));
    QCOMPARE(list->currentItem()->data(Qt::UserRole).toString(), ids.at(8));
    QCOMPARE(scroll->value(), 300);
    QCOMPARE(list->item(5), rowFive);

    // A newer entry: the rows shift, the items stay, the selection follows the ids.
    const QString newest = writeImageEntry(m_base->root(), minuteOf(50));
    selection.clear();
    // The new file was written past the archive, so the test sends the signal that makes the
    // visible strip reload.
    Q_EMIT m_archive->entriesChanged();
    QCOMPARE(itemIds(*strip).first(), newest);
    QCOMPARE(list->count(), 40);
    QCOMPARE(list->item(5), rowFive);
    // Items are reused by row: the item in row 5 now shows the entry that was in row 4. The
    // selection must therefore be restored by id, and the entry ids.at(5) is now found selected in
    // row 6.
    QCOMPARE(rowFive->data(Qt::UserRole).toString(), ids.at(4));
    QCOMPARE(selectedSet(*strip), (QSet<QString>{ids.at(5), ids.at(8)}));
    QVERIFY(!itemOf(*strip, newest)->isSelected());
    QCOMPARE(list->currentItem()->data(Qt::UserRole).toString(), ids.at(8));
    QCOMPARE(scroll->value(), 300);
    QCOMPARE(selection.count(), 1);
}

void ArchiveStripTest::entryPushedOutOfRangeLosesItsSelection()
{
    const QStringList ids = writeEntries(3);
    QSettings().setValue(settingKeys::archiveStripLimit, 3);
    auto strip = makeStrip();
    strip->reload();
    // The last id is the oldest entry, the first to go when a newer one arrives at a limit of 3.
    select(*strip, {ids.at(2)});
    QSignalSpy selection(strip.get(), &CaptureArchiveStrip::selectionChanged);
    writeImageEntry(m_base->root(), minuteOf(10));
    strip->reload();
    QVERIFY(!itemIds(*strip).contains(ids.at(2)));
    QVERIFY(strip->selectedIds().isEmpty());
    QCOMPARE(selection.count(), 1);
    // The argument is the number of selected entries. The reload has to report 0, or listeners
    // would go on believing that something is selected.
    QCOMPARE(selection.first().at(0).toInt(), 0);
}

void ArchiveStripTest::statusFollowsTheArchive()
{
    auto strip = makeStrip();
    QVERIFY(showWindow(*strip));
    QLabel* status = statusOf(*strip);
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), QStringLiteral("Noch keine Aufnahmen im Archiv."));

    m_archive->addImage(smallDocument(), 1, QString(), QString());
    // Here the entry does go through the archive, so its own signals must fill the strip without a
    // call to reload().
    QVERIFY(waitUntilIdle(*m_archive));
    QCOMPARE(listOf(*strip)->count(), 1);
    QVERIFY(status->isHidden());

    // A failed write shows its text, also as the archive's last error.
    m_archive->addImage(DocumentState(), 1, QString(), QString());
    // The document has no image, so this write ends in an error instead of an entry.
    QVERIFY(waitUntilIdle(*m_archive));
    const QString lastError = m_archive->lastError();
    QVERIFY(!lastError.isEmpty());
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), lastError);

    // A failure's own text stays until the next status update.
    Q_EMIT m_archive->failed(QString(), 2, QStringLiteral("Kein Platz mehr."));
    QCOMPARE(status->text(), QStringLiteral("Kein Platz mehr."));
    // The failure was emitted by hand and did not change lastError(). Any status update therefore
    // brings back the text of the earlier failed write.
    Q_EMIT m_archive->idleChanged(true);
    QCOMPARE(status->text(), lastError);

    // A successful write clears the last error: the line goes.
    m_archive->addImage(smallDocument(), 1, QString(), QString());
    // No reload is asked for here either: the strip must notice by itself that the error is gone,
    // and it has entries, so there is nothing left to say.
    QVERIFY(waitUntilIdle(*m_archive));
    QVERIFY(status->isHidden());
}

void ArchiveStripTest::doubleClick_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("held");
    QTest::addColumn<bool>("opens");
    QTest::addRow("no key") << Qt::KeyboardModifiers() << true;
    // Ctrl and Shift extend the selection, so a quick second click with one of them held must not
    // open the entry.
    QTest::addRow("Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::addRow("Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
}

void ArchiveStripTest::doubleClick()
{
    QFETCH(Qt::KeyboardModifiers, held);
    QFETCH(bool, opens);
    const QStringList ids = writeEntries(3);
    auto strip = makeStrip();
    QVERIFY(showWindow(*strip));
    QSignalSpy open(strip.get(), &CaptureArchiveStrip::openRequested);
    QWidget* viewport = listOf(*strip)->viewport();
    const QPoint at = centreOf(*strip, ids.at(1));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, held, at);
    if (opens) {
        QCOMPARE(open.count(), 1);
        // The signal carries the path of the entry's project file.
        QCOMPARE(open.first().at(0).toString(), archiveFilePath(m_base->root(), ids.at(1), ".orvanthelix"));
    } else {
        QVERIFY(open.isEmpty());
    }
}

void ArchiveStripTest::removedFileIsNotOpened()
{
    const QStringList ids = writeEntries(2);
    auto strip = makeStrip();
    QVERIFY(showWindow(*strip));
    QSignalSpy open(strip.get(), &CaptureArchiveStrip::openRequested);
    // Removed behind the strip's back after it was filled. The item is still there to be clicked,
    // so the file has to be checked at the moment of opening.
    QVERIFY(QFile::remove(archiveFilePath(m_base->root(), ids.at(1), ".orvanthelix")));
    const QPoint at = centreOf(*strip, ids.at(1));
    QTest::mouseClick(listOf(*strip)->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(listOf(*strip)->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(open.isEmpty());
    QVERIFY(statusOf(*strip)->isVisible());
    QCOMPARE(statusOf(*strip)->text(), QStringLiteral("Diese Aufnahme ist nicht mehr sicher verfügbar."));
}

void ArchiveStripTest::deleting_data()
{
    QTest::addColumn<QVariant>("confirm");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("removed");
    // The answer is No and yet the entries go, which shows that the prompt was not consulted.
    QTest::addRow("no question by default") << QVariant() << int(QMessageBox::No) << false << true;
    QTest::addRow("asked, No") << QVariant(true) << int(QMessageBox::No) << true << false;
    QTest::addRow("asked, Yes") << QVariant(true) << int(QMessageBox::Yes) << true << true;
}

void ArchiveStripTest::deleting()
{
    QFETCH(QVariant, confirm);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, removed);
    const QStringList ids = writeEntries(4);
    if (confirm.isValid())
        QSettings().setValue(settingKeys::confirmArchiveDelete, confirm);
    auto strip = makeStrip();
    QVERIFY(showWindow(*strip));
    m_prompts->answer = QMessageBox::StandardButton(answer);
    select(*strip, {ids.at(1), ids.at(2)});

    // Created after the selection was made, so it counts only what the deletion causes.
    QSignalSpy selection(strip.get(), &CaptureArchiveStrip::selectionChanged);
    QTest::keyClick(listOf(*strip), Qt::Key_Delete);
    if (asked) {
        // No is also the default button, so confirming by accident deletes nothing.
        QCOMPARE(m_prompts->questions,
            (QList<RecordingArchivePrompts::Question>{{"Archivdateien löschen",
                "2 ausgewählte Archivdateien endgültig löschen?", QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No}}));
    } else {
        QVERIFY(m_prompts->questions.isEmpty());
    }
    // Entries 1 and 2 were selected, so 0 and 3 remain. After a No all four must still be there.
    const QStringList expected = removed ? QStringList{ids.at(0), ids.at(3)} : ids;
    QCOMPARE(itemIds(*strip), expected);
    QCOMPARE(m_archive->entries().size(), expected.size());
    // One reload for both removals.
    QCOMPARE(selection.count(), removed ? 1 : 0);
}

void ArchiveStripTest::busyArchiveRefusesDeletion()
{
    const QStringList ids = writeEntries(3);
    auto strip = makeStrip();
    QVERIFY(showWindow(*strip));
    select(*strip, {ids.at(0), ids.at(2)});
    m_prompts->choose = QStringLiteral("Ausgewählte löschen (2)");

    // Busy: the menu's one action is off, and neither it nor the key deletes.
    QWidget* viewport = listOf(*strip)->viewport();
    const QPoint at = centreOf(*strip, ids.at(0));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    m_archive->addImage(smallDocument(), 1, QString(), QString());
    // Without a write in progress the refusals below would not be tested at all.
    QVERIFY(m_archive->isBusy());
    QCoreApplication::sendEvent(viewport, &menu);
    QCOMPARE(m_prompts->menus, 1);
    QCOMPARE(m_prompts->menuEntries, (QList<RecordingArchivePrompts::MenuEntry>{{"Ausgewählte löschen (2)", false}}));
    // The key and the direct call must refuse as well: a disabled menu entry alone does not stop
    // them.
    QTest::keyClick(listOf(*strip), Qt::Key_Delete);
    strip->deleteSelected();
    QVERIFY(QFileInfo::exists(archiveFilePath(m_base->root(), ids.at(0), ".orvanthelix")));
    QVERIFY(QFileInfo::exists(archiveFilePath(m_base->root(), ids.at(2), ".orvanthelix")));

    // Idle again: the action deletes.
    QVERIFY(waitUntilIdle(*m_archive));
    // The finished write has added an entry and reloaded the strip. Rows may have moved, so both
    // the selection and the click position are set again.
    select(*strip, {ids.at(0), ids.at(2)});
    const QPoint again = centreOf(*strip, ids.at(0));
    QContextMenuEvent idleMenu(QContextMenuEvent::Mouse, again, viewport->mapToGlobal(again));
    QCoreApplication::sendEvent(viewport, &idleMenu);
    // Only the latest menu is recorded, and its entry is now enabled.
    QCOMPARE(m_prompts->menuEntries, (QList<RecordingArchivePrompts::MenuEntry>{{"Ausgewählte löschen (2)", true}}));
    QVERIFY(!QFileInfo::exists(archiveFilePath(m_base->root(), ids.at(0), ".orvanthelix")));
    QVERIFY(!QFileInfo::exists(archiveFilePath(m_base->root(), ids.at(2), ".orvanthelix")));

    // Nothing selected: no menu.
    listOf(*strip)->clearSelection();
    // The event can be sent again because the strip must turn it down before using its position.
    // The count stays at the two earlier menus.
    QCoreApplication::sendEvent(viewport, &idleMenu);
    QCOMPARE(m_prompts->menus, 2);
}

void ArchiveStripTest::unsafeSidecarsAreReported()
{
    const QStringList ids = writeEntries(4);
    // The target is a proper file, so the deletion is refused because the metadata is a link and
    // not because it is missing.
    const QString outside = m_base->base() + "/outside.json";
    QVERIFY(writeJson(outside, {{"version", 1}}));
    for (const QString& id : {ids.at(0), ids.at(2)})
        QVERIFY(QFile::link(outside, sidecarPath(m_base->root(), id)));
    auto strip = makeStrip();
    QVERIFY(showWindow(*strip));
    select(*strip, ids);
    strip->deleteSelected();
    const QString message = QStringLiteral("Die Archivmetadaten sind nicht sicher löschbar.");
    QVERIFY(statusOf(*strip)->isVisible());
    // One line for each refused entry, joined by a line break, even when the texts are equal.
    QCOMPARE(statusOf(*strip)->text(), message + '\n' + message);
    // A refusal does not stop the others: entries 1 and 3 are deleted, and the two with linked
    // metadata stay.
    QCOMPARE(itemIds(*strip), (QStringList{ids.at(0), ids.at(2)}));
}

void ArchiveStripTest::hiddenStripIgnoresTheArchive()
{
    const QStringList ids = writeEntries(2);
    auto strip = makeStrip();
    // A direct reload() works while the strip is hidden. Only the archive's signals are ignored
    // then.
    strip->reload();
    QCOMPARE(listOf(*strip)->count(), 2);
    QVERIFY(statusOf(*strip)->isHidden());

    writeImageEntry(m_base->root(), minuteOf(10));
    QSignalSpy selection(strip.get(), &CaptureArchiveStrip::selectionChanged);
    // Each of the three signals would change the list or the status line of a visible strip.
    Q_EMIT m_archive->entriesChanged();
    Q_EMIT m_archive->failed(QString(), 1, QStringLiteral("Kein Platz mehr."));
    Q_EMIT m_archive->idleChanged(true);
    QCOMPARE(listOf(*strip)->count(), 2);
    QVERIFY(statusOf(*strip)->isHidden());
    QVERIFY(selection.isEmpty());

    // Showing it rebuilds it.
    strip->show();
    // Checked without waiting: the reload must happen while the strip is being shown, so that it
    // does not appear with old entries.
    QCOMPARE(listOf(*strip)->count(), 3);
    QCOMPARE(selection.count(), 1);
}

void ArchiveStripTest::fontChangesGiveOneLayoutUpdate()
{
    writeEntries(3);
    auto strip = makeStrip();
    QVERIFY(showWindow(*strip));
    auto* timer = strip->findChild<QTimer*>(QStringLiteral("archiveStripLayoutTimer"));
    // Showing the strip may itself have asked for a layout update. That one must be over before
    // updates are counted.
    QTRY_VERIFY(!timer->isActive());
    QCOMPARE(strip->height(), expectedHeight(*strip));
    const int before = strip->height();

    QSignalSpy updates(timer, &QTimer::timeout);
    QFont font = strip->font();
    // Three changes in a row without returning to the event loop, so they all fall into the same
    // pending update.
    for (const int size : {16, 20, 26}) {
        font.setPixelSize(size);
        strip->setFont(font);
    }
    QVERIFY(timer->isActive());
    // The height must not follow until the timer fires, otherwise each font change would lay out
    // the strip again.
    QCOMPARE(strip->height(), before);
    QTRY_COMPARE(updates.count(), 1);
    // Leaves time for a second update that should not come.
    QTest::qWait(20);
    QCOMPARE(updates.count(), 1);
    QVERIFY(strip->height() > before);
    QCOMPARE(strip->height(), expectedHeight(*strip));

    // A style change is followed as well.
    strip->setStyleSheet(QStringLiteral("QListWidget { font-size: 10px; }"));
    // The spy is not cleared, so 2 means one more update for the style change.
    QTRY_COMPARE(updates.count(), 2);
    QCOMPARE(strip->height(), expectedHeight(*strip));
}

void ArchiveStripTest::heightFollowsStatusAndScrollBar()
{
    // Empty: the status line shows and counts.
    auto strip = makeStrip();
    QVERIFY(showWindow(*strip, 400));
    auto* timer = strip->findChild<QTimer*>(QStringLiteral("archiveStripLayoutTimer"));
    // The height is only final when no layout update is pending.
    QTRY_VERIFY(!timer->isActive());
    QVERIFY(!statusOf(*strip)->isHidden());
    const int withStatus = strip->height();
    QCOMPARE(withStatus, expectedHeight(*strip));

    // Many entries in a narrow strip: no status, a scroll bar.
    writeEntries(12);
    // The twelve icons alone need 12 x 104 = 1248 pixels, far more than the 400 of the strip, so
    // the reload must bring up the scroll bar.
    Q_EMIT m_archive->entriesChanged();
    QTRY_VERIFY(listOf(*strip)->horizontalScrollBar()->maximum() > 0);
    QTRY_VERIFY(!timer->isActive());
    QVERIFY(statusOf(*strip)->isHidden());
    QCOMPARE(strip->height(), expectedHeight(*strip));
    // The status line with its spacing went away and the scroll bar was added, two amounts that
    // differ. An unchanged height would mean that the layout was not updated.
    QVERIFY(strip->height() != withStatus);
}

ORVANTHELIX_TEST_MAIN(ArchiveStripTest)
#include "tst_archive_strip.moc"
