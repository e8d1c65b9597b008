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

// Runs one of the unzip package's programs on the file; empty output on failure.
QString runZipTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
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
    if (value.isString()) {
        strings->append(value.toString());
    } else if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            collectStrings(element, strings);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            collectStrings(it.value(), strings);
    }
}

// Large members, so that the writer hands each of them to the file in
// several blocks and a write error surfaces at the member it hits.
DocumentState largeMembersDocument()
{
    DocumentState state = everyKindDocument(QSize(300, 200), QSize(256, 256));
    state.baseImage = noiseImage(QSize(300, 200), 11);
    return state;
}

} // namespace

Q_DECLARE_METATYPE(StateEdit)

class ProjectWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void fileLayout();
    void defaultsAreLeftOut();
    void failedWriteKeepsPreviousFile_data();
    void failedWriteKeepsPreviousFile();

private:
    QTemporaryDir m_dir;
};

void ProjectWriterTest::roundTrip_data()
{
    QTest::addColumn<StateEdit>("edit");
    QTest::newRow("every kind, crop, background image, scale") << StateEdit([](DocumentState&) {});
    QTest::newRow("plain picture") << StateEdit([](DocumentState& state) { state = plainDocument(); });
    QTest::newRow("sRGB picture") << StateEdit([](DocumentState& state) {
        state.baseImage.setColorSpace(QColorSpace(QColorSpace::SRgb));
    });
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

    QCOMPARE(read->annotations.size(), state.annotations.size());
    for (qsizetype index = 0; index < state.annotations.size(); ++index)
        QVERIFY2(read->annotations[index] == state.annotations[index], qPrintable(state.annotations[index].id));
    QCOMPARE(read->baseImage, state.baseImage);
    QCOMPARE(read->baseImage.colorSpace(), state.baseImage.colorSpace());
    QVERIFY(read->background == state.background);
    QCOMPARE(read->crop, state.crop);
    QVERIFY(read->dimensionScale == state.dimensionScale);
    QVERIFY(*read == state);
}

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
    for (const QString& line : listing.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('-')))
            continue;
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        QCOMPARE(fields.first(), QStringLiteral("-rw-------"));
        QCOMPARE(fields.at(5), QStringLiteral("stor"));
        names.append(fields.last());
    }
    const QStringList expected{QStringLiteral("document.json"), QStringLiteral("raster/original.png"),
        QStringLiteral("raster/background.png"), QStringLiteral("raster/objects/10.png"),
        QStringLiteral("raster/objects/2.png")};
    QCOMPARE(names, expected);
    QVERIFY(runZipTool(QStringLiteral("unzip"), {QStringLiteral("-l"), path}, &exitCode).contains(QStringLiteral("5 files")));
    QCOMPARE(exitCode, 0);
    runZipTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), path}, &exitCode);
    QCOMPARE(exitCode, 0);
    // Nothing follows the end of the central directory.
    QCOMPARE(file.mid(file.size() - 22, 4), QByteArray("PK\x05\x06"));

    // Compact JSON with sorted keys: Qt's writer gives back the same bytes.
    const QByteArray json = zipMember(file, QStringLiteral("document.json"));
    const QJsonDocument document = QJsonDocument::fromJson(json);
    QVERIFY(document.isObject());
    QCOMPARE(document.toJson(QJsonDocument::Compact), json);
    QVERIFY(json.startsWith("{\"annotations\":[{\"arrowHeadStyle\":\"stealth\",\"blockSize\":12,\"bold\":false,"
                            "\"bounds\":{\"height\":20,\"width\":30,\"x\":2,\"y\":2},\"curvedArrow\":true,"));

    QStringList strings;
    collectStrings(document.object(), &strings);
    const QRegularExpression colour(QStringLiteral("^#[0-9a-f]{8}$"));
    const qsizetype colours = std::count_if(strings.cbegin(), strings.cend(),
        [](const QString& text) { return text.startsWith(QLatin1Char('#')); });
    QCOMPARE(qsizetype(std::count_if(strings.cbegin(), strings.cend(),
                 [&](const QString& text) { return colour.match(text).hasMatch(); })),
        colours);
    QVERIFY(colours > 30);
    QVERIFY(json.contains("\"stroke\":\"#12345678\""));

    const QJsonObject root = document.object();
    const QByteArray original = zipMember(file, QStringLiteral("raster/original.png"));
    QCOMPARE(root.value(QStringLiteral("baseImage")).toObject().value(QStringLiteral("sha256")).toString(),
        sha256Hex(original));
    QCOMPARE(sha256Hex(original).size(), 64);
    const QJsonArray annotations = root.value(QStringLiteral("annotations")).toArray();
    QCOMPARE(annotations.at(10).toObject().value(QStringLiteral("image")).toObject().value(QStringLiteral("sha256")).toString(),
        sha256Hex(zipMember(file, QStringLiteral("raster/objects/10.png"))));
}

