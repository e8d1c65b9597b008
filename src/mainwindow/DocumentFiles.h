#pragma once

#include "mainwindow/DocumentFileTasks.h"

#include <QJsonObject>
#include <QLatin1StringView>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QImage;
class QMenu;

namespace orvanthelix {

class ArchiveLink;
class Document;
class DocumentSession;

// The files of the editor window's image document: the one guard every
// replacement of the document passes (the archive writes what it holds
// first, unsaved changes are offered for saving), opening images and
// projects in the background, plain images as new documents, the test card,
// the recent files, saving projects (plain files, or into an archive entry)
// and exporting PNG or JPEG images.
class DocumentFiles : public QObject {
    Q_OBJECT

public:
    class Host {
    public:
        virtual bool isBusy() const = 0;
        virtual void setBusy(bool busy) = 0;
        virtual bool commitPendingEdits() = 0;
        virtual void refreshActions() = 0;
        virtual void showStatus(const QString& message, int timeoutMs) = 0;
        // One event line on the window's event device.
        virtual void writeEventLine(const QJsonObject& record) = 0;
        // A new image is fitted by the zoom rule the canvas follows.
        virtual void reapplyZoom() = 0;
        // A new document is shown on the image page, whatever page was
        // current.
        virtual void showImagePage() = 0;
        // Hands a video file to the video page.
        virtual void openVideo(const QString& path) = 0;
        // On the video page, saving and exporting mean the video's export.
        virtual bool isVideoMode() const = 0;
        // The video page's export dialog; true when an export started.
        virtual bool exportVideo() = 0;
        virtual QMessageBox::StandardButton ask(const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) = 0;
        virtual QString openFileName(const QString& title, const QString& directory, const QString& filter) = 0;
        virtual QString saveFileName(
            const QString& title, const QString& directory, const QString& filter, QString* selectedFilter) = 0;

    protected:
        ~Host() = default;
    };

    DocumentFiles(Host& host, Document& document, DocumentSession& session, ArchiveLink& archiveLink,
        QMenu& recentFilesMenu, QObject* parent);

    // Runs action once the document may be replaced, or cancelled (may be
    // empty) when the user or a failed commit stops it; exactly one of them
    // runs, possibly later.
    void confirmReplace(std::function<void()> action, bool archiveFirst, std::function<void()> cancelled);
    // A replace waits for the archive or shows its save prompt.
    bool isConfirmingReplace() const { return m_documentPromptActive; }
    // The archive went idle: a waiting replace runs; false when none waited.
    bool continueReplaceAfterArchiveIdle();

    // The single entry for opening a file: images and projects load in the
    // background after the replace guard; a restored recovery copy counts as
    // unsaved. Refused while busy.
    void loadImage(const QString& path, bool fromRecovery);
    // Replaces the document by a plain image; false leaves everything as it was.
    bool setEditorImage(QImage image, bool modified);
    void showTestCard();
    void chooseOpenFile();
    void chooseOpenProject();
    // The file the user picks in the open dialog, which starts in the folder
    // stored under directoryKey and stores the chosen one there; empty when
    // cancelled.
    QString chooseFileToRead(const QString& title, QLatin1StringView directoryKey, const QString& filter);
    void addRecentFile(const QString& path);
    // Every occurrence of path leaves the recent files.
    void forgetRecentFile(const QString& path);
    void rebuildRecentFilesMenu();

    // Saves to the document's project file, or asks for one.
    void saveEditableProject(std::function<void(bool)> done);
    void saveProjectAs();
    // Writes the document to path, a plain project file or the archive entry
    // it names. done (may be empty) is called exactly once, with true only
    // when it was written and the document did not change meanwhile.
    void saveProjectTo(const QString& path, std::function<void(bool)> done);
    void chooseExport();

private:
    struct ProjectSave;

    void finishLoad(const QString& path, bool fromRecovery, LoadResult result);
    // Not busy, and pending edits committed.
    bool readyToWrite();
    // The chosen name completed with the first suffix unless it ends with one;
    // empty when nothing is to be saved.
    QString confirmSaveTarget(const QString& path, const QStringList& suffixes);
    void saveIntoArchiveEntry(const ProjectSave& save, const DocumentState& state);
    void finishProjectSave(const ProjectSave& save, bool ok, const QString& error, int savedRevision);

    Host& m_host;
    Document& m_document;
    DocumentSession& m_session;
    ArchiveLink& m_archiveLink;
    QMenu& m_recentFilesMenu;
    bool m_documentPromptActive = false;
    // The save prompt concerns the image document, on the video page too.
    bool m_savingFromPrompt = false;
    std::function<void()> m_pendingReplace;
};

} // namespace orvanthelix
