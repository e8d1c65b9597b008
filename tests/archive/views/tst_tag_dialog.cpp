/*
 * Tests the tag dialog against a real archive on disk: which check state a tag gets from the
 * chosen entries, how typed tags join the list, and what saving writes or refuses. Entries are
 * written as files first, then a dialog is opened on their ids, driven through its child widgets,
 * and the result is read back from the sidecar files. An archive that a test has made busy must be
 * idle again before cleanup destroys it.
 */
#include "support/TestMain.h"

#include "archive/ArchiveFixture.h"
#include "archive/ArchiveSignalLog.h"

#include "archive/CaptureArchive.h"
#include "archive/views/TagDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <memory>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// One row of the tag list as the tests compare it. The defaulted comparison lets whole lists be
// checked at once, so order counts as well as state.
struct TagItem {
    QString text;
    Qt::CheckState state;
    bool tristate;
    bool operator==(const TagItem&) const = default;
};

// Reads the rows from top to bottom. The tristate flag tells whether the user can click back to
// the partial state, which is separate from the state shown now.
QList<TagItem> itemsOf(const TagDialog& dialog)
{
    QList<TagItem> items;
    const auto* list = dialog.findChild<QListWidget*>("archiveTagsList");
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        items.append({item->text(), item->checkState(), item->flags().testFlag(Qt::ItemIsUserTristate)});
    }
    return items;
}

// Qt's fixed string match ignores case by default, so the case flag is needed to keep tags like
// "t1" and "T1" apart. Returns null when the tag is not listed; most callers use the result
// unchecked and so must name a tag that is there.
QListWidgetItem* itemNamed(const TagDialog& dialog, const QString& tag)
{
    const auto* list = dialog.findChild<QListWidget*>("archiveTagsList");
    const QList<QListWidgetItem*> found = list->findItems(tag, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    return found.isEmpty() ? nullptr : found.first();
}

QLineEdit* editOf(const TagDialog& dialog)
{
    return dialog.findChild<QLineEdit*>("archiveTagsEdit");
}

QLabel* errorOf(const TagDialog& dialog)
{
    return dialog.findChild<QLabel*>("archiveTagsError");
}

// Asks for visibility relative to the dialog, so it also works while the dialog itself was never
// shown. The first label with this text decides; no such label counts as not shown.
bool showsLabel(const TagDialog& dialog, const QString& text)
{
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text() == text)
            return label->isVisibleTo(&dialog);
    }
    return false;
}

} // namespace

class TagDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void showsHowTheTagsAreShared();
    void showsSingleEntriesAndAnEmptyArchive();
    void leavingPartialTagsAloneWritesNothing();
    void writesOnlyTheChangedTags();
    void typedTagsAreAddedOnceAndTicked();
    void refusedTypedTags_data();
    void refusedTypedTags();
    void saveTakesTheTypedTextFirst();
    void refusedSaves_data();
    void refusedSaves();
    void partlyFailedSaveKeepsWhatWasWritten();
    void editArchiveTagsRefusesWithoutADialog();

private:
    // An image entry on disk, the n-th in age, with the given tags.
    QString entry(int n, const QStringList& tags);
    // Reads the sidecar from disk instead of asking the archive, so it proves what was really
    // written, in stored order.
    QStringList tagsOf(const QString& id) const;

    // Declared before the archive, so that the archive, built on this root's path, is also
    // destroyed first when the members go.
    std::unique_ptr<ArchiveRoot> m_base;
    std::unique_ptr<CaptureArchive> m_archive;
};

void TagDialogTest::init()
{
    m_base = std::make_unique<ArchiveRoot>();
    QVERIFY(m_base->isValid());
    m_archive = std::make_unique<CaptureArchive>(m_base->root());
}

void TagDialogTest::cleanup()
{
    // Reverse order of init(): the archive goes before the root it works on.
    m_archive.reset();
    m_base.reset();
}

QString TagDialogTest::entry(int n, const QStringList& tags)
{
    // The number becomes the minute of the creation time, so it must stay within 0 to 59, and
    // different numbers give different ids.
    const QString id = entryIdAt(QDateTime(QDate(2024, 5, 1), QTime(10, n), QTimeZone::utc()));
    writeFile(archiveFilePath(m_base->root(), id, ".orvanthelix"), "project");
    // The application is there so that a test can see whether saving tags keeps the other sidecar
    // fields.
    writeJson(sidecarPath(m_base->root(), id),
        {{"version", 1}, {"tags", QJsonArray::fromStringList(tags)}, {"application", "Editor"}});
    return id;
}

QStringList TagDialogTest::tagsOf(const QString& id) const
{
    QStringList tags;
    for (const QJsonValue& tag : readJson(sidecarPath(m_base->root(), id)).value("tags").toArray())
        tags.append(tag.toString());
    return tags;
}

