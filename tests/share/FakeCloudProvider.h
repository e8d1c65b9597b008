#pragma once

#include "share/CloudProvider.h"

#include <QFile>
#include <QList>

namespace orvanthelix::test {

// A cloud provider the test drives: share() records the request (and the
// bytes of the file at that moment) and waits; finish() ends it with a
// result. A cancel is answered at once with status 1, as the real one does.
class FakeCloudProvider : public CloudProvider {
    Q_OBJECT

public:
    struct Share {
        CloudShareRequest request;
        CloudCredentials credentials;
        QByteArray fileBytes;
    };

    QList<Share> shares;
    bool refuse = false; // share() returns false
    QString cancelMessage = QStringLiteral("Upload abgebrochen (Test).");

    QString providerId() const override { return QStringLiteral("pcloud"); }
    QString displayName() const override { return QStringLiteral("pCloud"); }
    bool isBusy() const override { return m_busy; }

    bool share(const CloudShareRequest& request, const CloudCredentials& credentials) override
    {
        if (m_busy || refuse)
            return false;
        QFile file(request.filePath);
        shares.append({request, credentials, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
        m_busy = true;
        return true;
    }

    void cancel() override
    {
        if (m_busy)
            finish({1, {}, cancelMessage, {}, false});
    }

    void finish(const CloudShareResult& result)
    {
        m_busy = false;
        emit completed(result);
    }
    void succeed(const QUrl& link, const QString& fileId = QStringLiteral("4711"))
    {
        finish({0, link, {}, fileId, true});
    }

private:
    bool m_busy = false;
};

} // namespace orvanthelix::test
