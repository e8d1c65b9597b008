// The archive workspace's actions on the selection: opening, handing on,
// tagging and deleting, from the header, the keys and the context menu.
#include "archive/views/CaptureArchiveDialog.h"

#include "archive/CaptureArchive.h"
#include "archive/views/ArchiveEntryItems.h"
#include "archive/views/ArchivePrompts.h"

#include <QEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <utility>

namespace orvanthelix {

// Opens one entry; with none or several selected it does nothing. The path is looked up in the
// archive at the moment of opening, and an empty one leads to a status text in place of the
// signal.
void CaptureArchiveDialog::openSelected()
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

void CaptureArchiveDialog::openWithSelected()
{
    const QStringList ids = selectedIds();
    if (!ids.isEmpty() && m_archive && !m_archive->isBusy())
        Q_EMIT openWithRequested(ids);
}

void CaptureArchiveDialog::editTags()
{
    const QStringList ids = selectedIds();
    // A change of tags comes back through the archive's entriesChanged.
    if (!ids.isEmpty() && m_archive && !m_archive->isBusy())
        m_prompts->editTags(m_archive, ids, this);
}

void CaptureArchiveDialog::deleteSelected()
{
    if (!m_archive)
        return;
    const QStringList ids = selectedIds();
    // The hold spans the whole call, so that reloads asked for meanwhile can be gathered into one.
    // It is dropped before reload() runs below, and std::exchange clears the note so that the next
    // deletion starts without one.
    m_holdReloads = true;
    const QStringList errors = deleteArchiveEntries(*m_archive, ids, *m_prompts, this, tr("Archivdateien löschen"),
        tr("%1 ausgewählte Archivdateien endgültig löschen?").arg(ids.size()));
    m_holdReloads = false;
    if (std::exchange(m_reloadHeld, false))
        reload();
    // The errors come last, so that a status set by the reload cannot replace them.
    if (!errors.isEmpty())
        showStatus(errors.join(QLatin1Char('\n')));
}

// With cards A and B selected, a right click on B leaves both selected, while one on C selects C
// alone. A right click can get here twice, from the press in eventFilter and from showContextMenu;
// the second call then finds the card selected and changes nothing.
void CaptureArchiveDialog::selectForMenu(const QPoint& position)
{
    QListWidgetItem* item = m_list->itemAt(position);
    if (item && !item->isSelected())
        m_list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
}

void CaptureArchiveDialog::showContextMenu(const QPoint& position)
{
    if (!m_list->itemAt(position))
        return;
    selectForMenu(position);

    QMenu menu(this);
    menu.setObjectName(QStringLiteral("archiveContextMenu"));
    // Icon and enabled state are taken from the matching header button, so that menu and header
    // agree.
    const auto add = [&menu](const QString& text, const QToolButton* like, bool enabled) {
        QAction* action = menu.addAction(like->icon(), text);
        action->setEnabled(enabled);
        return action;
    };
    QAction* open = add(tr("Im Editor öffnen"), m_openButton, m_openButton->isEnabled());
    QAction* openWith = add(tr("Öffnen mit …"), m_openWithButton, m_openWithButton->isEnabled());
    menu.addSeparator();
    // Needs no check of its own: selectForMenu has just made sure that the card under the pointer
    // is selected.
    QAction* properties = add(tr("Eigenschaften"), m_propertiesButton, true);
    QAction* tags = add(tr("Tags bearbeiten …"), m_tagsButton, m_tagsButton->isEnabled());
    menu.addSeparator();
    QAction* remove = add(
        tr("Ausgewählte löschen (%1)").arg(selectedIds().size()), m_deleteButton, m_deleteButton->isEnabled());

    // The actions belong to the menu on the stack, so the choice is compared by pointer while the
    // menu still lives. Null means that it was closed without a choice.
    QAction* chosen = m_prompts->runMenu(menu, m_list->viewport()->mapToGlobal(position));
    if (!chosen)
        return;
    if (chosen == open)
        openSelected();
    else if (chosen == openWith)
        openWithSelected();
    else if (chosen == properties)
        showProperties();
    else if (chosen == tags)
        editTags();
    else if (chosen == remove)
        deleteSelected();
}

bool CaptureArchiveDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_list->viewport())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Ctrl or Shift only widens the selection; it never opens.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
            return true;
    } else if (event->type() == QEvent::MouseButtonPress) {
        // A right press on a selected card keeps a multiple selection for the menu.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint position = mouse->position().toPoint();
        // Swallowing the press keeps the list from applying its own selection rule to it. A press
        // beside the cards goes on to the list.
        if (mouse->button() == Qt::RightButton && m_list->itemAt(position)) {
            selectForMenu(position);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvanthelix
