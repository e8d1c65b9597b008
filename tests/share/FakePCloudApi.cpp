/*
 * Plays the pCloud end of an upload behind a local HTTPS server. Each request reaches answer()
 * through the server's handler; the method name cut from the target selects a scripted answer
 * first, then one of the built-in ones. The upload answer parses the multipart body to report the
 * size that really arrived, and calledMethods() rebuilds the order of calls from the requests the
 * server recorded.
 */
#include "FakePCloudApi.h"

namespace orvanthelix::test {
namespace {

// Drops the query and the leading slash: "/uploadfile?folderid=77" gives "uploadfile".
QByteArray methodOf(const HttpsRequest& request)
{
    QByteArray target = request.target;
    const qsizetype query = target.indexOf('?');
    if (query >= 0)
        target.truncate(query);
    return target.startsWith('/') ? target.mid(1) : target;
}

} // namespace

QList<MultipartPart> multipartParts(const HttpsRequest& request)
{
    const QByteArray type = request.header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0)
        return {};
    // 9 is the length of "boundary="; the rest of the header is taken as the boundary, so it has
    // to be the last parameter.
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;

    QList<MultipartPart> parts;
    const QByteArray& body = request.body;
    qsizetype position = body.indexOf(delimiter);
    // At the top of each pass position stands on a delimiter. Two dashes right after it mark the
    // end of the body; a part without a blank line or a following delimiter ends the loop, keeping
    // the parts found so far.
    while (position >= 0) {
        position += delimiter.size();
        if (body.mid(position, 2) == "--")
            break;
        position += 2; // CR LF after the delimiter
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", position);
        // The CR LF before a delimiter belongs to the delimiter, not to the part, so the body's
        // size is exact.
        const qsizetype next = body.indexOf("\r\n" + delimiter, position);
        if (headersEnd < 0 || next < 0)
            break;
        parts.append({body.mid(position, headersEnd - position), body.mid(headersEnd + 4, next - headersEnd - 4)});
        // Skips that CR LF to land on the next delimiter again.
        position = next + 2;
    }
    return parts;
}

FakePCloudApi::FakePCloudApi(FakeHttpsServer& server)
    : m_server(server)
{
    // The handler holds this, so the object must live as long as the server may still pass it
    // requests.
    m_server.setHandler([this](const HttpsRequest& request) { return answer(request); });
}

QList<QByteArray> FakePCloudApi::calledMethods() const
{
    QList<QByteArray> methods;
    for (const HttpsRequest& request : m_server.requests())
        methods.append(methodOf(request));
    return methods;
}

HttpsResponse FakePCloudApi::answer(const HttpsRequest& request)
{
    const QByteArray method = methodOf(request);
    if (const auto scripted = m_scripted.constFind(method); scripted != m_scripted.constEnd())
        return (*scripted)(request);

    if (method == "createfolderifnotexists") {
        return HttpsResponse::json(R"({"result":0,"created":false,"metadata":{"folderid":)"
            + QByteArray::number(folderId) + R"(,"isfolder":true,"name":"Orvanthelix"}})");
    }
    if (method == "uploadfile") {
        // Any negative reportedSize means measuring the part named "file"; if there is none, the
        // answer carries the negative value.
        qint64 size = reportedSize;
        if (size < 0) {
            for (const MultipartPart& part : multipartParts(request)) {
                if (part.headers.contains("name=\"file\""))
                    size = part.body.size();
            }
        }
        return HttpsResponse::json(R"({"result":0,"fileids":[)" + QByteArray::number(fileId)
            + R"(],"metadata":[{"fileid":)" + QByteArray::number(fileId) + R"(,"isfolder":false,"size":)"
            + QByteArray::number(size) + "}]}");
    }
    if (method == "getfilepublink")
        return HttpsResponse::json(R"({"result":0,"linkid":5,"link":")" + link + R"(","code":"XZfake0123"})");
    return HttpsResponse::json(R"({"result":1000,"error":"Log in required."})");
}

} // namespace orvanthelix::test
