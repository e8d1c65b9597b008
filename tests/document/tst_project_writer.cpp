/*
 * Checks that a project document survives being written as a ZIP archive and read back, that its
 * bytes stay fixed, and that a failed write leaves the earlier file untouched. Three of the tests
 * are driven by tables whose rows carry a function that edits or makes a DocumentState; the test
 * body passes the result to writeProject or encodeProject and examines what comes out. The layout
 * test also runs zipinfo and unzip, so both programs have to be installed. Write errors are
 * provoked with a file-size limit, whose value is taken from a complete copy written first.
 */
#include "support/FileSizeLimit.h"
#include "support/TestMain.h"

#include "DocumentFixtures.h"
#include "ImageFixtures.h"
#include "ProjectFixtures.h"
#include "TestFiles.h"

#include "document/ProjectJson.h"
#include "document/ProjectReader.h"
#include "document/ProjectWriter.h"

#include <QColorSpace>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

using StateEdit = std::function<void(DocumentState&)>;
using StateMaker = std::function<DocumentState()>;

// Runs one of the unzip package's programs on the file; empty output on failure.
QString runZipTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    // If the program cannot be started or needs more than 30 seconds, exitCode keeps the caller's
    // value. A caller that starts it at -1 therefore sees a missing tool as a failure. Standard
    // error is not part of the result.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30'000))
        return {};
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Every string value in the JSON tree.
void collectStrings(const QJsonValue& value, QStringList* strings)
{
    // Recurses through arrays and objects. Object keys are not collected, and numbers, booleans
    // and null add nothing.
    if (value.isString()) {
        strings->append(value.toString());
    } else if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            collectStrings(element, strings);
    } else if (value.isObject()) {
        // The named copy keeps both iterators on one container; calling toObject() once for the
        // begin and once for the end would give iterators of two different temporaries.
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            collectStrings(it.value(), strings);
    }
}

// Large members, so that the writer hands each of them to the file in
// several blocks and a write error surfaces at the member it hits.
DocumentState largeMembersDocument()
{
    // Noise hardly compresses: 300 x 200 pixels of four bytes are 240,000 bytes, and the PNG has
    // to stay above the 196,608 bytes that failedWriteKeepsPreviousFile demands of a member.
    DocumentState state = everyKindDocument(QSize(300, 200), QSize(256, 256));
    state.baseImage = noiseImage(QSize(300, 200), 11);
    return state;
}

// A document of that picture with a large background image, so that both
// pictures the project stores as RGBA come out in many IDAT chunks.
DocumentState withLargeBackground(const QImage& base)
{
    // The null crop means uncropped, so the result does not depend on how the fixture's crop
    // rectangle fits the new picture.
    DocumentState state = everyKindDocument();
    state.baseImage = base;
    state.crop = QRect();
    state.background.image = patternImage(QSize(640, 360), 9);
    return state;
}

} // namespace

// Qt Test keeps the cells of a data table by their meta type, so both function types are declared
// here for addColumn and QFETCH. The macro has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(StateEdit)
Q_DECLARE_METATYPE(StateMaker)

class ProjectWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the tests by name: a slot ending in _data fills the table, and the slot
    // without that ending then runs once for each row.
    void roundTrip_data();
    void roundTrip();
    void fileLayout();
    void defaultsAreLeftOut();
    void storedBytesStayTheSame_data();
    void storedBytesStayTheSame();
    void failedWriteKeepsPreviousFile_data();
    void failedWriteKeepsPreviousFile();

private:
    // Lives as long as the test object and is deleted with it. Tests share the folder, so each
    // uses file names of its own; the rows of roundTrip write to the same path and thus also
    // replace an existing project.
    QTemporaryDir m_dir;
};

void ProjectWriterTest::roundTrip_data()
{
    // Each row edits the full fixture document, so a row states just how it differs from it. The
    // first row changes nothing.
    QTest::addColumn<StateEdit>("edit");
    QTest::newRow("every kind, crop, background image, scale") << StateEdit([](DocumentState&) {});
    QTest::newRow("plain picture") << StateEdit([](DocumentState& state) { state = plainDocument(); });
    QTest::newRow("sRGB picture") << StateEdit([](DocumentState& state) {
        state.baseImage.setColorSpace(QColorSpace(QColorSpace::SRgb));
    });
    // Covers the empty forms together: a null rectangle for no crop, an empty size for a free
    // aspect ratio and a null image for no background picture have to come back as exactly that.
    QTest::newRow("uncropped, free aspect, no background image") << StateEdit([](DocumentState& state) {
        state.crop = QRect();
        state.background.aspectRatio = QSize();
        state.background.image = QImage();
        state.background.kind = BackgroundBlurred;
    });
    QTest::newRow("scale without reference") << StateEdit([](DocumentState& state) {
        state.dimensionScale.reference.clear();
    });
}

