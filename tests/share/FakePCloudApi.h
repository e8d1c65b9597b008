#pragma once

#include "support/FakeHttpsServer.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <functional>

namespace orvanthelix::test {

// One part of a multipart/form-data body.
struct MultipartPart {
    QByteArray headers; // the header lines as sent, CR LF separated
    QByteArray body;
};

// The parts of a recorded multipart/form-data request, in order; empty when
// the body is not one.
QList<MultipartPart> multipartParts(const HttpsRequest& request);

// pCloud's API as the client uses it, on a fake HTTPS server: the methods
// "createfolderifnotexists", "uploadfile" and "getfilepublink" answer as pCloud
// documents them unless a test scripts a method otherwise.
class FakePCloudApi {
public:
    using Answer = std::function<HttpsResponse(const HttpsRequest&)>;

    explicit FakePCloudApi(FakeHttpsServer& server);

    // From now on the method answers this way.
    void script(const QByteArray& method, Answer answer) { m_scripted.insert(method, std::move(answer)); }
    void script(const QByteArray& method, const HttpsResponse& response)
    {
        script(method, [response](const HttpsRequest&) { return response; });
    }

    // The methods called so far, in order.
    QList<QByteArray> calledMethods() const;

    qint64 folderId = 77;
    qint64 fileId = 1234;
    QByteArray link = "https://u.pcloud.link/publink/show?code=XZfake0123";
    // The size the upload answer reports; -1: the size of the file part received.
    qint64 reportedSize = -1;

private:
    HttpsResponse answer(const HttpsRequest& request);

    FakeHttpsServer& m_server;
    QHash<QByteArray, Answer> m_scripted;
};

} // namespace orvanthelix::test
