#pragma once

#include "share/CloudProvider.h"
#include "share/ShareEndpoints.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <utility>

class QFile;
class QJsonObject;
class QJsonValue;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace orvanthelix {

// Shares a file as a public pCloud link: makes sure the folder "Orvanthelix"
// exists in the account's root, streams the file into it, asks for a public
// link and checks it. Redirects are never followed, answers are capped at
// 1 MiB, and a request that shows no progress for the inactivity time-out
// ends the share. Nothing is retried and nothing is deleted in the cloud.
class PCloudProvider final : public CloudProvider {
    Q_OBJECT

public:
    static constexpr qsizetype kAnswerLimit = 1048576;
    static constexpr int kDefaultInactivityTimeoutMs = 60000;

    // A null manager makes one of its own.
    PCloudProvider(QNetworkAccessManager* manager, int inactivityTimeoutMs, QObject* parent,
        const PCloudEndpoints& endpoints = builtInPCloudEndpoints());
    explicit PCloudProvider(QObject* parent = nullptr);
    ~PCloudProvider() override;

    QString providerId() const override { return QStringLiteral("pcloud"); }
    QString displayName() const override { return QStringLiteral("pCloud"); }
    bool isBusy() const override { return m_busy; }
    bool share(const CloudShareRequest& request, const CloudCredentials& credentials) override;
    void cancel() override;

private:
    using Continuation = void (PCloudProvider::*)(const QJsonObject&);

    QNetworkRequest apiRequest(const QString& method) const;
    void postForm(const QString& method, const QList<std::pair<QString, QString>>& items, Continuation next);
    void watchReply(QNetworkReply* reply, Continuation next, bool reportsUpload);
    bool readCapped(QNetworkReply* reply);
    void handleReply(QNetworkReply* reply);
    void onFolderReply(const QJsonObject& answer);
    void upload(qint64 folderId);
    void onUploadReply(const QJsonObject& answer);
    void createLink();
    void onLinkReply(const QJsonObject& answer);
    void abortRequest();
    void releaseReply();
    void closeFile();
    void fail(const QString& message);
    void finish(int status, const QString& message, const QUrl& link);
    QString resultMessage(int result) const;

    PCloudEndpoints m_endpoints;
    QNetworkAccessManager* m_manager;
    QPointer<QNetworkReply> m_reply;
    QPointer<QFile> m_file;
    QTimer m_inactivity;
    QByteArray m_buffer;
    QByteArray m_token;
    QString m_apiHost;
    QString m_uploadName;
    QString m_fileId;
    qint64 m_fileSize = 0;
    int m_timeoutMs;
    bool m_busy = false;
    bool m_uploaded = false;
    Continuation m_next = nullptr;
};

// A JSON number that is a whole number from 1 to 2^53 - 1; otherwise -1.
qint64 positiveJsonId(const QJsonValue& value);

} // namespace orvanthelix
