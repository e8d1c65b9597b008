#pragma once

#include "share/CloudCredentials.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

namespace orvanthelix {

// The local file to upload and the name it gets in the cloud (empty: the
// file's own name).
struct CloudShareRequest {
    QString filePath;
    QString fileName;
};

// How a cloud share ended.
struct CloudShareResult {
    int status = 2; // 0 succeeded, 1 cancelled, 2 failed
    QUrl link;      // the public link, with status 0 only
    QString message; // German, for status 1 and 2
    QString fileId;  // the uploaded file's decimal id once the provider confirmed it
    bool uploaded = false; // the provider confirmed the upload: the file lies in the cloud folder whatever the status
};

// Uploads a prepared file into the account's cloud folder and obtains a
// public link for it. An accepted share ends with exactly one completed().
class CloudProvider : public QObject {
    Q_OBJECT

public:
    explicit CloudProvider(QObject* parent = nullptr);
    ~CloudProvider() override;

    virtual QString providerId() const = 0;
    virtual QString displayName() const = 0;
    // From an accepted share until completed() has been emitted.
    virtual bool isBusy() const = 0;
    // False while busy (nothing else happens then); otherwise the outcome
    // arrives through completed(), for invalid input before this returns.
    virtual bool share(const CloudShareRequest& request, const CloudCredentials& credentials) = 0;
    virtual void cancel() = 0;

signals:
    void progress(qlonglong bytesSent, qlonglong bytesTotal);
    void stageChanged(QString description);
    void completed(orvanthelix::CloudShareResult result);
};

// A name a file may have in the cloud folder: not empty, not "." or "..", no
// slash or backslash, at most 255 characters, no control character.
bool isValidCloudFileName(const QString& name);

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::CloudShareResult)