void TagDialogTest::showsHowTheTagsAreShared()
{
    const QString first = entry(1, {"T1", "T2"});
    const QString second = entry(2, {"T1"});
    entry(3, {"Zuletzt", "Alpha"});
    // The first id is passed twice, yet the heading below counts two files: duplicates are dropped
    // before counting and before working out the shared states.
    TagDialog dialog(m_archive.get(), {first, second, first});

    // T1 is on both entries and is ticked; T2 is on one of two, so it is partial and the only one
    // with a third state. Tags found only on the unchosen third entry are offered unticked, and
    // the list is sorted, although "Zuletzt" was stored before "Alpha".
    QCOMPARE(itemsOf(dialog), (QList<TagItem>{{"Alpha", Qt::Unchecked, false}, {"T1", Qt::Checked, false},
                                  {"T2", Qt::PartiallyChecked, true}, {"Zuletzt", Qt::Unchecked, false}}));
    QVERIFY(showsLabel(dialog, "Tags für 2 Dateien"));
    QVERIFY(showsLabel(dialog,
        "Ein Strich bedeutet: nur einigen Dateien zugewiesen. Unveränderte Tags bleiben je Datei erhalten."));
    QVERIFY(!dialog.findChild<QLabel*>("archiveTagsEmpty")->isVisibleTo(&dialog));
    QVERIFY(!errorOf(dialog)->isVisibleTo(&dialog));
}

void TagDialogTest::showsSingleEntriesAndAnEmptyArchive()
{
    const QString only = entry(1, {});
    TagDialog dialog(m_archive.get(), {only});
    QVERIFY(itemsOf(dialog).isEmpty());
    QVERIFY(showsLabel(dialog, "Tags für diese Datei"));
    QVERIFY(!showsLabel(dialog,
        "Ein Strich bedeutet: nur einigen Dateien zugewiesen. Unveränderte Tags bleiben je Datei erhalten."));
    QVERIFY(dialog.findChild<QLabel*>("archiveTagsEmpty")->isVisibleTo(&dialog));

    // The first tag added to an empty list must also take away the note that there are none.
    editOf(dialog)->setText("neu");
    QVERIFY(dialog.addTypedTags());
    QVERIFY(!dialog.findChild<QLabel*>("archiveTagsEmpty")->isVisibleTo(&dialog));
}

void TagDialogTest::leavingPartialTagsAloneWritesNothing()
{
    const QString first = entry(1, {"T1", "T2"});
    const QString second = entry(2, {"T1"});
    // The raw bytes are kept, so even a rewrite with the same tags but another layout would be
    // noticed.
    const QByteArray firstSidecar = readFile(sidecarPath(m_base->root(), first));
    const QByteArray secondSidecar = readFile(sidecarPath(m_base->root(), second));
    ArchiveSignalLog log(*m_archive);

    TagDialog dialog(m_archive.get(), {first, second});
    // Through every state and back to the partial one.
    itemNamed(dialog, "T2")->setCheckState(Qt::Checked);
    itemNamed(dialog, "T2")->setCheckState(Qt::Unchecked);
    // Back at its starting state, T2 counts as unchanged although it was touched in between.
    itemNamed(dialog, "T2")->setCheckState(Qt::PartiallyChecked);
    dialog.accept();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.savedAny());
    QCOMPARE(readFile(sidecarPath(m_base->root(), first)), firstSidecar);
    QCOMPARE(readFile(sidecarPath(m_base->root(), second)), secondSidecar);
    QCOMPARE(log.lines, QStringList());
}

void TagDialogTest::writesOnlyTheChangedTags()
{
    const QString first = entry(1, {"T1", "T2"});
    const QString second = entry(2, {"T1", "T3"});
    const QString bystander = entry(3, {"T4"});
    // T2 and T3 are on one entry each and start as partial; T4 comes from the bystander and starts
    // unticked.
    TagDialog dialog(m_archive.get(), {first, second});
    itemNamed(dialog, "T1")->setCheckState(Qt::Unchecked);
    itemNamed(dialog, "T4")->setCheckState(Qt::Checked);
    // Changed elsewhere while the dialog is open: T3 was not touched here.
    QVERIFY(m_archive->setTags({second}, {"T1", "T5"}));
    dialog.accept();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.savedAny());
    QCOMPARE(tagsOf(first), (QStringList{"T2", "T4"}));
    // The entry held T1 and T5 on disk at this point. Taking out T1 and adding T4 leaves T5, T4:
    // changes are applied to the stored tags, so T5 survives and T3 does not come back from the
    // dialog's older view.
    QCOMPARE(tagsOf(second), (QStringList{"T5", "T4"}));
    QCOMPARE(tagsOf(bystander), QStringList{"T4"});
    QCOMPARE(readJson(sidecarPath(m_base->root(), first)).value("application").toString(), "Editor");
}

