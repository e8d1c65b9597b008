/*
 * Runs the server on the loopback address and checks it from the client side over TCP. Owner
 * stands in for a sign-in: the server asks it whether to accept and whether a sign-in is active,
 * then hands it sockets, and Owner calls readRequest and answers by outcome. A typical test sets
 * Owner's switches, listens on port 0, puts the bound port into the Host header, and compares what
 * the client received with the outcomes and requests Owner recorded. Time-outs and answer options
 * are set before the client connects. The last tests need no server and check the JSON literal and
 * random byte helpers.
 */
#include "share/LoopbackSignInServer.h"

#include "LoopbackClient.h"
#include "support/TestMain.h"

#include <QTcpSocket>

using namespace orvanthelix;
using test::HttpAnswer;
using test::LoopbackClient;

namespace {

// The owner a sign-in would be: it answers a parsed request with 200 and
// a rejected one with 400, and remembers what readRequest said.
class Owner : public QObject {
public:
    // The first two callbacks read their flags at call time, so a test can flip accepting or
    // active while the server is already listening. The third passes on a socket to be read.
    Owner()
        : server(this,
              {[this] { return accepting; }, [this] { return active; }, [this](QTcpSocket* s) { handle(s); }})
    {
    }

    // Can run several times for one socket, since a request may arrive in parts. Incomplete and
    // Ignored are recorded but get no answer, so the connection stays open for more bytes or for
    // its time-out.
    void handle(QTcpSocket* socket)
    {
        const LoopbackReadResult read = server.readRequest(socket);
        outcomes.append(read.outcome);
        if (read.outcome == LoopbackReadOutcome::Rejected) {
            server.writeResponse(socket, 400, "Request rejected.", "text/plain; charset=utf-8");
        } else if (read.outcome == LoopbackReadOutcome::Parsed) {
            parsed.append(read.request);
            server.writeResponse(socket, 200, answerBody, "text/plain; charset=utf-8", extraHeaderLines);
            // The socket is passed along so that the answer just written to it still reaches the
            // client while the listener and the other connections go away.
            if (closeAfterAnswer)
                server.closeServer(socket);
        }
    }

    bool accepting = true;
    bool active = true;
    bool closeAfterAnswer = false;
    QByteArray answerBody = "fine";
    QByteArray extraHeaderLines;
    QList<LoopbackReadOutcome> outcomes;
    QList<LoopbackRequest> parsed;
    // Declared last, so it is built after the flags its callbacks read and destroyed before the
    // lists they append to.
    LoopbackSignInServer server;
};

QByteArray hostLine(quint16 port)
{
    return "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
}

// A GET request of exactly size bytes (padded with a header).
QByteArray requestOfSize(quint16 port, qsizetype size)
{
    // The padding fills what head and tail leave over, so size must be at least their sum. The
    // number of digits in the port varies, so the head has to be measured with the port in it.
    const QByteArray head = "GET /callback HTTP/1.1\r\n" + hostLine(port) + "X-Pad: ";
    const QByteArray tail = "\r\n\r\n";
    return head + QByteArray(size - head.size() - tail.size(), 'p') + tail;
}

} // namespace

// Qt Test runs each private slot as a test, except the _data slots, which fill the table for the
// slot of the same name. No state is kept in the class, so the tests do not depend on each other.
class TestLoopbackSignInServer : public QObject {
    Q_OBJECT

private slots:
    void requestChecks_data();
    void requestChecks();
    void parsedRequest();
    void requestInPieces();
    void answerLayout();
    void bytesAfterAnswer();
    void connectionLimit();
    void refusedWhileIdle();
    void silentConnectionCloses();
    void closingKeepsFinalAnswer();
    void heldPort();
    void jsonLiterals_data();
    void jsonLiterals();
    void randomBytes();
};