void ProjectWriterTest::roundTrip()
{
    // Writes the edited document, compares the file with the bytes from encodeProject, then reads
    // it back and compares the states.
    QFETCH(StateEdit, edit);
    DocumentState state = everyKindDocument();
    edit(state);
    const QString path = m_dir.filePath(QStringLiteral("round-trip.orvanthelix"));

    QString error;
    QVERIFY2(writeProject(path, state, &error), qPrintable(error));
    QVERIFY(error.isEmpty());
    // The bytes handed out for a caller's own file are the file.
    QCOMPARE(encodeProject(state, &error), readFile(path));
    const std::optional<DocumentState> read = readProject(path, &error);
    QVERIFY2(read, qPrintable(error));

    // The size is checked first so that the loop below cannot index past the shorter list. A
    // mismatch inside the loop reports the id of the annotation concerned.
    QCOMPARE(read->annotations.size(), state.annotations.size());
    for (qsizetype index = 0; index < state.annotations.size(); ++index)
        QVERIFY2(read->annotations[index] == state.annotations[index], qPrintable(state.annotations[index].id));
    // The parts are compared one by one before the whole state, so that a failure names the part
    // that differs. The comparison of the whole at the end stays as the final word, also for
    // fields not listed here.
    QCOMPARE(read->baseImage, state.baseImage);
    QCOMPARE(read->baseImage.colorSpace(), state.baseImage.colorSpace());
    QVERIFY(read->background == state.background);
    QCOMPARE(read->crop, state.crop);
    QVERIFY(read->dimensionScale == state.dimensionScale);
    QVERIFY(*read == state);
}

