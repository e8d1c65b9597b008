// The archive workspace page over a real archive in a temporary root: its
// widgets, the selection across refills, opening, handing on, tags,
// deleting, the context menu, the properties and the filter panel. Runs in
// German and the time zone of Berlin.
#include "support/TestMain.h"

#include "ArchiveEntryFixture.h"
#include "RecordingArchivePrompts.h"

#include "archive/views/ArchiveWorkspaceTexts.h"
#include "archive/views/CaptureArchiveDialog.h"

#include "app/SettingsKeys.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The QImage constructor leaves its pixels uninitialised, so the fill gives the picture defined
// content. Tests hand this document to addImage() where the write is meant to succeed; a bare
// DocumentState() without an image serves where it is meant to fail.
DocumentState smallDocument()
{
    DocumentState state;
    state.id = QStringLiteral("capture");
    state.baseImage = QImage(12, 12, QImage::Format_ARGB32);
    state.baseImage.fill(Qt::darkCyan);
    return state;
}

// Widgets are reached by object name alone, through a recursive findChild(). Callers expect a
// non-null result, so a name changed in the page has to change here too.
QListWidget* listOf(const QWidget& page)
{
    return page.findChild<QListWidget*>(QStringLiteral("captureArchiveList"));
}

QTreeWidget* treeOf(const QWidget& page)
{
    return page.findChild<QTreeWidget*>(QStringLiteral("archiveFilterTree"));
}

QString statusOf(const QWidget& page)
{
    return page.findChild<QLabel*>(QStringLiteral("archiveWorkspaceStatus"))->text();
}

// The name is a plain C string so that loops over several buttons can hand the same pointer to
// QVERIFY2 as the failure message.
QToolButton* buttonOf(const QWidget& page, const char* name)
{
    return page.findChild<QToolButton*>(QString::fromLatin1(name));
}

// Ids come back in row order, top card first. Comparing the result with m_ids therefore checks
// both which cards are shown and how they are sorted.
QStringList cardIds(const QWidget& page)
{
    QStringList ids;
    const QListWidget* list = listOf(page);
    for (int row = 0; row < list->count(); ++row)
        ids.append(list->item(row)->data(Qt::UserRole).toString());
    return ids;
}

// Yields null when the id has no card, for instance because a filter or the search hides it.
// select() and centreOf() use the result directly, so they need ids that are currently shown. The
// tests look cards up afresh after a refill instead of keeping the pointer.
QListWidgetItem* cardOf(const QWidget& page, const QString& id)
{
    const QListWidget* list = listOf(page);
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).toString() == id)
            return list->item(row);
    }
    return nullptr;
}

// Replaces the selection step by step: one change for the clearing, then one per id. The current
// item does not move with setSelected(), and a spy on the selection has to be created after this
// call if it is to count later reports alone.
void select(const QWidget& page, const QStringList& ids)
{
    QListWidget* list = listOf(page);
    list->clearSelection();
    for (const QString& id : ids)
        cardOf(page, id)->setSelected(true);
}

// Drops the order of selectedIds(), for tests that care about which cards are selected but not
// about their sequence.
QSet<QString> selectedSet(const CaptureArchiveDialog& page)
{
    const QStringList ids = page.selectedIds();
    return {ids.cbegin(), ids.cend()};
}

// The point is in viewport coordinates, so mouse events built from it go to the list's viewport
// and not to the list itself.
QPoint centreOf(const QWidget& page, const QString& id)
{
    return listOf(page)->visualItemRect(cardOf(page, id)).center();
}

// Kind and value sit in two roles of column 0. The iterator walks the tree depth first and also
// visits children of collapsed groups. With the default value it finds the item whose value is
// empty: "application" alone gives the entry for captures without an application, while
// "application" with "Firefox" gives that one program.
QTreeWidgetItem* filterItem(const QWidget& page, const QString& kind, const QString& value = QString())
{
    QTreeWidgetItemIterator it(treeOf(page));
    for (; *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == kind && (*it)->data(0, Qt::UserRole + 1).toString() == value)
            return *it;
    }
    return nullptr;
}

// Key events and focus need an active window, and card rectangles need a finished layout, so tests
// that click or type call this first. The outcome is returned instead of verified here because
// QVERIFY would end just the helper; the caller's own QVERIFY ends the test.
bool showWindow(QWidget& page)
{
    page.resize(880, 600);
    page.show();
    page.activateWindow();
    if (!QTest::qWaitForWindowActive(&page))
        return false;
    listOf(page)->setFocus();
    return true;
}

// Plays a right click as press, context menu event, release. The press is what lets the view
// adjust its selection before the menu is asked for. sendEvent() delivers synchronously, so
// whatever the prompts recorded can be read as soon as this returns.
void contextMenuAt(const QWidget& page, QPoint position)
{
    QWidget* viewport = listOf(page)->viewport();
    QTest::mousePress(viewport, Qt::RightButton, {}, position);
    // The simulated press and release bring no context menu event of their own, so it is sent by
    // hand, with the position given both in the viewport and on the screen.
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, viewport->mapToGlobal(position));
    QCoreApplication::sendEvent(viewport, &event);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, position);
}

using MenuEntry = RecordingArchivePrompts::MenuEntry;

} // namespace