void TestLoopbackSignInServer::requestChecks_data()
{
    QTest::addColumn<QByteArray>("request"); // "%PORT%" stands for the bound port
    QTest::addColumn<int>("status");

    const QByteArray host = "Host: 127.0.0.1:%PORT%\r\n";
    QTest::addRow("plain GET") << "GET /callback HTTP/1.1\r\n" + host + "\r\n" << 200;
    // Header names match in any case. The repeated-header and second-host rows below show that
    // duplicates are found with the same disregard for case.
    QTest::addRow("header names in capitals") << QByteArray("GET /callback HTTP/1.1\r\nHOST: 127.0.0.1:%PORT%\r\n\r\n") << 200;
    QTest::addRow("HTTP/1.0") << "GET /callback HTTP/1.0\r\n" + host + "\r\n" << 400;
    QTest::addRow("no version") << "GET /callback\r\n" + host + "\r\n" << 400;
    QTest::addRow("two blanks") << "GET  /callback HTTP/1.1\r\n" + host + "\r\n" << 400;
    QTest::addRow("header without colon") << "GET /callback HTTP/1.1\r\n" + host + "Accept text/html\r\n\r\n" << 400;
    QTest::addRow("header starting with colon") << "GET /callback HTTP/1.1\r\n" + host + ":x: y\r\n\r\n" << 400;
    QTest::addRow("repeated header in other case")
        << "GET /callback HTTP/1.1\r\n" + host + "Accept: a\r\naccept: b\r\n\r\n" << 400;
    QTest::addRow("second host line") << "GET /callback HTTP/1.1\r\n" + host + "host: 127.0.0.1:%PORT%\r\n\r\n" << 400;
    QTest::addRow("host localhost") << QByteArray("GET /callback HTTP/1.1\r\nHost: localhost:%PORT%\r\n\r\n") << 400;
    QTest::addRow("host without port") << QByteArray("GET /callback HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << 400;
    // The extra digit goes in front of the port: with port 50000 the header names 150000, so a
    // check of the ending alone would let it through.
    QTest::addRow("host with other port") << QByteArray("GET /callback HTTP/1.1\r\nHost: 127.0.0.1:1%PORT%\r\n\r\n") << 400;
    QTest::addRow("no host") << QByteArray("GET /callback HTTP/1.1\r\nAccept: */*\r\n\r\n") << 400;
    // The identity coding leaves a body unchanged, yet it is refused just like chunked.
    QTest::addRow("transfer-encoding identity")
        << "GET /callback HTTP/1.1\r\n" + host + "Transfer-Encoding: identity\r\n\r\n" << 400;
    QTest::addRow("transfer-encoding chunked")
        << "POST /complete HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" << 400;
}

void TestLoopbackSignInServer::requestChecks()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);

    Owner owner;
    QVERIFY(owner.server.listen(0));
    // The marker can only be filled in once listen(0) has picked a port.
    const QByteArray port = QByteArray::number(owner.server.boundPort());
    const HttpAnswer answer = test::exchange(owner.server.boundPort(), request.replace("%PORT%", port));
    QCOMPARE(answer.status, status);
    QCOMPARE(owner.parsed.size(), status == 200 ? 1 : 0);
}

void TestLoopbackSignInServer::parsedRequest()
{
    Owner owner;
    QVERIFY(owner.server.listen(0));
    const quint16 port = owner.server.boundPort();

    // A request of exactly the limit is read; one byte more is refused.
    const QByteArray atLimit = requestOfSize(port, LoopbackSignInServer::kRequestLimit);
    QCOMPARE(test::exchange(port, atLimit).status, 200);
    QCOMPARE(test::exchange(port, requestOfSize(port, LoopbackSignInServer::kRequestLimit + 1)).status, 400);

    // Of the two exchanges only the first is parsed, so first() is the request of exactly the
    // limit.
    QCOMPARE(owner.parsed.size(), 1);
    const LoopbackRequest& request = owner.parsed.first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.target, QByteArray("/callback"));
    QCOMPARE(request.header("host"), "127.0.0.1:" + QByteArray::number(port));
    // 24 is the length of the request line with its line break, 7 that of "X-Pad: " and 4 that of
    // the closing line breaks, so what remains is the padding. The lower-case names find headers
    // sent as Host and X-Pad.
    QCOMPARE(request.header("x-pad").size(), atLimit.size() - 24 - hostLine(port).size() - 7 - 4);
    // headerEnd is the offset at which the final CR LF CR LF starts, not the first byte after it.
    QCOMPARE(request.headerEnd, atLimit.size() - 4);
    QCOMPARE(request.bytes, atLimit);
    QVERIFY(request.hasNoBody());
}

void TestLoopbackSignInServer::requestInPieces()
{
    Owner owner;
    QVERIFY(owner.server.listen(0));
    const quint16 port = owner.server.boundPort();
    const QByteArray request = "GET /callback HTTP/1.1\r\n" + hostLine(port) + "\r\n";

    LoopbackClient client(port);
    QVERIFY(client.waitForConnected());
    // The cuts fall inside words and lines: the first 10 bytes are "GET /callb", the next 20
    // finish the request line and stop after "Host: ", and the rest brings the address and the
    // empty line.
    client.send(request.left(10));
    // Waiting for each outcome before sending on keeps two pieces from being merged into one read,
    // which would shorten the list compared below.
    QTRY_COMPARE(owner.outcomes.size(), 1);
    client.send(request.mid(10, 20));
    QTRY_COMPARE(owner.outcomes.size(), 2);
    QVERIFY(client.received().isEmpty());
    client.send(request.mid(30));
    QVERIFY(client.waitForClosed());

    QCOMPARE(owner.outcomes,
        (QList<LoopbackReadOutcome>{
            LoopbackReadOutcome::Incomplete, LoopbackReadOutcome::Incomplete, LoopbackReadOutcome::Parsed}));
    QCOMPARE(client.answer().status, 200);
    QCOMPARE(client.answer().body, QByteArray("fine"));
}

