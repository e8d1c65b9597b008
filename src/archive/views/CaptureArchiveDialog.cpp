// The archive workspace page: its header, its card list and its status line.
#include "archive/views/CaptureArchiveDialog.h"

#include "archive/CaptureArchive.h"
#include "archive/views/ArchiveCardDelegate.h"
#include "archive/views/ArchiveEntryItems.h"
#include "archive/views/ArchivePrompts.h"
#include "archive/views/ArchiveWorkspaceTexts.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QStyle>
#include <QTimeZone>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvanthelix {

// All widgets must exist before the reload() at the end, which reads the search field and writes
// to the list, the buttons and the status label. A null archive is allowed and gives an empty
// page.
CaptureArchiveDialog::CaptureArchiveDialog(CaptureArchive* archive, QWidget* parent)
    : QWidget(parent)
    , m_archive(archive)
    , m_prompts(std::make_unique<DialogArchivePrompts>())
{
    setObjectName(QStringLiteral("archiveWorkspace"));
    // A QWidget subclass does not paint a style sheet's background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    resize(880, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 10);
    layout->setSpacing(12);
    layout->addWidget(buildHeader());

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("captureArchiveList"));
    m_list->setAccessibleName(tr("Archivierte Bilder und Videos"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(240, 160));
    // Leaves 24 pixels of width and 52 of height beyond the 240 × 160 icon for the rest of the
    // card.
    m_list->setGridSize(QSize(264, 212));
    m_list->setSpacing(0);
    // The view does not take ownership of a delegate, so the list is made its parent to have it
    // deleted.
    m_list->setItemDelegate(new ArchiveCardDelegate(m_list));
    m_list->setResizeMode(QListView::Adjust);
    // Icon mode lets the user drag items around by default; the cards have to stay in the order of
    // the entries.
    m_list->setMovement(QListView::Static);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setWordWrap(false);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_list, 1);
    // Focus given to the page goes where Enter and Delete act.
    setFocusProxy(m_list);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("archiveWorkspaceStatus"));
    m_status->setProperty("role", QStringLiteral("muted"));
    m_status->setWordWrap(true);
    // Error texts may carry file names.
    m_status->setTextFormat(Qt::PlainText);
    layout->addWidget(m_status);

    m_filterPanel = buildFilterPanel();
    // The panel is a child outside the page's layout; without hide() it would appear on top of the
    // page when the page is shown.
    m_filterPanel->hide();

    connect(m_list, &QListWidget::itemDoubleClicked, this, &CaptureArchiveDialog::openSelected);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CaptureArchiveDialog::updateSelectionState);
    if (m_archive) {
        connect(m_archive, &CaptureArchive::entriesChanged, this, &CaptureArchiveDialog::reload);
        // A change between busy and idle alters the status line and which buttons are enabled,
        // even when the entries stay the same.
        connect(m_archive, &CaptureArchive::idleChanged, this, &CaptureArchiveDialog::reload);
        // Shows the error at once without rebuilding the cards; later updates take their text from
        // lastError().
        connect(m_archive, &CaptureArchive::failed, this,
            [this](const QString&, int, const QString& error) { showStatus(error); });
    }

    // Mouse events in a scroll area go to its viewport, so a filter on the list itself would miss
    // them.
    m_list->viewport()->installEventFilter(this);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CaptureArchiveDialog::showContextMenu);

    const auto listShortcut = [this](const QKeySequence& keys, void (CaptureArchiveDialog::*action)()) {
        auto* shortcut = new QShortcut(keys, m_list);
        // Limits the keys to times when the list or a child of it has the focus. With a wider
        // context, Delete pressed in the search field could delete captures.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    listShortcut(QKeySequence::Delete, &CaptureArchiveDialog::deleteSelected);
    listShortcut(QKeySequence(Qt::Key_Return), &CaptureArchiveDialog::openSelected);
    // The keypad's Enter is a key of its own beside Return, so each needs a shortcut.
    listShortcut(QKeySequence(Qt::Key_Enter), &CaptureArchiveDialog::openSelected);

    reload();
}

// Defined here because the header only declares ArchivePrompts, and the unique_ptr needs the
// complete type to delete it.
CaptureArchiveDialog::~CaptureArchiveDialog() = default;

void CaptureArchiveDialog::setPrompts(std::unique_ptr<ArchivePrompts> prompts)
{
    // Ignoring null keeps m_prompts set from construction on, so its users need no check.
    if (prompts)
        m_prompts = std::move(prompts);
}

