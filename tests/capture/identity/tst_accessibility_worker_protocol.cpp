// The exchange with the accessibility worker: the request both sides read
// and write, the reply lines, the client's checks of a reply, and the
// website host rule.

#include "support/TestMain.h"

#include "capture/identity/AccessibilityWorkerProtocol.h"
#include "capture/identity/WebsiteHost.h"
#include "foundation/CompactJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace orvanthelix;

Q_DECLARE_METATYPE(orvanthelix::AccessibilityWorkerRequest)

namespace {

const WindowIdentity kWindowA{0xa1, 4242, 7, 96, QRect(100, 100, 600, 400), QRect(101, 101, 598, 398)};
const WindowIdentity kWindowB{0xb2, 4243, 8, 144, QRect(2400, 300, 900, 600), QRect(2401, 340, 898, 559)};

QJsonObject region(const QString& id, const QJsonValue& bounds, const QJsonValue& kind = 0)
{
    QJsonObject object{{QStringLiteral("id"), id}, {QStringLiteral("bounds"), bounds}};
    if (!kind.isUndefined())
        object.insert(QStringLiteral("kind"), kind);
    return object;
}

QJsonArray bounds(const QRect& rect)
{
    return rectToJsonArray(rect);
}

QJsonObject window(const WindowIdentity& identity, const QJsonArray& regions, const QJsonObject& extras = {})
{
    QJsonObject object{{QStringLiteral("identity"), windowIdentityToJson(identity)},
                       {QStringLiteral("regions"), regions}};
    for (auto it = extras.begin(); it != extras.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// One reply line holding the windows, with its line feed.
QByteArray line(const QJsonArray& windows, int protocol = 1)
{
    return compactJson(QJsonObject{{QStringLiteral("protocol"), protocol}, {QStringLiteral("windows"), windows}})
        + '\n';
}

QByteArray line(const QJsonObject& oneWindow)
{
    return line(QJsonArray{oneWindow});
}

QByteArray unterminated(const QByteArray& text)
{
    return text.chopped(1);
}

// "a1: r1,r2 | host | x,y wxh" per snapshot.
QStringList describe(const AccessibleRegionSnapshots& snapshots)
{
    QStringList described;
    for (const AccessibleRegionSnapshot& snapshot : snapshots) {
        QStringList ids;
        for (const AccessibleRegion& region : snapshot.regions)
            ids.append(region.id);
        const QRect& v = snapshot.viewport;
        const QString viewport =
            v.isNull() ? QStringLiteral("-") : QStringLiteral("%1,%2 %3x%4").arg(v.x()).arg(v.y()).arg(v.width()).arg(v.height());
        described.append(QStringLiteral("%1: %2 | %3 | %4")
                             .arg(windowIdText(snapshot.identity.handle), ids.join(QLatin1Char(',')),
                                  snapshot.website.isEmpty() ? QStringLiteral("-") : snapshot.website, viewport));
    }
    return described;
}

AccessibilityWorkerRequest sampleRequest()
{
    AccessibilityWorkerRequest request;
    request.parentPid = 31337;
    request.windows = {kWindowA, kWindowB};
    request.descendants = true;
    request.website = true;
    request.scroll = true;
    return request;
}

QByteArray requestText(const QJsonObject& object)
{
    return compactJson(object);
}

QJsonObject sampleRequestJson()
{
    return QJsonDocument::fromJson(accessibilityWorkerRequestJson(sampleRequest())).object();
}

QJsonObject sampleRequestJsonWith(const char* key, const QJsonValue& value)
{
    QJsonObject object = sampleRequestJson();
    if (value.isUndefined())
        object.remove(QLatin1String(key));
    else
        object.insert(QLatin1String(key), value);
    return object;
}

QJsonArray identities(int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(windowIdentityToJson(kWindowA));
    return array;
}

} // namespace

class AccessibilityWorkerProtocolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestRoundTrip();
    void workerRefusesRequests_data();
    void workerRefusesRequests();
    void replyLineCarriesWhatWasAskedFor();
    void clientReadsTheReply_data();
    void clientReadsTheReply();
    void websiteHost_data();
    void websiteHost();
    void urlBarHost_data();
    void urlBarHost();
};

void AccessibilityWorkerProtocolTest::requestRoundTrip()
{
    const QByteArray text = accessibilityWorkerRequestJson(sampleRequest());
    QVERIFY(!text.contains(' ') && !text.contains('\n')); // compact
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    QCOMPARE(object.value(QStringLiteral("protocol")).toInt(), 1);
    QCOMPARE(object.value(QStringLiteral("parentPid")).toInteger(), 31337);
    QCOMPARE(object.value(QStringLiteral("windows")).toArray().size(), 2);

    AccessibilityWorkerRequest read;
    QVERIFY(readAccessibilityWorkerRequest(text, &read));
    QCOMPARE(read.parentPid, 31337);
    QCOMPARE(read.windows, sampleRequest().windows);
    QVERIFY(read.descendants && read.website && read.scroll);

    // Missing flags read as false; an entry that is no identity stays as one
    // that matches nothing.
    QJsonObject sparse = sampleRequestJson();
    sparse.remove(QStringLiteral("descendants"));
    sparse.remove(QStringLiteral("website"));
    sparse.remove(QStringLiteral("scroll"));
    sparse.insert(QStringLiteral("windows"), QJsonArray{windowIdentityToJson(kWindowB), QStringLiteral("a1")});
    QVERIFY(readAccessibilityWorkerRequest(requestText(sparse), &read));
    QCOMPARE(read.windows, (QList<WindowIdentity>{kWindowB, WindowIdentity{}}));
    QVERIFY(!read.descendants && !read.website && !read.scroll);
}

void AccessibilityWorkerProtocolTest::workerRefusesRequests_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("sample") << requestText(sampleRequestJson()) << true;
    QTest::newRow("512 windows") << requestText(sampleRequestJsonWith("windows", identities(512))) << true;
    QTest::newRow("empty input") << QByteArray() << false;
    QTest::newRow("not JSON") << QByteArray("protocol=1") << false;
    QTest::newRow("an array") << QByteArray("[1]") << false;
    QTest::newRow("no windows") << requestText(sampleRequestJsonWith("windows", QJsonArray())) << false;
    QTest::newRow("513 windows") << requestText(sampleRequestJsonWith("windows", identities(513))) << false;
    QTest::newRow("protocol 2") << requestText(sampleRequestJsonWith("protocol", 2)) << false;
    QTest::newRow("protocol as text") << requestText(sampleRequestJsonWith("protocol", QStringLiteral("1"))) << false;
    QTest::newRow("no protocol") << requestText(sampleRequestJsonWith("protocol", QJsonValue::Undefined)) << false;
    QTest::newRow("parentPid 0") << requestText(sampleRequestJsonWith("parentPid", 0)) << false;
    QTest::newRow("parentPid 0 in its low 32 bits")
        << requestText(sampleRequestJsonWith("parentPid", 4294967296.0)) << false;
    QTest::newRow("no parentPid") << requestText(sampleRequestJsonWith("parentPid", QJsonValue::Undefined)) << false;

