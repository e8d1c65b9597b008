/*
 * Makes one picture for an archive entry, trying the stored thumbnail first and, if that is small,
 * a rendering of the project or a frame of the video. The load holds one mutex throughout and
 * hands a single stop test down to the slower helpers. A helper that fails returns a null image,
 * and the load then falls back to the thumbnail.
 */
#include "archive/views/ArchivePreviewLoader.h"

#include "archive/ArchiveFiles.h"
#include "archive/ArchivePreviewGate.h"
#include "archive/ArchiveVideoEntry.h"
#include "archive/views/ArchiveVideoFrame.h"
#include "document/DocumentRenderer.h"
#include "document/PngCodec.h"
#include "document/ProjectReader.h"
#include "foundation/BoundedFileRead.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

namespace orvanthelix {
namespace {

// A thumbnail larger than this is shown as it is; a smaller one is replaced
// when a better picture can be made.
constexpr QSize kSmallThumbnail(240, 160);

// Cards paint their pictures many times: opaque pixels without alpha draw
// fastest (and let the card skip the ground behind them), others premultiplied.
QImage forPainting(QImage picture)
{
    if (picture.isNull())
        return picture;
    const QImage::Format format =
        isOpaqueImage(picture) ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    // The rvalue call lets Qt convert in place where it can, without a second copy of the pixels.
    return picture.format() == format ? picture : std::move(picture).convertToFormat(format);
}

QImage readThumbnail(const QString& path)
{
    if (!isSafePreviewPath(path))
        return {};
    const os::BoundedFileContents file = os::readBoundedFile(path, kMaxPreviewPngBytes, os::FinalLink::Refuse);
    return file.isRead() ? decodePreviewPng(file.data) : QImage();
}

QImage renderProject(const QString& path, const std::function<bool()>& stopRequested)
{
    const QFileInfo info(path);
    // isFile() is also true for a link to a file, hence the separate link test.
    if (info.isSymLink() || !info.isFile() || info.size() > kMaxPreviewProjectBytes)
        return {};
    const std::optional<DocumentState> state = readProject(path);
    // Rendering a large document takes a while; a removal should not wait for it.
    if (!state || stopRequested())
        return {};
    const QImage rendering = renderDocument(*state);
    if (rendering.isNull())
        return {};
    // The target size is already final, so scaling must not work out the aspect ratio again.
    const QSize size = archivePictureSize(rendering.size());
    return size == rendering.size() ? rendering
                                    : rendering.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage videoFrame(const CaptureArchiveEntry& entry, const std::function<bool()>& stopRequested)
{
    double seekSeconds = 0;
    // An entry without a project is read from second 0. If there is one but its start cannot be
    // read, no frame is made at all, rather than the one at 0.
    if (!entry.projectPath.isEmpty()) {
        if (!isSafePreviewPath(entry.projectPath))
            return {};
        const os::BoundedFileContents edit =
            os::readBoundedFile(entry.projectPath, MaxVideoProjectBytes, os::FinalLink::Refuse);
        if (!edit.isRead())
            return {};
        const std::optional<double> start = previewSeekSeconds(edit.data);
        if (!start)
            return {};
        seekSeconds = *start;
    }
    return extractVideoFrame(entry.mediaPath, seekSeconds, stopRequested);
}

} // namespace

bool isSafePreviewPath(const QString& path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path) && isLinkFreePath(path);
}

QImage decodePreviewPng(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > kMaxPreviewPngBytes)
        return {};
    // The header is checked before decoding, because a PNG of few bytes can announce a very large
    // picture.
    const QSize size = pngHeaderSize(data);
    if (!size.isValid() || size.width() > kArchivePictureBound.width()
        || size.height() > kArchivePictureBound.height())
        return {};
    // Four bytes for each pixel of the largest picture allowed, multiplied as qint64 to avoid int
    // overflow.
    const qint64 byteLimit = 4 * qint64(kArchivePictureBound.width()) * kArchivePictureBound.height();
    return forPainting(decodeAnnotationImagePng(data, byteLimit));
}

QImage loadArchivePreview(const CaptureArchiveEntry& entry, bool* stopped)
{
    const QMutexLocker gate(&previewMutex);
    if (stopped)
        *stopped = false;
    // This test also records: a true answer sets *stopped. Call it only where true ends the work,
    // or a finished picture would be reported as cut short.
    const std::function<bool()> stopRequested = [stopped] {
        if (!previewStopRequested)
            return false;
        if (stopped)
            *stopped = true;
        return true;
    };
    if (stopRequested())
        return {};

    const QImage thumbnail = readThumbnail(entry.thumbnailPath);
    // One side over the limit is enough: 300 x 100 is returned at once, while exactly 240 x 160
    // goes on. The stop test comes last, so a large thumbnail is never marked as stopped. A null
    // thumbnail has size 0 x 0 and goes on as well.
    if (thumbnail.width() > kSmallThumbnail.width() || thumbnail.height() > kSmallThumbnail.height()
        || stopRequested())
        return thumbnail;

    QImage better;
    if (entry.kind == CaptureArchiveEntryKind::Image && isSafePreviewPath(entry.filePath))
        better = renderProject(entry.filePath, stopRequested);
    else if (entry.kind == CaptureArchiveEntryKind::Video && isSafePreviewPath(entry.mediaPath)
        && QFileInfo(entry.mediaPath).isFile())
        better = videoFrame(entry, stopRequested);
    // When renderProject stops early, better is null and the thumbnail is returned with *stopped
    // set.
    return better.isNull() ? thumbnail : forPainting(std::move(better));
}

} // namespace orvanthelix
