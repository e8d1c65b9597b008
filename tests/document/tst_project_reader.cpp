/*
 * Checks that a written project file reads back as an equal document, and that damaged, oversized
 * or malformed input is refused with one exact message. The cases start from one cached sample
 * archive or build their own small input, and the helpers return changed copies, so no case alters
 * another's data. Container cases rebuild or patch the archive bytes, save them and go through
 * readProject. JSON cases change only document.json and hand it to parseDocumentJson together with
 * the sample's pictures. Data functions supply the rows, and the test function of the same name
 * runs once for each.
 */
#include "support/TestMain.h"

#include "DocumentFixtures.h"
#include "ImageFixtures.h"
#include "ProjectFixtures.h"
#include "TestFiles.h"

#include "document/ProjectDocumentParser.h"
#include "document/ProjectJson.h"
#include "document/ProjectReader.h"
#include "document/ProjectWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtEndian>

#include <algorithm>
#include <functional>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

using JsonEdit = std::function<QByteArray(const QByteArray&)>;
using ObjectEdit = std::function<void(QJsonObject&)>;

// The tests compare the whole message, so these texts must match the reader's word for word. The
// messages also show which check refused the input, so a row that starts failing earlier or later
// than intended is noticed.
const QString entriesMessage =
    QStringLiteral("Das Projekt enthält unzulässige, doppelte, verlinkte oder verschlüsselte ZIP-Einträge.");
const QString damagedEntryMessage = QStringLiteral("Ein ZIP-Eintrag ist beschädigt oder unvollständig.");
const QString damagedArchiveMessage = QStringLiteral("Das Projektarchiv ist beschädigt oder unvollständig.");
const QString formatMessage = QStringLiteral("Dieses Projektformat oder diese Projektversion wird nicht unterstützt.");
const QString notOrvanthelixMessage = QStringLiteral("Die Projektbeschreibung entspricht nicht dem Orvanthelix-Format.");
const QString nestingMessage = QStringLiteral("Die Projektdaten sind zu tief verschachtelt oder beschädigt.");
const QString noObjectMessage = QStringLiteral("Die Projektbeschreibung enthält kein gültiges JSON-Objekt.");
const QString objectImageMessage = QStringLiteral("Das eingebettete Bildobjekt ist ungültig oder beschädigt.");

// The written form of the every-kind document, shared by all cases.
const DocumentState& sampleState()
{
    // Built on the first call and kept, so each comparison uses the very state the sample file was
    // written from.
    static const DocumentState state = everyKindDocument();
    return state;
}

// Written to a temporary directory once and then held in memory, because the directory goes away
// when the lambda returns. A failed write gives an empty array, which initTestCase turns into a
// failure before other cases use it.
const QByteArray& sampleFile()
{
    static const QByteArray file = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sample.orvanthelix"));
        return writeProject(path, sampleState()) ? readFile(path) : QByteArray();
    }();
    return file;
}

QList<ZipMember> sampleMembers()
{
    return zipMembers(sampleFile());
}

// Takes the list by value, so the caller's members stay as they were. A name that is already
// present is not replaced: the archive then holds two entries of that name, which the "document
// twice" row relies on.
QList<ZipMember> withMember(QList<ZipMember> members, const ZipMember& extra)
{
    members.append(extra);
    return members;
}

// Flips one bit in the middle byte of the named member. The archive is built from the changed
// bytes afterwards, so the fault shows up in the picture checks and not in the ZIP layer. The
// member must not be empty, as the middle byte is read without a check.
QList<ZipMember> withChangedByte(QList<ZipMember> members, const QString& name)
{
    for (ZipMember& member : members) {
        if (member.name == name)
            member.bytes[member.bytes.size() / 2] = char(member.bytes.at(member.bytes.size() / 2) ^ 0x20);
    }
    return members;
}

QList<ZipMember> withoutMember(QList<ZipMember> members, const QString& name)
{
    members.removeIf([&](const ZipMember& member) { return member.name == name; });
    return members;
}

QList<ZipMember> renamed(QList<ZipMember> members, const QString& from, const QString& to)
{
    for (ZipMember& member : members) {
        if (member.name == from)
            member.name = to;
    }
    return members;
}

// Changes only the size that the archive declares and leaves the stored data alone. A change of
// -10 makes the member longer than declared, +10 makes it shorter. If the entry isn't found or
// can't be patched the result is empty, and refusedContainers stops on an empty file before it
// compares messages.
QByteArray withPatchedSize(const QString& name, qint64 change)
{
    QByteArray file = sampleFile();
    const std::optional<ZipRecord> record = zipRecord(file, name);
    if (!record || !patchDeclaredSize(file, name, quint32(record->storedSize + change)))
        return {};
    return file;
}

// Wraps a change to the root object as a change to JSON bytes, by parsing, editing and writing the
// object again in compact form. Text that is no JSON object becomes an empty object before the
// edit runs.
JsonEdit objectEdit(ObjectEdit edit)
{
    return [edit](const QByteArray& json) {
        QJsonObject root = QJsonDocument::fromJson(json).object();
        edit(root);
        return QJsonDocument(root).toJson(QJsonDocument::Compact);
    };
}

// Sets one key of a nested object, given as a path of keys.
void setPath(QJsonObject& object, const QStringList& path, const QJsonValue& value)
{
    // The last key of the path is set here, and an undefined value removes it. The path needs at
    // least one key.
    if (path.size() == 1) {
        if (value.isUndefined())
            object.remove(path.first());
        else
            object.insert(path.first(), value);
        return;
    }
    // value() returns a copy, so the changed child has to be inserted again or the edit would be
    // lost. For background/image/width this happens twice, first for image and then for
    // background. A missing or non-object child starts as an empty object, so setting a deep key
    // creates the levels above it.
    QJsonObject child = object.value(path.first()).toObject();
    setPath(child, path.mid(1), value);
    object.insert(path.first(), child);
}

