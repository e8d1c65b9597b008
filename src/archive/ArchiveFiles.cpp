#include "archive/ArchiveFiles.h"

#include "foundation/BoundedFileRead.h"
#include "foundation/CompactJson.h"
#include "foundation/SaveFileCommit.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonDocument>
#include <QObject>
#include <QSaveFile>
#include <QUuid>

#include <optional>
#include <string_view>

#include <sys/stat.h>

namespace orvanthelix {

namespace {

char16_t codeUnit(QChar c) { return c.unicode(); }
char16_t codeUnit(QLatin1Char c) { return c.unicode(); }
char16_t codeUnit(char c) { return uchar(c); } // UTF-8: a byte of a longer sequence is no ASCII character

} // namespace

bool isValidEntryId(QAnyStringView id)
{
    // D a decimal digit, x a lower-case hexadecimal digit; listings check
    // every name, so this is no regular expression.
    static constexpr std::string_view shape = "DDDDDDDDTDDDDDDDDD-xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
    return id.visit([](auto text) {
        if (std::size_t(text.size()) != shape.size())
            return false;
        for (std::size_t i = 0; i < shape.size(); ++i) {
            const char16_t c = codeUnit(text[qsizetype(i)]);
            const bool digit = c >= u'0' && c <= u'9';
            const bool matches = shape[i] == 'D' ? digit
                : shape[i] == 'x'                 ? digit || (c >= u'a' && c <= u'f')
                                                  : c == char16_t(shape[i]);
            if (!matches)
                return false;
        }
        return true;
    });
}

QString newEntryId()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz")) + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString archiveFilePath(const QString& root, const QString& id, const QString& suffix)
{
    return QDir(root).filePath(id + suffix);
}

QString sidecarPath(const QString& root, const QString& id)
{
    return archiveFilePath(root, id, QStringLiteral(".library.json"));
}

bool isLinkFreePath(const QString& path)
{
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (true) {
        if (QFileInfo(current).isSymLink())
            return false;
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current)
            return true;
        current = parent;
    }
}

bool isLinkFreePathBelow(const QString& linkFreeFolder, const QFileInfo& path)
{
    if (path.isSymLink())
        return false;
    QString current = QDir::cleanPath(path.absolutePath());
    if (QDir::cleanPath(path.absoluteFilePath()) == linkFreeFolder)
        return true;
    while (current != linkFreeFolder) {
        const QFileInfo part(current);
        if (part.isSymLink())
            return false;
        const QString parent = part.absolutePath();
        if (parent == current)
            return true; // not below the folder after all: every part was tested
        current = parent;
    }
    return true;
}

bool isPlainFileSlot(const QString& path)
{
    const QFileInfo info(path);
    return !info.isSymLink() && (!info.exists() || info.isFile());
}

bool pathOccupied(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool isSafeArchiveRoot(const QString& root)
{
    const QFileInfo info(root);
    return info.isDir() && isLinkFreePath(root) && info.canonicalFilePath() == root;
}

bool openArchiveRoot(const QString& root, QString* error)
{
    const bool opened = isLinkFreePath(root) && QDir().mkpath(root) && isSafeArchiveRoot(root)
        && QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!opened && error)
        *error = QObject::tr("Das private Aufnahmearchiv kann nicht sicher geöffnet werden: %1")
                     .arg(root);
    return opened;
}

namespace {

// The object in a regular file that is no link itself, checked on the open
// file so nothing can swap it for a link between the check and the read.
// *fileSize, when given, receives the size of a regular file (also one too
// large to read), else -1.
std::optional<QJsonObject> readJsonObjectFile(const QFileInfo& info, qint64 maxBytes, qint64* fileSize = nullptr)
{
    const os::BoundedFileContents contents = os::readBoundedFile(info.filePath(), maxBytes, os::FinalLink::Refuse);
    if (fileSize)
        *fileSize = contents.fileSize;
    if (!contents.isRead())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(contents.data);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

QJsonObject readPrivateJsonObject(const QString& path, qint64 maxBytes)
{
    return isLinkFreePath(path) ? readJsonObjectFile(QFileInfo(path), maxBytes).value_or(QJsonObject())
                                : QJsonObject();
}

QJsonObject readPrivateJsonObjectBelow(
    const QString& linkFreeFolder, const QFileInfo& path, qint64 maxBytes, qint64* fileSize)
{
    if (fileSize)
        *fileSize = -1;
    if (!isLinkFreePathBelow(linkFreeFolder, path))
        return {};
    return readJsonObjectFile(path, maxBytes, fileSize).value_or(QJsonObject());
}

std::optional<QJsonObject> readPrivateJsonFileBelow(
    const QString& linkFreeFolder, const QFileInfo& path, qint64 maxBytes)
{
    if (!isLinkFreePathBelow(linkFreeFolder, path))
        return std::nullopt;
    return readJsonObjectFile(path, maxBytes);
}

bool writePrivateFile(const QString& path, const QByteArray& bytes)
{
    if (!isLinkFreePath(path) || !isPlainFileSlot(path))
        return false;
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    // An uncommitted save file is discarded, and the old file stays.
    return file.open(QIODevice::WriteOnly) && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && file.write(bytes) == bytes.size() && commitSaveFile(file);
}

bool writePrivateJsonObject(const QString& path, const QJsonObject& object)
{
    return writePrivateFile(path, compactJson(object));
}

bool isOpaqueImage(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) != 255)
                return false;
        }
    }
    return true;
}

QSize archivePictureSize(const QSize& size)
{
    return size.scaled(size.boundedTo(kArchivePictureBound), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QByteArray thumbnailPng(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const QSize size = archivePictureSize(picture.size());
    QImage scaled =
        size == picture.size() ? picture : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Most captures are opaque: without an alpha channel the PNG is smaller
    // and faster to encode.
    if (isOpaqueImage(scaled))
        scaled = scaled.convertToFormat(QImage::Format_RGB32);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Fast compression: thumbnails are written for every capture and read back
    // at once, so speed matters more than the last few bytes.
    writer.setQuality(80);
    return writer.write(scaled) ? png : QByteArray();
}

void replaceArchiveThumbnail(const QString& path, const QByteArray& png)
{
    if (!png.isEmpty() && writePrivateFile(path, png))
        return;
    if (isLinkFreePath(path) && isPlainFileSlot(path))
        QFile::remove(path);
}

// One stat call: QFileInfo would add a local-time conversion of the time,
// which costs more than the query itself when a view stamps every entry.
FileStamp fileStamp(const QString& path)
{
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {qint64(status.st_size), qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000};
}

bool copiedUnchanged(const QFile& source, qint64 copied, const FileStamp& before)
{
    return source.error() == QFileDevice::NoError && copied == before.size && isLinkFreePath(source.fileName())
        && fileStamp(source.fileName()) == before;
}

bool copyInChunks(QFileDevice& source, QFileDevice& target, qint64* copied)
{
    constexpr qint64 ChunkBytes = 1'048'576;
    qint64 total = 0;
    bool complete = true;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(ChunkBytes);
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
            complete = false;
            break;
        }
        total += chunk.size();
    }
    if (copied)
        *copied = total;
    return complete;
}

} // namespace orvanthelix
