// The smoke test's check of the editor: what it finds wrong, and that a
// failure ends with status 1 and one German line on standard error.

#include "support/TestMain.h"

#include "mainwindow/MainWindowFixture.h"
#include "program/SmokeTest.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

DocumentState pictureOf(QSize size)
{
    DocumentState state;
    state.id = QStringLiteral("smoke");
    state.baseImage = QImage(size, QImage::Format_ARGB32);
    state.baseImage.fill(QColor(30, 90, 160));
    return state;
}

// What a stream received, read back from its start.
QByteArray contentsOf(std::FILE* stream)
{
    std::rewind(stream);
    QByteArray bytes;
    char buffer[512];
    while (const size_t read = std::fread(buffer, 1, sizeof buffer, stream))
        bytes.append(buffer, qsizetype(read));
    return bytes;
}

// Prepares the folder the check writes into; returns the folder to use.
using FolderSetup = std::function<QString(const QString& folder)>;

} // namespace

Q_DECLARE_METATYPE(FolderSetup)

class SmokeTestTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checkNamesWhatFailed_data();
    void checkNamesWhatFailed();
    void aFailureEndsWithOneLineOnStandardError();
    void aPassEndsQuietly();
};

void SmokeTestTest::checkNamesWhatFailed_data()
{
    QTest::addColumn<DocumentState>("state");
    QTest::addColumn<bool>("grabbed");
    QTest::addColumn<FolderSetup>("setup");
    QTest::addColumn<QString>("failure"); // the start of the line; empty: passes
    const DocumentState testImage = pictureOf(QSize(800, 500));
    const FolderSetup asItIs = [](const QString& folder) { return folder; };

    QTest::newRow("passes") << testImage << true << asItIs << QString();
    QTest::newRow("no base image") << DocumentState() << true << asItIs
                                   << QStringLiteral("Smoke-Test: Der Editor zeigt kein Bild.");
    QTest::newRow("wrong size") << pictureOf(QSize(640, 480)) << true << asItIs
                                << QStringLiteral("Smoke-Test: Das Bild ist 640 × 480 Pixel groß statt 800 × 500.");
    QTest::newRow("window not grabbed") << testImage << false << asItIs
                                        << QStringLiteral("Smoke-Test: Das Editorfenster ließ sich nicht abbilden.");
    QTest::newRow("project not written")
        << testImage << true << FolderSetup([](const QString& folder) { return folder + QStringLiteral("/gone"); })
        << QStringLiteral("Smoke-Test: Das Projekt konnte nicht geschrieben werden: ");
    // A folder where the exported file would go: the project round trip
    // works, the export fails.
    QTest::newRow("failing export")
        << testImage << true << FolderSetup([](const QString& folder) {
               QDir(folder).mkdir(QStringLiteral("check.png"));
               return folder;
           })
        << QStringLiteral("Smoke-Test: Der PNG-Export ist fehlgeschlagen: ");
}

void SmokeTestTest::checkNamesWhatFailed()
{
    QFETCH(DocumentState, state);
    QFETCH(bool, grabbed);
    QFETCH(FolderSetup, setup);
    QFETCH(QString, failure);
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString found = smokeTestFailure(state, grabbed, setup(dir.path()));
    if (failure.isEmpty()) {
        QCOMPARE(found, QString());
        QCOMPARE(QImage(dir.filePath(QStringLiteral("check.png"))).size(), QSize(800, 500));
    } else {
        QVERIFY2(found.startsWith(failure), qPrintable(found));
        // An error text follows the rows that name one.
        QCOMPARE(found.size() > failure.size(), failure.endsWith(QLatin1String(": ")));
    }
}

void SmokeTestTest::aFailureEndsWithOneLineOnStandardError()
{
    WindowFixture fixture; // shows no image
    std::FILE* errors = std::tmpfile();
    QVERIFY(errors);
    QCOMPARE(runSmokeTest(*fixture.window, errors), 1);
    QCOMPARE(contentsOf(errors), QByteArray("Smoke-Test: Der Editor zeigt kein Bild.\n"));
    std::fclose(errors);
}

void SmokeTestTest::aPassEndsQuietly()
{
    WindowFixture fixture;
    fixture.window->showTestCard();
    std::FILE* errors = std::tmpfile();
    QVERIFY(errors);
    QCOMPARE(runSmokeTest(*fixture.window, errors), 0);
    QCOMPARE(contentsOf(errors), QByteArray());
    std::fclose(errors);
}

ORVANTHELIX_TEST_MAIN(SmokeTestTest)
#include "tst_smoke_test.moc"