JsonEdit setKey(const QString& path, const QJsonValue& value)
{
    // Captures by value, because the edit is stored in a test row and runs long after this call
    // has returned.
    return objectEdit([=](QJsonObject& root) { setPath(root, path.split(QLatin1Char('/')), value); });
}

JsonEdit removeKey(const QString& path)
{
    return setKey(path, QJsonValue(QJsonValue::Undefined));
}

// Sets a key of the annotation with the given id.
JsonEdit setAnnotationKey(const QString& id, const QString& path, const QJsonValue& value)
{
    // Finds the annotation by id, so rows don't depend on its place in the list. Both the
    // annotation and the array are copies and must be written back, one with replace and the other
    // with insert. An unknown id leaves the annotations as they were.
    return objectEdit([=](QJsonObject& root) {
        QJsonArray annotations = root.value(QStringLiteral("annotations")).toArray();
        for (qsizetype index = 0; index < annotations.size(); ++index) {
            QJsonObject annotation = annotations.at(index).toObject();
            if (annotation.value(QStringLiteral("id")).toString() == id) {
                setPath(annotation, path.split(QLatin1Char('/')), value);
                annotations.replace(index, annotation);
            }
        }
        root.insert(QStringLiteral("annotations"), annotations);
    });
}

JsonEdit removeAnnotationKey(const QString& id, const QString& path)
{
    return setAnnotationKey(id, path, QJsonValue(QJsonValue::Undefined));
}

// Keeps the remaining annotations in their order but moves them up, so an object after a removed
// one gets a lower position.
JsonEdit removeAnnotations(const QStringList& ids)
{
    return objectEdit([=](QJsonObject& root) {
        QJsonArray kept;
        for (const QJsonValue& annotation : root.value(QStringLiteral("annotations")).toArray()) {
            if (!ids.contains(annotation.toObject().value(QStringLiteral("id")).toString()))
                kept.append(annotation);
        }
        root.insert(QStringLiteral("annotations"), kept);
    });
}

JsonEdit replaceText(const QByteArray& from, const QByteArray& to)
{
    // Works on the raw text, for differences that would be lost when the JSON is parsed and
    // written again, such as 1.0 against 1. The copy is needed because replace changes the array
    // in place.
    return [=](const QByteArray& json) { return QByteArray(json).replace(from, to); };
}

// Gives depth arrays inside one another: nested(2) is [[]].
QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// Hands the given JSON to the parser with the sample's own pictures and leaves out the ZIP layer.
// The document.json in the sample is ignored, and object pictures are keyed by their full member
// name, which is the form image/path uses in the JSON.
std::optional<DocumentState> parseSample(const QByteArray& json, QString* error)
{
    const QList<ZipMember> members = sampleMembers();
    QByteArray base;
    QByteArray background;
    QMap<QString, QByteArray> objects;
    for (const ZipMember& member : members) {
        if (member.name == QLatin1String("raster/original.png"))
            base = member.bytes;
        else if (member.name == QLatin1String("raster/background.png"))
            background = member.bytes;
        else if (member.name.startsWith(QLatin1String("raster/objects/")))
            objects.insert(member.name, member.bytes);
    }
    return parseDocumentJson(json, base, background, objects, error);
}

// A ZIP end record without a comment, for a directory of entries entries
// and directoryBytes bytes that starts at directoryAt.
QByteArray zipEndRecord(quint16 entries, quint32 directoryBytes, quint32 directoryAt)
{
    // The fixed part of an end record is 22 bytes. Fields not set below stay zero: the two disk
    // numbers and, at offset 20, the comment length.
    QByteArray record(22, '\0');
    qToLittleEndian<quint32>(0x06054b50, record.data());
    // The format holds the entry count twice, first for this disk and then for the whole archive.
    // They are equal in an archive of one disk.
    qToLittleEndian<quint16>(entries, record.data() + 8);
    qToLittleEndian<quint16>(entries, record.data() + 10);
    qToLittleEndian<quint32>(directoryBytes, record.data() + 12);
    qToLittleEndian<quint32>(directoryAt, record.data() + 16);
    return record;
}