// Pins down the archive from outside with the ZIP tools and from inside through the JSON. The end
// record of an archive without a comment is 22 bytes long, so finding its signature exactly 22
// bytes before the end of the file rules out both a comment and trailing bytes.
void ProjectWriterTest::fileLayout()
{
    const QString path = m_dir.filePath(QStringLiteral("layout.orvanthelix"));
    QString error;
    QVERIFY2(writeProject(path, everyKindDocument(), &error), qPrintable(error));
    const QByteArray file = readFile(path);

    // The real ZIP tools read it: members stored, in order, each 0600.
    int exitCode = -1;
    const QString listing = runZipTool(QStringLiteral("zipinfo"), {path}, &exitCode);
    QCOMPARE(exitCode, 0);
    QStringList names;
    // The listing also has header and summary lines. Those for regular files begin with the dash
    // of the permission string.
    for (const QString& line : listing.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('-')))
            continue;
        // Once runs of blanks are collapsed, the columns are permissions, version, system, size,
        // type and method, which puts the method at index 5. The name comes last and can be taken
        // whole because the member names contain no blanks.
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        QCOMPARE(fields.first(), QStringLiteral("-rw-------"));
        QCOMPARE(fields.at(5), QStringLiteral("stor"));
        names.append(fields.last());
    }
    // The object images follow in string order, not by number: "10.png" sorts before "2.png"
    // because '1' is less than '2'.
    const QStringList expected{QStringLiteral("document.json"), QStringLiteral("raster/original.png"),
        QStringLiteral("raster/background.png"), QStringLiteral("raster/objects/10.png"),
        QStringLiteral("raster/objects/2.png")};
    QCOMPARE(names, expected);
    QVERIFY(runZipTool(QStringLiteral("unzip"), {QStringLiteral("-l"), path}, &exitCode).contains(QStringLiteral("5 files")));
    QCOMPARE(exitCode, 0);
    // The -t option reads each member and checks it against its stored CRC; the exit code is 0 if
    // all of them match.
    runZipTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), path}, &exitCode);
    QCOMPARE(exitCode, 0);
    // Nothing follows the end of the central directory.
    QCOMPARE(file.mid(file.size() - 22, 4), QByteArray("PK\x05\x06"));

    // Compact JSON with sorted keys: Qt's writer gives back the same bytes.
    const QByteArray json = zipMember(file, QStringLiteral("document.json"));
    // Parsing and writing again also pins how numbers and escapes are spelled, since a different
    // spelling of the same value would come back changed.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    QVERIFY(document.isObject());
    QCOMPARE(document.toJson(QJsonDocument::Compact), json);
    QVERIFY(json.startsWith("{\"annotations\":[{\"arrowHeadStyle\":\"stealth\",\"blockSize\":12,\"bold\":false,"
                            "\"bounds\":{\"height\":20,\"width\":30,\"x\":2,\"y\":2},\"curvedArrow\":true,"));

    // Colours are recognised by their leading '#', wherever they stand in the tree. The number of
    // such strings must equal the number that match the strict pattern, so a single deviating
    // colour makes the counts differ.
    QStringList strings;
    collectStrings(document.object(), &strings);
    // Four channels of two lower-case digits: "#12345678" matches, while "#123456" without alpha
    // and "#ABCDEF12" in capitals do not.
    const QRegularExpression colour(QStringLiteral("^#[0-9a-f]{8}$"));
    const qsizetype colours = std::count_if(strings.cbegin(), strings.cend(),
        [](const QString& text) { return text.startsWith(QLatin1Char('#')); });
    QCOMPARE(qsizetype(std::count_if(strings.cbegin(), strings.cend(),
                 [&](const QString& text) { return colour.match(text).hasMatch(); })),
        colours);
    // With no colours at all the two counts would be equal too, so a minimum number is required.
    QVERIFY(colours > 30);
    // The pattern accepts the channels in any order. This value has four different pairs of
    // digits, so swapped channels would show.
    QVERIFY(json.contains("\"stroke\":\"#12345678\""));

    // The digest in the JSON covers the bytes of the PNG member as stored, not the decoded pixels.
    const QJsonObject root = document.object();
    const QByteArray original = zipMember(file, QStringLiteral("raster/original.png"));
    QCOMPARE(root.value(QStringLiteral("baseImage")).toObject().value(QStringLiteral("sha256")).toString(),
        sha256Hex(original));
    // A missing key reads as an empty string, which would equal an empty digest. The 64 digits of
    // a SHA-256 rule that out.
    QCOMPARE(sha256Hex(original).size(), 64);
    // The annotation at index 10 is the one whose digest belongs to raster/objects/10.png.
    const QJsonArray annotations = root.value(QStringLiteral("annotations")).toArray();
    QCOMPARE(annotations.at(10).toObject().value(QStringLiteral("image")).toObject().value(QStringLiteral("sha256")).toString(),
        sha256Hex(zipMember(file, QStringLiteral("raster/objects/10.png"))));
}

void ProjectWriterTest::defaultsAreLeftOut()
{
    // The crop is set to the full picture on purpose. A writer that took it for "no crop" would
    // lose the difference between this rectangle and a null one.
    DocumentState state = plainDocument();
    state.crop = state.baseImage.rect();
    const QString path = m_dir.filePath(QStringLiteral("defaults.orvanthelix"));
    QString error;
    QVERIFY2(writeProject(path, state, &error), qPrintable(error));
    const QByteArray file = readFile(path);
    const QJsonObject root = QJsonDocument::fromJson(zipMember(file, QStringLiteral("document.json"))).object();

    // A crop over the whole picture is still a crop; the default background is not written.
    QCOMPARE(root.value(QStringLiteral("crop")).toObject(), rectToJson(QRectF(state.baseImage.rect())));
    QVERIFY(!root.contains(QStringLiteral("background")));
    QVERIFY(!root.contains(QStringLiteral("dimensionScale")));
    // Unlike the background and the scale, the colour space is written here even though there is
    // nothing to name.
    QCOMPARE(root.value(QStringLiteral("baseImage")).toObject().value(QStringLiteral("colorSpace")).toString(),
        QStringLiteral("unknown"));
    // The JSON and the base picture; a background that is not set adds no member.
    QCOMPARE(zipMembers(file).size(), 2);
}

