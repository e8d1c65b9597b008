/*
 * Lets the user assign tags to one or more archive entries through a checklist and a field for new
 * tags. The constructor lists the tags of the whole archive and stores with each item the state it
 * started in. addTypedTags turns typed text into checked items, from the button, from Return and
 * once more at the start of accept. accept compares the states with the stored ones, applies the
 * differences to each entry's present tags, and writes the changed entries one by one.
 * editArchiveTags runs the dialog and reports whether something was saved.
 */
#include "archive/views/TagDialog.h"

#include "archive/ArchiveSidecar.h"
#include "archive/CaptureArchive.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanthelix {
namespace {

// The check state a tag item started with, to tell the user's changes.
constexpr int kInitialStateRole = Qt::UserRole + 1;
// Bounds the whole input line, which may hold several tags; the length of a single tag is checked
// in addTypedTags.
constexpr int kMaxTypedText = 4096;

QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setProperty("role", QStringLiteral("muted"));
    return label;
}

// The third state is offered to the user just for tags that began as partial, so that they can
// return to "leave as it is". Other tags switch between on and off.
QListWidgetItem* appendTagItem(QListWidget* list, const QString& tag, Qt::CheckState initial)
{
    auto* item = new QListWidgetItem(tag, list);
    Qt::ItemFlags flags = item->flags() | Qt::ItemIsUserCheckable;
    if (initial == Qt::PartiallyChecked)
        flags |= Qt::ItemIsUserTristate;
    item->setFlags(flags);
    item->setData(kInitialStateRole, int(initial));
    item->setCheckState(initial);
    return item;
}

} // namespace

TagDialog::TagDialog(CaptureArchive* archive, QStringList ids, QWidget* parent)
    : QDialog(parent)
    , m_archive(archive)
{
    // The check states compare a count of entries with the number of ids. With a, a, b the size
    // would be 3 while a tag on both files counts 2, and it would show as partial.
    ids.removeDuplicates();
    m_entryIds = std::move(ids);
    setObjectName(QStringLiteral("archiveTagsDialog"));
    setWindowTitle(tr("Tags bearbeiten"));
    resize(440, 460);
    auto* layout = new QVBoxLayout(this);

    auto* heading = new QLabel(
        m_entryIds.size() == 1 ? tr("Tags für diese Datei") : tr("Tags für %1 Dateien").arg(m_entryIds.size()), this);
    heading->setProperty("role", QStringLiteral("propertyHeading"));
    layout->addWidget(heading);
    layout->addWidget(mutedLabel(tr("Vorhandene Tags auswählen oder einen neuen Tag hinzufügen."), this));

    m_tagList = new QListWidget(this);
    m_tagList->setObjectName(QStringLiteral("archiveTagsList"));
    m_tagList->setAccessibleName(tr("Vorhandene Tags auswählen"));
    m_tagList->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_tagList, 1);

    QSet<QString> allTags;
    QHash<QString, int> counts;
    const QSet<QString> chosen(m_entryIds.cbegin(), m_entryIds.cend());
    if (m_archive) {
        for (const CaptureArchiveEntry& entry : m_archive->entries()) {
            for (const QString& tag : entry.tags) {
                allTags.insert(tag);
                // Tags of entries outside the selection are offered as well, but only the chosen
                // entries are counted.
                if (chosen.contains(entry.id))
                    ++counts[tag];
            }
        }
    }
    QStringList sorted(allTags.cbegin(), allTags.cend());
    std::sort(sorted.begin(), sorted.end(),
        [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    for (const QString& tag : std::as_const(sorted)) {
        const int count = counts.value(tag);
        // For three files, a count of 3 gives checked, 1 or 2 partial and 0 unchecked. The id list
        // must not be empty, or 0 == 0 would check each tag; editArchiveTags turns such a list
        // away.
        const Qt::CheckState initial = count == m_entryIds.size() ? Qt::Checked
            : count > 0                                           ? Qt::PartiallyChecked
                                                                  : Qt::Unchecked;
        appendTagItem(m_tagList, tag, initial);
    }

    m_emptyHint = mutedLabel(tr("Noch keine Tags vorhanden. Lege unten den ersten an."), this);
    m_emptyHint->setObjectName(QStringLiteral("archiveTagsEmpty"));
    m_emptyHint->setVisible(m_tagList->count() == 0);
    layout->addWidget(m_emptyHint);

    QLabel* legend = mutedLabel(
        tr("Ein Strich bedeutet: nur einigen Dateien zugewiesen. Unveränderte Tags bleiben je Datei erhalten."), this);
    legend->setVisible(m_entryIds.size() > 1);
    layout->addWidget(legend);

    auto* row = new QHBoxLayout;
    m_tagEdit = new QLineEdit(this);
    m_tagEdit->setObjectName(QStringLiteral("archiveTagsEdit"));
    m_tagEdit->setPlaceholderText(tr("Neuer Tag …"));
    m_tagEdit->setAccessibleName(tr("Neuen Tag erstellen"));
    m_tagEdit->setMaxLength(kMaxTypedText);
    // Return adds the typed tags; it never reaches the dialog to save.
    m_tagEdit->installEventFilter(this);
    row->addWidget(m_tagEdit, 1);
    auto* add = new QPushButton(tr("Hinzufügen"), this);
    add->setObjectName(QStringLiteral("archiveTagsAdd"));
    // Push buttons in a dialog become the default button on focus unless this is switched off.
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { addTypedTags(); });
    row->addWidget(add);
    layout->addLayout(row);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("archiveTagsError"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("archiveTagsButtons"));
    QPushButton* save = buttons->button(QDialogButtonBox::Save);
    save->setText(tr("Speichern"));
    save->setDefault(false);
    save->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TagDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TagDialog::reject);
    layout->addWidget(buttons);

    m_tagEdit->setFocus();
}

