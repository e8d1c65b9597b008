#pragma once

#include "share/GmailDraftMessage.h"
#include "share/ShareEndpoints.h"

#include <QByteArray>
#include <QFile>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace orvanthelix {

// How a Gmail draft request ended.
struct GmailDraftResult {
    int status = 2; // 0 created, 1 cancelled, 2 failed
    QString draftId;
    QString messageId;
    QString message;       // for the user; empty when created
    bool uploaded = false; // cancelled or failed after the upload had started: the draft may exist
};

// Puts one prepared file into a new Gmail draft: writes the MIME message on
// the thread pool, then uploads it to the Gmail API with the caller's access
// token and checks that Gmail confirmed a draft. It never signs in and never
// sends mail. The token appears only in the upload's Authorization header.
//
// Every accepted createDraft ends in exactly one completed, emitted after the
// client has let go of the upload, the message file and the token; a
// generation counter drops every late callback of an earlier request. GUI
// thread only; texts use the context "orvanthelix::GmailDraftClient".
class GmailDraftClient : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kAnswerLimit = 65536;
    static constexpr qsizetype kMaxTokenBytes = 8192;

    // Uses the manager without owning it (null: one of its own).
    GmailDraftClient(QNetworkAccessManager* manager, int inactivityTimeoutMs, QObject* parent,
        const GoogleEndpoints& endpoints = builtInGoogleEndpoints());
    explicit GmailDraftClient(QObject* parent);
    ~GmailDraftClient() override;

    // False only while busy (nothing is emitted then). The token's storage
    // is overwritten.
    virtual bool createDraft(const GmailDraftRequest& request, QString accessToken);
    virtual bool isBusy() const { return m_busy; }
    virtual void cancel();

signals:
    void completed(orvanthelix::GmailDraftResult result);
    void progress(qlonglong sent, qlonglong total);
    void stageChanged(QString description);

private:
    bool isCurrent(quint64 generation) const { return m_busy && m_generation == generation; }
    void prepared(quint64 generation, PreparedMime mime);
    void upload(const QString& path);
    bool readAnswer();
    void replyFinished();
    void finish(GmailDraftResult result);
    void failWith(const QString& message, bool uploaded);
    void release();

    QNetworkAccessManager* m_manager;
    QPointer<QNetworkReply> m_reply;
    QPointer<QFile> m_file;
    QTimer m_inactivity;
    QByteArray m_token;
    QByteArray m_buffer;
    std::shared_ptr<QTemporaryDir> m_folder;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    quint64 m_generation = 0;
    int m_inactivityMs;
    bool m_busy = false;
    bool m_uploadStarted = false;
    GoogleEndpoints m_endpoints;
};

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::GmailDraftResult)
