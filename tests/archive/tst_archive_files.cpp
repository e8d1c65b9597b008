/*
 * Calls the file-level helpers of the archive directly, without a CaptureArchive: opening a root,
 * entry ids, private JSON files, tag lists and sidecars. The tests share one temporary root that
 * initTestCase opens once, so each uses its own file names or a fresh id to keep clear of the
 * others. Where a call must be refused, the tests often also read the file back to see that its
 * bytes stayed the same.
 */
#include "support/FileSizeLimit.h"
#include "support/TestMain.h"

#include "ArchiveFixture.h"

#include "archive/ArchiveFiles.h"
#include "archive/ArchiveSidecar.h"

#include <sys/stat.h>

using namespace orvanthelix;
using namespace orvanthelix::test;

class ArchiveFilesTest : public QObject {
    Q_OBJECT

    ArchiveRoot m_root;
    // Becomes the millisecond of the next fresh id, so the first call gives a time stamp ending in
    // 001. QTime takes milliseconds up to 999, which bounds the number of calls in one run.
    int m_serial = 0;

    // A fresh entry id with its sidecar path in the (opened) root.
    QString freshId() { return entryIdAt(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, ++m_serial), QTimeZone::utc())); }

private Q_SLOTS:
    // Runs once before the other tests. ArchiveRoot only names the folder, so openArchiveRoot has
    // to create it, and with owner-only rights.
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        QString error;
        QVERIFY2(openArchiveRoot(m_root.root(), &error), qPrintable(error));
        QCOMPARE(posixMode(m_root.root()), 0700);
    }

    // A small file stays in the save file's buffer until it is committed:
    // a disk that refuses that last block must leave the old file in place.
    void aRefusedLastBlockKeepsThePreviousFile()
    {
        const QString path = m_root.file("refused.json");
        QVERIFY(writePrivateJsonObject(path, {{"a", 1}}));
        const QByteArray before = readFile(path);
        {
            // The stored object is 7 bytes and the new one would be 30, so it cannot fit under a
            // limit of the old size. The inner scope lifts the limit again before the file is read
            // back.
            const test::FileSizeLimit limit{rlim_t(before.size())};
            QVERIFY(limit.isActive());
            QVERIFY(!writePrivateJsonObject(path, {{"a", 1}, {"longer", "than before"}}));
        }
        QCOMPARE(readFile(path), before);
    }

    // A valid id is an 18-character UTC time stamp, a hyphen and a lower-case uuid without braces.
    // Apart from the last one, each row changes one detail of the same id.
    void entryIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        const QString uuid = QStringLiteral("0f8e2a9c-1b2d-4e3f-8a9b-0c1d2e3f4a5b");
        QTest::newRow("valid") << "20240506T070809123-" + uuid << true;
        QTest::newRow("upper-case hex") << "20240506T070809123-" + uuid.toUpper() << false;
        QTest::newRow("braces") << "20240506T070809123-{" + uuid + "}" << false;
        QTest::newRow("milliseconds digit missing") << "20240506T07080912-" + uuid << false;
        // A pattern whose end anchor also matches before a final line feed would accept this id.
        QTest::newRow("trailing line feed") << "20240506T070809123-" + uuid + "\n" << false;
        // Ids become part of file names, so a path part inside one would lead out of the root.
        QTest::newRow("path part") << "../20240506T070809123-" + uuid << false;
        QTest::newRow("new id") << newEntryId() << true;
    }

    void entryIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(isValidEntryId(id), valid);
    }

    void newIdsSortByTimeAndDiffer()
    {
        const QString first = newEntryId();
        const QString second = newEntryId();
        QVERIFY(first != second);
        // The first 18 characters are the time stamp. Two ids made within one millisecond share
        // it, so equality is allowed here and the uuid has to tell them apart.
        QVERIFY(first.left(18) <= second.left(18));
        // 18 characters of time, one hyphen and 36 of uuid.
        QCOMPARE(first.size(), 55);
    }

    void rootsBelowLinksAreRefused()
    {
        // Both forms matter: a root that is a link itself, and one whose parent is a link while
        // its last part does not exist yet.
        QVERIFY(QDir().mkpath(m_root.base() + "/real"));
        QVERIFY(QFile::link(m_root.base() + "/real", m_root.base() + "/link"));
        QString error;
        for (const QString& root : {m_root.base() + "/link", m_root.base() + "/link/below"}) {
            QVERIFY(!openArchiveRoot(root, &error));
            QCOMPARE(error, "Das private Aufnahmearchiv kann nicht sicher geöffnet werden: " + root);
        }
        // The check has to come before a folder is created, as making link/below would have
        // created real/below through the link.
        QVERIFY(!QFileInfo::exists(m_root.base() + "/real/below"));
        // Both paths end in a name that does not exist, so the answer depends on the existing part
        // alone.
        QVERIFY(!isLinkFreePath(m_root.base() + "/link/not-there"));
        QVERIFY(isLinkFreePath(m_root.base() + "/real/not-there"));
        // Written differently from its canonical form: not a safe root.
        QVERIFY(!isSafeArchiveRoot(m_root.root() + "/"));
        QVERIFY(isSafeArchiveRoot(m_root.root()));
    }

    void privateJsonObjects()
    {
        const QString path = m_root.file("private.json");
        QVERIFY(writePrivateJsonObject(path, {{"b", 1}, {"a", "x"}}));
        QCOMPARE(posixMode(path), 0600);
        // QJsonObject keeps its keys sorted, so the bytes are the same whatever order the keys
        // were given in.
        QCOMPARE(readFile(path), QByteArray(R"({"a":"x","b":1})"));
        // The size limit is inclusive: the file holds exactly 15 bytes, so a limit of 15 reads it
        // and 14 gives an empty object.
        QCOMPARE(readPrivateJsonObject(path, 15).value("b").toInt(), 1);
        QVERIFY(readPrivateJsonObject(path, 14).isEmpty());

        // A link is neither read nor written through, and stays as it was.
        const QString target = m_root.file("pointee.json");
        QVERIFY(writeFile(target, R"({"kept":true})"));
        const QString link = m_root.file("link.json");
        QVERIFY(QFile::link(target, link));
        QVERIFY(readPrivateJsonObject(link, 1000).isEmpty());
        QVERIFY(!writePrivateJsonObject(link, {{"new", true}}));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readFile(target), QByteArray(R"({"kept":true})"));

        // Well-formed JSON whose top level is an array counts as no object.
        QVERIFY(writeFile(path, "[1,2]"));
        QVERIFY(readPrivateJsonObject(path, 1000).isEmpty());
        // A named pipe with no writer is refused at once instead of waited on.
        const QString pipe = m_root.file("pipe.json");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(readPrivateJsonObject(pipe, 1000).isEmpty());
        // A folder cannot be replaced by a file. Neither this refusal nor the earlier ones may
        // leave a temporary write folder in the root.
        QVERIFY(!writePrivateJsonObject(m_root.root(), {}));
        QCOMPARE(stagingFolders(m_root.root()), QStringList());
    }

    void tags_data()
    {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("output");
        // Trimming comes before the comparison, so the first two inputs become one tag. Case
        // counts, so "B" and "b" both stay, in the order they came in.
        QTest::newRow("trimmed, empty and repeated")
            << QStringList{"  a ", "a", "", "B", "b"} << true << QStringList{"a", "B", "b"};
        QTest::newRow("128 characters") << QStringList{QString(128, 'x')} << true << QStringList{QString(128, 'x')};
        // 131 characters with the blanks and still 129 without them, one more than allowed.
        QTest::newRow("129 after trimming") << QStringList{" " + QString(129, 'x') + " "} << false << QStringList();
        QTest::newRow("line break inside") << QStringList{"a\nb"} << false << QStringList();
        QStringList many(64, QStringLiteral("same"));
        QTest::newRow("64 inputs") << many << true << QStringList{"same"};
        // The limit of 64 applies to the inputs, before repeats are dropped: 64 equal tags give
        // one tag, while the 65th makes the whole list refused.
        many.append("same");
        QTest::newRow("65 inputs, though repeats") << many << false << QStringList();
    }

    void tags()
    {
        QFETCH(QStringList, input);
        QFETCH(bool, accepted);
        QFETCH(QStringList, output);
        // Starts filled, so that a result merely appended to the list would be noticed. After a
        // refusal its content is left open.
        QStringList result{"stale"};
        QCOMPARE(normalizeTags(input, &result), accepted);
        if (accepted)
            QCOMPARE(result, output);
    }

    // The columns after the sidecar's bytes are what the entry must hold afterwards; of the
    // website only the length is compared.
    void sidecarReading_data()
    {
        QTest::addColumn<QByteArray>("sidecar");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("application");
        QTest::addColumn<int>("websiteLength");
        QTest::addColumn<bool>("stepCapture");

        // The number and the object among the tags are passed over and " a " repeats "a" once
        // trimmed, which leaves one tag. The website has 11 characters.
        QTest::newRow("everything")
            << QJsonDocument(QJsonObject{{"version", 1}, {"tags", QJsonArray{"a", 5, QJsonObject{{"x", 1}}, " a "}},
                                 {"application", "Editor"}, {"website", "example.org"}, {"stepCapture", true}})
                   .toJson()
            << QStringList{"a"} << "Editor" << 11 << true;
        // The version must be the number 1. With the text "1" nothing is taken over, not even the
        // application.
        QTest::newRow("version as text")
            << QJsonDocument(QJsonObject{{"version", "1"}, {"tags", QJsonArray{"a"}}, {"application", "Editor"}})
                   .toJson()
            << QStringList() << QString() << 0 << false;
        QTest::newRow("version 2") << QJsonDocument(QJsonObject{{"version", 2}, {"tags", QJsonArray{"a"}}}).toJson()
                                   << QStringList() << QString() << 0 << false;
        // A refused tag list costs only the tags: application and step flag of the same sidecar
        // are still read.
        QJsonArray tooMany;
        for (int i = 0; i < 65; ++i)
            tooMany.append(QStringLiteral("t%1").arg(i));
        QTest::newRow("65 tags, origin still read")
            << QJsonDocument(QJsonObject{{"version", 1}, {"tags", tooMany}, {"application", "App"},
                                 {"stepCapture", true}})
                   .toJson()
            << QStringList() << "App" << 0 << true;
        // One tag that is too long drops the others too, so "ok" is not kept.
        QTest::newRow("tag of 129 characters")
            << QJsonDocument(QJsonObject{{"version", 1}, {"tags", QJsonArray{"ok", QString(129, 'x')}},
                                 {"application", "App"}})
                   .toJson()
            << QStringList() << "App" << 0 << false;
        // Reading cuts what is too long, to 512 characters for the application and 2048 for the
        // website. Writing is stricter: writeOrigin refuses an application of 513.
        QTest::newRow("long website cut")
            << QJsonDocument(QJsonObject{{"version", 1}, {"website", QString(3000, 'w')},
                                 {"application", QString(600, 'a')}})
                   .toJson()
            << QStringList() << QString(512, 'a') << 2048 << false;
        // The padding alone is 65536 bytes, so the JSON around it takes the file over the limit.
        const QByteArray large = QJsonDocument(QJsonObject{{"version", 1}, {"tags", QJsonArray{"a"}},
                                                   {"pad", QString(65536, ' ')}})
                                     .toJson();
        QTest::newRow("over 64 KiB") << large << QStringList() << QString() << 0 << false;
        QTest::newRow("not JSON") << QByteArray("{version") << QStringList() << QString() << 0 << false;
        // A control character empties the text that holds it instead of being removed from it;
        // tags and step flag are not affected.
        QTest::newRow("origin with control characters")
            << QJsonDocument(QJsonObject{{"version", 1}, {"tags", QJsonArray{"a"}}, {"application", "Ed\x1bitor"},
                                 {"website", "example.org\nfake.example"}, {"stepCapture", true}})
                   .toJson()
            << QStringList{"a"} << QString() << 0 << true;
        // As the fuzzer found it: NUL bytes inside the website's string.
        QTest::newRow("website with NUL bytes")
            << QByteArrayLiteral("{\"application\":\"App\",\"version\":1,\"website\":\"https://example.org/\0\0\0\0"
                                 "https://example.org/\xe5\x93\xa9\"}")
            << QStringList() << "App" << 0 << false;
    }

    void sidecarReading()
    {
        QFETCH(QByteArray, sidecar);
        QFETCH(QStringList, tags);
        QFETCH(QString, application);
        QFETCH(int, websiteLength);
        QFETCH(bool, stepCapture);

        CaptureArchiveEntry entry;
        entry.id = freshId();
        // Set beforehand to show that the sidecar's bytes are added to the size and do not replace
        // it.
        entry.sizeBytes = 100;
        QVERIFY(writeFile(sidecarPath(m_root.root(), entry.id), sidecar));
        applySidecar(m_root.root(), entry);
        QCOMPARE(entry.sizeBytes, 100 + sidecar.size()); // counted whatever it holds
        QCOMPARE(entry.tags, tags);
        QCOMPARE(entry.application, application);
        QCOMPARE(entry.website.size(), websiteLength);
        QCOMPARE(entry.stepCapture, stepCapture);
    }

    void linkedSidecarIsNotRead()
    {
        CaptureArchiveEntry entry;
        entry.id = freshId();
        const QString pointee = m_root.file("pointee-sidecar.json");
        // The pointee is a valid sidecar, so empty tags below can only mean that the link was not
        // followed. Its bytes do not count towards the size either.
        QVERIFY(writeFile(pointee, R"({"version":1,"tags":["a"]})"));
        QVERIFY(QFile::link(pointee, sidecarPath(m_root.root(), entry.id)));
        applySidecar(m_root.root(), entry);
        QCOMPARE(entry.sizeBytes, 0);
        QVERIFY(entry.tags.isEmpty());
    }

    void originRecords()
    {
        const QString root = m_root.root();
        const QString id = freshId();
        const QString path = sidecarPath(root, id);
        // With neither application nor website there is nothing to record: the call succeeds and
        // creates no file.
        QVERIFY(writeOrigin(root, id, QString(), QString()));
        QVERIFY(!QFileInfo::exists(path));

        QVERIFY(writeOrigin(root, id, "Browser", "example.org"));
        QCOMPARE(posixMode(path), 0600);
        QCOMPARE(readFile(path), QByteArray(R"({"application":"Browser","version":1,"website":"example.org"})"));

        // An empty website keeps the stored one; keys of others survive.
        QJsonObject stored = readJson(path);
        // Stands in for keys that are written elsewhere; writeOrigin itself is given only the
        // application and the website.
        stored.insert("tags", QJsonArray{"kept"});
        stored.insert("stepCapture", true);
        QVERIFY(writeJson(path, stored));
        QVERIFY(writeOrigin(root, id, "Editor", QString()));
        const QJsonObject rewritten = readJson(path);
        QCOMPARE(rewritten.value("application").toString(), "Editor");
        QCOMPARE(rewritten.value("website").toString(), "example.org");
        QCOMPARE(rewritten.value("tags").toArray(), QJsonArray{"kept"});
        QVERIFY(rewritten.value("stepCapture").toBool());

        // Each of the three refusals below must leave exactly these bytes: one character over the
        // limit of 512, a control character and an invalid id.
        const QByteArray before = readFile(path);
        QVERIFY(!writeOrigin(root, id, QString(513, 'a'), QString()));
        QVERIFY(!writeOrigin(root, id, "tab\there", QString()));
        QVERIFY(!writeOrigin(root, "not-an-id", "App", QString()));
        QCOMPARE(readFile(path), before);

        // A damaged or foreign sidecar is never overwritten.
        for (const QByteArray& foreign : {QByteArray("{broken"), QByteArray(R"({"version":2})")}) {
            QVERIFY(writeFile(path, foreign));
            QVERIFY(!writeOrigin(root, id, "App", QString()));
            QCOMPARE(readFile(path), foreign);
        }
    }
};

ORVANTHELIX_TEST_MAIN(ArchiveFilesTest)
#include "tst_archive_files.moc"
