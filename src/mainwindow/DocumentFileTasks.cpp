/*
 * Turns paths into documents and documents into files, with failures reported in the returned
 * record. The file name alone picks the reader: projects go to readProject, while a picture is
 * decoded, wrapped in a new DocumentState and validated. Calls share nothing but a constant suffix
 * list, so they can run side by side.
 */
#include "mainwindow/DocumentFileTasks.h"

#include "document/DocumentValidation.h"
#include "document/PictureFile.h"
#include "document/ProjectReader.h"
#include "document/ProjectWriter.h"
#include "document/RasterExport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUuid>

namespace orvanthelix {

bool isVideoFileName(const QString& path)
{
    // Suffixes are held without the dot, as QFileInfo::suffix returns the part after the last one:
    // "clip.old.MP4" gives "mp4". The file need not exist.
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

    PictureFile picture = readPictureFile(path);
    // Without a default case, compilers can warn when a new status is not handled here.
    switch (picture.status) {
    case PictureFile::Status::Read:
        break;
    case PictureFile::Status::NotRegularFile:
        result.error = notRegularFileMessage();
        return result;
    case PictureFile::Status::Unreadable:
    case PictureFile::Status::Refused:
        // The context is part of the translation lookup; with another one the German source text
        // would appear untranslated.
        result.error = QCoreApplication::translate("orvanthelix::MainWindow",
            "Bild nicht lesbar oder zu groß. Das bisherige Bild bleibt erhalten.");
        return result;
    case PictureFile::Status::Undecodable:
        result.error = QCoreApplication::translate("orvanthelix::MainWindow", "Bild nicht lesbar. Das bisherige Bild bleibt erhalten.");
        return result;
    }

    DocumentState state;
    state.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    state.baseImage = std::move(picture.image);
    // The document is set only after validation passed; otherwise it stays absent and the error
    // says why.
    if (validateDocumentState(state, &result.error))
        result.document = std::move(state);
    return result;
}

// Hands back the status unchanged, so the caller words the message, unlike readDocumentFile.
PictureFile readInsertImage(const QString& path)
{
    return readPictureFile(path);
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
