/*
 * Shows the first entries of the archive's listing as one row of thumbnails and turns
 * double-clicks, the Delete key and the context menu into opening or deleting. While the strip is
 * visible, the archive's signals lead to reload, updateStatus or showStatus; showEvent catches up
 * on what was missed. A reload rewrites the items row by row, restores the selection by id, then
 * refreshes the status and announces the selection count. Changes of status, font, style or scroll
 * range go through the timer to updateLayout, which fixes the heights of list and strip.
 */
#include "archive/views/CaptureArchiveStrip.h"

#include "archive/CaptureArchive.h"
#include "archive/views/ArchiveEntryItems.h"
#include "archive/views/ArchivePrompts.h"

#include "app/SettingsKeys.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QShortcut>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace orvanthelix {
namespace {

constexpr QSize kIconSize(104, 64);
constexpr int kCellWidth = 128;
constexpr int kCellExtraHeight = 6;

} // namespace

CaptureArchiveStrip::CaptureArchiveStrip(CaptureArchive* archive, QWidget* parent)
    : QWidget(parent)
    , m_archive(archive)
    , m_prompts(std::make_unique<DialogArchivePrompts>())
{
    setObjectName(QStringLiteral("captureArchiveStrip"));
    // A plain QWidget subclass does not paint a style sheet's background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);

    m_thumbnails = new QListWidget(this);
    m_thumbnails->setObjectName(QStringLiteral("archiveThumbnails"));
    m_thumbnails->setAccessibleName(tr("Zuletzt gespeicherte Bilder und Videos"));
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setFlow(QListView::LeftToRight);
    m_thumbnails->setWrapping(false);
    m_thumbnails->setMovement(QListView::Static);
    m_thumbnails->setResizeMode(QListView::Adjust);
    m_thumbnails->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_thumbnails->setIconSize(kIconSize);
    m_thumbnails->setFrameShape(QFrame::NoFrame);
    m_thumbnails->setSpacing(4);
    m_thumbnails->setWordWrap(false);
    m_thumbnails->setTextElideMode(Qt::ElideMiddle);
    m_thumbnails->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_thumbnails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_thumbnails->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_thumbnails);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("archiveStripStatus"));
    m_status->setProperty("role", QStringLiteral("muted"));
    // Error texts may carry file names.
    m_status->setTextFormat(Qt::PlainText);
    layout->addWidget(m_status);

    m_layoutTimer = new QTimer(this);
    m_layoutTimer->setObjectName(QStringLiteral("archiveStripLayoutTimer"));
    m_layoutTimer->setSingleShot(true);
    m_layoutTimer->setInterval(0);
    connect(m_layoutTimer, &QTimer::timeout, this, &CaptureArchiveStrip::updateLayout);

    // A scroll bar that appears or goes changes the height the list needs. The update is deferred,
    // so the list is not resized from inside its own layout pass.
    connect(m_thumbnails->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
        &CaptureArchiveStrip::scheduleLayoutUpdate);
    connect(m_thumbnails, &QListWidget::itemDoubleClicked, this, &CaptureArchiveStrip::openSelected);
    if (m_archive) {
        connect(m_archive, &CaptureArchive::entriesChanged, this, [this] {
            if (isVisible())
                reload();
        });
        connect(m_archive, &CaptureArchive::idleChanged, this, [this] {
            if (isVisible())
                updateStatus();
        });
        connect(m_archive, &CaptureArchive::failed, this, [this](const QString&, int, const QString& error) {
            if (isVisible())
                showStatus(error);
        });
    }
    connect(m_thumbnails, &QWidget::customContextMenuRequested, this, &CaptureArchiveStrip::showContextMenu);
    auto* deleteKey = new QShortcut(QKeySequence::Delete, m_thumbnails);
    // Limits the key to focus within the list, so that Delete pressed elsewhere in the window does
    // not remove captures.
    deleteKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, this, &CaptureArchiveStrip::deleteSelected);
    connect(m_thumbnails, &QListWidget::itemSelectionChanged, this,
        [this] { Q_EMIT selectionChanged(int(selectedIds().size())); });
    // Mouse events of an item view arrive at its viewport, so a filter on the list itself would
    // not see the double-clicks.
    m_thumbnails->viewport()->installEventFilter(this);

    updateStatus();
}

// Defined here because the header only declares ArchivePrompts, and unique_ptr needs the complete
// type to delete it.
CaptureArchiveStrip::~CaptureArchiveStrip() = default;

