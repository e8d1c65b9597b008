#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QLabel;
class QToolButton;

namespace orvanthelix {

class ArchiveLink;
class CaptureArchiveStrip;

// The bar under the canvas: the recent-captures strip it folds in and out,
// the archive's storage figure with the size of the selection, and the
// button that deletes the selection. The figures come from the archive
// link's last listing, so a selection change or a busy phase never lists the
// archive again; only the archive's own announcements do.
class ArchiveBar : public QObject {
    Q_OBJECT

public:
    class Host {
    public:
        virtual bool isBusy() const = 0;
        // A capture runs with the editor left on screen and usable.
        virtual bool editorStaysVisible() const = 0;

    protected:
        ~Host() = default;
    };

    // The widgets are the window's; the strip is null without an archive.
    struct Widgets {
        QToolButton* toggle = nullptr;
        QToolButton* deleteButton = nullptr;
        QLabel* storageUsage = nullptr;
        CaptureArchiveStrip* strip = nullptr;
    };

    ArchiveBar(Host& host, ArchiveLink& link, const Widgets& widgets, QObject* parent);

    bool isStripExpanded() const { return m_expanded; }
    // Shows or hides the strip and stores the choice.
    void setStripExpanded(bool expanded);
    // The ids the bar counts and the delete button acts on.
    QStringList selectedIds() const;
    // The storage and selection text and the delete button, from the link's
    // last listing.
    void updateSelectionStatus();
    void deleteSelection();

private:
    Host& m_host;
    ArchiveLink& m_link;
    QPointer<QToolButton> m_toggle;
    QPointer<QToolButton> m_deleteButton;
    QPointer<QLabel> m_storageUsage;
    QPointer<CaptureArchiveStrip> m_strip;
    bool m_expanded = false;
};

} // namespace orvanthelix