void TagDialogTest::typedTagsAreAddedOnceAndTicked()
{
    const QString only = entry(1, {"y"});
    entry(2, {"b"});
    TagDialog dialog(m_archive.get(), {only});
    dialog.show();
    // The key presses and the focus check need an active window, so this test shows the dialog
    // where others leave it hidden.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), editOf(dialog));

    itemNamed(dialog, "y")->setCheckState(Qt::Unchecked);
    // Gives x, y, an empty part and x again. The empty part and the repeat are dropped; y is
    // already listed and only gets its tick back, while x is new and goes to the end, not into
    // sorted place.
    QTest::keyClicks(editOf(dialog), "x, y,,x");
    QTest::keyClick(editOf(dialog), Qt::Key_Return);
    QCOMPARE(itemsOf(dialog), (QList<TagItem>{{"b", Qt::Unchecked, false}, {"y", Qt::Checked, false},
                                  {"x", Qt::Checked, false}}));
    QCOMPARE(dialog.findChild<QListWidget*>("archiveTagsList")->currentItem()->text(), "y"); // the last typed
    QCOMPARE(editOf(dialog)->text(), QString());

    // Return and Enter never save, also with an empty edit.
    QTest::keyClick(editOf(dialog), Qt::Key_Return);
    QTest::keyClicks(editOf(dialog), "z");
    QTest::keyClick(editOf(dialog), Qt::Key_Enter);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(tagsOf(only), QStringList{"y"});
    // The four are b, y, x and z: the tag confirmed with Enter was listed too, but nothing was
    // written.
    QCOMPARE(itemsOf(dialog).size(), 4);
}

void TagDialogTest::refusedTypedTags_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("129 characters") << QString(129, 'a') << "Ein Tag darf höchstens 128 Zeichen enthalten.";
    // The valid "gut" must not be added by itself: typed text is taken as a whole or not at all.
    QTest::newRow("valid part before a long one")
        << "gut, " + QString(129, 'a') << "Ein Tag darf höchstens 128 Zeichen enthalten.";
    QTest::newRow("control character") << "gut,a" + QString(QChar(7)) + "b"
                                       << "Tags dürfen keine Steuerzeichen enthalten.";
}

void TagDialogTest::refusedTypedTags()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    const QString only = entry(1, {"T1"});
    TagDialog dialog(m_archive.get(), {only});
    editOf(dialog)->setText(typed);

    QVERIFY(!dialog.addTypedTags());
    QCOMPARE(errorOf(dialog)->text(), message);
    QVERIFY(errorOf(dialog)->isVisibleTo(&dialog));
    // The text stays in the edit, so the user can correct it instead of typing it again.
    QCOMPARE(editOf(dialog)->text(), typed);
    QCOMPARE(itemsOf(dialog).size(), 1);

    // Saving takes the typed tags first, so it is refused too.
    dialog.accept();
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(tagsOf(only), QStringList{"T1"});

    // A tag of exactly 128 characters is fine and hides the message.
    editOf(dialog)->setText(QString(128, 'a'));
    QVERIFY(dialog.addTypedTags());
    QVERIFY(!errorOf(dialog)->isVisibleTo(&dialog));
}

void TagDialogTest::saveTakesTheTypedTextFirst()
{
    const QString only = entry(1, {"T1"});
    TagDialog dialog(m_archive.get(), {only});
    // The spaces around the word must be gone in the sidecar. The tag is never confirmed with
    // Return, only by the click on Save.
    editOf(dialog)->setText(" neu ");
    dialog.findChild<QDialogButtonBox*>("archiveTagsButtons")->button(QDialogButtonBox::Save)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(tagsOf(only), (QStringList{"T1", "neu"}));
}

void TagDialogTest::refusedSaves_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("busy archive") << "busy"
                                  << "Die Datei wird gerade gespeichert. Bitte kurz warten und erneut speichern.";
    QTest::newRow("vanished entry") << "vanished" << "Eine ausgewählte Datei ist nicht mehr im Archiv verfügbar.";
    QTest::newRow("65 tags on one entry")
        << "full" << "Pro Datei sind höchstens 64 Tags möglich. Bitte die Auswahl reduzieren.";
}