void CaptureArchiveStrip::setPrompts(std::unique_ptr<ArchivePrompts> prompts)
{
    if (prompts)
        m_prompts = std::move(prompts);
}

QStringList CaptureArchiveStrip::selectedIds() const
{
    return selectedEntryIds(m_thumbnails);
}

void CaptureArchiveStrip::reload()
{
    // Only notes the request; deleteSelected makes up for it once the hold is over.
    if (m_holdReloads) {
        m_reloadHeld = true;
        return;
    }
    // Items are reused by row, so selection and current item must be read as ids before the rows
    // are rewritten. With A, B, C shown and B selected, a new N in front gives N, A, B, C: row 1
    // now holds A and is deselected, row 2 holds B and is selected.
    const QStringList selectedBefore = selectedIds();
    const QSet<QString> selected(selectedBefore.cbegin(), selectedBefore.cend());
    const QListWidgetItem* current = m_thumbnails->currentItem();
    const QString currentId = current ? current->data(kEntryIdRole).toString() : QString();
    const bool wasEmpty = m_thumbnails->count() == 0;
    const int scrollPosition = m_thumbnails->horizontalScrollBar()->value();
    {
        // Each setSelected could emit itemSelectionChanged with a half-restored selection.
        // Blocked, the listeners get one selectionChanged with the final count after this scope.
        const QSignalBlocker blocker(m_thumbnails);
        const QList<CaptureArchiveEntry> entries = m_archive ? m_archive->entries() : QList<CaptureArchiveEntry>();
        m_entryCount = int(entries.size());
        // With a limit of 20 and 7 entries, 7 are shown. m_entryCount keeps the full number, so
        // the status speaks of the archive and not of the limit.
        const int shown = std::min(readArchiveStripLimit(QSettings()), m_entryCount);
        // takeItem hands the item over to the caller, so it has to be deleted here. Taking from
        // the end leaves the rows before it in place for reuse.
        while (m_thumbnails->count() > shown)
            delete m_thumbnails->takeItem(m_thumbnails->count() - 1);

        const ArchiveFallbackIcons fallbacks(m_thumbnails);
        int currentRow = 0;
        for (int i = 0; i < shown; ++i) {
            const CaptureArchiveEntry& entry = entries.at(i);
            QListWidgetItem* item = m_thumbnails->item(i);
            if (!item) {
                item = new QListWidgetItem;
                m_thumbnails->addItem(item);
            }
            const bool video = entry.kind == CaptureArchiveEntryKind::Video;
            item->setIcon(archiveEntryIcon(entry, fallbacks, m_thumbnails));
            item->setText(entry.label());
            item->setData(kEntryIdRole, entry.id);
            item->setData(kEntryKindRole, int(entry.kind));
            // Labels come from recordings and files: shown as written.
            item->setToolTip(Qt::convertFromPlainText(
                tr("%1 · %2\nDoppelklick: Aufnahme im Editor öffnen\nStrg/Umschalt: mehrere wählen · Entf: Auswahl "
                   "löschen")
                    .arg(video ? tr("Video") : tr("Bild"), entry.label())));
            // The first fill selects the newest entry.
            item->setSelected(selected.contains(entry.id) || (wasEmpty && i == 0));
            // If the former current entry is gone or no longer among those shown, currentRow stays
            // 0 and the first item becomes current.
            if (!currentId.isEmpty() && entry.id == currentId)
                currentRow = i;
        }
        // NoUpdate moves the current item without touching the selection just restored; the
        // default would replace a multiple selection by this one row.
        if (shown > 0)
            m_thumbnails->setCurrentRow(currentRow, QItemSelectionModel::NoUpdate);
        // The range is only known once the items are laid out; making an item
        // current may have scrolled.
        if (scrollPosition > 0)
            m_thumbnails->doItemsLayout();
        // The scroll bar clamps the value, so a list that became shorter ends up at its new end.
        m_thumbnails->horizontalScrollBar()->setValue(scrollPosition);
    }
    updateStatus();
    Q_EMIT selectionChanged(int(selectedIds().size()));
}

void CaptureArchiveStrip::updateStatus()
{
    // An archive error takes precedence over the hint for an empty archive. With neither, the
    // label is hidden and gives up its height.
    QString text = m_archive ? m_archive->lastError() : QString();
    if (text.isEmpty() && m_entryCount == 0)
        text = tr("Noch keine Aufnahmen im Archiv.");
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    scheduleLayoutUpdate();
}

