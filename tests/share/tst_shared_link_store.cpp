/*
 * Checks the digest that identifies shared content and the on-disk store that finds an earlier
 * link by account key and digest. The digest tests change one part of the content at a time, or
 * disturb or cancel the hashing midway. The store tests write records with rememberSharedLink,
 * damage or replace them on disk, and expect findSharedLink to return an empty link instead of a
 * wrong one. Each test function and data row gets its own root folder from init, so no record
 * carries over, while the video fixture is made once.
 */
#include "share/SharedContentDigest.h"
#include "share/SharedLinkStore.h"

#include "ShareFixtures.h"
#include "support/TestMain.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace orvanthelix;

namespace {

// Passes the store's link check, so a test that uses it and is refused was refused for another
// reason.
const QUrl kLink(QStringLiteral("https://u.pcloud.link/publink/show?code=XZabc123"));

QString accountKey(const QByteArray& token = "token-1")
{
    return sharedAccountKey(QStringLiteral("pcloud"), {token, QStringLiteral("api.pcloud.com")});
}

// The store needs a digest of 32 bytes but not real content, so hashing a short seed is enough.
QByteArray digestOf(const QByteArray& seed)
{
    return QCryptographicHash::hash(seed, QCryptographicHash::Sha256);
}

// A file that cannot be opened or holds no JSON object gives an empty object, so the field checks
// that follow fail instead of crashing.
QJsonObject recordAt(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// lstat looks at a link itself and not at its target. The mask keeps the permission bits with
// setuid, setgid and sticky; -1 for a failed call matches no real mode.
int modeBits(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

} // namespace

class TestSharedLinkStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void accountKey();
    void imageDigest();
    void videoDigest();
    void videoChangedWhileHashed();
    void cancelledDigest();

    void rememberAndFind();
    void refusedKeys_data();
    void refusedKeys();
    void foreignAndDamagedRecords_data();
    void foreignAndDamagedRecords();
    void linkedFolderIsNeitherReadNorWritten();
    void pruneKeepsTheNewest();

private:
    // Lies two levels below the root, and init creates neither level. The store code has to make
    // them, and a test can tell from the missing folder that nothing was written.
    QString store() const { return m_root->filePath(QStringLiteral("store/shared-links")); }

    QTemporaryDir m_fixtures;
    QString m_video;
    std::unique_ptr<QTemporaryDir> m_root;
};

void TestSharedLinkStore::initTestCase()
{
    QVERIFY(m_fixtures.isValid());
    test::FixtureVideoSpec spec;
    spec.seconds = 1;
    spec.size = QSize(64, 48);
    m_video = test::makeFixtureVideo(m_fixtures.filePath(QStringLiteral("recording.mp4")), spec);
    QVERIFY(!m_video.isEmpty());
}

// Qt Test runs this before each test function and each data row. Assigning the new folder deletes
// the previous one.
void TestSharedLinkStore::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
}

void TestSharedLinkStore::accountKey()
{
    // The leading colons are needed: inside the class, the plain name finds the test slot, which
    // hides the helper.
    const QString key = ::accountKey();
    QVERIFY(isSha256Hex(key));
    QCOMPARE(::accountKey(), key);
    QVERIFY(::accountKey("token-2") != key);
    // Same token but another host, so the host must go into the key as well.
    QVERIFY(sharedAccountKey(QStringLiteral("pcloud"), {"token-1", QStringLiteral("eapi.pcloud.com")}) != key);
    // A missing host, token or service gives no key at all, so incomplete sign-in data cannot
    // share a key with a real account.
    QCOMPARE(sharedAccountKey(QStringLiteral("pcloud"), {"token-1", QString()}), QString());
    QCOMPARE(sharedAccountKey(QStringLiteral("pcloud"), {QByteArray(), QStringLiteral("api.pcloud.com")}), QString());
    QCOMPARE(sharedAccountKey(QString(), {"token-1", QStringLiteral("api.pcloud.com")}), QString());
}