// Bytes that look like the end record of a directory no project can have
// (10,005 entries, 16 MiB), as they may stand anywhere inside a member.
QByteArray endRecordLookalike()
{
    return zipEndRecord(10'005, 16 << 20, 0);
}

// A ZIP64 end record at recordAt for that directory, and its locator.
QByteArray zip64EndRecords(quint64 entries, quint64 directoryBytes, quint64 directoryAt, quint64 recordAt)
{
    // The ZIP64 end record takes 56 bytes and its locator 20. The disk numbers are left at zero.
    QByteArray records(56 + 20, '\0');
    char* record = records.data();
    qToLittleEndian<quint32>(0x06064b50, record);
    // The size field leaves out the 4-byte signature and its own 8 bytes: 56 - 12 = 44.
    qToLittleEndian<quint64>(44, record + 4); // the bytes after this field
    // 45 stands for version 4.5 of the ZIP format, the first with ZIP64. It is stored as the
    // version made by and the version needed.
    qToLittleEndian<quint16>(45, record + 12);
    qToLittleEndian<quint16>(45, record + 14);
    qToLittleEndian<quint64>(entries, record + 24);
    qToLittleEndian<quint64>(entries, record + 32);
    qToLittleEndian<quint64>(directoryBytes, record + 40);
    qToLittleEndian<quint64>(directoryAt, record + 48);
    char* locator = record + 56;
    qToLittleEndian<quint32>(0x07064b50, locator);
    qToLittleEndian<quint64>(recordAt, locator + 8);
    qToLittleEndian<quint32>(1, locator + 16); // one disk in all
    return records;
}

// Inserts the ZIP64 end records before the plain end record that closes zip.
QByteArray withZip64EndRecords(const QByteArray& zip, quint64 directoryAt)
{
    // Assumes that zip ends in an end record without a comment, so the record starts exactly 22
    // bytes before the end. The ZIP64 record is put at that same place, which is why end also
    // serves as its position in the locator. Entry count and directory size are taken over from
    // the plain record, and only the directory's start comes from the caller.
    const qsizetype end = zip.size() - 22;
    const quint64 entries = qFromLittleEndian<quint16>(zip.constData() + end + 10);
    const quint64 directoryBytes = qFromLittleEndian<quint32>(zip.constData() + end + 12);
    return zip.left(end) + zip64EndRecords(entries, directoryBytes, directoryAt, quint64(end)) + zip.mid(end);
}

// The sample with a private chunk holding the look-alike in its base
// picture, which it stores last, so that the chunk is near the file's end.
QByteArray sampleWithPrivateBaseChunk()
{
    QList<ZipMember> members = sampleMembers();
    const auto base = std::find_if(members.begin(), members.end(),
        [](const ZipMember& member) { return member.name == QLatin1String("raster/original.png"); });
    // The picture is copied before the erase, which makes the iterator invalid.
    ZipMember picture = *base;
    members.erase(base);
    // A PNG signature has 8 bytes and the header chunk 25 (length 4, type 4, data 13, checksum 4),
    // so offset 33 is the first place for another chunk. The lower-case p marks the chunk as one a
    // decoder may skip, so the picture still decodes to the same pixels and the document stays
    // equal to the sample.
    picture.bytes.insert(33, pngChunk("prVt", endRecordLookalike())); // after the signature and the header
    // The picture's bytes have changed, so its digest in document.json must follow, or the reader
    // would refuse the file for a wrong checksum. This needs document.json to be the first member.
    members.first().bytes = setKey(QStringLiteral("baseImage/sha256"), sha256Hex(picture.bytes))(members.first().bytes);
    members.append(picture);
    return zipBytes(members);
}

// The picture with the first 16 bytes of the look-alike in four pixels near
// its end, in the order a PNG stores them (red, green, blue, alpha).
QImage withEndRecordPixels(QImage image)
{
    // 16 bytes cover the record from its signature to the directory size, and four pixels of four
    // channels hold exactly that many. The first pixel is red 0x50, green 0x4b, blue 0x05 and
    // alpha 0x06. The picture must be at least 8 pixels wide and 8 high for the run to fit.
    const QByteArray run = endRecordLookalike().left(16);
    const auto byte = [&](int at) { return quint8(run.at(at)); };
    for (int pixel = 0; pixel < 4; ++pixel)
        image.setPixel(image.width() / 2 + pixel, image.height() - 8,
            qRgba(byte(4 * pixel), byte(4 * pixel + 1), byte(4 * pixel + 2), byte(4 * pixel + 3)));
    return image;
}

} // namespace

// Lets Qt Test store an edit in a data column and fetch it again. The macro specialises a Qt
// template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(JsonEdit)

class ProjectReaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot first and skips the other tests if it fails.
    void initTestCase();
    void acceptedContainers_data();
    void acceptedContainers();
    void refusedContainers_data();
    void refusedContainers();
    void refusedFiles();
    void readsPicturesHoldingEndRecordBytes();
    void nestingScan_data();
    void nestingScan();
    void documentChecks_data();
    void documentChecks();
    void readsOnWorkerThreads();

private:
    // Shared by the tests, which use different file names in it. Rows of one test overwrite the
    // same file. The directory is removed together with the test object.
    QTemporaryDir m_dir;
};

void ProjectReaderTest::initTestCase()
{
    // Everything else builds on the sample, so a failed write must stop the run here. The member
    // count guards the helpers and rows that pick members by name or expect document.json first.
    QVERIFY(!sampleFile().isEmpty());
    QCOMPARE(sampleMembers().size(), 5);
}

void ProjectReaderTest::acceptedContainers_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("as written") << sampleFile();
    QTest::newRow("deflated members") << zipBytes(sampleMembers(), "zip:compression=deflate");
    // The preview holds plain text instead of a picture, and the file is still accepted with an
    // equal document, so the preview's content has no part in what is read.
    QTest::newRow("with a preview") << zipBytes(withMember(sampleMembers(), {QStringLiteral("preview.png"), "any bytes"}));
    const QList<ZipMember> members = sampleMembers();
    QTest::newRow("members in another order") << zipBytes(QList<ZipMember>(members.crbegin(), members.crend()));
    // Only the end record that closes the file counts, not bytes in a member that look like one.
    QTest::newRow("preview ending in an end record look-alike")
        << zipBytes(withMember(members, {QStringLiteral("preview.png"), "any bytes" + endRecordLookalike()}));
    QTest::newRow("private chunk holding an end record look-alike") << sampleWithPrivateBaseChunk();
    // The document is the first member, so its central header marks the start of the directory.
    // The ZIP64 records therefore describe the same directory as the plain end record.
    QTest::newRow("ZIP64 end records") << withZip64EndRecords(sampleFile(), quint64(zipRecord(sampleFile(), QStringLiteral("document.json"))->centralHeader));
}