void CaptureArchiveStrip::showStatus(const QString& text)
{
    m_status->setText(text);
    m_status->show();
    scheduleLayoutUpdate();
}

void CaptureArchiveStrip::scheduleLayoutUpdate()
{
    if (!m_layoutTimer->isActive())
        m_layoutTimer->start();
}

// Computes the heights from the inside out. With a line spacing of 16 a cell is 64 + 16 + 6 = 86
// high; spacing 4 on both sides and no frame make the list 94, and the margins of 6 make the strip
// 106. A visible status 14 high adds 4 + 14, giving 124.
void CaptureArchiveStrip::updateLayout()
{
    const int cellHeight = kIconSize.height() + QFontMetrics(m_thumbnails->font()).lineSpacing() + kCellExtraHeight;
    m_thumbnails->setGridSize(QSize(kCellWidth, cellHeight));
    const QScrollBar* scrollBar = m_thumbnails->horizontalScrollBar();
    // Asks the range rather than the bar's visibility: a bar shown as needed has something to
    // scroll exactly when minimum and maximum differ.
    const int scrollBarHeight = scrollBar->minimum() < scrollBar->maximum() ? scrollBar->sizeHint().height() : 0;
    const int listHeight =
        cellHeight + 2 * m_thumbnails->spacing() + 2 * m_thumbnails->frameWidth() + scrollBarHeight;
    m_thumbnails->setFixedHeight(listHeight);

    const QMargins margins = layout()->contentsMargins();
    int height = margins.top() + margins.bottom() + listHeight;
    // isHidden reports whether the label itself was hidden. isVisible would also be false while
    // the strip is not on screen, and its line would be left out of the height.
    if (!m_status->isHidden())
        height += layout()->spacing() + m_status->sizeHint().height();
    setFixedHeight(height);
}

void CaptureArchiveStrip::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Text height and scroll bar height depend on font and style, and the fixed heights do not
    // follow them by themselves.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange
        || event->type() == QEvent::StyleChange)
        scheduleLayoutUpdate();
}

void CaptureArchiveStrip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reload();
}

bool CaptureArchiveStrip::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl or Shift only widens the selection; it never opens.
    if (watched == m_thumbnails->viewport() && event->type() == QEvent::MouseButtonDblClick
        && (static_cast<QMouseEvent*>(event)->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Reached by a double-click without Ctrl or Shift, since eventFilter swallows the others. A
// selection of several entries opens nothing.
void CaptureArchiveStrip::openSelected()
{
    const QStringList ids = selectedIds();
    if (ids.size() != 1 || !m_archive)
        return;
    const QString path = openableArchivePath(*m_archive, ids.first());
    if (path.isEmpty()) {
        showStatus(tr("Diese Aufnahme ist nicht mehr sicher verfügbar."));
        return;
    }
    Q_EMIT openRequested(path);
}

void CaptureArchiveStrip::showContextMenu(const QPoint& position)
{
    // The menu acts on the selection, not on the item under the pointer; the position merely
    // places it.
    const QStringList ids = selectedIds();
    if (ids.isEmpty() || !m_archive)
        return;
    QMenu menu(this);
    QAction* remove = menu.addAction(tr("Ausgewählte löschen (%1)").arg(ids.size()));
    remove->setEnabled(!m_archive->isBusy());
    if (m_prompts->runMenu(menu, m_thumbnails->viewport()->mapToGlobal(position)) == remove)
        deleteSelected();
}

void CaptureArchiveStrip::deleteSelected()
{
    if (!m_archive)
        return;
    const QStringList ids = selectedIds();
    // Set before the call, because the archive can announce changes while it runs, and a reload
    // then would rewrite the items in the middle of the deletion.
    m_holdReloads = true;
    const QStringList errors = deleteArchiveEntries(*m_archive, ids, *m_prompts, this, tr("Archivdateien löschen"),
        tr("%1 ausgewählte Archivdateien endgültig löschen?").arg(ids.size()));
    m_holdReloads = false;
    // The hold is already off here; otherwise reload() would just note itself again and return.
    if (std::exchange(m_reloadHeld, false))
        reload();
    // Must follow the reload, whose updateStatus would overwrite these texts.
    if (!errors.isEmpty())
        showStatus(errors.join(QLatin1Char('\n')));
}

} // namespace orvanthelix
