#include "ProjectFixtures.h"

#include "document/Dimension.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

namespace orvanthelix::test {
namespace {

Annotation object(const QString& id, int kind, QRectF bounds)
{
    Annotation annotation;
    annotation.id = id;
    annotation.kind = kind;
    annotation.bounds = bounds;
    return annotation;
}

la_ssize_t appendToArray(archive*, void* client, const void* buffer, size_t length)
{
    static_cast<QByteArray*>(client)->append(static_cast<const char*>(buffer), qsizetype(length));
    return la_ssize_t(length);
}

quint32 le32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 le16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

} // namespace

QImage patternImage(QSize size, int seed)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Flat areas and stripes, like windows and text lines.
            const bool stripe = ((y / 12) % 3 == 0) && ((x / 7 + seed) % 5 != 0);
            const int band = (x / 97 + y / 61 + seed) % 6;
            row[x] = stripe ? qRgba(20, 20, 30, 255) : qRgba(40 * band, 255 - 30 * band, 128 + seed % 100, 128 + 20 * band);
        }
    }
    return image;
}

QImage noiseImage(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y)
        random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), size.width());
    return image;
}

DocumentState everyKindDocument(QSize baseSize, QSize objectImageSize)
{
    DocumentState state;
    state.id = QStringLiteral("9b2f4c1e-5d6a-4e3b-8f7c-1a2b3c4d5e6f");
    state.baseImage = patternImage(baseSize, 1);
    state.crop = QRect(4, 3, baseSize.width() - 10, baseSize.height() - 6);

    Annotation arrow = object(QStringLiteral("arrow"), AnnotationArrow, QRectF(2, 2, 30, 20));
    arrow.points = {QPointF(2, 2), QPointF(30.5, 20.25), QPointF(10, 18)};
    arrow.curvedArrow = true;
    arrow.doubleHeaded = true;
    arrow.arrowHeadStyle = ArrowHeadStealth;
    arrow.stroke = QColor(0x12, 0x34, 0x56, 0x78);
    arrow.strokeWidth = 2.25;

    Annotation line = object(QStringLiteral("line"), AnnotationLine, QRectF(1, 1, 20, 10));
    line.points = {QPointF(1, 1), QPointF(21, 11)};
    line.rotationDegrees = 359.5;

    Annotation firstImage = object(QStringLiteral("image-a"), AnnotationImage, QRectF(5, 5, 12, 9));
    firstImage.image = noiseImage(objectImageSize, 7);
    firstImage.opacity = 0.75;

    Annotation rectangle = object(QStringLiteral("rectangle"), AnnotationRectangle, QRectF(3.5, 4, 15, 10));
    rectangle.shapeAppearance = ShapeOutlineAndFill;
    rectangle.fill = QColor(0, 255, 0, 64);
    rectangle.sequenceValue = 3;

    Annotation ellipse = object(QStringLiteral("ellipse"), AnnotationEllipse, QRectF(-20, -10, 15, 12));
    ellipse.canvasOverlay = true;
    ellipse.arrowHeadStyle = ArrowHeadOpen;

    Annotation text = object(QStringLiteral("text"), AnnotationText, QRectF(8, 8, 40, 20));
    text.text = QStringLiteral("Größe „Ä“\nzweite Zeile");
    text.fontFamily = QStringLiteral("DejaVu Sans");
    text.fontSize = 18.5;
    text.textAlignment = Qt::AlignHCenter;
    text.lineHeight = 120;
    text.bold = text.italic = text.underline = text.strikeOut = true;

    Annotation highlight = object(QStringLiteral("highlight"), AnnotationHighlight, QRectF(0, 20, 30, 5));
    highlight.points = {QPointF(0, 20), QPointF(15, 22), QPointF(30, 21)};
    highlight.fill = QColor(255, 230, 0, 128);

    Annotation redaction = object(QStringLiteral("redaction"), AnnotationRedaction, QRectF(40, 30, 10, 5));
    redaction.fill = QColor(0, 0, 0);

    Annotation pixelate = object(QStringLiteral("pixelate"), AnnotationPixelate, QRectF(10, 30, 20, 10));
    pixelate.blockSize = 8;

    Annotation step = object(QStringLiteral("step"), AnnotationStep, QRectF(50, 5, 10, 10));
    step.sequenceValue = 7;
    step.stepAppearance = StepRaised;

    Annotation secondImage = object(QStringLiteral("image-b"), AnnotationImage, QRectF(20, 20, 6, 4));
    secondImage.image = patternImage(QSize(6, 4), 3);

    Annotation blur = object(QStringLiteral("blur"), AnnotationBlur, QRectF(0, 0, 8, 8));
    blur.blockSize = 5;
    Annotation smooth = object(QStringLiteral("blur-smooth"), AnnotationBlurSmooth, QRectF(8, 0, 8, 8));
    smooth.blockSize = 20;
    Annotation spotlight = object(QStringLiteral("spotlight"), AnnotationSpotlight, QRectF(12, 12, 20, 12));
    spotlight.opacity = 0.6;

    Annotation reference = object(QStringLiteral("dimension"), AnnotationDimension, QRectF());
    reference.points = {QPointF(5, 40), QPointF(45, 40), QPointF(25, 44)};
    reference.input = QStringLiteral("2,24 m");
    reference.dimensionStyle = DimensionMechanical;
    reference.shortWitnessLines = true;
    reference.labelBackgroundEnabled = true;
    reference.labelBackgroundColor = QColor(250, 250, 240, 200);
    reference.labelFraction = 0.25;
    Annotation measured = object(QStringLiteral("dimension-2"), AnnotationDimension, QRectF());
    measured.points = {QPointF(55, 5), QPointF(55, 35), QPointF(60, 20)};
    measured.vertical = true;

    state.annotations = {arrow, line, firstImage, rectangle, ellipse, text, highlight, redaction, pixelate, step,
        secondImage, blur, smooth, spotlight, reference, measured};
    setReferenceMeasure(state, reference);
    for (Annotation& annotation : state.annotations) {
        if (annotation.kind == AnnotationDimension)
            updateDimensionLabel(annotation, state);
    }

    BackgroundStyle& background = state.background;
    background.enabled = true;
    background.kind = BackgroundImage;
    background.image = patternImage(QSize(20, 10), 5);
    background.color = QColor(1, 2, 3);
    background.color2 = QColor(250, 128, 0, 10);
    background.padding = 10;
    background.inset = 2;
    background.shadow = 50;
    background.radius = 8;
    background.alignment = Qt::AlignLeft | Qt::AlignTop;
    background.offsetX = -5;
    background.offsetY = 7;
    background.aspectRatio = QSize(16, 9);
    return state;
}