// Runs before the list is made, so it may connect slots but not ask for the selection. The five
// buttons that depend on the selection are kept in members for updateSelectionState(); the back
// button always works and stays local.
QWidget* CaptureArchiveDialog::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("archiveWorkspaceHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);

    QToolButton* back = makeHeaderButton(header, QStringLiteral("archiveBack"), tr("Zurück zum Editor"),
        QStringLiteral("go-previous"), QStyle::SP_ArrowBack);
    back->setToolTip(tr("Zur bisherigen Bearbeitung zurückkehren. Dokument und Rückgängig-Verlauf bleiben erhalten."));
    connect(back, &QToolButton::clicked, this, &CaptureArchiveDialog::backRequested);
    row->addWidget(back);

    auto* title = new QLabel(tr("Archiv"), header);
    title->setProperty("role", QStringLiteral("propertyHeading"));
    row->addWidget(title);
    row->addStretch();

    m_openButton = makeHeaderButton(header, QStringLiteral("captureArchiveOpen"), tr("Im Editor öffnen"),
        QStringLiteral("document-open"), QStyle::SP_DialogOpenButton);
    m_openButton->setToolTip(tr("Die ausgewählte Aufnahme im Editor öffnen (Enter)."));
    connect(m_openButton, &QToolButton::clicked, this, &CaptureArchiveDialog::openSelected);

    m_propertiesButton = makeHeaderButton(header, QStringLiteral("archiveProperties"), tr("Eigenschaften"),
        QStringLiteral("document-properties"), QStyle::SP_FileDialogDetailedView);
    m_propertiesButton->setToolTip(
        tr("Datum, Dateigröße und verfügbare Herkunft der ausgewählten Aufnahme anzeigen."));
    connect(m_propertiesButton, &QToolButton::clicked, this, &CaptureArchiveDialog::showProperties);

    m_tagsButton = makeHeaderButton(header, QStringLiteral("archiveTags"), tr("Tags bearbeiten"),
        QStringLiteral("tag"), QStyle::SP_FileDialogListView);
    m_tagsButton->setToolTip(
        tr("Vorhandene Tags auswählen oder neue Tags für die ausgewählten Aufnahmen anlegen."));
    connect(m_tagsButton, &QToolButton::clicked, this, &CaptureArchiveDialog::editTags);

    m_openWithButton = makeHeaderButton(header, QStringLiteral("archiveOpenWith"), tr("Öffnen mit …"),
        QStringLiteral("system-run"), QStyle::SP_DesktopIcon);
    m_openWithButton->setToolTip(tr("Eine Arbeitskopie der ausgewählten Aufnahmen mit einer anderen Anwendung "
                                    "öffnen. Die Archivoriginale bleiben erhalten."));
    connect(m_openWithButton, &QToolButton::clicked, this, &CaptureArchiveDialog::openWithSelected);

    m_deleteButton = makeHeaderButton(header, QStringLiteral("captureArchiveDelete"), tr("Auswahl löschen"),
        QStringLiteral("edit-delete"), QStyle::SP_TrashIcon);
    m_deleteButton->setToolTip(tr("Die ausgewählten Dateien aus dem Orvanthelix-Archiv löschen (Entf). Externe "
                                  "Originaldateien bleiben erhalten."));
    connect(m_deleteButton, &QToolButton::clicked, this, &CaptureArchiveDialog::deleteSelected);

    for (QToolButton* button : {m_openButton, m_propertiesButton, m_tagsButton, m_openWithButton, m_deleteButton})
        row->addWidget(button);
    return header;
}

QToolButton* CaptureArchiveDialog::makeHeaderButton(QWidget* parent, const QString& objectName, const QString& text,
    const QString& themeIcon, QStyle::StandardPixmap fallback)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setToolTip(text);
    // A tool button shows just its icon by default, so the name has to reach assistive technology
    // this way. The tool tip above is a default that buildHeader() replaces with a longer one.
    button->setAccessibleName(text);
    // The style's standard icon steps in where the desktop's icon theme lacks the name or there is
    // no theme.
    button->setIcon(QIcon::fromTheme(themeIcon, parent->style()->standardIcon(fallback)));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    return button;
}

QStringList CaptureArchiveDialog::selectedIds() const
{
    return selectedEntryIds(m_list);
}