void ProjectReaderTest::acceptedContainers()
{
    QFETCH(QByteArray, file);
    QVERIFY(!file.isEmpty());
    const QString path = m_dir.filePath(QStringLiteral("accepted.orvanthelix"));
    QVERIFY(writeFile(path, file));
    QString error;
    const std::optional<DocumentState> read = readProject(path, &error);
    QVERIFY2(read, qPrintable(error));
    // A successful read must also leave the error text empty.
    QVERIFY(error.isEmpty());
    QVERIFY(*read == sampleState());
}

void ProjectReaderTest::refusedContainers_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    const QList<ZipMember> members = sampleMembers();
    const QString object = QStringLiteral("raster/objects/2.png");
    const QString original = QStringLiteral("raster/original.png");

    QTest::newRow("not a ZIP") << QByteArray("this is no archive at all") << QStringLiteral("Die Datei ist kein lesbares ZIP-Projektarchiv.");
    // Starts with the signature of a local file header, so it gets past the check that refused the
    // row above and fails as a damaged archive instead.
    QTest::newRow("truncated local header") << QByteArray("PK\x03\x04 this is no archive either") << damagedArchiveMessage;
    QTest::newRow("no entries") << zipBytes({}) << damagedArchiveMessage;
    QTest::newRow("missing picture") << zipBytes(withoutMember(members, original)) << damagedArchiveMessage;
    QTest::newRow("extra member") << zipBytes(withMember(members, {QStringLiteral("notes.txt"), "x"})) << entriesMessage;
    QTest::newRow("document twice") << zipBytes(withMember(members, members.first())) << entriesMessage;
    // Uses a name that is allowed for an ordinary file, so the entry can only be refused for its
    // type.
    QTest::newRow("symbolic link") << zipBytes(withMember(members, {QStringLiteral("preview.png"), "document.json", ZipMember::Symlink}))
                                   << entriesMessage;
    QTest::newRow("directory") << zipBytes(withMember(members, {QStringLiteral("raster/objects/"), {}, ZipMember::Directory}))
                               << entriesMessage;
    QTest::newRow("encrypted") << zipBytes(members, "zip:encryption=zipcrypt", "secret") << entriesMessage;
    // A position has just one spelling: 2.png is accepted and 02.png is not, otherwise two names
    // could stand for the same object.
    QTest::newRow("position with leading zero") << zipBytes(renamed(members, object, QStringLiteral("raster/objects/02.png")))
                                                << entriesMessage;
    QTest::newRow("position 10000") << zipBytes(withMember(members, {QStringLiteral("raster/objects/10000.png"), "x"}))
                                    << entriesMessage;
    // The end record is read before the central directory is indexed.
    QByteArray crowded = sampleFile();
    const qsizetype endRecord = crowded.lastIndexOf(QByteArray("PK\x05\x06", 4));
    QVERIFY(endRecord >= 0);
    // 10,005 is 0x2715, stored low byte first as 15 27. Allowed are document.json, the base
    // picture, the background, the preview and object positions 0 to 9999, together 10,004, so
    // this is one too many. Only the total at offset 10 changes, and the directory itself still
    // lists the real members.
    crowded[endRecord + 10] = char(0x15); // 10005 entries in all
    crowded[endRecord + 11] = char(0x27);
    QTest::newRow("more entries than a project can have") << crowded << entriesMessage;
    // A small record that fits no directory, after the real one: the real one is checked.
    QByteArray trailed = crowded;
    trailed[endRecord + 20] = char(22); // the comment, which holds the small record
    // Declares one entry of 46 bytes, the size of a central header without a name, at an offset
    // far beyond the end of the file. A search that settled for the last signature would take this
    // record and miss the crowded one.
    trailed += zipEndRecord(1, 46, 0x7fffffff);
    QTest::newRow("small bogus record after a crowded one") << trailed << entriesMessage;
    // Directories that would reach back over an 11 MiB preview.
    const QByteArray large = zipBytes(withMember(members, {QStringLiteral("preview.png"), QByteArray(11 << 20, '\0')}));
    const qsizetype largeEnd = large.size() - 22;
    QByteArray wholeFile = large;
    // The directory size now covers everything before the end record and the start is 0, so the
    // two fields agree with each other and with the file's length. Only the size itself is out of
    // proportion for a project.
    qToLittleEndian<quint32>(quint32(largeEnd), wholeFile.data() + largeEnd + 12);
    qToLittleEndian<quint32>(0, wholeFile.data() + largeEnd + 16);
    QTest::newRow("directory as large as the file") << wholeFile << entriesMessage;
    QTest::newRow("ZIP64 directory starting at the file's start") << withZip64EndRecords(large, 0) << entriesMessage;
    // The name is a valid object position, so the entry passes the name check and is refused only
    // because no annotation refers to it.
    QTest::newRow("unreferenced object member") << zipBytes(withMember(members, {QStringLiteral("raster/objects/7.png"), "x"}))
                                                << QStringLiteral("Das Projekt enthält nicht zugeordnete Bildobjekte.");
    QTest::newRow("empty background member")
        << zipBytes(withMember(withoutMember(members, QStringLiteral("raster/background.png")),
               {QStringLiteral("raster/background.png"), {}}))
        << QStringLiteral("Das eingebettete Hintergrundbild ist leer.");

    // A small file whose preview unpacks to more than 200 times its size plus 1 MiB.
    QTest::newRow("ratio bomb") << zipBytes(withMember(members, {QStringLiteral("preview.png"), QByteArray(4 << 20, '\0')}),
                                       "zip:compression=deflate")
                                << QStringLiteral("Das Projekt überschreitet das Datenbudget oder das zulässige ZIP-Entpackverhältnis.");
    QList<ZipMember> longDocument = members;
    // Trailing spaces keep the JSON valid, so only the size can be the reason for refusal.
    longDocument.first().bytes.append(QByteArray(8 << 20, ' '));
    QTest::newRow("document over 8 MiB") << zipBytes(longDocument)
                                         << QStringLiteral("Das Projekt überschreitet das Datenbudget oder das zulässige ZIP-Entpackverhältnis.");
    QTest::newRow("member longer than declared") << withPatchedSize(original, -10)
                                                 << QStringLiteral("Ein ZIP-Eintrag überschreitet seine deklarierte Größe oder das Datenbudget.");
    QByteArray lyingPreview = zipBytes(withMember(members, {QStringLiteral("preview.png"), QByteArray(4 << 20, '\0')}),
        "zip:compression=deflate");
    // Declares 1000 bytes for data that unpacks to 4 MiB. The declared sizes look harmless, so the
    // ratio check passes and the excess is found only while unpacking, which is why the message
    // differs from the ratio bomb's.
    patchDeclaredSize(lyingPreview, QStringLiteral("preview.png"), 1000);
    QTest::newRow("deflated member longer than declared")
        << lyingPreview << QStringLiteral("Ein ZIP-Eintrag überschreitet seine deklarierte Größe oder das Datenbudget.");
    QTest::newRow("member shorter than declared") << withPatchedSize(original, 10) << damagedEntryMessage;
    QByteArray crcMismatch = sampleFile();
    const std::optional<ZipRecord> record = zipRecord(crcMismatch, original);
    // Changes the stored data in the finished archive, so the entry's CRC no longer fits and the
    // ZIP layer refuses it. The next row changes the picture before the archive is built, which
    // gives a fitting CRC and leaves the digest in the document to find the change.
    crcMismatch[record->data + 40] = char(crcMismatch.at(record->data + 40) ^ 1);
    QTest::newRow("stored byte changed") << crcMismatch << damagedEntryMessage;
    QTest::newRow("picture byte changed") << zipBytes(withChangedByte(members, original))
                                          << QStringLiteral("Die Prüfsumme des Basisbilds stimmt nicht. Das Projekt ist beschädigt.");
    QTest::newRow("object byte changed") << zipBytes(withChangedByte(members, object)) << objectImageMessage;
}