    const QByteArray sample = requestText(sampleRequestJson());
    // Whitespace keeps the JSON valid: only the size refuses these.
    QTest::newRow("131,072 bytes") << sample + QByteArray(kMaxWorkerRequestBytes - sample.size(), ' ') << true;
    QTest::newRow("131,073 bytes") << sample + QByteArray(kMaxWorkerRequestBytes + 1 - sample.size(), ' ') << false;
}

void AccessibilityWorkerProtocolTest::workerRefusesRequests()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    AccessibilityWorkerRequest request;
    request.parentPid = -5;
    QCOMPARE(readAccessibilityWorkerRequest(text, &request), accepted);
    if (!accepted)
        QCOMPARE(request.parentPid, -5); // untouched
}

void AccessibilityWorkerProtocolTest::replyLineCarriesWhatWasAskedFor()
{
    AccessibleRegionSnapshot snapshot;
    snapshot.identity = kWindowA;
    snapshot.regions = {{QStringLiteral("a1:4242:7:96:1.2"), QRect(110, 120, 50, 40), 0}};
    snapshot.website = QStringLiteral("example.org");
    snapshot.viewport = QRect(110, 150, 500, 300);

    const QByteArray full = accessibilityWorkerReplyLine(snapshot, true, true);
    QVERIFY(full.endsWith('\n') && full.count('\n') == 1);
    const QJsonObject window =
        QJsonDocument::fromJson(full).object().value(QStringLiteral("windows")).toArray().at(0).toObject();
    QCOMPARE(window.keys(), (QStringList{"identity", "regions", "viewport", "website"}));
    QCOMPARE(describe(readAccessibilityWorkerReply(full, false, sampleRequest())),
             QStringList{"a1: a1:4242:7:96:1.2 | example.org | 110,150 500x300"});

    // Not asked for, or a viewport partly outside the frame: no key at all.
    const QJsonObject bare = QJsonDocument::fromJson(accessibilityWorkerReplyLine(snapshot, false, false))
                                 .object()
                                 .value(QStringLiteral("windows"))
                                 .toArray()
                                 .at(0)
                                 .toObject();
    QCOMPARE(bare.keys(), (QStringList{"identity", "regions"}));
    snapshot.viewport = QRect(90, 150, 500, 300);
    const QJsonObject outside = QJsonDocument::fromJson(accessibilityWorkerReplyLine(snapshot, true, true))
                                    .object()
                                    .value(QStringLiteral("windows"))
                                    .toArray()
                                    .at(0)
                                    .toObject();
    QCOMPARE(outside.keys(), (QStringList{"identity", "regions", "website"}));
}

