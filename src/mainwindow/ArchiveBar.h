#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QLabel;
class QToolButton;

namespace orvanthelix {

class ArchiveLink;
class CaptureArchiveDialog;
class CaptureArchiveStrip;

// The archive's widgets in the window: the bar under the canvas with the
// recent-captures strip it folds in and out, the archive's storage figure
// with the size of the selection and the button that deletes the selection,
// and the workspace page whose selection counts while the archive view is
// shown. The figures come from the archive link's last listing, so a
// selection change or a busy phase never lists the archive again; only the
// archive's own announcements do.
class ArchiveBar : public QObject {
    Q_OBJECT

public:
    class Host {
    public:
        virtual bool isBusy() const = 0;
        // A capture runs with the editor left on screen and usable.
        virtual bool editorStaysVisible() const = 0;
        // The workspace page, not an editor page, is shown.
        virtual bool isArchiveViewActive() const = 0;

    protected:
        ~Host() = default;
    };

    // The widgets are the window's; all but the toggle and the storage
    // figure are null without an archive.
    struct Widgets {
        QToolButton* toggle = nullptr;
        QToolButton* manageButton = nullptr;
        QToolButton* deleteButton = nullptr;
        QLabel* storageUsage = nullptr;
        CaptureArchiveStrip* strip = nullptr;
        CaptureArchiveDialog* workspace = nullptr;
        QWidget* filterPanel = nullptr; // the workspace's, in the window's sidebar
    };

    ArchiveBar(Host& host, ArchiveLink& link, const Widgets& widgets, QObject* parent);

    bool isStripExpanded() const { return m_expanded; }
    // Shows or hides the strip and stores the choice.
    void setStripExpanded(bool expanded);
    // The archive view was entered or left: the strip, the toggle and the
    // manage button follow.
    void followArchiveView();
    // While busy work locks the window, the workspace, its filters and the
    // strip take no input.
    void setLocked(bool locked);
    CaptureArchiveDialog* workspace() const;
    QWidget* filterPanel() const { return m_filterPanel; }
    // The ids the bar counts and the delete button acts on: the workspace's
    // in the archive view, else the visible strip's.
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
    QPointer<QToolButton> m_manageButton;
    QPointer<CaptureArchiveDialog> m_workspace;
    QPointer<QWidget> m_filterPanel;
    bool m_expanded = false;
    // "Archiv: %1" for the total it was formatted for.
    QString m_totalText;
    qint64 m_totalTextBytes = -1;
};

} // namespace orvanthelix