// Compares raw bytes, so the order of the headers is fixed too. The extra lines go between
// Content-Type and Content-Length and must bring their own line break. The length counts bytes:
// Grüße has 5 characters, but ü and ß take two bytes each in UTF-8, which gives 7.
void TestLoopbackSignInServer::answerLayout()
{
    Owner owner;
    owner.answerBody = QStringLiteral("Grüße").toUtf8();
    owner.extraHeaderLines = "Content-Security-Policy: default-src 'none'\r\n";
    QVERIFY(owner.server.listen(0));
    const quint16 port = owner.server.boundPort();

    QCOMPARE(test::exchange(port, "GET /callback HTTP/1.1\r\n" + hostLine(port) + "\r\n").raw,
        "HTTP/1.1 200 OK\r\n"
        "Connection: close\r\n"
        "Cache-Control: no-store\r\n"
        "Pragma: no-cache\r\n"
        "Referrer-Policy: no-referrer\r\n"
        "X-Content-Type-Options: nosniff\r\n"
        "X-Frame-Options: DENY\r\n"
        "Content-Type: text/plain; charset=utf-8\r\n"
        "Content-Security-Policy: default-src 'none'\r\n"
        "Content-Length: 7\r\n"
        "\r\n"
            + QStringLiteral("Grüße").toUtf8());

    const HttpAnswer rejected = test::exchange(port, "GET /callback HTTP/1.0\r\n\r\n");
    QCOMPARE(rejected.statusLine, QByteArray("HTTP/1.1 400 Bad Request"));
    QCOMPARE(rejected.header("Content-Length"), QByteArray("17"));
    QCOMPARE(rejected.body, QByteArray("Request rejected."));
}

// Once a socket has been answered, further requests on it must be neither parsed nor rejected,
// since each would lead Owner to write a second answer behind the first.
void TestLoopbackSignInServer::bytesAfterAnswer()
{
    Owner owner;
    owner.answerBody = QByteArray(4 * 1024 * 1024, 'a'); // still being sent when more bytes arrive
    QVERIFY(owner.server.listen(0));
    const quint16 port = owner.server.boundPort();
    const QByteArray request = "GET /callback HTTP/1.1\r\n" + hostLine(port) + "\r\n";

    LoopbackClient client(port);
    QVERIFY(client.waitForConnected());
    client.send(request);
    QTRY_VERIFY(!client.received().isEmpty());
    client.send(request + request);
    QVERIFY(client.waitForClosed());

    // The body consists of the letter a alone, so this text can only match a status line, and one
    // match means one answer.
    QCOMPARE(client.received().count("HTTP/1.1 "), 1);
    QCOMPARE(owner.parsed.size(), 1);
    QVERIFY(!owner.outcomes.contains(LoopbackReadOutcome::Rejected));
}

void TestLoopbackSignInServer::connectionLimit()
{
    Owner owner;
    QVERIFY(owner.server.listen(0));
    const quint16 port = owner.server.boundPort();

    std::vector<std::unique_ptr<LoopbackClient>> open;
    for (int i = 0; i < LoopbackSignInServer::kMaxConnections; ++i) {
        open.push_back(std::make_unique<LoopbackClient>(port));
        QVERIFY(open.back()->waitForConnected());
    }
    // A client can be connected before the server has taken the connection from the system's
    // queue, hence the wait. The literal 8 also pins the value of kMaxConnections.
    QTRY_COMPARE(owner.server.connectionCount(), 8);

    LoopbackClient ninth(port);
    QVERIFY(ninth.waitForClosed());
    QVERIFY(ninth.received().isEmpty());
    QCOMPARE(owner.server.connectionCount(), 8);
    for (const auto& client : open)
        QVERIFY(!client->isClosed());

    // Closing one client frees a place: the count drops from 8 to 7 and the next request is
    // served.
    open.front()->close();
    QTRY_COMPARE(owner.server.connectionCount(), 7);
    QCOMPARE(test::exchange(port, "GET /callback HTTP/1.1\r\n" + hostLine(port) + "\r\n").status, 200);
}

// The two flags act at different moments: accepting decides when a connection comes in, active
// when its bytes are read.
void TestLoopbackSignInServer::refusedWhileIdle()
{
    Owner owner;
    owner.server.setConnectionTimeout(200);
    QVERIFY(owner.server.listen(0));
    const quint16 port = owner.server.boundPort();
    const QByteArray request = "GET /callback HTTP/1.1\r\n" + hostLine(port) + "\r\n";

    // Not accepting: aborted at once, unanswered.
    owner.accepting = false;
    LoopbackClient refused(port);
    QVERIFY(refused.waitForClosed());
    QVERIFY(refused.received().isEmpty());
    QCOMPARE(owner.server.connectionCount(), 0);

    // Admitted, but no sign-in active: its bytes are ignored until the time-out.
    owner.accepting = true;
    owner.active = false;
    LoopbackClient ignored(port);
    QVERIFY(ignored.waitForConnected());
    ignored.send(request);
    QVERIFY(ignored.waitForClosed());
    QVERIFY(ignored.received().isEmpty());
    // Exactly one entry: the refused connection never reached handle, and the ignored one got
    // there once.
    QCOMPARE(owner.outcomes, QList<LoopbackReadOutcome>{LoopbackReadOutcome::Ignored});
}

void TestLoopbackSignInServer::silentConnectionCloses()
{
    Owner owner;
    owner.server.setConnectionTimeout(150);
    QVERIFY(owner.server.listen(0));
    const quint16 port = owner.server.boundPort();

    LoopbackClient silent(port);
    LoopbackClient partial(port);
    QVERIFY(silent.waitForConnected());
    QVERIFY(partial.waitForConnected());
    partial.send("GET /callback HTTP/1.1\r\n");
    // Shows that both connections were admitted, so their closing is the work of the time-out and
    // not a refusal.
    QTRY_COMPARE(owner.server.connectionCount(), 2);

    QVERIFY(silent.waitForClosed());
    QVERIFY(partial.waitForClosed());
    QVERIFY(silent.received().isEmpty());
    QVERIFY(partial.received().isEmpty());
    QTRY_COMPARE(owner.server.connectionCount(), 0);
    QVERIFY(owner.server.isListening());
}

void TestLoopbackSignInServer::closingKeepsFinalAnswer()
{
    Owner owner;
    owner.closeAfterAnswer = true;
    owner.answerBody = QByteArray(200000, 'a'); // more than one socket write
    QVERIFY(owner.server.listen(0));
    const quint16 port = owner.server.boundPort();

    LoopbackClient other(port);
    QVERIFY(other.waitForConnected());
    // The idle client must be admitted before the next request shuts the server down, or the test
    // would see a refused connection and not one that closeServer ends.
    QTRY_COMPARE(owner.server.connectionCount(), 1);

    const HttpAnswer answer = test::exchange(port, "GET /callback HTTP/1.1\r\n" + hostLine(port) + "\r\n");
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.body.size(), 200000);

    QVERIFY(other.waitForClosed());
    QVERIFY(other.received().isEmpty());
    QCOMPARE(owner.server.connectionCount(), 0);
    QVERIFY(!test::isListening(port));
}

void TestLoopbackSignInServer::heldPort()
{
    // The holder takes a port chosen by the system and keeps it until the test ends, so the same
    // number cannot be bound a second time.
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress(QHostAddress::LocalHost), 0));
    Owner owner;
    QVERIFY(!owner.server.listen(holder.serverPort()));
    QVERIFY(!owner.server.isListening());
}

void TestLoopbackSignInServer::jsonLiterals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("literal");

    QTest::addRow("letter, quote, less-than") << QStringLiteral("a\"<") << QByteArray(R"("a\"\u003c")");
    QTest::addRow("closing script tag") << QStringLiteral("</script>") << QByteArray(R"("\u003c/script>")");
    QTest::addRow("backslash and line feed") << QStringLiteral("\\\n") << QByteArray(R"("\\\n")");
    QTest::addRow("umlaut and ellipsis stay UTF-8") << QStringLiteral("Grüße …") << QStringLiteral("\"Grüße …\"").toUtf8();
    QTest::addRow("empty") << QString() << QByteArray("\"\"");
}

void TestLoopbackSignInServer::jsonLiterals()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, literal);
    QCOMPARE(jsonStringLiteral(text), literal);
}

// For 32 random bytes the odds of two equal results are 1 in 2^256, so a failure here points to
// the source and not to chance.
void TestLoopbackSignInServer::randomBytes()
{
    const QByteArray first = randomBytes32();
    const QByteArray second = randomBytes32();
    QCOMPARE(first.size(), 32);
    QCOMPARE(second.size(), 32);
    QVERIFY(first != second);
    QVERIFY(first != QByteArray(32, '\0'));
}

// The .moc include that follows supplies the meta-object code for the Q_OBJECT class declared in
// this .cpp; the program would not link without it.
ORVANTHELIX_TEST_MAIN(TestLoopbackSignInServer)
#include "tst_loopback_sign_in_server.moc"
