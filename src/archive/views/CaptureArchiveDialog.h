#pragma once

#include "archive/CaptureArchiveEntry.h"
#include "archive/views/ArchiveFilter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvanthelix {

class ArchivePrompts;
class CaptureArchive;

// The archive workspace: a page, not a window, that shows every archive
// entry as a card and opens, hands on, inspects, tags and deletes the
// selected ones. A filter panel ("archiveFilters": a search field and a tree
// of kinds, dates, applications, websites and tags) narrows the cards; it is
// made as a hidden child for the host to lay out in its own side area. The
// host finds the header buttons and the panel by their object names.
//
// Split by concern: CaptureArchiveDialog.cpp (the page, its list and
// status), CaptureArchiveDialogActions.cpp (opening, tags, deleting, the
// context menu), CaptureArchiveDialogFilters.cpp (the filter panel) and
// CaptureArchiveDialogProperties.cpp (the properties dialog).
class CaptureArchiveDialog : public QWidget {
    Q_OBJECT

public:
    // The archive is not owned and outlives the page.
    explicit CaptureArchiveDialog(CaptureArchive* archive, QWidget* parent = nullptr);
    ~CaptureArchiveDialog() override;

    // Replaces the Qt dialogs the page asks through (ignored when null).
    void setPrompts(std::unique_ptr<ArchivePrompts> prompts);

    // Deletes the selected entries after the optional question; nothing
    // while the archive is busy.
    void deleteSelected();
    // The ids of the selected cards, in the order the list reports them.
    QStringList selectedIds() const;

Q_SIGNALS:
    void openRequested(const QString& projectPath);
    void selectionChanged(int count);
    void backRequested();
    void openWithRequested(const QStringList& entryIds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QToolButton* makeHeaderButton(QWidget* parent, const QString& objectName, const QString& text,
        const QString& themeIcon, QStyle::StandardPixmap fallback);

    void reload();
    void refreshList();
    void updateSelectionState();
    void showStatus(const QString& text);

    void openSelected();
    void openWithSelected();
    void editTags();
    void showContextMenu(const QPoint& position);
    // Makes the card the current and only selected one unless it is selected.
    void selectForMenu(const QPoint& position);

    QWidget* buildFilterPanel();
    void rebuildFilterTree();
    QTreeWidgetItem* addFilterItem(QTreeWidgetItem* parent, const ArchiveFilterNode& node);
    void filterItemChanged(QTreeWidgetItem* current);

    void showProperties();

    CaptureArchive* m_archive = nullptr;
    std::unique_ptr<ArchivePrompts> m_prompts;
    QList<CaptureArchiveEntry> m_entries;

    QListWidget* m_list = nullptr;
    QToolButton* m_openButton = nullptr;
    QToolButton* m_propertiesButton = nullptr;
    QToolButton* m_tagsButton = nullptr;
    QToolButton* m_openWithButton = nullptr;
    QToolButton* m_deleteButton = nullptr;
    QLabel* m_status = nullptr;

    QWidget* m_filterPanel = nullptr;
    QLineEdit* m_search = nullptr;
    QTreeWidget* m_filterTree = nullptr;
    ArchiveFilter m_filter;
    // The item of the rebuilt tree that stands for m_filter.
    QTreeWidgetItem* m_filterMatch = nullptr;

    bool m_firstFill = true;
    // While a deletion runs, the archive's announcements are answered by one
    // reload at its end rather than one per removed entry.
    bool m_holdReloads = false;
    bool m_reloadHeld = false;
};

} // namespace orvanthelix