void ProjectWriterTest::defaultsAreLeftOut()
{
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
    QCOMPARE(root.value(QStringLiteral("baseImage")).toObject().value(QStringLiteral("colorSpace")).toString(),
        QStringLiteral("unknown"));
    QCOMPARE(zipMembers(file).size(), 2);
}

void ProjectWriterTest::failedWriteKeepsPreviousFile_data()
{
    QTest::addColumn<StateEdit>("edit");
    QTest::addColumn<QString>("member"); // the write fails inside this member ("" for no size limit)
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("missingFolder");

    const QString incomplete = QStringLiteral(
        "Das Projektarchiv konnte nicht vollständig geschrieben werden. Die bisherige Datei bleibt erhalten.");
    QTest::newRow("invalid state") << StateEdit([](DocumentState& state) { state.id.clear(); }) << QString()
                                   << QStringLiteral("Ungültige Dokumentkennung.") << false;
    QTest::newRow("scale without dimensions") << StateEdit([](DocumentState& state) {
        state.annotations.removeLast();
        state.annotations.removeLast();
    }) << QString() << QStringLiteral("Der Maßstab der Bemaßung ist ungültig.") << false;
    QTest::newRow("description over 8 MiB") << StateEdit([](DocumentState& state) {
        for (Annotation& object : state.annotations) {
            if (object.kind == AnnotationText)
                object.text = QString(100'000, QLatin1Char('x'));
        }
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
    QTest::newRow("write error in the central directory")
        << StateEdit([](DocumentState&) {}) << QStringLiteral("end")
        << QStringLiteral("Das Projektarchiv konnte nicht abgeschlossen werden.") << false;
}

void ProjectWriterTest::failedWriteKeepsPreviousFile()
{
    QFETCH(StateEdit, edit);
    QFETCH(QString, member);
    QFETCH(QString, message);
    QFETCH(bool, missingFolder);

    DocumentState state = largeMembersDocument();
    edit(state);

    // Where the member's data lies in a complete file decides the size limit.
    rlim_t limit = RLIM_INFINITY;
    if (!member.isEmpty()) {
        const QString probe = m_dir.filePath(QStringLiteral("probe.orvanthelix"));
        QVERIFY(writeProject(probe, state));
        const QByteArray complete = readFile(probe);
        QVERIFY(QFile::remove(probe));
        if (member == QLatin1String("end")) {
            limit = rlim_t(complete.size() - 10);
        } else {
            const std::optional<ZipRecord> record = zipRecord(complete, member);
            QVERIFY(record);
            QVERIFY(record->storedSize > 3 * 65'536);
            limit = rlim_t(record->data + 100);
        }
    }

    QTemporaryDir folder(m_dir.filePath(QStringLiteral("target-XXXXXX")));
    const QString path = missingFolder ? folder.filePath(QStringLiteral("missing/project.orvanthelix"))
                                       : folder.filePath(QStringLiteral("project.orvanthelix"));
    const QByteArray previous("previous project bytes");
    if (!missingFolder)
        QVERIFY(writeFile(path, previous));

    QString error = QStringLiteral("stale");
    bool written = true;
    {
        FileSizeLimit fileSizeLimit(limit);
        written = writeProject(path, state, &error);
    }
    QVERIFY(!written);
    QVERIFY2(error.startsWith(message), qPrintable(error));
    if (missingFolder)
        QVERIFY(error.size() > message.size());
    if (!member.isEmpty()) // the size limit: the system's own reason, not an unknown error
        QVERIFY2(error.endsWith(QStringLiteral(" (%1)").arg(qt_error_string(EFBIG))), qPrintable(error));
    if (member.isEmpty() && !missingFolder) {
        // Refused before any file: the bytes are refused alike.
        QString encodeError;
        QVERIFY(encodeProject(state, &encodeError).isEmpty());
        QCOMPARE(encodeError, error);
    }

    const QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, missingFolder ? QStringList() : QStringList{QStringLiteral("project.orvanthelix")});
    if (!missingFolder)
        QCOMPARE(readFile(path), previous);
}

ORVANTHELIX_TEST_MAIN(ProjectWriterTest)
#include "tst_project_writer.moc"