bool TagDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tagEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main key and the one on the number pad as two different keys.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addTypedTags();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Works in two passes: first all parts are checked, then the list is changed. A refused part
// therefore leaves both the list and the typed text as they were. "red, , blue,red" yields red and
// blue. An empty field counts as success, which accept relies on.
bool TagDialog::addTypedTags()
{
    QStringList typed;
    for (const QString& part : m_tagEdit->text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString tag = part.trimmed();
        if (tag.isEmpty())
            continue;
        if (tag.size() > MaxTagLength) {
            showError(tr("Ein Tag darf höchstens 128 Zeichen enthalten."));
            return false;
        }
        if (hasControlCharacter(tag)) {
            showError(tr("Tags dürfen keine Steuerzeichen enthalten."));
            return false;
        }
        if (!typed.contains(tag))
            typed.append(tag);
    }

    for (const QString& tag : std::as_const(typed)) {
        QListWidgetItem* item = nullptr;
        // The comparison is exact, so tags that differ in case are separate. A tag already listed
        // is checked in place and not added twice.
        for (int row = 0; row < m_tagList->count() && !item; ++row) {
            if (m_tagList->item(row)->text() == tag)
                item = m_tagList->item(row);
        }
        // A new item starts as unchecked and is checked right after, so accept sees a difference
        // from the stored state and writes it.
        if (!item)
            item = appendTagItem(m_tagList, tag, Qt::Unchecked);
        item->setCheckState(Qt::Checked);
        m_tagList->setCurrentItem(item);
        m_tagList->scrollToItem(item);
    }
    m_tagEdit->clear();
    m_emptyHint->setVisible(m_tagList->count() == 0);
    m_errorLabel->hide();
    return true;
}

void TagDialog::accept()
{
    // Text still in the field is taken along, so a tag typed but not added is not lost. If it is
    // refused, the dialog stays open with the error.
    if (!addTypedTags())
        return;
    if (m_archive && m_archive->isBusy()) {
        showError(tr("Die Datei wird gerade gespeichert. Bitte kurz warten und erneut speichern."));
        return;
    }

    // The tags as they are now: changes made elsewhere to tags the user did
    // not touch survive.
    QHash<QString, QStringList> current;
    if (m_archive) {
        for (const CaptureArchiveEntry& entry : m_archive->entries()) {
            if (m_entryIds.contains(entry.id))
                current.insert(entry.id, entry.tags);
        }
    }
    // All ids are checked before the first write, so one missing entry stops the save while
    // nothing has been changed. The id must also lead to a path and back to itself.
    for (const QString& id : std::as_const(m_entryIds)) {
        if (!m_archive || !current.contains(id) || m_archive->idForPath(m_archive->filePath(id)) != id) {
            showError(tr("Eine ausgewählte Datei ist nicht mehr im Archiv verfügbar."));
            return;
        }
    }

    QMap<QString, QStringList> changed; // ordered by id, the order of writing
    for (const QString& id : std::as_const(m_entryIds)) {
        QStringList tags = current.value(id);
        for (int row = 0; row < m_tagList->count(); ++row) {
            const QListWidgetItem* item = m_tagList->item(row);
            const Qt::CheckState state = item->checkState();
            // Partial means to keep each file's own assignment, and an unchanged state means the
            // user did not touch the tag. If tag x is on file A but not on B, leaving the dash
            // keeps that, a tick adds x to B, and clearing it removes x from A.
            if (state == Qt::PartiallyChecked || state == Qt::CheckState(item->data(kInitialStateRole).toInt()))
                continue;
            if (state == Qt::Checked && !tags.contains(item->text()))
                tags.append(item->text());
            else if (state == Qt::Unchecked)
                tags.removeAll(item->text());
        }
        // Counted after removals and additions together, so swapping one tag for another at the
        // limit is accepted. It still comes before the writing, so no entry has been changed yet.
        if (tags.size() > MaxTags) {
            showError(tr("Pro Datei sind höchstens 64 Tags möglich. Bitte die Auswahl reduzieren."));
            return;
        }
        // Entries whose tags come out the same are not written at all.
        if (tags != current.value(id))
            changed.insert(id, tags);
    }

    // Each entry is written by its own call. The first failure ends the loop and keeps the dialog
    // open, but entries written before it stay changed; m_savedAny records that even if the user
    // then cancels.
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        QString error;
        if (!m_archive->setTags({it.key()}, it.value(), &error)) {
            showError(tr("Die Tags konnten nicht vollständig gespeichert werden. %1").arg(error));
            return;
        }
        m_savedAny = true;
    }
    QDialog::accept();
}

void TagDialog::showError(const QString& message)
{
    m_errorLabel->setText(message);
    m_errorLabel->show();
}

// Blocks until the dialog is closed. The result is not the dialog's own: after a save that failed
// halfway and a cancel it is still true, because some entries did change.
bool editArchiveTags(CaptureArchive* archive, const QStringList& ids, QWidget* parent)
{
    if (!archive || ids.isEmpty() || archive->isBusy())
        return false;
    TagDialog dialog(archive, ids, parent);
    dialog.exec();
    return dialog.savedAny();
}

} // namespace orvanthelix