void AccessibilityWorkerProtocolTest::clientReadsTheReply_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("askedForExtras"); // website and scroll viewport
    QTest::addColumn<QStringList>("expected");

    const QJsonObject extras{{QStringLiteral("website"), QStringLiteral("Example.ORG")},
                             {QStringLiteral("viewport"), bounds(QRect(110, 150, 500, 300))}};
    const QByteArray a = line(window(kWindowA, {region("r1", bounds(QRect(110, 120, 50, 40)))}, extras));
    const QByteArray b = line(window(kWindowB, {region("b1", bounds(QRect(2400, 300, 900, 600)), 1)}));
    const QStringList both{"a1: r1 | example.org | 110,150 500x300", "b2: b1 | - | -"};
    const QStringList onlyA{"a1: r1 | example.org | 110,150 500x300"};

    QTest::newRow("two lines") << a + b << false << true << both;
    QTest::newRow("carriage returns and blank lines")
        << QByteArray("\n") + a.chopped(1) + "\r\n  \n" + b << false << true << both;
    QTest::newRow("unterminated last line after a normal end") << a + unterminated(b) << true << true << both;
    QTest::newRow("unterminated last line otherwise") << a + unterminated(b) << false << true << onlyA;
    QTest::newRow("nothing") << QByteArray() << true << true << QStringList();
    QTest::newRow("one malformed line") << a + "{\"protocol\":1,\n" + b << true << true << QStringList();
    QTest::newRow("a line of protocol 2") << a + line(QJsonArray{window(kWindowB, {})}, 2) << true << true
                                          << QStringList();
    QTest::newRow("a line that is an array") << a + "[1]\n" << true << true << QStringList();
    QJsonArray many;
    for (int i = 0; i < 512; ++i)
        many.append(window(kWindowB, {}));
    QTest::newRow("512 windows") << line(many) << true << true << QStringList{"b2:  | - | -"};
    QTest::newRow("513 windows") << line(many) + b << true << true << QStringList();
    QTest::newRow("more than 524,288 bytes")
        << a + QByteArray(kMaxWorkerReplyBytes - a.size(), '\n') + b << true << true << QStringList();
    QTest::newRow("exactly 524,288 bytes")
        << a + QByteArray(kMaxWorkerReplyBytes - a.size() - b.size(), '\n') + b << true << true << both;

    WindowIdentity other = kWindowA;
    other.handle = 0xc3;
    WindowIdentity rescaled = kWindowA;
    rescaled.dpi = 120;
    QTest::newRow("a window not asked for") << line(window(other, {})) + b << false << true
                                            << QStringList{"b2: b1 | - | -"};
    QTest::newRow("a window whose identity changed") << line(window(rescaled, {})) + b << false << true
                                                     << QStringList{"b2: b1 | - | -"};
    QTest::newRow("the same handle twice: the first counts")
        << a + line(window(kWindowA, {region("r2", bounds(QRect(120, 130, 20, 20)))})) << false << true << onlyA;

    QJsonArray tooMany;
    for (int i = 0; i < 259; ++i)
        tooMany.append(region(QStringLiteral("e%1").arg(i), bounds(QRect(110, 120, 10, 10))));
    QTest::newRow("259 regions leave the window out, and its handle stays answered")
        << line(window(kWindowA, tooMany)) + a << false << true << QStringList();

    const QString longest(kMaxWorkerRegionIdLength, QLatin1Char('x'));
    const QJsonArray regions{
        region("", bounds(QRect(110, 120, 10, 10))),
        region("kept", bounds(QRect(100, 100, 600, 400)), 2), // the whole frame
        region("kept", bounds(QRect(120, 120, 10, 10))),      // repeated id
        region(longest, bounds(QRect(110, 120, 10, 10))),
        region(longest + "x", bounds(QRect(110, 120, 10, 10))),
        region("outside", bounds(QRect(95, 120, 10, 10))),
        region("zero wide", QJsonArray{110, 120, 0, 10}),
        region("fractional", QJsonArray{110.5, 120, 10, 10}),
        region("kind 3", bounds(QRect(110, 120, 10, 10)), 3),
        region("kind -1", bounds(QRect(110, 120, 10, 10)), -1),
        region("no kind", bounds(QRect(110, 120, 10, 10)), QJsonValue::Undefined),
        region("kind 1", bounds(QRect(110, 120, 10, 10)), 1),
    };
    QTest::newRow("region checks") << line(window(kWindowA, regions)) << false << true
                                   << QStringList{"a1: kept," + longest + ",kind 1 | - | -"};

    QTest::newRow("website and viewport not asked for") << a << false << false << QStringList{"a1: r1 | - | -"};
    QTest::newRow("a viewport partly outside the frame, a website that is no host")
        << line(window(kWindowA, {},
                       {{QStringLiteral("website"), QStringLiteral("exa mple.org")},
                        {QStringLiteral("viewport"), bounds(QRect(110, 150, 600, 300))}}))
        << false << true << QStringList{"a1:  | - | -"};
}