// Qt Test runs init() and cleanup() around each test function and, where a _data partner exists,
// around each of its rows. No row therefore sees files, settings or ids left by the one before it.
class ArchiveWorkspaceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void buildsThePage();
    void headerButtons_data();
    void headerButtons();
    void cardsCarryTheirEntries();
    void emptyArchiveThenTheFirstCapture();
    void refillsKeepSelectionCurrentCardAndScrollPosition();
    void openingNeedsExactlyOneCard();
    void ctrlOrShiftDoubleClickOpensNothing_data();
    void ctrlOrShiftDoubleClickOpensNothing();
    void removedFileIsNotOpened();
    void busyArchiveDisablesChanges();
    void contextMenuFollowsTheSelection();
    void menuActionsRun_data();
    void menuActionsRun();
    void deleting_data();
    void deleting();
    void unsafeSidecarsAreReported();
    void failedWriteShowsUntilTheNextUpdate();
    void propertiesListTheSelection();

    void filterTreeMirrorsTheEntries();
    void choosingAFilterNarrowsTheCards_data();
    void choosingAFilterNarrowsTheCards();
    void searchNarrowsTheCardsNotTheCounts();
    void rebuildsKeepTheFilterAndCollapsedGroups();

private:
    std::unique_ptr<CaptureArchiveDialog> makePage();
    // Four entries: newest first a video, an image of Firefox tagged
    // "projekt-a", an untagged image, an image of "<b>x</b>" tagged "Kunde".
    void writeFourEntries();

    // Declared before the archive that works inside it, so that default destruction also lets go
    // of the archive first.
    std::unique_ptr<ArchiveRoot> m_base;
    std::unique_ptr<CaptureArchive> m_archive;
    // Not owned: the page made last by makePage() holds the object. The pointer is valid just as
    // long as that page, which the tests keep as a local variable.
    RecordingArchivePrompts* m_prompts = nullptr;
    QStringList m_ids; // of writeFourEntries, newest first
};

void ArchiveWorkspaceTest::init()
{
    // Settings outlive a single test row, and some rows switch the delete confirmation on. Without
    // this clearing, the row for the default behaviour would depend on which rows ran earlier.
    QSettings().clear();
    m_base = std::make_unique<ArchiveRoot>();
    QVERIFY(m_base->isValid());
    m_archive = std::make_unique<CaptureArchive>(m_base->root());
    m_ids.clear();
}

void ArchiveWorkspaceTest::cleanup()
{
    // The archive can be missing when init() stopped at its own check. Otherwise a write may still
    // be running, and it has to finish before its directory goes.
    if (m_archive)
        QVERIFY(waitUntilIdle(*m_archive));
    // Archive first, directory second: the archive was built on a path inside the temporary root.
    m_archive.reset();
    m_base.reset();
}

// The page has its first fill behind it when this returns, so entries written straight to disk
// beforehand appear at once, while later ones need entriesChanged(). The raw prompts pointer is
// taken before the move, since the unique_ptr is empty afterwards.
std::unique_ptr<CaptureArchiveDialog> ArchiveWorkspaceTest::makePage()
{
    auto page = std::make_unique<CaptureArchiveDialog>(m_archive.get());
    auto prompts = std::make_unique<RecordingArchivePrompts>();
    m_prompts = prompts.get();
    page->setPrompts(std::move(prompts));
    return page;
}

// Writes the files directly, past m_archive, and therefore belongs before makePage(). A higher
// minute means a newer entry: they are written as minutes 1 to 4 and listed in m_ids as 4, 3, 2,
// 1, which matches the card order. Tests use these indexes throughout: 0 video, 1 Firefox, 2
// plain, 3 bold.
void ArchiveWorkspaceTest::writeFourEntries()
{
    const QString root = m_base->root();
    const QString bold = writeImageEntry(root, minuteOf(1), {{"Kunde"}, "<b>x</b>", "example.org"});
    const QString plain = writeImageEntry(root, minuteOf(2));
    const QString firefox = writeImageEntry(root, minuteOf(3), {{"projekt-a"}, "Firefox", "example.org"});
    // The duration is in milliseconds: 12345 shows up as "12.3 s" in the properties dialog.
    const QString video = writeVideoEntry(root, minuteOf(4), 12345, QStringLiteral("Vorführung"));
    m_ids = {video, firefox, plain, bold};
    QVERIFY(!m_ids.contains(QString()));
}

