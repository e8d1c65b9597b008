#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <utility>

namespace orvanthelix::test {

using HeaderLines = QList<std::pair<QByteArray, QByteArray>>;

// A reply that the script answers, at once or step by step from the test:
// its status and headers, its body in pieces with progress, and its end. It
// keeps the habits of Qt's HTTP replies that clients rely on: a Location
// header is also the redirect target, a status of 400 or more ends with the
// matching error, and abort() ends the reply at once with
// OperationCanceledError.
class ScriptedReply : public QNetworkReply {
    Q_OBJECT

public:
    ScriptedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, QObject* parent);

    void respond(int status, const HeaderLines& headers = {});
    // Appends bytes to what the reader can take; total is the length the
    // progress reports (-1 for unknown).
    void deliver(const QByteArray& bytes, qint64 total = -1);
    void finish(QNetworkReply::NetworkError error = QNetworkReply::NoError);

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

signals:
    void abortedByClient();

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    QByteArray m_buffer;
    qsizetype m_readOffset = 0;
    qint64 m_delivered = 0;
    int m_status = 0;
};

// What the script answers to one expected request.
struct ScriptedAnswer {
    int status = 200;
    HeaderLines headers;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    qsizetype chunkBytes = 0; // deliver the body in pieces this large, one per event-loop turn; 0: at once
    bool held = false;        // nothing is answered: the test drives the reply

    static ScriptedAnswer redirect(int status, const QByteArray& location);
    static ScriptedAnswer ok(const QByteArray& body);
    static ScriptedAnswer heldOpen();
};

// A network access manager that answers from a script: each request must be
// the next one expected (operation and URL) and gets its scripted answer,
// delivered on later event-loop turns as a real reply would be. A request the
// script does not expect is recorded in unexpected() and fails at once with
// ProtocolUnknownError; tests check unexpected() when they end.
class ScriptedNetwork : public QNetworkAccessManager {
    Q_OBJECT

public:
    explicit ScriptedNetwork(QObject* parent = nullptr);

    void expect(Operation operation, const QUrl& url, const ScriptedAnswer& answer);
    int pendingExpectations() const { return int(m_expected.size()); }

    const QList<QNetworkRequest>& requests() const { return m_requests; }
    QList<Operation> operations() const { return m_operations; }
    const QStringList& unexpected() const { return m_unexpected; }
    // The URLs of the replies the client aborted, in order.
    const QList<QUrl>& abortedUrls() const { return m_abortedUrls; }
    // The reply of the last expected request; null once it is deleted.
    ScriptedReply* lastReply() const { return m_lastReply; }

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    struct Expected {
        Operation operation;
        QUrl url;
        ScriptedAnswer answer;
    };

    QList<Expected> m_expected;
    QList<QNetworkRequest> m_requests;
    QList<Operation> m_operations;
    QStringList m_unexpected;
    QList<QUrl> m_abortedUrls;
    QPointer<ScriptedReply> m_lastReply;
};

} // namespace orvanthelix::test