DocumentState plainDocument(QSize baseSize)
{
    DocumentState state;
    state.id = QStringLiteral("plain");
    state.baseImage = patternImage(baseSize, 2);
    return state;
}

QByteArray zipBytes(const QList<ZipMember>& members, const char* options, const char* passphrase)
{
    // libarchive refuses an empty name as a fatal error, after which it
    // cannot free its output buffer any more.
    if (std::any_of(members.cbegin(), members.cend(), [](const ZipMember& member) { return member.name.isEmpty(); }))
        return {};
    QByteArray bytes;
    const std::unique_ptr<archive, decltype(&archive_write_free)> zip(archive_write_new(), archive_write_free);
    if (archive_write_set_format_zip(zip.get()) != ARCHIVE_OK
        || archive_write_set_options(zip.get(), options) != ARCHIVE_OK
        || (passphrase && archive_write_set_passphrase(zip.get(), passphrase) != ARCHIVE_OK)
        || archive_write_set_bytes_in_last_block(zip.get(), 1) != ARCHIVE_OK
        || archive_write_open(zip.get(), &bytes, nullptr, appendToArray, nullptr) != ARCHIVE_OK)
        return {};
    for (const ZipMember& member : members) {
        const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), member.name.toUtf8().constData());
        archive_entry_set_perm(entry.get(), 0600);
        if (member.type == ZipMember::Symlink) {
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink(entry.get(), member.bytes.constData());
        } else {
            archive_entry_set_filetype(entry.get(), member.type == ZipMember::Directory ? AE_IFDIR : AE_IFREG);
            archive_entry_set_size(entry.get(), member.type == ZipMember::Directory ? 0 : member.bytes.size());
        }
        if (archive_write_header(zip.get(), entry.get()) != ARCHIVE_OK)
            return {};
        if (member.type == ZipMember::Regular && !member.bytes.isEmpty()
            && archive_write_data(zip.get(), member.bytes.constData(), size_t(member.bytes.size())) != member.bytes.size())
            return {};
    }
    if (archive_write_close(zip.get()) != ARCHIVE_OK)
        return {};
    return bytes;
}