void TestSharedLinkStore::imageDigest()
{
    const ShareContent content = test::imageShareContent();
    const QByteArray digest = sharedContentDigest(content, nullptr);
    QCOMPARE(digest.size(), 32);
    // The content is built a second time, so the digest must depend on the values and not on the
    // objects that hold them.
    QCOMPARE(sharedContentDigest(test::imageShareContent(), nullptr), digest);

    ShareContent moved = content;
    // A shift by one unit must already count as other content. This needs a fixture with at least
    // one annotation.
    moved.document.annotations[0].bounds.translate(1, 0);
    QVERIFY(sharedContentDigest(moved, nullptr) != digest);

    ShareContent broken = content;
    broken.document.baseImage = QImage();
    // Empty stands for "no digest". The store refuses an empty digest, so a failed one cannot be
    // looked up or saved.
    QVERIFY(sharedContentDigest(broken, nullptr).isEmpty());
}

void TestSharedLinkStore::videoDigest()
{
    const ShareContent base = test::videoShareContent(m_video);
    QVERIFY(base.isVideo());
    const QByteArray digest = sharedContentDigest(base, nullptr);
    QCOMPARE(digest.size(), 32);
    QCOMPARE(sharedContentDigest(test::videoShareContent(m_video), nullptr), digest);

    // Each variant changes one part of the base. If a part were left out of the digest, an edited
    // video would be given the link of the older one.
    QList<std::pair<const char*, ShareContent>> changes;
    ShareContent segment = base;
    segment.segments = {{0, 500}};
    changes.append({"segment", segment});
    ShareContent overlay = base;
    VideoOverlay text;
    text.annotation.id = QStringLiteral("note");
    text.annotation.kind = AnnotationRectangle;
    text.annotation.bounds = QRectF(2, 2, 20, 10);
    text.outMs = 500;
    overlay.overlays = {text};
    changes.append({"overlay", overlay});
    ShareContent presentation = base;
    // Flipped and not set to true, so it is a change whatever the default is.
    presentation.presentation.background.enabled = !presentation.presentation.background.enabled;
    changes.append({"presentation", presentation});
    ShareContent cursor = base;
    cursor.cursorTrack.sourceSize = QSize(64, 48);
    cursor.cursorTrack.samples = {{0, QPointF(5, 5), QImage(), QPoint(), true}};
    changes.append({"cursor sample", cursor});
    // Starts from the cursor variant, so only the position differs between the two.
    ShareContent cursorMoved = cursor;
    cursorMoved.cursorTrack.samples[0].position = QPointF(6, 5);
    changes.append({"cursor sample moved", cursorMoved});
    ShareContent track = base;
    MediaTrack main;
    main.id = QStringLiteral("video-0");
    main.name = QStringLiteral("Video");
    main.clips = {{QStringLiteral("c1"), QString(), 0, 0, 0, 1000, 1.0, QStringLiteral("Aufnahme")}};
    track.mediaTracks = {main};
    changes.append({"media track", track});
    ShareContent media = base;
    media.media.fps = 25;
    changes.append({"media facts", media});

    // Starts with the base digest and grows, so each variant must differ from the base and from
    // the variants before it.
    QSet<QByteArray> seen{digest};
    for (const auto& [name, changed] : changes) {
        const QByteArray other = sharedContentDigest(changed, nullptr);
        QVERIFY2(other.size() == 32, name);
        QVERIFY2(!seen.contains(other), name);
        seen.insert(other);
    }
}

void TestSharedLinkStore::videoChangedWhileHashed()
{
    const QString path = m_root->filePath(QStringLiteral("growing.bin"));
    // Three times 1048576 bytes, so more data is still to be read when the callbacks below step in
    // after the first chunk.
    QVERIFY(writeBytes(path, QByteArray(3 * 1048576, 'a')));
    const QByteArray whole = sha256OfUnchangedFile(path, nullptr);
    QCOMPARE(whole, QCryptographicHash::hash(QByteArray(3 * 1048576, 'a'), QCryptographicHash::Sha256));

    // Appended to after the first chunk.
    QByteArray digest = sha256OfUnchangedFile(path, nullptr, [&](qint64 read) {
        // The callback gets the number of bytes read so far, so the file is changed once and while
        // hashing is under way. This depends on a chunk size that reaches exactly 1048576.
        if (read == 1048576) {
            QFile file(path);
            // A failed check only leaves the lambda, but Qt Test still marks the test as failed.
            QVERIFY(file.open(QIODevice::Append));
            file.write("b");
        }
    });
    QVERIFY(digest.isEmpty());

    // Rewritten in place with the same size.
    digest = sha256OfUnchangedFile(path, nullptr, [&](qint64 read) {
        if (read == 1048576) {
            QFile file(path);
            // ReadWrite keeps the contents, where WriteOnly alone would truncate the file. Offset
            // 10 lies in the chunk already read, so neither the size nor the bytes still to come
            // give the change away.
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(10);
            file.write("c");
        }
    });
    QVERIFY(digest.isEmpty());
}

void TestSharedLinkStore::cancelledDigest()
{
    // Set before the call, so both kinds of content must notice it without finishing the work.
    std::atomic<bool> cancel{true};
    QVERIFY(sharedContentDigest(test::imageShareContent(), &cancel).isEmpty());
    QVERIFY(sharedContentDigest(test::videoShareContent(m_video), &cancel).isEmpty());

    const QString path = m_root->filePath(QStringLiteral("file.bin"));
    QVERIFY(writeBytes(path, QByteArray(2 * 1048576 + 5, 'x')));
    std::atomic<bool> later{false};
    // The flag is raised from the progress callback, so the cancel arrives while the file is being
    // hashed and not before.
    QVERIFY(sha256OfUnchangedFile(path, &later, [&](qint64) { later = true; }).isEmpty());
}

void TestSharedLinkStore::rememberAndFind()
{
    const QString key = ::accountKey();
    const QByteArray digest = digestOf("content");
    // The store folder does not exist yet; looking into it must count as not found.
    QVERIFY(findSharedLink(store(), key, digest).isEmpty());
    QVERIFY(rememberSharedLink(store(), key, digest, {kLink, QStringLiteral("Bild.png"), QStringLiteral("4711")}));

    const SharedLink found = findSharedLink(store(), key, digest);
    QCOMPARE(found.url, kLink);
    QCOMPARE(found.name, QStringLiteral("Bild.png"));
    QCOMPARE(found.fileId, QStringLiteral("4711"));
    // A match needs both parts: another account or other content must not get this link.
    QVERIFY(findSharedLink(store(), ::accountKey("token-2"), digest).isEmpty());
    QVERIFY(findSharedLink(store(), key, digestOf("other")).isEmpty());

    const QString path = sharedLinkRecordPath(store(), key, digest);
    // Only the owner may read the records and list the folder, since a share link opens the
    // content for whoever has it.
    QCOMPARE(modeBits(path), 0600);
    QCOMPARE(modeBits(store()), 0700);
    const QJsonObject record = recordAt(path);
    // QJsonObject returns its keys sorted, hence the alphabetical list. An added field fails here
    // and needs this list changed with it.
    QCOMPARE(record.keys(), (QStringList{"account", "content", "created", "fileId", "name", "url", "version"}));
    QCOMPARE(record.value("version").toInt(), 1);
    QCOMPARE(record.value("account").toString(), key);
    QCOMPARE(record.value("content").toString(), QString::fromLatin1(digest.toHex()));
    QVERIFY(QDateTime::fromString(record.value("created").toString(), Qt::ISODate).isValid());
    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // The raw bytes are searched so that the token cannot slip in under any field; the record
    // names the account by its hash alone.
    QVERIFY(!raw.readAll().contains("token-1"));

    // Replacing keeps one record.
    const QUrl other(QStringLiteral("https://pc.cd/AbC"));
    // The same key and digest lead to the same path, so the old record is overwritten.
    QVERIFY(rememberSharedLink(store(), key, digest, {other, QStringLiteral("Neu.png"), QStringLiteral("9")}));
    QCOMPARE(findSharedLink(store(), key, digest).url, other);
    QCOMPARE(QDir(store()).entryList(QDir::Files).size(), 1);

    // A link that is no share link is not written.
    QVERIFY(!rememberSharedLink(store(), key, digestOf("x"), {QUrl("http://u.pcloud.link/publink/show?code=a"), {}, {}}));
    QVERIFY(!rememberSharedLink(store(), key, digestOf("x"), {QUrl("https://example.org/a"), {}, {}}));
}

