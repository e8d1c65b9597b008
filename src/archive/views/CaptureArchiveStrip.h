#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QListWidget;
class QTimer;

namespace orvanthelix {

class ArchivePrompts;
class CaptureArchive;

// The recent-captures strip: one row of thumbnails of the newest archive
// entries, images and videos together, at most "preferences/archiveStripLimit"
// of them. A double-click opens an entry; the selection is deleted with the
// Delete key or the context menu. A status line reports an empty archive,
// failed writes and failed deletions. While hidden the strip ignores the
// archive; each show rebuilds it. Its items are reused on every reload.
class CaptureArchiveStrip : public QWidget {
    Q_OBJECT

public:
    // The archive is not owned and outlives the strip.
    explicit CaptureArchiveStrip(CaptureArchive* archive, QWidget* parent = nullptr);
    ~CaptureArchiveStrip() override;

    // Replaces the Qt dialogs the strip asks through (ignored when null).
    void setPrompts(std::unique_ptr<ArchivePrompts> prompts);

    // Rebuilds the items from the archive's listing, keeping the selection
    // and the current item by id and the scroll position by value.
    void reload();
    // Deletes the selected entries after the optional question; nothing
    // while the archive is busy.
    void deleteSelected();
    // The ids of the selected items, in the order the list reports them.
    QStringList selectedIds() const;

Q_SIGNALS:
    void openRequested(const QString& projectPath);
    void selectionChanged(int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateStatus();
    // Shows a text of its own until the next updateStatus.
    void showStatus(const QString& text);
    void scheduleLayoutUpdate();
    void updateLayout();
    void openSelected();
    void showContextMenu(const QPoint& position);

    CaptureArchive* m_archive = nullptr;
    std::unique_ptr<ArchivePrompts> m_prompts;
    QListWidget* m_thumbnails = nullptr;
    QLabel* m_status = nullptr;
    // Zero interval, single shot: any number of requests in one pass of the
    // event loop give one layout update.
    QTimer* m_layoutTimer = nullptr;
    int m_entryCount = 0;
    // While a deletion runs, the archive's announcements are answered by one
    // reload at its end rather than one per removed entry.
    bool m_holdReloads = false;
    bool m_reloadHeld = false;
};

} // namespace orvanthelix
