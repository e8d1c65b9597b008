/*
 * Checks a running editor from end to end: the test image is present, the window can be drawn, and
 * the document survives being saved, read back and exported. The checks run in that order and the
 * first failure ends them with a message, while an empty text means success. The runner supplies a
 * temporary folder and turns the result into an exit code with one line of output.
 */
#include "program/SmokeTest.h"

#include "document/ProjectReader.h"
#include "document/ProjectWriter.h"
#include "document/RasterExport.h"
#include "mainwindow/MainWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

namespace orvanthelix {
namespace {

// The size is also written out in the failure messages, so both must change together.
constexpr QSize kTestImageSize(800, 500);

} // namespace

QString smokeTestFailure(const DocumentState& state, bool windowGrabbed, const QString& folder)
{
    if (state.baseImage.isNull())
        return QCoreApplication::translate("SmokeTest", "Smoke-Test: Der Editor zeigt kein Bild.");
    if (state.baseImage.size() != kTestImageSize) {
        return QCoreApplication::translate(
            "SmokeTest", "Smoke-Test: Das Bild ist %1 × %2 Pixel groß statt 800 × 500.")
            .arg(state.baseImage.width())
            .arg(state.baseImage.height());
    }
    if (!windowGrabbed)
        return QCoreApplication::translate("SmokeTest", "Smoke-Test: Das Editorfenster ließ sich nicht abbilden.");

    const QDir dir(folder);
    const QString projectPath = dir.filePath(QStringLiteral("check.orvanthelix"));
    const QString exportPath = dir.filePath(QStringLiteral("check.png"));
    QString error;
    if (!writeProject(projectPath, state, &error))
        return QCoreApplication::translate(
            "SmokeTest", "Smoke-Test: Das Projekt konnte nicht geschrieben werden: %1").arg(error);
    const std::optional<DocumentState> readBack = readProject(projectPath, &error);
    if (!readBack)
        return QCoreApplication::translate(
            "SmokeTest", "Smoke-Test: Das Projekt konnte nicht gelesen werden: %1").arg(error);
    // Exports the document that was read back, not the original, so data lost in the project file
    // can show up here.
    if (!exportRasterImage(exportPath, *readBack, "PNG", Qt::white, &error))
        return QCoreApplication::translate("SmokeTest", "Smoke-Test: Der PNG-Export ist fehlgeschlagen: %1").arg(error);
    // A PNG that cannot be loaded gives a null image of size 0 × 0, so this also catches an
    // unreadable file.
    if (QImage(exportPath).size() != kTestImageSize)
        return QCoreApplication::translate(
            "SmokeTest", "Smoke-Test: Das exportierte Bild ist nicht 800 × 500 Pixel groß.");
    return QString();
}

int runSmokeTest(MainWindow& window, std::FILE* errors)
{
    // Removes itself and the written files when the function returns.
    const QTemporaryDir folder;
    const QString failure = folder.isValid()
        ? smokeTestFailure(window.document().state(), !window.grab().isNull(), folder.path())
        : QCoreApplication::translate("SmokeTest", "Smoke-Test: Der temporäre Ordner konnte nicht angelegt werden.");
    if (failure.isEmpty())
        return 0;
    // One line, even when an error text brought line breaks of its own.
    const QString line = failure.simplified();
    std::fputs(qUtf8Printable(line + QLatin1Char('\n')), errors);
    std::fflush(errors);
    return 1;
}

} // namespace orvanthelix
