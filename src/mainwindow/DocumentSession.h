#pragma once

#include <QObject>
#include <QString>

class QTimer;

namespace orvanthelix {

class Document;
struct WriteResult;

// The session of the image document the editor window shows: where it is
// saved, whether it counts as unsaved, the revision counter that every
// change advances (asynchronous results carry it to tell whether they are
// still current), and the recovery copies: while the document has unsaved
// changes a complete project file is written every 30 s into the "recovery"
// folder of the data directory; a save, a new document or a close ends the
// session and its copy.
class DocumentSession : public QObject {
    Q_OBJECT

public:
    class Host {
    public:
        virtual bool isBusy() const = 0;
        virtual bool isConfirmingReplace() const = 0;
        virtual void showStatus(const QString& message, int timeoutMs) = 0;

    protected:
        ~Host() = default;
    };

    // An empty data directory means the writable application-data location.
    DocumentSession(Host& host, Document& document, const QString& dataDirectory, QObject* parent);

    QString dataDirectory() const { return m_dataDirectory; }

    // The project file the document is saved to; empty for none.
    QString projectPath() const { return m_projectPath; }
    void setProjectPath(const QString& path) { m_projectPath = path; }
    // Unsaved beyond the undo stack (a restored recovery copy, for example).
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    bool hasUnsavedChanges() const;
    int revision() const { return m_revision; }
    void advanceRevision() { ++m_revision; }
    // What is on the disk now is the document: it counts as saved and a new
    // recovery session starts; keepPath is never deleted.
    void markSaved(const QString& keepPath);

    // Recovery copies.
    QString recoveryFilePath() const;
    bool isRecoveryWriteRunning() const { return m_recoveryWriteRunning; }
    void recoverPeriodically();
    // Ends the session and starts a new one; keepPath is never deleted.
    void resetRecoverySession(const QString& keepPath);
    // The copy a restored document was read from: the session's first copy
    // replaces it.
    void setOpenedRecoveryPath(const QString& path) { m_openedRecoveryPath = path; }
    // The newest copy an earlier session left behind; empty when none.
    QString newestRecoveryCopy() const;

Q_SIGNALS:
    // A recovery copy finished writing (a quit may have waited for it).
    void recoveryWriteFinished();

private:
    void finishRecoveryWrite(const QString& path, int revision, int generation, const WriteResult& result);

    Host& m_host;
    Document& m_document;
    QString m_dataDirectory;
    QString m_projectPath;
    bool m_modified = false;
    int m_revision = 0;
    // Writes that finish after a reset belong to an older generation.
    QString m_recoverySessionId;
    int m_recoveryGeneration = 0;
    int m_lastRecoveryRevision = -1;
    bool m_recoveryWriteRunning = false;
    QString m_openedRecoveryPath;
    QTimer* m_recoveryTimer;
};

} // namespace orvanthelix
