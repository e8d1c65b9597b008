// The archive workspace's filter panel: the search field and the filter
// tree, rebuilt from the page's entries on every reload.
#include "archive/views/CaptureArchiveDialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTimeZone>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace orvanthelix {
namespace {

constexpr int kFilterKindRole = Qt::UserRole;
constexpr int kFilterValueRole = Qt::UserRole + 1;

// Identifies a node across a rebuild, where the items themselves are deleted and their pointers
// are worthless. Kind and value are both needed, since two kinds may share a value.
QString filterKey(const QTreeWidgetItem* item)
{
    return item->data(0, kFilterKindRole).toString() + QLatin1Char('\n') + item->data(0, kFilterValueRole).toString();
}

// Visits the parent before its children. The visitor may change an item's state but must not add
// or remove items, because the loop runs over live child indexes.
void forEachItem(QTreeWidgetItem* item, const std::function<void(QTreeWidgetItem*)>& visit)
{
    visit(item);
    for (int i = 0; i < item->childCount(); ++i)
        forEachItem(item->child(i), visit);
}

void forEachItem(QTreeWidget* tree, const std::function<void(QTreeWidgetItem*)>& visit)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        forEachItem(tree->topLevelItem(i), visit);
}

} // namespace

QWidget* CaptureArchiveDialog::buildFilterPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("archiveFilters"));
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 18, 16, 14);

    auto* heading = new QLabel(tr("Archiv filtern"), panel);
    heading->setProperty("role", QStringLiteral("propertyHeading"));
    layout->addWidget(heading);

    m_search = new QLineEdit(panel);
    m_search->setObjectName(QStringLiteral("archiveSearch"));
    m_search->setPlaceholderText(tr("Archiv durchsuchen …"));
    m_search->setAccessibleName(tr("Archiv durchsuchen"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);

    m_filterTree = new QTreeWidget(panel);
    m_filterTree->setObjectName(QStringLiteral("archiveFilterTree"));
    m_filterTree->setAccessibleName(tr("Archivfilter"));
    m_filterTree->setColumnCount(2);
    m_filterTree->setHeaderHidden(true);
    // Stretching the last section is on by default and would give the spare width to the counts;
    // here the labels in column 0 take it and column 1 stays as wide as its numbers.
    m_filterTree->header()->setStretchLastSection(false);
    m_filterTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_filterTree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_filterTree->setIndentation(14);
    m_filterTree->setFrameShape(QFrame::NoFrame);
    m_filterTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_filterTree->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_filterTree, 1);

    auto* hint = new QLabel(tr("Strg / Umschalt: mehrere wählen\nDoppelklick: im Editor öffnen"), panel);
    hint->setProperty("role", QStringLiteral("muted"));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    connect(m_search, &QLineEdit::textChanged, this, &CaptureArchiveDialog::refreshList);
    connect(m_filterTree, &QTreeWidget::currentItemChanged, this, &CaptureArchiveDialog::filterItemChanged);
    return panel;
}

void CaptureArchiveDialog::rebuildFilterTree()
{
    // Clearing the tree and setting the current item would otherwise emit currentItemChanged, and
    // filterItemChanged would overwrite m_filter, which has to survive until the new nodes are
    // compared with it. It also means that no refreshList is triggered from here.
    const QSignalBlocker blocker(m_filterTree);
    // The closed groups are remembered rather than the open ones, so a group that appears for the
    // first time comes up expanded.
    QSet<QString> collapsed;
    forEachItem(m_filterTree, [&collapsed](QTreeWidgetItem* item) {
        if (item->childCount() > 0 && !item->isExpanded())
            collapsed.insert(filterKey(item));
    });
    m_filterTree->clear();
    // The match points into the tree just cleared, so it must be reset before addFilterItem looks
    // for a new one.
    m_filterMatch = nullptr;
    for (const ArchiveFilterNode& node : archiveFilterNodes(m_entries, QTimeZone::systemTimeZone()))
        addFilterItem(nullptr, node);
    // Runs after all nodes are in place, because whether an item is a group shows only once it has
    // its children.
    forEachItem(m_filterTree, [&collapsed](QTreeWidgetItem* item) {
        if (item->childCount() > 0 && !collapsed.contains(filterKey(item)))
            item->setExpanded(true);
    });
    // The filtered value may have vanished, for instance a tag whose last entry was deleted. The
    // filter then falls back to the default one, and the first top-level item is marked as
    // current.
    if (!m_filterMatch) {
        m_filter = ArchiveFilter();
        m_filterMatch = m_filterTree->topLevelItem(0);
    }
    m_filterTree->setCurrentItem(m_filterMatch);
}

// Adds the node and, by recursion, its children below it. On the way it notes in m_filterMatch the
// item whose filter equals the current one, which rebuildFilterTree then selects.
QTreeWidgetItem* CaptureArchiveDialog::addFilterItem(QTreeWidgetItem* parent, const ArchiveFilterNode& node)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_filterTree);
    item->setText(0, node.label);
    // Applications, websites and tags come from other programs and the user.
    item->setToolTip(0, Qt::convertFromPlainText(node.toolTip));
    item->setText(1, QString::number(node.count));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(0, kFilterKindRole, node.filter.kind);
    item->setData(0, kFilterValueRole, node.filter.value);
    item->setDisabled(!node.enabled);
    if (node.filter == m_filter)
        m_filterMatch = item;
    for (const ArchiveFilterNode& child : node.children)
        addFilterItem(item, child);
    return item;
}

void CaptureArchiveDialog::filterItemChanged(QTreeWidgetItem* current)
{
    // Qt reports a null current item when the tree loses its last one; the filter then stays as it
    // was.
    if (!current)
        return;
    m_filter = {current->data(0, kFilterKindRole).toString(), current->data(0, kFilterValueRole).toString()};
    refreshList();
}

} // namespace orvanthelix