void ArchiveWorkspaceTest::buildsThePage()
{
    auto page = makePage();
    QCOMPARE(page->objectName(), QStringLiteral("archiveWorkspace"));
    QVERIFY(page->testAttribute(Qt::WA_StyledBackground));
    // The same size that showWindow() sets, so tests that show the page lay it out at its initial
    // dimensions.
    QCOMPARE(page->size(), QSize(880, 600));
    QCOMPARE(page->layout()->contentsMargins(), QMargins(16, 12, 16, 10));
    QCOMPARE(page->layout()->spacing(), 12);

    QListWidget* list = listOf(*page);
    QCOMPARE(list->viewMode(), QListView::IconMode);
    QCOMPARE(list->iconSize(), QSize(240, 160));
    // A cell exceeds the icon by 24 pixels in width and 52 in height; the extra height is what the
    // label below the picture has to fit into.
    QCOMPARE(list->gridSize(), QSize(264, 212));
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list->movement(), QListView::Static);
    QCOMPARE(list->accessibleName(), QStringLiteral("Archivierte Bilder und Videos"));
    QCOMPARE(list->frameShape(), QFrame::NoFrame);

    auto* status = page->findChild<QLabel*>(QStringLiteral("archiveWorkspaceStatus"));
    QCOMPARE(status->property("role").toString(), QStringLiteral("muted"));
    // The status also shows error texts passed on by the archive, so it must not interpret their
    // content as rich text.
    QCOMPARE(status->textFormat(), Qt::PlainText);

    // The page's layout holds header, list and status; the filter panel is a
    // hidden child for the host to place.
    QCOMPARE(page->layout()->count(), 3);
    QCOMPARE(page->layout()->itemAt(0)->widget()->objectName(), QStringLiteral("archiveWorkspaceHeader"));
    auto* filters = page->findChild<QWidget*>(QStringLiteral("archiveFilters"));
    QCOMPARE(filters->parentWidget(), page.get());
    QVERIFY(filters->isHidden());
    QCOMPARE(page->layout()->indexOf(filters), -1);
    QVERIFY(filters->testAttribute(Qt::WA_StyledBackground));
    auto* search = filters->findChild<QLineEdit*>(QStringLiteral("archiveSearch"));
    QCOMPARE(search->placeholderText(), QStringLiteral("Archiv durchsuchen …"));
    QVERIFY(search->isClearButtonEnabled());
    QTreeWidget* tree = filters->findChild<QTreeWidget*>(QStringLiteral("archiveFilterTree"));
    QCOMPARE(tree->columnCount(), 2);
    QVERIFY(tree->isHeaderHidden());
    QCOMPARE(tree->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(tree->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// The first column is the object name by which the button is found, the other two are compared
// literally. Adjacent string literals join into one line, so the blank at the end of a fragment is
// part of the expected tool tip.
void ArchiveWorkspaceTest::headerButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addRow("back") << "archiveBack" << "Zurück zum Editor"
                          << "Zur bisherigen Bearbeitung zurückkehren. Dokument und Rückgängig-Verlauf bleiben "
                             "erhalten.";
    QTest::addRow("open") << "captureArchiveOpen" << "Im Editor öffnen"
                          << "Die ausgewählte Aufnahme im Editor öffnen (Enter).";
    QTest::addRow("properties") << "archiveProperties" << "Eigenschaften"
                                << "Datum, Dateigröße und verfügbare Herkunft der ausgewählten Aufnahme anzeigen.";
    QTest::addRow("tags") << "archiveTags" << "Tags bearbeiten"
                          << "Vorhandene Tags auswählen oder neue Tags für die ausgewählten Aufnahmen anlegen.";
    QTest::addRow("open with") << "archiveOpenWith" << "Öffnen mit …"
                               << "Eine Arbeitskopie der ausgewählten Aufnahmen mit einer anderen Anwendung öffnen. "
                                  "Die Archivoriginale bleiben erhalten.";
    QTest::addRow("delete") << "captureArchiveDelete" << "Auswahl löschen"
                            << "Die ausgewählten Dateien aus dem Orvanthelix-Archiv löschen (Entf). Externe "
                               "Originaldateien bleiben erhalten.";
}

void ArchiveWorkspaceTest::headerButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    auto page = makePage();
    auto* header = page->findChild<QWidget*>(QStringLiteral("archiveWorkspaceHeader"));
    auto* button = header->findChild<QToolButton*>(name);
    QVERIFY(button);
    // The style checked below draws no text, so the accessible name and the tool tip have to carry
    // the meaning of the button.
    QCOMPARE(button->text(), text);
    QCOMPARE(button->accessibleName(), text);
    QCOMPARE(button->toolTip(), toolTip);
    QVERIFY(!button->icon().isNull());
    QCOMPARE(button->iconSize(), QSize(20, 20));
    QVERIFY(button->autoRaise());
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);

    // Order: back, the heading, a stretch, then the five actions.
    QStringList order;
    for (int i = 0; i < header->layout()->count(); ++i) {
        // A layout item that is a spacer has no widget; it is recorded as "|". Labels are recorded
        // by their text and other widgets by object name, which turns the whole header into one
        // comparable list.
        QWidget* widget = header->layout()->itemAt(i)->widget();
        order.append(!widget ? QStringLiteral("|")
                : qobject_cast<QLabel*>(widget) ? static_cast<QLabel*>(widget)->text()
                                                 : widget->objectName());
    }
    QCOMPARE(order, (QStringList{"archiveBack", "Archiv", "|", "captureArchiveOpen", "archiveProperties", "archiveTags",
                        "archiveOpenWith", "captureArchiveDelete"}));
}

// Rows and entries() share the same order, newest first, so a row index serves for both. The
// markup in the video's label and the ampersand in a tag are there to show whether the tool tip
// escapes them.
void ArchiveWorkspaceTest::cardsCarryTheirEntries()
{
    const QString image = writeImageEntry(m_base->root(), minuteOf(1), {{"Kunde", "a&b"}, {}, {}});
    const QString video = writeVideoEntry(m_base->root(), minuteOf(2), 5000, QStringLiteral("<img src=\"x.png\">"));
    auto page = makePage();
    QCOMPARE(cardIds(*page), (QStringList{video, image}));

    const QList<CaptureArchiveEntry> entries = m_archive->entries();
    for (int row = 0; row < 2; ++row) {
        const QListWidgetItem* card = listOf(*page)->item(row);
        const CaptureArchiveEntry& entry = entries.at(row);
        QCOMPARE(card->text(), entry.label());
        QCOMPARE(card->data(Qt::UserRole + 1).toInt(), int(entry.kind));
        QCOMPARE(card->data(Qt::UserRole + 2).toLongLong(), entry.sizeBytes);
        QVERIFY(!card->icon().isNull());
    }
    // Labels and tags show as written, not as markup.
    const QString videoTip = listOf(*page)->item(0)->toolTip();
    // convertFromPlainText() wraps its result in a paragraph. Cutting the last four characters
    // removes the closing "</p>" and leaves a prefix that can match the start of the longer tool
    // tip, which goes on with further lines.
    QVERIFY(videoTip.startsWith(Qt::convertFromPlainText("Video · <img src=\"x.png\">").chopped(4)));
    QVERIFY(!videoTip.contains("<img"));
    // The full tip has three lines: kind and label, size, tags. Both sides run through the same
    // conversion, so "a&b" is compared in its escaped form.
    QCOMPARE(listOf(*page)->item(1)->toolTip(),
        Qt::convertFromPlainText("Bild · " + entries.at(1).label() + "\n" + archiveDataSize(entries.at(1).sizeBytes)
            + "\nKunde, a&b"));
}