void TestSharedLinkStore::refusedKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("digest");
    QString upper = ::accountKey();
    // Turns the first letter of the key into upper case, for example 3fa to 3Fa. The value is the
    // same as a number, but only the lower-case spelling is accepted, which keeps one file name
    // per account.
    upper[upper.indexOf(QRegularExpression("[a-f]"))] = upper.at(upper.indexOf(QRegularExpression("[a-f]"))).toUpper();
    QTest::addRow("upper-case hex digit in the key") << upper << digestOf("content");
    QTest::addRow("31-byte digest") << ::accountKey() << digestOf("content").left(31);
    QTest::addRow("empty key") << QString() << digestOf("content");
    QTest::addRow("empty digest") << ::accountKey() << QByteArray();
}

void TestSharedLinkStore::refusedKeys()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, digest);
    QCOMPARE(sharedLinkRecordPath(store(), key, digest), QString());
    QVERIFY(!rememberSharedLink(store(), key, digest, {kLink, {}, {}}));
    QVERIFY(findSharedLink(store(), key, digest).isEmpty());
    // The arguments must be checked before the folder is created, so a refused call leaves nothing
    // on disk.
    QVERIFY(!QFileInfo::exists(store()));
}

void TestSharedLinkStore::foreignAndDamagedRecords_data()
{
    // The word selects the branch in the test below. The first four replace one field, "size" only
    // pads the record, and "link" moves it and leaves a symbolic link in its place.
    QTest::addColumn<QString>("change");
    QTest::addRow("version 2") << "version";
    QTest::addRow("another account") << "account";
    QTest::addRow("upper-case content") << "content";
    QTest::addRow("link no longer valid") << "url";
    QTest::addRow("16385 bytes") << "size";
    QTest::addRow("symbolic link") << "link";
}

void TestSharedLinkStore::foreignAndDamagedRecords()
{
    QFETCH(QString, change);
    const QString key = ::accountKey();
    const QByteArray digest = digestOf("content");
    // Starts from a valid record, so the one change made below is the only reason for it to be
    // rejected.
    QVERIFY(rememberSharedLink(store(), key, digest, {kLink, QStringLiteral("a.png"), QStringLiteral("1")}));
    const QString path = sharedLinkRecordPath(store(), key, digest);
    QJsonObject record = recordAt(path);
    QByteArray bytes;
    if (change == "version")
        record.insert("version", 2);
    else if (change == "account")
        record.insert("account", ::accountKey("token-2"));
    else if (change == "content")
        record.insert("content", QString::fromLatin1(digest.toHex()).toUpper());
    else if (change == "url")
        record.insert("url", "https://example.org/publink/show?code=X");
    if (change == "size") {
        bytes = QJsonDocument(record).toJson(QJsonDocument::Compact);
        // Inserted before the closing brace, so the JSON stays valid and only the size is wrong.
        // The 9 counts the 8 characters of ,"pad":" and the closing quote: a record of 300 bytes
        // gets 16076 letters, and 300 + 9 + 16076 is 16385.
        bytes.insert(bytes.size() - 1, ",\"pad\":\"" + QByteArray(16385 - bytes.size() - 9, 'p') + "\"");
        QCOMPARE(bytes.size(), 16385);
    } else {
        bytes = QJsonDocument(record).toJson(QJsonDocument::Compact);
    }
    if (change == "link") {
        const QString elsewhere = m_root->filePath(QStringLiteral("elsewhere.json"));
        // The record itself stays intact at the other place, so only the link can be the reason
        // for refusing it.
        QVERIFY(QFile::rename(path, elsewhere));
        QVERIFY(QFile::link(elsewhere, path));
    } else {
        QVERIFY(writeBytes(path, bytes));
    }
    QVERIFY(findSharedLink(store(), key, digest).isEmpty());

    if (change == "version") {
        // Pruning never deletes what it does not recognise.
        QVERIFY(rememberSharedLink(store(), key, digestOf("other"), {kLink, {}, {}}));
        QVERIFY(QFile::exists(path));
        QCOMPARE(recordAt(path).value("version").toInt(), 2);
    }
    if (change == "link") {
        // Nor is a record written through the link.
        QVERIFY(!rememberSharedLink(store(), key, digest, {kLink, {}, {}}));
        // The refused write must not have replaced the link with a regular file either.
        QVERIFY(QFileInfo(path).isSymLink());
    }
}

