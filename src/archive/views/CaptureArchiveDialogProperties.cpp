// The archive workspace's properties dialog for the selected entries.
#include "archive/views/CaptureArchiveDialog.h"

#include "archive/views/ArchiveEntryItems.h"
#include "archive/views/ArchivePrompts.h"
#include "archive/views/ArchiveWorkspaceTexts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QSet>
#include <QTextEdit>
#include <QVBoxLayout>

namespace orvanthelix {

void CaptureArchiveDialog::showProperties()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    // The ids pick the entries for the text out of m_entries, while count and size for the summary
    // come from the items themselves.
    QSet<QString> ids;
    // Summed in 64 bits, since a few long videos can exceed the 2 GiB that an int holds.
    qint64 bytes = 0;
    for (const QListWidgetItem* item : selected) {
        ids.insert(item->data(kEntryIdRole).toString());
        bytes += item->data(kEntrySizeRole).toLongLong();
    }

    // Dialog and children live on the stack frame of this method, so showDialog has to return only
    // after the dialog is done with.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("archivePropertiesDialog"));
    dialog.setWindowTitle(tr("Dateieigenschaften"));
    dialog.resize(600, 420);
    auto* layout = new QVBoxLayout(&dialog);
    auto* summary = new QLabel(archivePropertiesSummary(int(selected.size()), bytes), &dialog);
    summary->setTextFormat(Qt::PlainText);
    layout->addWidget(summary);
    auto* text = new QTextEdit(&dialog);
    text->setReadOnly(true);
    text->setPlainText(archivePropertiesText(m_entries, ids));
    layout->addWidget(text, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // The Close button has the reject role, so it arrives as rejected and not as accepted.
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    m_prompts->showDialog(dialog);
}

} // namespace orvanthelix