void ArchiveWorkspaceTest::emptyArchiveThenTheFirstCapture()
{
    auto page = makePage();
    QSignalSpy selection(page.get(), &CaptureArchiveDialog::selectionChanged);
    QCOMPARE(listOf(*page)->count(), 0);
    QCOMPARE(statusOf(*page), QStringLiteral("Noch keine Aufnahmen im Archiv."));
    for (const char* name : {"captureArchiveOpen", "archiveProperties", "archiveTags", "archiveOpenWith",
             "captureArchiveDelete"})
        QVERIFY2(!buttonOf(*page, name)->isEnabled(), name);

    // The id comes back while the write is still running, and the status changes before any
    // waiting. The card appears once the archive is idle, and it is selected without a click
    // because it comes from the first fill that has a card to offer.
    const QString id = m_archive->addImage(smallDocument(), 1, QString(), QString());
    QCOMPARE(statusOf(*page), QStringLiteral("Aufnahme wird gespeichert …"));
    QVERIFY(waitUntilIdle(*m_archive));
    QCOMPARE(cardIds(*page), QStringList{id});
    QCOMPARE(page->selectedIds(), QStringList{id});
    QCOMPARE(statusOf(*page), QStringLiteral("1 von 1 Dateien · Strg/Umschalt für Mehrfachauswahl"));
    QVERIFY(buttonOf(*page, "captureArchiveOpen")->isEnabled());
    QVERIFY(buttonOf(*page, "captureArchiveDelete")->isEnabled());
    // Looks at the last report and not at their number, since saving may refresh the page more
    // than once. The argument is the count of selected cards.
    QCOMPARE(selection.last().at(0).toInt(), 1);
}

// Thirty cards are needed to make the list scroll. At a width of 880, three cells of 264 pixels
// fit side by side, which gives ten rows of 212 pixels, or 2120 in total, against a window height
// of 600. Prepending keeps ids newest first, like the cards.
void ArchiveWorkspaceTest::refillsKeepSelectionCurrentCardAndScrollPosition()
{
    QStringList ids;
    for (int n = 0; n < 30; ++n)
        ids.prepend(writeImageEntry(m_base->root(), minuteOf(n)));
    auto page = makePage();
    QVERIFY(showWindow(*page));
    QListWidget* list = listOf(*page);
    // The first fill selects the newest card.
    QCOMPARE(page->selectedIds(), QStringList{ids.first()});
    QCOMPARE(list->currentRow(), 0);

    select(*page, {ids.at(4), ids.at(7)});
    // NoUpdate moves the current card without touching the selection; the default would reduce it
    // to this one card. Current and first selected card differ on purpose, so that restoring one
    // cannot pass for restoring the other.
    list->setCurrentItem(cardOf(*page, ids.at(7)), QItemSelectionModel::NoUpdate);
    QScrollBar* scroll = list->verticalScrollBar();
    // Guards the later comparison: with nothing to scroll, the position would stay at 0 whatever a
    // refill did.
    QVERIFY(scroll->maximum() > 100);
    scroll->setValue(scroll->maximum() / 2);
    const int position = scroll->value();

    // A new entry arrives and the archive announces it.
    QSignalSpy selection(page.get(), &CaptureArchiveDialog::selectionChanged);
    // Minute 40 is newer than the 0 to 29 used above, so the card lands in front and moves the
    // others by one: the cards of rows 4 and 7 are now in rows 5 and 8. A selection restored by
    // row number would hit the wrong ones. The signal is emitted by hand because the file was
    // written past the archive.
    const QString newest = writeImageEntry(m_base->root(), minuteOf(40));
    Q_EMIT m_archive->entriesChanged();
    QCOMPARE(cardIds(*page).first(), newest);
    QCOMPARE(selectedSet(*page), (QSet<QString>{ids.at(4), ids.at(7)}));
    QCOMPARE(list->currentItem()->data(Qt::UserRole).toString(), ids.at(7));
    QCOMPARE(scroll->value(), position);
    // Refilling clears and rebuilds the selection, yet listeners hear of it once, with the final
    // count of 2.
    QCOMPARE(selection.count(), 1);
    QCOMPARE(selection.first().at(0).toInt(), 2);

    // Even an unchanged refill reports the selection.
    Q_EMIT m_archive->entriesChanged();
    QCOMPARE(selection.count(), 2);
}

void ArchiveWorkspaceTest::openingNeedsExactlyOneCard()
{
    writeFourEntries();
    auto page = makePage();
    QVERIFY(showWindow(*page));
    QSignalSpy open(page.get(), &CaptureArchiveDialog::openRequested);
    QSignalSpy openWith(page.get(), &CaptureArchiveDialog::openWithRequested);
    QListWidget* list = listOf(*page);

    // The newest is a video: its media copy is opened.
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(open.count(), 1);
    QCOMPARE(open.takeFirst().at(0).toString(), m_archive->filePath(m_ids.at(0)));
    QVERIFY(open.isEmpty());

    select(*page, {m_ids.at(2)});
    // The Enter key of the number pad is a different key code from Return and arrives with its own
    // modifier, so both are tried.
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(open.count(), 1);
    // For an image the expected path is built from the root, the id and the extension instead of
    // being asked from the archive, which ties the signal to the real file name on disk.
    QCOMPARE(open.takeFirst().at(0).toString(), archiveFilePath(m_base->root(), m_ids.at(2), ".orvanthelix"));
    // The single click selects the card and the double click opens it. One signal for the pair
    // shows that neither the click nor a second handler opens it as well.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(*page, m_ids.at(1)));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centreOf(*page, m_ids.at(1)));
    QCOMPARE(open.count(), 1);
    QCOMPARE(open.takeFirst().at(0).toString(), m_archive->filePath(m_ids.at(1)));

    select(*page, {m_ids.at(1), m_ids.at(3)});
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(open.isEmpty());
    QVERIFY(!buttonOf(*page, "captureArchiveOpen")->isEnabled());
    QVERIFY(buttonOf(*page, "archiveProperties")->isEnabled());

    QTest::mouseClick(buttonOf(*page, "archiveOpenWith"), Qt::LeftButton);
    QCOMPARE(openWith.count(), 1);
    // The signal carries the ids in the same order as selectedIds(), hence the list comparison
    // here and the set comparison below, which is about the selection having survived.
    QCOMPARE(openWith.first().at(0).toStringList(), page->selectedIds());
    QCOMPARE(selectedSet(*page), (QSet<QString>{m_ids.at(1), m_ids.at(3)}));

    QSignalSpy back(page.get(), &CaptureArchiveDialog::backRequested);
    QTest::mouseClick(buttonOf(*page, "archiveBack"), Qt::LeftButton);
    QCOMPARE(back.count(), 1);
}