// SHA-256 of the whole file, as the writer of the first release wrote these
// documents. The project format fixes its bytes, so a faster writer must
// reproduce them exactly, whatever format the pictures come in.
void ProjectWriterTest::storedBytesStayTheSame_data()
{
    // The table holds functions instead of finished documents, so the pictures of a row are built
    // when that row runs.
    QTest::addColumn<StateMaker>("make");
    QTest::addColumn<QByteArray>("digest");
    // Going through RGB32 first drops the alpha of the pattern, so the picture is opaque whatever
    // format is asked for afterwards.
    const auto opaque = [](QSize size, int seed, QImage::Format format) {
        return patternImage(size, seed).convertToFormat(QImage::Format_RGB32).convertToFormat(format);
    };
    QTest::newRow("every kind, small pictures")
        << StateMaker([] { return everyKindDocument(); })
        << QByteArray("109bcb21fb01cbd6821bdbdf78866731c08e3b881924305f7bed35c568f1e161");
    QTest::newRow("every kind, large members") << StateMaker(largeMembersDocument)
        << QByteArray("4cbf2297053df915490d42544b6843438bc202e7a1b566b0eeb3b56dfd0062eb");
    // The makers run after this function has returned, so the helper is captured by value; a
    // reference to it would dangle.
    QTest::newRow("opaque screenshot, RGB32, large background")
        << StateMaker([=] { return withLargeBackground(opaque(QSize(1000, 700), 3, QImage::Format_RGB32)); })
        << QByteArray("8aea3052bdd15f8ea027f900ec2f10ba638dc117d8438bceb48c59cb1b4098d3");
    QTest::newRow("opaque noise, RGB32")
        << StateMaker([] { return documentOf(opaqueNoiseImage(QSize(700, 500), 4).convertToFormat(QImage::Format_RGB32)); })
        << QByteArray("b4f1343a306e2617bc5102f600b95b6b4aa3557797dfb5154eceb976fa3a6dea");
    QTest::newRow("translucent noise, ARGB32")
        << StateMaker([] { return documentOf(noiseImage(QSize(500, 400), 5)); })
        << QByteArray("8152eee83d8efe1a7e7214c7963e56263e566de854f4b11658f22397da7cd10d");
    // RGBA8888 and RGBA64 share a digest because widening a channel to 16 bits loses nothing: 0x80
    // becomes 0x8080 and goes back to 0x80. Premultiplying does lose precision: at alpha 10, a red
    // of 100 is stored as 4, which stands for 102. That row and the formats with fewer colours
    // therefore have digests of their own.
    const struct {
        const char* name;
        QImage::Format format;
        const char* digest;
    } formats[] = {
        {"premultiplied", QImage::Format_ARGB32_Premultiplied,
            "4d6cf87f1138913a2d88646f2ac826ac0276edcc763539818a8486602cd1ebb6"},
        {"RGBA8888", QImage::Format_RGBA8888,
            "fadf14fbbbb03d5db6f517ae60c406ff728d387f7aaf4cdf3901dacd63d1d9e6"},
        {"RGB888", QImage::Format_RGB888,
            "d4c64ce7695807f25f1f65d47df2ba1e97d17d3519362f61e814f07e9e00a3c9"},
        {"RGB16", QImage::Format_RGB16,
            "5c513a10a81ea44d6ecb712c592edd44baadb76376739b30d81bdb3a83442d47"},
        {"Indexed8", QImage::Format_Indexed8,
            "9e7c53d6812de321321a89526983507012d42f3140c17729c472482538cb0ff8"},
        {"Grayscale8", QImage::Format_Grayscale8,
            "31ae570f6ca37b205699dd93afd309ad00cf47b5254980399630d725f347999a"},
        {"RGBA64", QImage::Format_RGBA64,
            "fadf14fbbbb03d5db6f517ae60c406ff728d387f7aaf4cdf3901dacd63d1d9e6"},
        {"Mono", QImage::Format_Mono,
            "0bf20519405c5a850f3abd37c8ed1553f8de770c59a36107573b1caf3c906c46"},
    };
    // The width of 401 leaves padding at the end of scan lines, which must not reach the PNG. In
    // RGB888 a row has 1,203 bytes of pixels but occupies 1,204.
    for (const auto& [name, format, digest] : formats) {
        // The capture with an initialiser copies the format; before C++20 a structured binding
        // cannot be captured by its plain name.
        QTest::addRow("pattern, %s", name) << StateMaker([format = format] {
            return documentOf(patternImage(QSize(401, 301), 6).convertToFormat(format));
        }) << QByteArray(digest);
    }
    // Shapes at the edge of PNG's row filters: a single row has no row above it to predict from,
    // and a single column has no pixel to the left.
    QTest::newRow("one row") << StateMaker([=] { return documentOf(opaque(QSize(6000, 1), 7, QImage::Format_RGB32)); })
                             << QByteArray("002fc24b619893e20116e0827113d605d399b6f079243821af3057a085ac1cef");
    QTest::newRow("one column") << StateMaker([=] { return documentOf(opaque(QSize(1, 6000), 7, QImage::Format_RGB32)); })
                                << QByteArray("104a23960717f0a2afa30bb101e17ae685d596204400828d1377ef731c8e48e1");
    QTest::newRow("two by many") << StateMaker([] { return documentOf(noiseImage(QSize(2, 5000), 8)); })
                                 << QByteArray("a377d62b1eeb6237b56c9c0fccf380fdc7e3331738cdb37948832bc6ef6ba12a");
    // A PNG row is one filter byte plus four bytes per pixel. 64 x 64 gives 64 * 257 = 16,448
    // bytes, just above 16,384; the 63 x 64 picture in the next row gives 64 * 253 = 16,192, just
    // below.
    QTest::newRow("just over 16 KiB of rows")
        << StateMaker([] { return documentOf(noiseImage(QSize(64, 64), 10)); })
        << QByteArray("31037ba848bb4e932b768c0d90659e38d738286b7dd5cae700bed70c4802469b");
    QTest::newRow("just under 16 KiB of rows")
        << StateMaker([] { return documentOf(noiseImage(QSize(63, 64), 10)); })
        << QByteArray("070459f079d71402ef977b9b355ff2086b8431001ed331e480bc3ae9ee6d6845");
}