void TagDialogTest::refusedSaves()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    QStringList many;
    // Fills the second entry to the limit of 64, so the typed "neu" would be its 65th tag. The
    // first entry has room, yet must stay unwritten too.
    for (int i = 0; i < 64; ++i)
        many.append(QStringLiteral("Tag %1").arg(i));
    const QString first = entry(1, {"T1"});
    const QString second = entry(2, situation == "full" ? many : QStringList{"T1"});
    TagDialog dialog(m_archive.get(), {first, second});
    editOf(dialog)->setText("neu");

    if (situation == "busy") {
        DocumentState state;
        state.id = QStringLiteral("busy");
        state.baseImage = QImage(QSize(64, 48), QImage::Format_ARGB32);
        state.baseImage.fill(Qt::gray);
        m_archive->addImage(state, 1, QString(), QString());
        // Makes sure the archive is still working when the save is tried; otherwise the row would
        // test an ordinary save.
        QVERIFY(m_archive->isBusy());
    } else if (situation == "vanished") {
        // Removes the project file after the dialog has opened and leaves the sidecar, so the
        // entry disappears between choosing and saving.
        QVERIFY(QFile::remove(archiveFilePath(m_base->root(), second, ".orvanthelix")));
    }
    dialog.accept();

    QCOMPARE(dialog.result(), 0);
    QCOMPARE(errorOf(dialog)->text(), message);
    QVERIFY(errorOf(dialog)->isVisibleTo(&dialog));
    QVERIFY(!dialog.savedAny());
    QCOMPARE(tagsOf(first), QStringList{"T1"}); // nothing at all written
    QVERIFY(itemNamed(dialog, "neu")); // the typed tag waits in the list
    // The image added in the busy case must be finished before cleanup() destroys the archive.
    QVERIFY(waitUntilIdle(*m_archive));
}

void TagDialogTest::partlyFailedSaveKeepsWhatWasWritten()
{
    const QString first = entry(1, {"T1"});
    const QString second = entry(2, {"T1"});
    // Replaces the sidecar with one of an unknown version, so that writing fails for this entry
    // alone, after the other one has been written.
    writeJson(sidecarPath(m_base->root(), second), {{"version", 2}, {"tags", QJsonArray{"T1"}}});

    bool sawDialog = false;
    QString error;
    bool stayedOpen = false;
    // editArchiveTags() blocks in the dialog's own event loop, so the steps are queued beforehand
    // and run inside it. The captured locals outlive the call.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<TagDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        sawDialog = true;
        // Ticked explicitly, so the outcome does not hang on the state T1 starts with.
        itemNamed(*dialog, "T1")->setCheckState(Qt::Checked);
        editOf(*dialog)->setText("neu");
        dialog->accept();
        error = errorOf(*dialog)->text();
        stayedOpen = dialog->isVisible();
        // Ends the modal loop; the failed save left the dialog open, and without this the call
        // would not return.
        dialog->reject();
    });
    // Returns true although the dialog was cancelled in the end, because one entry had already
    // been written. The failing entry is passed first on purpose, to show that the given order
    // does not matter.
    QVERIFY(editArchiveTags(m_archive.get(), {second, first}, nullptr));
    QVERIFY(sawDialog);
    QCOMPARE(error, "Die Tags konnten nicht vollständig gespeichert werden. "
                    "Vorhandene Archivmetadaten sind beschädigt oder haben eine unbekannte Version.");
    QVERIFY(stayedOpen);
    // Written in id order, whatever order they were chosen in: the first got its tags.
    QCOMPARE(tagsOf(first), (QStringList{"T1", "neu"}));
    // The sidecar with the unknown version must stay as it was and not be overwritten with version
    // 1.
    QCOMPARE(readJson(sidecarPath(m_base->root(), second)).value("version").toInt(), 2);
}

void TagDialogTest::editArchiveTagsRefusesWithoutADialog()
{
    const QString only = entry(1, {"T1"});
    // Should a dialog come up after all, it is closed so that the test ends.
    bool sawDialog = false;
    // Repeats, since several calls follow and a dialog from any of them would block; the timer
    // also fires inside a modal loop and can close it there.
    QTimer guard;
    connect(&guard, &QTimer::timeout, this, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            sawDialog = true;
            modal->close();
        }
    });
    guard.start(10);

    // Nothing chosen, a busy archive and no archive at all are each refused with false before a
    // dialog appears.
    QVERIFY(!editArchiveTags(m_archive.get(), {}, nullptr));
    DocumentState state;
    state.id = QStringLiteral("busy");
    state.baseImage = QImage(QSize(64, 48), QImage::Format_ARGB32);
    state.baseImage.fill(Qt::gray);
    m_archive->addImage(state, 1, QString(), QString());
    QVERIFY(!editArchiveTags(m_archive.get(), {only}, nullptr));
    QVERIFY(!editArchiveTags(nullptr, {only}, nullptr));
    QVERIFY(!sawDialog);
    QVERIFY(waitUntilIdle(*m_archive));
}

ORVANTHELIX_TEST_MAIN(TagDialogTest)
#include "tst_tag_dialog.moc"