void ArchiveWorkspaceTest::ctrlOrShiftDoubleClickOpensNothing_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("held");
    QTest::addColumn<int>("opened");
    // The control row: it shows that the simulated gesture does open a card, without which the two
    // zeros below would prove nothing.
    QTest::addRow("no key") << Qt::KeyboardModifiers() << 1;
    QTest::addRow("Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier) << 0;
    QTest::addRow("Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0;
}

void ArchiveWorkspaceTest::ctrlOrShiftDoubleClickOpensNothing()
{
    QFETCH(Qt::KeyboardModifiers, held);
    QFETCH(int, opened);
    writeFourEntries();
    auto page = makePage();
    QVERIFY(showWindow(*page));
    QSignalSpy open(page.get(), &CaptureArchiveDialog::openRequested);
    QWidget* viewport = listOf(*page)->viewport();
    const QPoint card = centreOf(*page, m_ids.at(2));
    // A plain click comes first so that the card is selected in each row; the modifier is held
    // during the double click alone.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, card);
    QTest::mouseDClick(viewport, Qt::LeftButton, held, card);
    QCOMPARE(open.count(), opened);
}

// The archive sends no signal for a file deleted past it, so the card stays selected and the
// button enabled. The file's absence must be noticed at the moment of opening, and the user is
// told through the status line.
void ArchiveWorkspaceTest::removedFileIsNotOpened()
{
    writeFourEntries();
    auto page = makePage();
    QSignalSpy open(page.get(), &CaptureArchiveDialog::openRequested);
    select(*page, {m_ids.at(2)});
    // Removed behind the archive's back: the card is still there.
    QVERIFY(QFile::remove(archiveFilePath(m_base->root(), m_ids.at(2), ".orvanthelix")));
    QTest::mouseClick(buttonOf(*page, "captureArchiveOpen"), Qt::LeftButton);
    QVERIFY(open.isEmpty());
    QCOMPARE(statusOf(*page), QStringLiteral("Diese Aufnahme ist nicht mehr sicher verfügbar."));
}

void ArchiveWorkspaceTest::busyArchiveDisablesChanges()
{
    writeFourEntries();
    // With the confirmation switched on, a delete that got through would leave a question in the
    // prompts, so the empty list below shows that the attempt ended before asking.
    QSettings().setValue(settingKeys::confirmArchiveDelete, true);
    auto page = makePage();
    QVERIFY(showWindow(*page));
    select(*page, {m_ids.at(1)});
    m_archive->addImage(smallDocument(), 1, QString(), QString());
    QVERIFY(m_archive->isBusy());
    QCOMPARE(statusOf(*page), QStringLiteral("Aufnahme wird gespeichert …"));
    QCOMPARE(page->selectedIds(), QStringList{m_ids.at(1)});
    for (const char* name : {"archiveTags", "archiveOpenWith", "captureArchiveDelete"})
        QVERIFY2(!buttonOf(*page, name)->isEnabled(), name);
    QVERIFY(buttonOf(*page, "captureArchiveOpen")->isEnabled());
    QVERIFY(buttonOf(*page, "archiveProperties")->isEnabled());

    QTest::keyClick(listOf(*page), Qt::Key_Delete);
    // Called directly as well, because a disabled button and a filtered key would not stop another
    // caller: the refusal has to be in the method itself.
    page->deleteSelected();
    QVERIFY(m_prompts->questions.isEmpty());
    QVERIFY(QFileInfo::exists(m_archive->filePath(m_ids.at(1))));
}

void ArchiveWorkspaceTest::contextMenuFollowsTheSelection()
{
    writeFourEntries();
    auto page = makePage();
    QVERIFY(showWindow(*page));
    const QSet<QString> three{m_ids.at(0), m_ids.at(1), m_ids.at(2)};
    select(*page, {m_ids.at(0), m_ids.at(1), m_ids.at(2)});

    // A right click on a card that is already part of the selection must leave the other two
    // selected, otherwise the menu would act on one card instead of three.
    contextMenuAt(*page, centreOf(*page, m_ids.at(1)));
    QCOMPARE(selectedSet(*page), three);
    QCOMPARE(m_prompts->menus, 1);
    QCOMPARE(m_prompts->menuObjectName, QStringLiteral("archiveContextMenu"));
    // Each pair is the text and whether the action is enabled; separators appear with an empty
    // text. Opening is off because it needs exactly one card, and the delete entry names how many
    // cards it concerns.
    QCOMPARE(m_prompts->menuEntries,
        (QList<MenuEntry>{{"Im Editor öffnen", false}, {"Öffnen mit …", true}, {"", true}, {"Eigenschaften", true},
            {"Tags bearbeiten …", true}, {"", true}, {"Ausgewählte löschen (3)", true}}));
    QVERIFY(m_prompts->menuHasIcons);

    // An unselected card becomes the only selected and current one.
    contextMenuAt(*page, centreOf(*page, m_ids.at(3)));
    QCOMPARE(page->selectedIds(), QStringList{m_ids.at(3)});
    QCOMPARE(listOf(*page)->currentItem(), cardOf(*page, m_ids.at(3)));
    QCOMPARE(m_prompts->menuEntries.first(), (MenuEntry{"Im Editor öffnen", true}));
    QCOMPARE(m_prompts->menuEntries.last(), (MenuEntry{"Ausgewählte löschen (1)", true}));

    // Empty space opens no menu.
    const QRect lastCard = listOf(*page)->visualItemRect(cardOf(*page, m_ids.at(3)));
    // The oldest entry is the last card, so nothing lies below it. The point is 60 pixels under
    // its lower edge and still inside its column. The menu count stays at 2, from the two clicks
    // above.
    contextMenuAt(*page, QPoint(lastCard.left() + 20, lastCard.bottom() + 60));
    QCOMPARE(m_prompts->menus, 2);
}

// The action is the menu text to pick, so it has to match the label exactly, including the "(1)"
// for one selected card. An empty action stands for closing the menu without a choice.
void ArchiveWorkspaceTest::menuActionsRun_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("outcome");
    QTest::addRow("open") << "Im Editor öffnen" << "open";
    QTest::addRow("open with") << "Öffnen mit …" << "open with";
    QTest::addRow("properties") << "Eigenschaften" << "properties";
    QTest::addRow("tags") << "Tags bearbeiten …" << "tags";
    QTest::addRow("delete") << "Ausgewählte löschen (1)" << "removed";
    QTest::addRow("nothing chosen") << "" << "";
}