void ProjectReaderTest::refusedContainers()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QVERIFY(!file.isEmpty());
    // Makes sure that the row really breaks the ratio. At 10 KiB the limit is 200 x 10 KiB + 1 MiB
    // = 3024 KiB, less than the preview's 4096 KiB. A larger file could stay within the limit and
    // test nothing.
    if (QByteArray(QTest::currentDataTag()) == "ratio bomb")
        QVERIFY(file.size() <= 10 * 1024);
    const QString path = m_dir.filePath(QStringLiteral("refused.orvanthelix"));
    QVERIFY(writeFile(path, file));
    QString error;
    QVERIFY(!readProject(path, &error));
    QCOMPARE(error, message);
}

void ProjectReaderTest::refusedFiles()
{
    const QString unreadable = QStringLiteral("Die Projektdatei kann nicht gelesen werden.");
    const QString size = QStringLiteral("Die Projektdatei überschreitet die zulässige Archivgröße oder ist leer.");
    QString error;
    // A directory and a missing file both count as unreadable, before any size is looked at.
    QVERIFY(!readProject(m_dir.path(), &error));
    QCOMPARE(error, unreadable);
    QVERIFY(!readProject(m_dir.filePath(QStringLiteral("missing.orvanthelix")), &error));
    QCOMPARE(error, unreadable);

    const QString path = m_dir.filePath(QStringLiteral("sized.orvanthelix"));
    QVERIFY(writeFile(path, {}));
    QVERIFY(!readProject(path, &error));
    QCOMPARE(error, size);
    // Sparse files: 512 MiB passes the size check and fails as an archive.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Growing the file writes no data, so on most file systems the test needs hardly any disk
    // space.
    QVERIFY(file.resize(qint64(512) << 20));
    QVERIFY(!readProject(path, &error));
    QCOMPARE(error, QStringLiteral("Die Datei ist kein lesbares ZIP-Projektarchiv."));
    // One byte over 512 MiB changes the message from an unreadable archive to the size limit, so
    // the limit itself is still allowed.
    QVERIFY(file.resize((qint64(512) << 20) + 1));
    QVERIFY(!readProject(path, &error));
    QCOMPARE(error, size);
}

// Noise hardly compresses, so the PNG writer keeps many rows of a noise
// picture as they are, and the base picture is the last member before the
// central directory: about every second such file holds the run near its end.
void ProjectReaderTest::readsPicturesHoldingEndRecordBytes()
{
    const QString path = m_dir.filePath(QStringLiteral("pixels.orvanthelix"));
    int holding = 0;
    for (quint32 seed = 1; seed <= 20; ++seed) {
        const DocumentState state = documentOf(withEndRecordPixels(noiseImage(QSize(128, 128), seed)));
        QVERIFY(writeProject(path, state));
        // An end record has 22 bytes and may be followed by a comment of at most 65,535, so a
        // reader looks for it in this last part of the file. Only a run inside this part can be
        // mistaken for the real record.
        if (readFile(path).right(22 + 65535).contains(endRecordLookalike().left(16)))
            ++holding;
        QString error;
        const std::optional<DocumentState> read = readProject(path, &error);
        QVERIFY2(read, qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(error)));
        QVERIFY(*read == state);
    }
    // Without a single file holding the run, the loop above would pass without having tested the
    // look-alike at all.
    QVERIFY2(holding > 0, "no picture's PNG kept the run as it is");
}

