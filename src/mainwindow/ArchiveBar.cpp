/*
 * Keeps the archive bar, the strip and the workspace in step with the window. A selection change
 * in either view leads to updateSelectionStatus, which asks selectedIds for the view that counts
 * and takes the sizes from the link. setStripExpanded changes the user's choice, while
 * followArchiveView only applies it, so leaving the archive view brings the strip back as it was.
 * The widgets belong to the window and can be null, so each use tests them first.
 */
#include "mainwindow/ArchiveBar.h"

#include "app/SettingsKeys.h"
#include "archive/CaptureArchive.h"
#include "archive/views/CaptureArchiveDialog.h"
#include "archive/views/CaptureArchiveStrip.h"
#include "mainwindow/ArchiveLink.h"

#include <QLabel>
#include <QLocale>
#include <QSettings>
#include <QToolButton>

namespace orvanthelix {
namespace {

// Counts in steps of 1024 with two decimals: 1536 bytes become 1.50 KiB, with the locale's decimal
// sign.
QString dataSize(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes, 2, QLocale::DataSizeIecFormat);
}

} // namespace

ArchiveBar::ArchiveBar(Host& host, ArchiveLink& link, const Widgets& widgets, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_link(link)
    , m_toggle(widgets.toggle)
    , m_deleteButton(widgets.deleteButton)
    , m_storageUsage(widgets.storageUsage)
    , m_strip(widgets.strip)
    , m_manageButton(widgets.manageButton)
    , m_workspace(widgets.workspace)
    , m_filterPanel(widgets.filterPanel)
{
    // Plain text: nothing to parse on every selection change.
    if (m_storageUsage)
        m_storageUsage->setTextFormat(Qt::PlainText);
    // Without an archive there is nothing to fold.
    if (m_toggle) {
        m_toggle->setEnabled(m_strip != nullptr);
        m_toggle->setCheckable(m_strip != nullptr);
    }
    if (m_toggle && m_strip) {
        // Checked before the signal is connected, so restoring the stored state does not write it
        // back.
        m_toggle->setChecked(readBoolSetting(QSettings(), settingKeys::archiveExpanded));
        connect(m_toggle, &QToolButton::toggled, this, &ArchiveBar::setStripExpanded);
    }
    if (m_deleteButton)
        connect(m_deleteButton, &QToolButton::clicked, this, &ArchiveBar::deleteSelection);
    if (m_strip)
        connect(m_strip, &CaptureArchiveStrip::selectionChanged, this, &ArchiveBar::updateSelectionStatus);
    if (m_workspace)
        connect(m_workspace, &CaptureArchiveDialog::selectionChanged, this, &ArchiveBar::updateSelectionStatus);
    // The slot did not run for the restored state, so the flag and the caption are set by hand,
    // before followArchiveView reads the flag.
    m_expanded = m_toggle && m_toggle->isChecked();
    if (m_toggle)
        m_toggle->setText(m_expanded ? tr("Archiv ▴") : tr("Archiv ▾"));
    // This already calls the host and the link, so both must be ready to answer when the bar is
    // constructed.
    followArchiveView();
}

void ArchiveBar::setStripExpanded(bool expanded)
{
    m_expanded = expanded;
    // The choice is kept and stored even in the archive view, but the strip appears only after
    // that view is left.
    if (m_strip)
        m_strip->setVisible(expanded && !m_host.isArchiveViewActive());
    if (m_toggle)
        m_toggle->setText(expanded ? tr("Archiv ▴") : tr("Archiv ▾"));
    QSettings().setValue(settingKeys::archiveExpanded, expanded);
    updateSelectionStatus();
}

void ArchiveBar::followArchiveView()
{
    const bool active = m_host.isArchiveViewActive();
    if (m_strip)
        m_strip->setVisible(m_expanded && !active);
    // Folding a strip that is not shown would only confuse.
    if (m_toggle && m_strip)
        m_toggle->setEnabled(!active);
    if (m_manageButton)
        m_manageButton->setText(active ? tr("Zurück zum Editor") : tr("Alle Aufnahmen …"));
    // The view decides whose selection counts, so the text and the delete button must be worked
    // out again.
    updateSelectionStatus();
}

void ArchiveBar::setLocked(bool locked)
{
    for (QWidget* widget : {static_cast<QWidget*>(m_workspace), m_filterPanel.data(),
             static_cast<QWidget*>(m_strip)}) {
        if (widget)
            widget->setEnabled(!locked);
    }
}

CaptureArchiveDialog* ArchiveBar::workspace() const
{
    return m_workspace;
}

// The selection of a folded strip does not count, so nothing the user cannot see is offered for
// deletion.
QStringList ArchiveBar::selectedIds() const
{
    if (m_host.isArchiveViewActive())
        return m_workspace ? m_workspace->selectedIds() : QStringList();
    if (m_strip && m_expanded)
        return m_strip->selectedIds();
    return {};
}

void ArchiveBar::updateSelectionStatus()
{
    const QStringList ids = selectedIds();
    if (m_storageUsage) {
        // The total changes only with a new listing; a selection change
        // formats the selection alone.
        if (m_totalTextBytes != m_link.storedBytes()) {
            // The remembered figure starts at -1, so the first call formats the text even for a
            // total of 0.
            m_totalTextBytes = m_link.storedBytes();
            m_totalText = tr("Archiv: %1").arg(dataSize(m_totalTextBytes));
        }
        QString text = m_totalText;
        if (!ids.isEmpty()) {
            qint64 selectedBytes = 0;
            for (const QString& id : ids)
                selectedBytes += m_link.entrySize(id);
            // Two selected entries of 1 MiB and 2 MiB add " · 2 ausgewählt · 3.00 MiB" to the
            // total.
            text += tr(" · %1 ausgewählt · %2").arg(ids.size()).arg(dataSize(selectedBytes));
        }
        m_storageUsage->setText(text);
    }
    if (!m_deleteButton)
        return;
    const CaptureArchive* archive = m_link.archive();
    // Busy work blocks deleting unless the editor stays usable during a capture; the archive
    // itself must be idle in either case.
    m_deleteButton->setEnabled((!m_host.isBusy() || m_host.editorStaysVisible()) && !ids.isEmpty() && archive
        && !archive->isBusy());
    m_deleteButton->setToolTip(ids.isEmpty() ? tr("Ausgewählte Archivaufnahmen löschen (Entf)")
                                             : tr("%1 ausgewählte Archivaufnahmen löschen (Entf)").arg(ids.size()));
}

// Follows the same branches as selectedIds, so what is deleted is what the bar has counted.
void ArchiveBar::deleteSelection()
{
    if (m_host.isArchiveViewActive()) {
        if (m_workspace)
            m_workspace->deleteSelected();
    } else if (m_strip && m_expanded) {
        m_strip->deleteSelected();
    }
}

} // namespace orvanthelix