void ArchiveWorkspaceTest::menuActionsRun()
{
    QFETCH(QString, action);
    QFETCH(QString, outcome);
    writeFourEntries();
    auto page = makePage();
    QVERIFY(showWindow(*page));
    QStringList outcomes;
    connect(page.get(), &CaptureArchiveDialog::openRequested, this, [&] { outcomes << "open"; });
    connect(page.get(), &CaptureArchiveDialog::openWithRequested, this, [&] { outcomes << "open with"; });
    // Listens to the archive and not to the page, so the delete row passes when an entry was
    // really removed.
    connect(m_archive.get(), &CaptureArchive::entryRemoved, this, [&] { outcomes << "removed"; });
    // Has to be set before the menu opens, since the choice is made while contextMenuAt() is still
    // running.
    m_prompts->choose = action;

    contextMenuAt(*page, centreOf(*page, m_ids.at(2)));
    if (!m_prompts->dialogs.isEmpty())
        outcomes << "properties";
    if (!m_prompts->tagRequests.isEmpty()) {
        QCOMPARE(m_prompts->tagRequests, QList<QStringList>{{m_ids.at(2)}});
        outcomes << "tags";
    }
    // Joining the outcomes makes side effects visible too: an action that also triggered a second
    // one would give two names and not match.
    QCOMPARE(outcomes.join(','), outcome);
}

// An invalid QVariant means that the setting is not written at all. In the two rows without a
// question the prepared answer is No, yet the files go, which shows that nobody asked for it. The
// last row stores the text "true", as an INI file returns booleans as strings.
void ArchiveWorkspaceTest::deleting_data()
{
    QTest::addColumn<QVariant>("confirm");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("removed");
    QTest::addRow("no question by default") << QVariant() << int(QMessageBox::No) << false << true;
    QTest::addRow("no question when off") << QVariant(false) << int(QMessageBox::No) << false << true;
    QTest::addRow("asked, No") << QVariant(true) << int(QMessageBox::No) << true << false;
    QTest::addRow("asked, closed") << QVariant(true) << int(QMessageBox::Escape) << true << false;
    QTest::addRow("asked, Yes") << QVariant(true) << int(QMessageBox::Yes) << true << true;
    QTest::addRow("asked, as an INI text") << QVariant("true") << int(QMessageBox::Yes) << true << true;
}

void ArchiveWorkspaceTest::deleting()
{
    QFETCH(QVariant, confirm);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, removed);
    writeFourEntries();
    // Writing an invalid value would still create the key; leaving it out keeps the default row
    // free of any stored setting.
    if (confirm.isValid())
        QSettings().setValue(settingKeys::confirmArchiveDelete, confirm);
    auto page = makePage();
    QVERIFY(showWindow(*page));
    m_prompts->answer = QMessageBox::StandardButton(answer);
    select(*page, {m_ids.at(1), m_ids.at(2)});

    QSignalSpy selection(page.get(), &CaptureArchiveDialog::selectionChanged);
    QTest::keyClick(listOf(*page), Qt::Key_Delete);
    if (asked) {
        // The count in the text comes from the two selected cards. No is the default button, so
        // pressing Enter in the question deletes nothing.
        QCOMPARE(m_prompts->questions,
            (QList<RecordingArchivePrompts::Question>{{"Archivdateien löschen",
                "2 ausgewählte Archivdateien endgültig löschen?", QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No}}));
    } else {
        QVERIFY(m_prompts->questions.isEmpty());
    }
    const QStringList expected = removed ? QStringList{m_ids.at(0), m_ids.at(3)} : m_ids;
    QCOMPARE(cardIds(*page), expected);
    // One reload for both removals.
    QCOMPARE(selection.count(), removed ? 1 : 0);
    QCOMPARE(m_archive->entries().size(), expected.size());
}

void ArchiveWorkspaceTest::unsafeSidecarsAreReported()
{
    writeFourEntries();
    // The sidecars of two entries are replaced by links.
    const QString outside = m_base->base() + "/outside.json";
    QVERIFY(writeJson(outside, {{"version", 1}}));
    for (const QString& id : {m_ids.at(0), m_ids.at(2)}) {
        // QFile::link() does not replace an existing file, so the sidecar has to go first.
        QFile::remove(sidecarPath(m_base->root(), id));
        QVERIFY(QFile::link(outside, sidecarPath(m_base->root(), id)));
    }
    auto page = makePage();
    select(*page, m_ids);
    page->deleteSelected();
    const QString message = QStringLiteral("Die Archivmetadaten sind nicht sicher löschbar.");
    // One line for each entry that was refused. The failures do not stop the batch: entries 1 and
    // 3, with ordinary sidecars, are deleted although entry 0 comes before them.
    QCOMPARE(statusOf(*page), message + '\n' + message);
    QCOMPARE(cardIds(*page), (QStringList{m_ids.at(0), m_ids.at(2)}));
    // A refused sidecar keeps its media file as well, so an entry is not left half deleted.
    QVERIFY(QFileInfo::exists(m_archive->filePath(m_ids.at(2))));
    QVERIFY(!QFileInfo::exists(archiveFilePath(m_base->root(), m_ids.at(1), ".orvanthelix")));
}

void ArchiveWorkspaceTest::failedWriteShowsUntilTheNextUpdate()
{
    writeFourEntries();
    auto page = makePage();
    const QString counts = QStringLiteral("4 von 4 Dateien · Strg/Umschalt für Mehrfachauswahl");
    QCOMPARE(statusOf(*page), counts);
    // Emitted by hand, so the archive itself records no last error. The text is therefore gone
    // with the next status update, which the new selection triggers.
    Q_EMIT m_archive->failed(m_ids.at(0), 3, QStringLiteral("Die Aufnahme konnte nicht gespeichert werden."));
    QCOMPARE(statusOf(*page), QStringLiteral("Die Aufnahme konnte nicht gespeichert werden."));
    select(*page, {m_ids.at(1)});
    QCOMPARE(statusOf(*page), counts);

    // A real failed write: its text stays the archive's last error.
    m_archive->addImage(DocumentState(), 1, QString(), QString());
    QVERIFY(waitUntilIdle(*m_archive));
    QVERIFY(!m_archive->lastError().isEmpty());
    QCOMPARE(statusOf(*page), m_archive->lastError());
    select(*page, {m_ids.at(2)});
    QCOMPARE(statusOf(*page), m_archive->lastError());
}

void ArchiveWorkspaceTest::propertiesListTheSelection()
{
    writeFourEntries();
    auto page = makePage();
    // Selected in reverse, plain image before video, to tell archive order from selection order in
    // the dialog text.
    select(*page, {m_ids.at(2), m_ids.at(0)});
    QTest::mouseClick(buttonOf(*page, "archiveProperties"), Qt::LeftButton);
    QCOMPARE(m_prompts->dialogs.size(), 1);
    const RecordingArchivePrompts::ShownDialog& dialog = m_prompts->dialogs.first();
    QCOMPARE(dialog.objectName, QStringLiteral("archivePropertiesDialog"));
    QCOMPARE(dialog.title, QStringLiteral("Dateieigenschaften"));
    QCOMPARE(dialog.size, QSize(600, 420));

    const QList<CaptureArchiveEntry> entries = m_archive->entries();
    QCOMPARE(dialog.labels,
        QStringList{"2 Dateien · " + archiveDataSize(entries.at(0).sizeBytes + entries.at(2).sizeBytes) + " im Archiv"});
    // In archive order, whatever the order of the selection.
    const QStringList blocks = dialog.text.split("\n\n");
    QCOMPARE(blocks.size(), 2);
    QVERIFY(blocks.at(0).startsWith("Vorführung\nTyp: Video\n"));
    QVERIFY(blocks.at(0).endsWith("\nDauer: 12.3 s"));
    QVERIFY(blocks.at(1).startsWith(entries.at(2).label() + "\nTyp: Bildprojekt\n"));
    // This entry was written without tags, application or website, which makes it the one that
    // shows the texts for missing details.
    QVERIFY(blocks.at(1).endsWith("\nTags: Keine\nAnwendung: Nicht erfasst\nWebsite: Nicht erfasst"));

    listOf(*page)->clearSelection();
    QVERIFY(!buttonOf(*page, "archiveProperties")->isEnabled());
}

void ArchiveWorkspaceTest::filterTreeMirrorsTheEntries()
{
    writeFourEntries();
    auto page = makePage();
    QTreeWidget* tree = treeOf(*page);
    QCOMPARE(tree->currentItem(), filterItem(*page, "all"));
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Alle Dateien"));
    QCOMPARE(tree->currentItem()->text(1), QStringLiteral("4"));
    QCOMPARE(tree->currentItem()->textAlignment(1), int(Qt::AlignRight | Qt::AlignVCenter));

    // Everything is expanded on the first build.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        QVERIFY((*it)->childCount() == 0 || (*it)->isExpanded());

    // An application name shows as written in its tool tip.
    QTreeWidgetItem* bold = filterItem(*page, "application", "<b>x</b>");
    QCOMPARE(bold->text(0), QStringLiteral("<b>x</b>"));
    QCOMPARE(bold->toolTip(0), Qt::convertFromPlainText("<b>x</b>"));
    QCOMPARE(filterItem(*page, "application")->text(0), QStringLiteral("Nicht erfasst"));
    // The value has the sortable form year and month, while the text is the German month name, so
    // this depends on the locale the test runs in.
    QCOMPARE(filterItem(*page, "month", "2025-03")->text(0), QStringLiteral("März"));

    // Without step captures the item is off, and a click does not choose it.
    QTreeWidgetItem* steps = filterItem(*page, "step");
    QVERIFY(steps->isDisabled());
    QCOMPARE(steps->toolTip(0), Qt::convertFromPlainText("Schrittfolgen werden derzeit nicht automatisch erfasst."));
    auto* panel = page->findChild<QWidget*>(QStringLiteral("archiveFilters"));
    // The page does not lay the panel out, so the test takes the role of the host and gives it a
    // size. Without that the tree would have no useful item rectangles to click on.
    panel->setGeometry(0, 0, 300, 600);
    panel->show();
    QVERIFY(showWindow(*page));
    // Makes sure that the click lands on the disabled item. If it were scrolled out of view, the
    // click would miss and the checks after it would pass for the wrong reason.
    QVERIFY(tree->viewport()->rect().contains(tree->visualItemRect(steps)));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(steps).center());
    QCOMPARE(tree->currentItem(), filterItem(*page, "all"));
    QCOMPARE(listOf(*page)->count(), 4);
}