void AccessibilityWorkerProtocolTest::clientReadsTheReply()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, complete);
    QFETCH(bool, askedForExtras);
    QFETCH(QStringList, expected);
    AccessibilityWorkerRequest request = sampleRequest();
    request.website = askedForExtras;
    request.scroll = askedForExtras;
    QCOMPARE(describe(readAccessibilityWorkerReply(output, complete, request)), expected);
}

void AccessibilityWorkerProtocolTest::websiteHost_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");

    QTest::newRow("https") << "https://www.Example.ORG/path?q=1#top" << "www.example.org";
    QTest::newRow("http with port") << "http://localhost:8080/" << "localhost";
    QTest::newRow("scheme in capitals") << "HTTPS://example.org" << "example.org";
    QTest::newRow("a plain host behind https://") << "https://news.example.net" << "news.example.net";
    QTest::newRow("encoded international host") << "https://xn--bcher-kva.de" << "bücher.de";
    QTest::newRow("ftp") << "ftp://example.org" << "";
    QTest::newRow("file") << "file:///etc/passwd" << "";
    QTest::newRow("user info") << "https://user:secret@example.org" << "";
    QTest::newRow("no host") << "https://" << "";
    QTest::newRow("space in the host") << "https://exa mple.org" << "";
    QTest::newRow("no scheme") << "example.org" << "";
    QTest::newRow("empty") << "" << "";
}

void AccessibilityWorkerProtocolTest::websiteHost()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    QCOMPARE(orvanthelix::websiteHost(url), host);
}

// What an address field shows: an address, or what a user types without a
// scheme.
void AccessibilityWorkerProtocolTest::urlBarHost_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("host");

    QTest::newRow("full address") << "https://Example.org/Pfad" << "example.org";
    QTest::newRow("host and path without scheme") << "Example.org/Pfad" << "example.org";
    QTest::newRow("localhost with port") << "localhost:8080" << "localhost";
    QTest::newRow("localhost with port and path") << "localhost:8080/app" << "localhost";
    QTest::newRow("bare word") << "Suchbegriff" << "";
    QTest::newRow("words with a space") << "a b" << "";
    QTest::newRow("at sign") << "ich@host" << "";
    QTest::newRow("at sign in front of a dotted host") << "ich@example.org" << "";
    QTest::newRow("another scheme") << "ftp://example.org" << "";
    QTest::newRow("scheme separator in the path") << "example.org/x://y" << "";
    QTest::newRow("empty") << "" << "";
}

void AccessibilityWorkerProtocolTest::urlBarHost()
{
    QFETCH(QString, value);
    QFETCH(QString, host);
    QCOMPARE(orvanthelix::urlBarHost(value), host);
}

ORVANTHELIX_TEST_MAIN(AccessibilityWorkerProtocolTest)
#include "tst_accessibility_worker_protocol.moc"