void CaptureArchiveDialog::reload()
{
    // The request is only noted here. Code that sets m_holdReloads must clear it again and call
    // reload() itself if m_reloadHeld was set, or the cards stay out of date.
    if (m_holdReloads) {
        m_reloadHeld = true;
        return;
    }
    m_entries = m_archive ? m_archive->entries() : QList<CaptureArchiveEntry>();
    rebuildFilterTree();
    refreshList();
}

// Replaces all cards, so the selection, the current card and the scroll position are saved first
// and put back afterwards. The cards are remembered by entry id, because clear() deletes the items
// and leaves pointers to them dangling.
void CaptureArchiveDialog::refreshList()
{
    const QStringList selectedBefore = selectedIds();
    const QSet<QString> selected(selectedBefore.cbegin(), selectedBefore.cend());
    const QListWidgetItem* current = m_list->currentItem();
    const QString currentId = current ? current->data(kEntryIdRole).toString() : QString();
    const int scrollPosition = m_list->verticalScrollBar()->value();
    {
        // Without the blocker, clearing and selecting would run updateSelectionState() again and
        // again on a half-filled list, and listeners would see counts that were never real.
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        const QStringList searchWords = archiveSearchWords(m_search->text());
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const ArchiveFallbackIcons fallbacks(m_list);
        for (const CaptureArchiveEntry& entry : std::as_const(m_entries)) {
            if (!matchesFilter(entry, m_filter, searchWords, zone))
                continue;
            auto* item = new QListWidgetItem(archiveEntryIcon(entry, fallbacks, m_list), entry.label());
            item->setData(kEntryIdRole, entry.id);
            item->setData(kEntryKindRole, int(entry.kind));
            item->setData(kEntrySizeRole, entry.sizeBytes);
            item->setToolTip(archiveCardToolTip(entry));
            // Taken before addItem(), after which the count is at least 1.
            const bool first = m_list->count() == 0;
            m_list->addItem(item);
            // Selecting works only once the item is in the list. On the first fill the top card is
            // selected, so that the buttons have something to act on.
            if (selected.contains(entry.id) || (m_firstFill && first))
                item->setSelected(true);
            // NoUpdate moves the current card without touching the selection just restored; the
            // default would select this card and drop the others.
            if (!currentId.isEmpty() && entry.id == currentId)
                m_list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        }
        // Reached when the former current card was removed or filtered out; the keyboard then
        // starts from the first card, which is not selected by this.
        if (!m_list->currentItem() && m_list->count() > 0)
            m_list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        // The range is only known once the cards are laid out; making an item
        // current may have scrolled.
        if (scrollPosition > 0)
            m_list->doItemsLayout();
        // The scroll bar clamps the value, so a list that became shorter ends up at its new end.
        m_list->verticalScrollBar()->setValue(scrollPosition);
    }
    // Stays set while nothing is shown, so an archive that starts empty still gets its first card
    // selected later.
    if (m_list->count() > 0)
        m_firstFill = false;
    // Makes up for the selection signals held back above, with one update for the finished list.
    updateSelectionState();
}

void CaptureArchiveDialog::updateSelectionState()
{
    const int selectedCount = int(m_list->selectedItems().size());
    // Without an archive this is false, so tagging, handing on and deleting stay disabled. Opening
    // and properties do not wait for an idle archive.
    const bool idle = m_archive && !m_archive->isBusy();
    // Opening takes exactly one card: with three selected this button is disabled while properties
    // stays enabled.
    m_openButton->setEnabled(selectedCount == 1);
    m_propertiesButton->setEnabled(selectedCount >= 1);
    for (QToolButton* button : {m_tagsButton, m_openWithButton, m_deleteButton})
        button->setEnabled(selectedCount >= 1 && idle);
    // m_entries holds the unfiltered entries and the list just the matching ones: 3 cards out of
    // 12 entries read "3 von 12 Dateien".
    showStatus(archiveWorkspaceStatus(m_archive ? m_archive->lastError() : QString(), m_archive && m_archive->isBusy(),
        int(m_entries.size()), m_list->count()));
    // Sent last, so a listener finds the buttons and the status line already up to date. It also
    // goes out after a refresh that left the count unchanged.
    Q_EMIT selectionChanged(selectedCount);
}

void CaptureArchiveDialog::showStatus(const QString& text)
{
    m_status->setText(text);
}

} // namespace orvanthelix
