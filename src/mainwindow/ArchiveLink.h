#pragma once

#include <QHash>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class QImage;
class QWidget;

namespace orvanthelix {

class AutomaticClipboard;
class CaptureArchive;
class CaptureErrorBanner;
class Document;
class DocumentSession;

// The shown image's place in the capture archive: the entry it is filed as,
// the origin handed on with each revision, the newest revision the archive
// reported written, a failed write, the tags of the last listing and the
// archive's storage figure. Captures are filed automatically unless the
// setting says otherwise; every edit of a filed image goes to its entry as a
// new revision, and only the archive's answer for the current revision marks
// the image as archived. Discarding the shown capture deletes its entry once
// the archive has finished writing it. Without an archive every step is
// skipped.
class ArchiveLink : public QObject {
    Q_OBJECT

public:
    class Host {
    public:
        virtual bool isBusy() const = 0;
        virtual void setBusy(bool busy) = 0;
        virtual bool commitPendingEdits() = 0;
        virtual bool isConfirmingReplace() const = 0;
        // Neither the video page nor the archive view is shown.
        virtual bool showsImagePage() const = 0;
        virtual QMessageBox::StandardButton ask(const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) = 0;
        virtual void forgetRecentFile(const QString& path) = 0;
        virtual void refreshActions() = 0;
        virtual void showStatus(const QString& message, int timeoutMs) = 0;
        virtual void showQuickStatus(const QString& message) = 0;

    protected:
        ~Host() = default;
    };

    // Sees the archive's answers before this link: true when the answer was
    // for one of its own entries and ends there.
    class FirstAnswers {
    public:
        virtual bool takeSaved(const QString& id, int revision) = 0;
        virtual bool takeFailed(const QString& id, int revision, const QString& error) = 0;
        virtual bool takeRemoved(const QString& id) = 0;

    protected:
        ~FirstAnswers() = default;
    };

    ArchiveLink(Host& host, CaptureArchive* archive, Document& document, DocumentSession& session,
        AutomaticClipboard& clipboard, CaptureErrorBanner& banner, QObject* parent);

    CaptureArchive* archive() const { return m_archive; }
    void setFirstAnswers(FirstAnswers* first) { m_firstAnswers = first; }
    bool autoArchiveImages() const { return m_autoArchiveImages; }
    QString entryId() const { return m_entryId; }
    bool isImageInArchive() const { return m_archive && !m_entryId.isEmpty(); }
    // The newest revision the archive reported written; -1 for none.
    int archivedRevision() const { return m_archivedRevision; }
    bool saveFailed() const { return m_saveFailed; }
    QString originApplication() const { return m_originApplication; }
    QString originWebsite() const { return m_originWebsite; }
    // The tags of an entry as the last listing had them.
    QStringList tags(const QString& id) const { return m_tags.value(id); }

    // A new document is about to replace the shown one: it must never be
    // handed to the old entry. restoreEntry puts it back when the new
    // document was refused.
    QString takeEntry() { return std::exchange(m_entryId, QString()); }
    void restoreEntry(const QString& id) { m_entryId = id; }
    // The new document, opened from path (an entry's file, or any other).
    void adoptOpenedFile(const QString& path, bool fromRecovery);
    // A new plain image, filed nowhere yet.
    void adoptNewImage();
    // A new capture, filed as archiveId (empty when not filed); its message is
    // repeated when the archive confirms the write.
    void adoptCapture(
        const QString& archiveId, const QString& message, const QString& application, const QString& website);
    // The document was saved into entry id at savedRevision.
    void adoptSavedEntry(const QString& id, int savedRevision);
    // The entry a project saved to path writes into: the one whose file path
    // is, also the shown entry before its first write; empty for a plain file.
    QString entryForPath(const QString& path) const;
    // The shown image's origin and archive state, for a document that
    // replaced it.
    void forgetArchiveState();

    // Hands the shown image to its entry as the current revision.
    void updateArchivedImage();
    // Files a shown image that is no entry yet, with automatic archiving on.
    void archiveImageIfAutomatic();
    // The setting changed: switched on, the shown image is filed now.
    void setAutoArchiveImages(bool on);
    // Files a new capture as revision 0 with automatic archiving on; its
    // entry id, or empty.
    QString archiveCapture(const QImage& image, const QString& application, const QString& website);
    // A capture that went to the clipboard only: its archive answer is shown
    // only briefly.
    void noteClipboardOnlyCapture(const QString& id);
    void saveImageToArchive();

    // Discards the shown image and deletes its entry, once the archive has
    // finished writing it.
    void removeCurrentCapture();
    // The archive went idle: a waiting discard runs; false when none waited.
    bool continueDeleteAfterArchiveIdle();

    // Edits the tags of the shown image's entry alone, unless the window or
    // the archive is busy; true when any were written (the listing then has
    // them).
    bool editEntryTags(QWidget* parent) { return editEntryTags(parent, m_entryId); }
    // The same for the entry id (the shown video's).
    bool editEntryTags(QWidget* parent, const QString& id);

    // Lists the archive once for the storage figure, the entry sizes and the
    // tags; the archive bar and the refresh read them from here.
    void listArchive();
    // The archive's total size and an entry's size at the last listing.
    qint64 storedBytes() const { return m_storedBytes; }
    qint64 entrySize(const QString& id) const { return m_sizes.value(id); }
    // The window goes: the archive's answers no longer reach this link.
    void detach();

private:
    void handleArchiveSaved(const QString& id, int revision);
    void handleArchiveFailed(const QString& id, int revision, const QString& error);
    void handleImageEntryRemoved(const QString& id);
    void performPendingDelete();

    Host& m_host;
    CaptureArchive* m_archive;
    Document& m_document;
    DocumentSession& m_session;
    AutomaticClipboard& m_clipboard;
    CaptureErrorBanner& m_banner;
    FirstAnswers* m_firstAnswers = nullptr;
    bool m_autoArchiveImages = true;
    QString m_entryId;
    QString m_originApplication;
    QString m_originWebsite;
    int m_archivedRevision = -1;
    bool m_saveFailed = false;
    // A capture's message and the entry whose "saved" status carries it.
    QString m_captureMessage;
    QString m_captureMessageArchiveId;
    // Entries of captures that went to the clipboard only, still being written.
    QSet<QString> m_clipboardOnlyIds;
    // A discard of the shown image waiting for the archive, with the entry,
    // document and revision it was asked for.
    bool m_deletePending = false;
    QString m_pendingDeleteId;
    QString m_pendingDeleteDocumentId;
    int m_pendingDeleteRevision = -1;
    // Tags by entry id, from the last listing: the refresh never lists the
    // archive itself.
    QHash<QString, QStringList> m_tags;
    QHash<QString, qint64> m_sizes;
    qint64 m_storedBytes = 0;
};

} // namespace orvanthelix