void TestSharedLinkStore::linkedFolderIsNeitherReadNorWritten()
{
    const QString key = ::accountKey();
    const QByteArray digest = digestOf("content");
    const QString real = m_root->filePath(QStringLiteral("real"));
    // The record is valid and can be found under the real folder, so an empty result below comes
    // from the link alone.
    QVERIFY(rememberSharedLink(real, key, digest, {kLink, {}, {}}));
    // QFile::link does not create parent folders, so the one above the store has to exist first.
    QVERIFY(QDir().mkpath(QFileInfo(store()).path()));
    QVERIFY(QFile::link(real, store()));

    QVERIFY(findSharedLink(store(), key, digest).isEmpty());
    QVERIFY(!rememberSharedLink(store(), key, digestOf("new"), {kLink, {}, {}}));
    // One file means that the second record did not reach the real folder through the link.
    QCOMPARE(QDir(real).entryList(QDir::Files).size(), 1);
}

void TestSharedLinkStore::pruneKeepsTheNewest()
{
    // 2048 valid records, each a second older than the one before.
    const QString key = ::accountKey();
    // The records are written by hand and not with rememberSharedLink, so the folder has to be
    // made here and each file can be given its own time.
    QVERIFY(QDir().mkpath(store()));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QString oldest;
    for (int i = 0; i < kSharedLinkRecordsKept; ++i) {
        const QByteArray digest = digestOf(QByteArray::number(i));
        const QString path = sharedLinkRecordPath(store(), key, digest);
        // The created field is the same in all records, so their order by age can only come from
        // the file's modification time.
        const QJsonObject record{{"version", 1}, {"account", key}, {"content", QString::fromLatin1(digest.toHex())},
            {"url", kLink.toString()}, {"name", "n"}, {"fileId", "1"}, {"created", "2026-01-01T00:00:00Z"}};
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
        // Closed and opened again so that the data is on disk before the time is set; a later
        // flush would set it back to the present.
        file.close();
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The newest record is 10 seconds old and the last one 10 + 2047 = 2057 seconds, so the
        // record added below is clearly the newest. The last path stays in oldest.
        QVERIFY(file.setFileTime(now.addSecs(-10 - i), QFileDevice::FileModificationTime));
        oldest = path;
    }
    // Foreign files are neither counted nor touched, however old.
    const QString foreign = store() + QStringLiteral("/notes.json");
    QVERIFY(writeBytes(foreign, "{}"));

    const QByteArray fresh = digestOf("fresh");
    // Brings the store to one record over the limit, so exactly one has to go.
    QVERIFY(rememberSharedLink(store(), key, fresh, {kLink, {}, {}}));
    QVERIFY(!QFile::exists(oldest));
    QVERIFY(!findSharedLink(store(), key, fresh).isEmpty());
    // This is the second oldest, now the oldest one left; finding it shows that pruning stopped at
    // the limit.
    QVERIFY(!findSharedLink(store(), key, digestOf(QByteArray::number(kSharedLinkRecordsKept - 2))).isEmpty());
    QVERIFY(QFile::exists(foreign));
    // The extra one is notes.json, which matches the pattern but is not a record.
    QCOMPARE(QDir(store()).entryList({"*.json"}, QDir::Files).size(), kSharedLinkRecordsKept + 1);
}

ORVANTHELIX_TEST_MAIN(TestSharedLinkStore)
#include "tst_shared_link_store.moc"