QList<ZipMember> zipMembers(const QByteArray& bytes)
{
    const std::unique_ptr<archive, decltype(&archive_read_free)> zip(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(zip.get());
    if (archive_read_open_memory(zip.get(), bytes.constData(), size_t(bytes.size())) != ARCHIVE_OK)
        return {};
    QList<ZipMember> members;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(zip.get(), &entry)) == ARCHIVE_OK) {
        ZipMember member;
        member.name = QString::fromUtf8(archive_entry_pathname_utf8(entry));
        char block[16384];
        la_ssize_t count = 0;
        while ((count = archive_read_data(zip.get(), block, sizeof block)) > 0)
            member.bytes.append(block, qsizetype(count));
        if (count < 0)
            return {};
        members.append(member);
    }
    return status == ARCHIVE_EOF ? members : QList<ZipMember>();
}

QByteArray zipMember(const QByteArray& zip, const QString& name)
{
    for (const ZipMember& member : zipMembers(zip)) {
        if (member.name == name)
            return member.bytes;
    }
    return {};
}

std::optional<ZipRecord> zipRecord(const QByteArray& zip, const QString& name)
{
    // The end of central directory record, without a comment, closes the file.
    const qsizetype end = zip.size() - 22;
    if (end < 0 || le32(zip, end) != 0x06054b50)
        return std::nullopt;
    const int entries = le16(zip, end + 10);
    qsizetype central = le32(zip, end + 16);
    for (int index = 0; index < entries && central + 46 <= zip.size(); ++index) {
        if (le32(zip, central) != 0x02014b50)
            return std::nullopt;
        const int nameLength = le16(zip, central + 28);
        const int extraLength = le16(zip, central + 30);
        const int commentLength = le16(zip, central + 32);
        if (zip.mid(central + 46, nameLength) == name.toUtf8()) {
            ZipRecord record;
            record.centralHeader = central;
            record.localHeader = le32(zip, central + 42);
            record.storedSize = le32(zip, central + 20);
            const qsizetype local = record.localHeader;
            record.data = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
            if (le16(zip, local + 6) & 0x8) {
                record.descriptor = record.data + record.storedSize;
                if (le32(zip, record.descriptor) == 0x08074b50)
                    record.descriptor += 4;
            }
            return record;
        }
        central += 46 + nameLength + extraLength + commentLength;
    }
    return std::nullopt;
}

bool patchDeclaredSize(QByteArray& zip, const QString& name, quint32 size)
{
    const std::optional<ZipRecord> record = zipRecord(zip, name);
    if (!record)
        return false;
    qToLittleEndian(size, zip.data() + record->centralHeader + 24);
    qToLittleEndian(size, zip.data() + record->localHeader + 22);
    if (record->descriptor >= 0)
        qToLittleEndian(size, zip.data() + record->descriptor + 8);
    return true;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace orvanthelix::test