void ProjectReaderTest::nestingScan_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    // 32 levels pass the nesting scan and fail only later because the root is an array. The two
    // messages thus show the limit from both sides.
    QTest::newRow("32 levels") << nested(32) << noObjectMessage;
    QTest::newRow("33 levels") << nested(33) << nestingMessage;
    // The object counts as a level too: 1 + 32 = 33.
    QTest::newRow("33 levels in an object") << "{\"a\":" + nested(32) + "}" << nestingMessage;
    // Brackets inside a string must not count. This text passes the scan and parses as an object,
    // and is then refused because it has no format key.
    QTest::newRow("brackets in a string") << "{\"a\":\"" + QByteArray(40, '[') + "\"}" << formatMessage;
    // The escaped quote must not end the string. If it did, the 40 braces after it would count as
    // nesting and the message would be the other one.
    QTest::newRow("escaped quote in a string") << "{\"a\":\"\\\"" + QByteArray(40, '{') + "\"}" << formatMessage;
    QTest::newRow("unclosed bracket") << QByteArray("{\"a\":[1}") << nestingMessage;
    // Openings and closings are equal in number, so a final count of zero is not enough: the depth
    // must not drop below zero on the way.
    QTest::newRow("closing first") << QByteArray("]{}[") << nestingMessage;
    QTest::newRow("unclosed string") << QByteArray("{\"a\":\"}") << nestingMessage;
    QTest::newRow("empty") << QByteArray() << noObjectMessage;
    QTest::newRow("array") << QByteArray("[]") << noObjectMessage;
}

void ProjectReaderTest::nestingScan()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!parseSample(json, &error));
    QCOMPARE(error, message);
}