// The numbers index m_ids. Group headers do not narrow anything and show all four cards. An empty
// value under "tag" or "application" stands for entries without one, here the video and the plain
// image, 0 and 2.
void ArchiveWorkspaceTest::choosingAFilterNarrowsTheCards_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("shown"); // rows of writeFourEntries
    QTest::addRow("videos") << "video" << "" << QList<int>{0};
    QTest::addRow("images") << "image" << "" << QList<int>{1, 2, 3};
    QTest::addRow("application header") << "applicationGroup" << "" << QList<int>{0, 1, 2, 3};
    QTest::addRow("tag header") << "tagGroup" << "" << QList<int>{0, 1, 2, 3};
    QTest::addRow("without tags") << "tag" << "" << QList<int>{0, 2};
    QTest::addRow("a tag") << "tag" << "projekt-a" << QList<int>{1};
    QTest::addRow("an application") << "application" << "Firefox" << QList<int>{1};
    QTest::addRow("no application") << "application" << "" << QList<int>{0, 2};
    QTest::addRow("a website") << "website" << "example.org" << QList<int>{1, 3};
    QTest::addRow("a month") << "month" << "2025-03" << QList<int>{0, 1, 2, 3};
}

void ArchiveWorkspaceTest::choosingAFilterNarrowsTheCards()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QList<int>, shown);
    writeFourEntries();
    auto page = makePage();
    QSignalSpy selection(page.get(), &CaptureArchiveDialog::selectionChanged);
    QTreeWidgetItem* item = filterItem(*page, kind, value);
    QVERIFY(item);
    // Making the item current is enough to apply the filter; no click is involved, so the page
    // need not be shown.
    treeOf(*page)->setCurrentItem(item);
    QStringList expected;
    for (int row : shown)
        expected.append(m_ids.at(row));
    QCOMPARE(cardIds(*page), expected);
    // One choice gives one refill and one report, also for the group headers, where the cards stay
    // the same.
    QCOMPARE(selection.count(), 1);
}

void ArchiveWorkspaceTest::searchNarrowsTheCardsNotTheCounts()
{
    writeFourEntries();
    auto page = makePage();
    auto* search = page->findChild<QLineEdit*>(QStringLiteral("archiveSearch"));
    // The words are matched separately and without regard to case. "PROJ" is found in the tag
    // "projekt-a", "03.2025" in the date. All four entries are from that month, so it is the first
    // word that leaves a single card.
    search->setText(QStringLiteral("PROJ 03.2025"));
    QCOMPARE(cardIds(*page), QStringList{m_ids.at(1)});
    QCOMPARE(statusOf(*page), QStringLiteral("1 von 4 Dateien · Strg/Umschalt für Mehrfachauswahl"));
    QCOMPARE(filterItem(*page, "all")->text(1), QStringLiteral("4"));
    // Video and plain image carry no tag, which makes 2, although neither is among the cards the
    // search shows.
    QCOMPARE(filterItem(*page, "tag")->text(1), QStringLiteral("2"));

    // Counts stay whole also after a reload under the search.
    Q_EMIT m_archive->entriesChanged();
    QCOMPARE(cardIds(*page), QStringList{m_ids.at(1)});
    QCOMPARE(filterItem(*page, "all")->text(1), QStringLiteral("4"));

    search->setText(QStringLiteral("nirgends"));
    QCOMPARE(listOf(*page)->count(), 0);
    QCOMPARE(statusOf(*page), QStringLiteral("Keine Dateien für diesen Filter gefunden."));
    // Blanks and tabs alone count as no search, so the four cards return in their usual order.
    search->setText(QStringLiteral(" \t "));
    QCOMPARE(cardIds(*page), m_ids);
}

void ArchiveWorkspaceTest::rebuildsKeepTheFilterAndCollapsedGroups()
{
    writeFourEntries();
    auto page = makePage();
    QTreeWidget* tree = treeOf(*page);
    // The filter and the collapsed group are set before the reload. The expected items are looked
    // up again by kind and value afterwards, so the test does not care whether the tree reuses its
    // items.
    tree->setCurrentItem(filterItem(*page, "application", "Firefox"));
    filterItem(*page, "websiteGroup")->setExpanded(false);

    Q_EMIT m_archive->entriesChanged();
    QCOMPARE(tree->currentItem(), filterItem(*page, "application", "Firefox"));
    // Current and selected are separate states in Qt; a rebuild that restored just the current
    // item would leave the filter without its highlight.
    QVERIFY(tree->currentItem()->isSelected());
    QCOMPARE(cardIds(*page), QStringList{m_ids.at(1)});
    QVERIFY(!filterItem(*page, "websiteGroup")->isExpanded());
    QVERIFY(filterItem(*page, "applicationGroup")->isExpanded());
    QVERIFY(filterItem(*page, "tagGroup")->isExpanded());

    // The last Firefox entry goes: the filter falls back to everything.
    select(*page, {m_ids.at(1)});
    // No question comes up because init() cleared the settings. With the entry its filter item
    // disappears too, so the tree needs another current item, and the cards must follow that one
    // instead of staying empty.
    page->deleteSelected();
    QVERIFY(!filterItem(*page, "application", "Firefox"));
    QCOMPARE(tree->currentItem(), filterItem(*page, "all"));
    QCOMPARE(cardIds(*page), (QStringList{m_ids.at(0), m_ids.at(2), m_ids.at(3)}));
}

ORVANTHELIX_TEST_MAIN(ArchiveWorkspaceTest)
#include "tst_archive_workspace.moc"