// Hashes the result of encodeProject without touching the disk; roundTrip shows that writeProject
// puts the same bytes into the file. An empty result means failure and is reported with the error
// text instead of a digest mismatch.
void ProjectWriterTest::storedBytesStayTheSame()
{
    QFETCH(StateMaker, make);
    QFETCH(QByteArray, digest);
    QString error;
    const QByteArray bytes = encodeProject(make(), &error);
    QVERIFY2(!bytes.isEmpty(), qPrintable(error));
    QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(), digest);
}

void ProjectWriterTest::failedWriteKeepsPreviousFile_data()
{
    // The message column holds the beginning of the expected error, since a reason given by the
    // system may follow it.
    QTest::addColumn<StateEdit>("edit");
    QTest::addColumn<QString>("member"); // the write fails inside this member ("" for no size limit)
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("missingFolder");

    const QString incomplete = QStringLiteral(
        "Das Projektarchiv konnte nicht vollständig geschrieben werden. Die bisherige Datei bleibt erhalten.");
    QTest::newRow("invalid state") << StateEdit([](DocumentState& state) { state.id.clear(); }) << QString()
                                   << QStringLiteral("Ungültige Dokumentkennung.") << false;
    // Takes away the last two annotations but keeps the scale, which is refused when no dimension
    // is left to use it.
    QTest::newRow("scale without dimensions") << StateEdit([](DocumentState& state) {
        state.annotations.removeLast();
        state.annotations.removeLast();
    }) << QString() << QStringLiteral("Der Maßstab der Bemaßung ist ungültig.") << false;
    // The long text is put into the fixture's own text object first, because the copies below are
    // taken from it.
    QTest::newRow("description over 8 MiB") << StateEdit([](DocumentState& state) {
        for (Annotation& object : state.annotations) {
            if (object.kind == AnnotationText)
                object.text = QString(100'000, QLatin1Char('x'));
        }
        // Index 5 has to be a text annotation, or the copies would stay short. 90 copies of
        // 100,000 characters make 9,000,000 bytes, more than the 8,388,608 of 8 MiB. Each copy
        // gets its own id.
        for (int index = 0; index < 90; ++index) {
            Annotation text = state.annotations.at(5);
            text.id = QStringLiteral("long-text-%1").arg(index);
            state.annotations.append(text);
        }
    }) << QString() << QStringLiteral("Die Projektdaten überschreiten das Speicherbudget.") << false;
    QTest::newRow("missing folder") << StateEdit([](DocumentState&) {}) << QString()
                                    << QStringLiteral("Das Projektziel kann nicht geöffnet werden: ") << true;
    QTest::newRow("write error in the picture") << StateEdit([](DocumentState&) {})
                                                << QStringLiteral("raster/original.png") << incomplete << false;
    QTest::newRow("write error in an object image")
        << StateEdit([](DocumentState&) {}) << QStringLiteral("raster/objects/2.png")
        << QStringLiteral("Ein eingebettetes Bildobjekt konnte nicht vollständig geschrieben werden.") << false;
    // "end" is not the name of a member; the test turns it into a limit shortly before the end of
    // the file.
    QTest::newRow("write error in the central directory")
        << StateEdit([](DocumentState&) {}) << QStringLiteral("end")
        << QStringLiteral("Das Projektarchiv konnte nicht abgeschlossen werden.") << false;
}

void ProjectWriterTest::failedWriteKeepsPreviousFile()
{
    // Puts a known file at the target, makes the write fail in the way the row describes, then
    // checks the message, the folder and the old bytes.
    QFETCH(StateEdit, edit);
    QFETCH(QString, member);
    QFETCH(QString, message);
    QFETCH(bool, missingFolder);

    DocumentState state = largeMembersDocument();
    edit(state);

    // Where the member's data lies in a complete file decides the size limit.
    rlim_t limit = RLIM_INFINITY;
    // The probe is written without a limit. As the same state gives the same bytes, the offsets
    // found in it also hold for the write under test.
    if (!member.isEmpty()) {
        const QString probe = m_dir.filePath(QStringLiteral("probe.orvanthelix"));
        QVERIFY(writeProject(probe, state));
        const QByteArray complete = readFile(probe);
        QVERIFY(QFile::remove(probe));
        if (member == QLatin1String("end")) {
            // Ten bytes short of the full size lies within the 22-byte end record, so the members
            // still fit and just the closing part fails.
            limit = rlim_t(complete.size() - 10);
        } else {
            const std::optional<ZipRecord> record = zipRecord(complete, member);
            QVERIFY(record);
            // Requires more than 196,608 bytes in the member. A short one could still sit in a
            // buffer when the limit is reached, and the error would then surface at a later step
            // with a different message.
            QVERIFY(record->storedSize > 3 * 65'536);
            // All that precedes the member fits, and so do the first 100 bytes of its data.
            limit = rlim_t(record->data + 100);
        }
    }

    // A fresh folder for each row, so that the listing at the end shows what this one write left
    // behind and not the probe or files of other rows.
    QTemporaryDir folder(m_dir.filePath(QStringLiteral("target-XXXXXX")));
    const QString path = missingFolder ? folder.filePath(QStringLiteral("missing/project.orvanthelix"))
                                       : folder.filePath(QStringLiteral("project.orvanthelix"));
    const QByteArray previous("previous project bytes");
    if (!missingFolder)
        QVERIFY(writeFile(path, previous));

    // The error and the result start with the wrong values, so the checks below fail if the writer
    // leaves them as they are.
    QString error = QStringLiteral("stale");
    bool written = true;
    {
        // The limit applies to the whole process, so the block confines it to this one call. Rows
        // without a member pass RLIM_INFINITY.
        FileSizeLimit fileSizeLimit(limit);
        written = writeProject(path, state, &error);
    }
    QVERIFY(!written);
    QVERIFY2(error.startsWith(message), qPrintable(error));
    // This message ends in a colon, and the system's reason has to follow it.
    if (missingFolder)
        QVERIFY(error.size() > message.size());
    if (!member.isEmpty()) // the size limit: the system's own reason, not an unknown error
        QVERIFY2(error.endsWith(QStringLiteral(" (%1)").arg(qt_error_string(EFBIG))), qPrintable(error));
    // What remains are the rows whose content is refused. The fault lies in the state and not in
    // the target, so encodeProject has to give the same text.
    if (member.isEmpty() && !missingFolder) {
        // Refused before any file: the bytes are refused alike.
        QString encodeError;
        QVERIFY(encodeProject(state, &encodeError).isEmpty());
        QCOMPARE(encodeError, error);
    }

    // Hidden entries are listed too, so a temporary file with a leading dot would be noticed. With
    // a missing folder the list must be empty, which shows that the writer does not create the
    // folder.
    const QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, missingFolder ? QStringList() : QStringList{QStringLiteral("project.orvanthelix")});
    if (!missingFolder)
        QCOMPARE(readFile(path), previous);
}

ORVANTHELIX_TEST_MAIN(ProjectWriterTest)
#include "tst_project_writer.moc"