void ProjectReaderTest::documentChecks_data()
{
    QTest::addColumn<JsonEdit>("edit");
    QTest::addColumn<QString>("message"); // empty: read, and equal to the written document

    const QString arrowHead = QStringLiteral("Ungültige Pfeilart.");
    // The pattern includes the closing brace, so it relies on version being the last key of a
    // compactly written document.
    QTest::newRow("version 1.0") << replaceText("\"version\":1}", "\"version\":1.0}") << QString();
    QTest::newRow("earlier format name") << setKey(QStringLiteral("format"), QStringLiteral("pellumbra")) << QString();
    QTest::newRow("empty metadata") << setKey(QStringLiteral("metadata"), QJsonObject()) << QString();
    // The changed width must not show in the result, so the reader may not take a dimension's
    // bounds from the file as they stand.
    QTest::newRow("untrusted dimension bounds")
        << setAnnotationKey(QStringLiteral("dimension"), QStringLiteral("bounds/width"), 1) << QString();
    // The font family may be missing on a rectangle but not on a text, as a later row shows.
    QTest::newRow("rectangle without font family")
        << removeAnnotationKey(QStringLiteral("rectangle"), QStringLiteral("fontFamily")) << QString();

    QTest::newRow("version 2") << setKey(QStringLiteral("version"), 2) << formatMessage;
    QTest::newRow("version as text") << setKey(QStringLiteral("version"), QStringLiteral("1")) << formatMessage;
    QTest::newRow("no version") << removeKey(QStringLiteral("version")) << formatMessage;
    QTest::newRow("no format") << removeKey(QStringLiteral("format")) << formatMessage;
    QTest::newRow("unknown key") << setKey(QStringLiteral("author"), QStringLiteral("x")) << notOrvanthelixMessage;
    // The loop adds 10,001 objects, one over the limit. They are empty, yet the message is about
    // the document and not about an annotation, so the count is checked before the objects are
    // read.
    QTest::newRow("too many objects") << objectEdit([](QJsonObject& root) {
        QJsonArray annotations;
        for (int index = 0; index <= 10'000; ++index)
            annotations.append(QJsonObject());
        root.insert(QStringLiteral("annotations"), annotations);
    }) << notOrvanthelixMessage;
    const QString metadata =
        QStringLiteral("Projekte mit zusätzlichen Metadaten werden in diesem Entwicklungsstand noch nicht unterstützt.");
    QTest::newRow("metadata with a key") << setKey(QStringLiteral("metadata"), QJsonObject{{QStringLiteral("a"), 1}}) << metadata;
    QTest::newRow("metadata array") << setKey(QStringLiteral("metadata"), QJsonArray()) << metadata;

    // 32768 x 1954 is 64,028,672 pixels, just over the budget. The next row's 8000 x 8000 is
    // 64,000,000 and within it, so that row gets as far as the comparison with the real picture
    // size.
    QTest::newRow("canvas 32768 x 1954") << objectEdit([](QJsonObject& root) {
        setPath(root, {QStringLiteral("canvas"), QStringLiteral("width")}, 32768);
        setPath(root, {QStringLiteral("canvas"), QStringLiteral("height")}, 1954);
    }) << QStringLiteral("Das Projekt überschreitet das Pixelbudget.");
    QTest::newRow("canvas 8000 x 8000 within budget") << objectEdit([](QJsonObject& root) {
        setPath(root, {QStringLiteral("canvas"), QStringLiteral("width")}, 8000);
        setPath(root, {QStringLiteral("canvas"), QStringLiteral("height")}, 8000);
    }) << QStringLiteral("Die tatsächliche Bildgröße stimmt nicht mit dem Projekt überein.");
    QTest::newRow("canvas colour") << setKey(QStringLiteral("canvas/background"), QStringLiteral("#00000001"))
                                   << QStringLiteral("Dieser Entwicklungsstand unterstützt nur transparente Projekt-Hintergründe (#00000000).");
    QTest::newRow("canvas width 1.5") << setKey(QStringLiteral("canvas/width"), 1.5)
                                      << QStringLiteral("Die Bildgröße oder Hintergrundfarbe im Projekt ist ungültig.");
    QTest::newRow("upper-case digest") << objectEdit([](QJsonObject& root) {
        const QString digest = root.value(QStringLiteral("baseImage")).toObject().value(QStringLiteral("sha256")).toString();
        setPath(root, {QStringLiteral("baseImage"), QStringLiteral("sha256")}, digest.toUpper());
    }) << QStringLiteral("Der Verweis auf das Basisbild ist ungültig.");
    // In a regular expression, $ also matches before a final line break, so a check that ends in
    // it would let these 65 characters through.
    QTest::newRow("digest with a line break") << objectEdit([](QJsonObject& root) {
        const QString digest = root.value(QStringLiteral("baseImage")).toObject().value(QStringLiteral("sha256")).toString();
        setPath(root, {QStringLiteral("baseImage"), QStringLiteral("sha256")}, digest + QLatin1Char('\n'));
    }) << QStringLiteral("Der Verweis auf das Basisbild ist ungültig.");
    // Has the right form, 64 lower-case hex digits, so it gets past the check of the reference and
    // fails in the comparison with the picture.
    QTest::newRow("other digest") << setKey(QStringLiteral("baseImage/sha256"), QString(64, QLatin1Char('0')))
                                  << QStringLiteral("Die Prüfsumme des Basisbilds stimmt nicht. Das Projekt ist beschädigt.");

    // Both dimensions have to go, since the scale is refused only when no dimension is left that
    // uses it.
    QTest::newRow("scale without dimensions")
        << removeAnnotations({QStringLiteral("dimension"), QStringLiteral("dimension-2")})
        << QStringLiteral("Der Maßstab der Bemaßung ist ungültig.");
    QTest::newRow("dimension without scale") << removeKey(QStringLiteral("dimensionScale"))
                                             << QStringLiteral("Die Bemaßung ist ungültig.");
    QTest::newRow("dimension key on a line") << setAnnotationKey(QStringLiteral("line"), QStringLiteral("dimension"), QJsonObject())
                                             << QStringLiteral("Die Bemaßung ist ungültig.");

    QTest::newRow("background kind") << setKey(QStringLiteral("background/kind"), QStringLiteral("Solid"))
                                     << QStringLiteral("Diese Hintergrundart wird nicht unterstützt.");
    QTest::newRow("background offset") << setKey(QStringLiteral("background/offsetX"), 32769)
                                       << QStringLiteral("Ungültige Hintergrundposition.");
    QTest::newRow("background alignment") << setKey(QStringLiteral("background/alignment"), 0)
                                          << QStringLiteral("Der Hintergrund enthält ungültige Einstellungen.");
    QTest::newRow("background padding missing") << removeKey(QStringLiteral("background/padding"))
                                                << QStringLiteral("Die Hintergrundeinstellungen sind unvollständig oder ungültig.");
    QTest::newRow("background image unreferenced") << removeKey(QStringLiteral("background/image"))
                                                   << QStringLiteral("Das Projekt enthält ein nicht zugeordnetes Hintergrundbild.");
    QTest::newRow("background image size") << setKey(QStringLiteral("background/image/width"), 21)
                                           << QStringLiteral("Das Hintergrundbild überschreitet das Speicherbudget oder hat eine falsche Größe.");

    QTest::newRow("crop not integral") << setKey(QStringLiteral("crop/x"), 4.5)
                                       << QStringLiteral("Der Bildausschnitt muss ganzzahlig und vollständig innerhalb des Bilds liegen.");
    QTest::newRow("crop outside") << setKey(QStringLiteral("crop/width"), 61)
                                  << QStringLiteral("Der Bildausschnitt muss ganzzahlig und vollständig innerhalb des Bilds liegen.");

    QTest::newRow("unknown object key") << setAnnotationKey(QStringLiteral("rectangle"), QStringLiteral("shadow"), true)
                                        << QStringLiteral("Die Eigenschaften einer Annotation sind ungültig.");
    QTest::newRow("unknown kind") << setAnnotationKey(QStringLiteral("rectangle"), QStringLiteral("kind"), QStringLiteral("laser"))
                                  << QStringLiteral("Das Werkzeug „laser“ wird noch nicht unterstützt.");
    QTest::newRow("zero width") << setAnnotationKey(QStringLiteral("rectangle"), QStringLiteral("bounds/width"), 0)
                                << QStringLiteral("Geometrie oder Stil einer Annotation ist ungültig.");
    QTest::newRow("image data on a rectangle")
        << setAnnotationKey(QStringLiteral("rectangle"), QStringLiteral("image"), QJsonObject())
        << QStringLiteral("Ein gewöhnliches Zeichenobjekt enthält unzulässige Bilddaten.");
    // The picture name must belong to the object's own position in the list, so naming the picture
    // of a different position is refused.
    QTest::newRow("image of another position")
        << setAnnotationKey(QStringLiteral("image-a"), QStringLiteral("image/path"), QStringLiteral("raster/objects/3.png"))
        << objectImageMessage;
    QTest::newRow("image declared larger") << setAnnotationKey(QStringLiteral("image-a"), QStringLiteral("image/width"), 13)
                                           << QStringLiteral("Das eingebettete Bildobjekt kann nicht in der angegebenen Größe gelesen werden.");
    // Picks the annotation by index: position 2 is the image stored as raster/objects/2.png. 8192
    // x 8192 pixels at 4 bytes each are 256 MiB. The stored picture is small, so the budget must
    // be checked on the declared size, before the picture is decoded and found not to match.
    QTest::newRow("images over the budget") << objectEdit([](QJsonObject& root) {
        QJsonArray annotations = root.value(QStringLiteral("annotations")).toArray();
        QJsonObject image = annotations.at(2).toObject();
        setPath(image, {QStringLiteral("image"), QStringLiteral("width")}, 8192);
        setPath(image, {QStringLiteral("image"), QStringLiteral("height")}, 8192);
        annotations.replace(2, image);
        root.insert(QStringLiteral("annotations"), annotations);
    })
        << QStringLiteral("Die eingebetteten Bilder überschreiten das gemeinsame Speicherbudget.");
    QTest::newRow("step appearance on a rectangle")
        << setAnnotationKey(QStringLiteral("rectangle"), QStringLiteral("stepAppearance"), QStringLiteral("flat"))
        << QStringLiteral("Ungültiger Nummernstil.");
    QTest::newRow("shape appearance on a step")
        << setAnnotationKey(QStringLiteral("step"), QStringLiteral("shapeAppearance"), QStringLiteral("fill"))
        << QStringLiteral("Ungültiger Formstil.");
    QTest::newRow("arrow head by number") << setAnnotationKey(QStringLiteral("arrow"), QStringLiteral("arrowHeadStyle"), 1) << arrowHead;
    QTest::newRow("rotation 360") << setAnnotationKey(QStringLiteral("rectangle"), QStringLiteral("rotationDegrees"), 360)
                                  << QStringLiteral("Ungültiger Drehwinkel des Bildobjekts.");
    QTest::newRow("arrow without points") << removeAnnotationKey(QStringLiteral("arrow"), QStringLiteral("points"))
                                          << QStringLiteral("Linie oder Pfeil enthält keine Punkte.");
    QTest::newRow("one point") << setAnnotationKey(QStringLiteral("line"), QStringLiteral("points"),
                                      QJsonArray{QJsonObject{{QStringLiteral("x"), 1}, {QStringLiteral("y"), 1}}})
                               << QStringLiteral("Die Punktliste einer Annotation ist ungültig.");
    QTest::newRow("point with a third key")
        << setAnnotationKey(QStringLiteral("line"), QStringLiteral("points"),
               QJsonArray{QJsonObject{{QStringLiteral("x"), 1}, {QStringLiteral("y"), 1}},
                   QJsonObject{{QStringLiteral("x"), 1}, {QStringLiteral("y"), 1}, {QStringLiteral("z"), 1}}})
        << QStringLiteral("Ein Linienpunkt ist ungültig.");
    QTest::newRow("text without font family") << removeAnnotationKey(QStringLiteral("text"), QStringLiteral("fontFamily"))
                                              << QStringLiteral("Eine Textannotation ist unvollständig.");
    QTest::newRow("alignment word") << setAnnotationKey(QStringLiteral("text"), QStringLiteral("textAlignment"), QStringLiteral("Center"))
                                    << QStringLiteral("Die Textausrichtung ist ungültig.");
    QTest::newRow("block size 2.5") << setAnnotationKey(QStringLiteral("pixelate"), QStringLiteral("blockSize"), 2.5)
                                    << QStringLiteral("Die Pixelblockgröße ist ungültig.");
    QTest::newRow("blur without block size") << removeAnnotationKey(QStringLiteral("blur"), QStringLiteral("blockSize"))
                                             << QStringLiteral("Die Verpixelung enthält keine Blockgröße.");
    QTest::newRow("step without number") << removeAnnotationKey(QStringLiteral("step"), QStringLiteral("sequenceValue"))
                                         << QStringLiteral("Der nummerierte Marker enthält keine Nummer.");
    // Gives the ellipse the id of the rectangle, so two otherwise valid annotations share one.
    QTest::newRow("duplicate id") << setAnnotationKey(QStringLiteral("ellipse"), QStringLiteral("id"), QStringLiteral("rectangle"))
                                  << QStringLiteral("Bildobjekte benötigen eindeutige Kennungen.");
}

void ProjectReaderTest::documentChecks()
{
    QFETCH(JsonEdit, edit);
    QFETCH(QString, message);
    // Each row edits the document as it was written, never the result of an earlier row.
    const QByteArray json = edit(zipMember(sampleFile(), QStringLiteral("document.json")));
    QString error;
    const std::optional<DocumentState> read = parseSample(json, &error);
    // An accepted edit must also leave the document's meaning unchanged, so the result is compared
    // with the sample in full.
    if (message.isEmpty()) {
        QVERIFY2(read, qPrintable(error));
        QVERIFY(*read == sampleState());
    } else {
        QVERIFY(!read);
        QCOMPARE(error, message);
    }
}

void ProjectReaderTest::readsOnWorkerThreads()
{
    const QString path = m_dir.filePath(QStringLiteral("threads.orvanthelix"));
    QVERIFY(writeFile(path, sampleFile()));
    // Reads one file through eight calls on Qt's thread pool and waits for them all. The results
    // are checked afterwards on the test's own thread, because QVERIFY leaves the function it
    // stands in and can't be used in a lambda that returns a document.
    const QList<std::optional<DocumentState>> results = QtConcurrent::blockingMapped(
        QList<QString>(8, path), [](const QString& file) { return readProject(file); });
    for (const std::optional<DocumentState>& result : results)
        QVERIFY(result && *result == sampleState());
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included after it.
ORVANTHELIX_TEST_MAIN(ProjectReaderTest)
#include "tst_project_reader.moc"
