#include "mainwindow/DocumentFileTasks.h"

#include "document/DocumentValidation.h"
#include "document/ImageBudget.h"
#include "document/ProjectReader.h"
#include "document/ProjectWriter.h"
#include "document/RasterExport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QUuid>

namespace orvanthelix {
namespace {

// What the reader reports, before any pixel is decoded.
bool withinImageLimits(QImageReader& reader, const QString& path)
{
    const QByteArray format = reader.format().toLower();
    const bool supported = format == "png" || format == "jpeg" || format == "jpg";
    return supported && fitsPixelBudget(reader.size()) && QFileInfo(path).size() <= maxImageBytes;
}

} // namespace

bool isVideoFileName(const QString& path)
{
    static const QStringList suffixes = {QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("webm"),
        QStringLiteral("mov"), QStringLiteral("avi"), QStringLiteral("m4v")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

bool isProjectFileName(const QString& path)
{
    return path.endsWith(QLatin1StringView(".orvanthelix"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1StringView(".pellumbra"), Qt::CaseInsensitive);
}

LoadResult readDocumentFile(const QString& path)
{
    LoadResult result;
    if (isProjectFileName(path)) {
        result.document = readProject(path, &result.error);
        return result;
    }

    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!withinImageLimits(reader, path)) {
        result.error = QCoreApplication::translate("orvanthelix::MainWindow",
            "Bild nicht lesbar oder zu groß. Das bisherige Bild bleibt erhalten.");
        return result;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        result.error = QCoreApplication::translate("orvanthelix::MainWindow", "Bild nicht lesbar. Das bisherige Bild bleibt erhalten.");
        return result;
    }
    ensureUnitPixelRatio(image);

    DocumentState state;
    state.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    state.baseImage = std::move(image);
    if (validateDocumentState(state, &result.error))
        result.document = std::move(state);
    return result;
}

QImage readInsertImage(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!withinImageLimits(reader, path))
        return {};
    return reader.read();
}

WriteResult writeProjectFile(const QString& path, const DocumentState& state)
{
    WriteResult result;
    result.ok = writeProject(path, state, &result.error);
    return result;
}

WriteResult exportImageFile(const QString& path, const DocumentState& state, const QByteArray& format)
{
    WriteResult result;
    result.ok = exportRasterImage(path, state, format, Qt::white, &result.error);
    return result;
}

} // namespace orvanthelix
