/*
 * Turns a document into a PNG or JPEG on disk. The format and the JPEG background are checked
 * before anything is rendered; the rendered picture then becomes a plain RGBA copy, is laid on the
 * background colour for JPEG, and goes through a QSaveFile that touches the target only at commit.
 */
#include "document/RasterExport.h"

#include "foundation/ErrorText.h"
#include "foundation/SaveFileCommit.h"

#include "document/DocumentRenderer.h"
#include "document/PngCodec.h"

#include <QImageWriter>
#include <QObject>
#include <QPainter>
#include <QSaveFile>

namespace orvanthelix {
namespace {

// On Qt's scale of 0 to 100. PNG keeps the writer's default.
constexpr int jpegQuality = 95;

} // namespace

// Only the end of the name counts: "a.png.JPG" gives JPEG. The empty result for other names is a
// format that exportRasterImage refuses.
QByteArray rasterFormatOfName(const QString& path)
{
    const auto named = [&path](QLatin1StringView suffix) { return path.endsWith(suffix, Qt::CaseInsensitive); };
    if (named(QLatin1StringView(".png")))
        return QByteArrayLiteral("PNG");
    if (named(QLatin1StringView(".jpg")) || named(QLatin1StringView(".jpeg")))
        return QByteArrayLiteral("JPEG");
    return {};
}

bool exportRasterImage(const QString& path, const DocumentState& state, const QByteArray& format,
    const QColor& jpegBackground, QString* error)
{
    clearError(error);
    const QByteArray name = format.toLower();
    const bool jpeg = name == "jpeg" || name == "jpg";
    if (!jpeg && name != "png")
        return fail(error, QObject::tr("Für den Rasterexport werden PNG und JPEG unterstützt."));
    if (jpeg && (!jpegBackground.isValid() || jpegBackground.alpha() != 255))
        return fail(error, QObject::tr("Der JPEG-Hintergrund muss vollständig deckend sein."));

    const QImage rendered = renderDocument(state, error);
    if (rendered.isNull())
        return false;
    QImage image = plainRgbaCopy(rendered);
    if (image.isNull())
        return fail(error, QObject::tr("Nicht genügend Speicher für den Rasterexport."));

    if (jpeg) {
        QImage flattened(image.size(), QImage::Format_RGB32);
        if (flattened.isNull())
            return fail(error, QObject::tr("Nicht genügend Speicher für den JPEG-Export."));
        // A new QImage has uninitialised pixels, so the colour must be filled in before the
        // picture is blended over it.
        flattened.fill(jpegBackground);
        {
            // The inner scope ends the painter before the image it paints on is altered and
            // shared.
            QPainter painter(&flattened);
            painter.drawImage(0, 0, image);
        }
        clearImageResolution(flattened);
        image = flattened;
    }

    QSaveFile file(path);
    // Without a temporary file, open then fails instead of writing straight over the target.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        return fail(error,
            QObject::tr("Die Exportdatei kann nicht geöffnet werden: %1").arg(file.errorString()));
    }
    QImageWriter writer(&file, jpeg ? QByteArrayLiteral("JPEG") : QByteArrayLiteral("PNG"));
    if (jpeg)
        writer.setQuality(jpegQuality);
    const QString incomplete = QObject::tr("Der Rasterexport konnte nicht vollständig geschrieben werden: %1");
    if (!writer.write(image)) {
        file.cancelWriting();
        return fail(error, incomplete.arg(writer.errorString()));
    }
    // A block still buffered counts as part of the image, so it must be
    // written before the file is committed.
    if (!file.flush()) {
        // Read first, because cancelWriting puts its own text in place of the cause.
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(error, incomplete.arg(reason));
    }
    QString reason;
    if (!commitSaveFile(file, &reason))
        return fail(error, QObject::tr("Die Exportdatei konnte nicht atomisch gespeichert werden: %1").arg(reason));
    return true;
}

} // namespace orvanthelix
