/*
 * Pins down how video overlays are validated, faded, drawn and stored as JSON, and the exact
 * German message that goes with each refusal. The table-driven tests start from a known good list
 * or JSON object, let each row apply one change, and compare both the boolean result and the whole
 * error text. Error strings often start as "stale", so a success that leaves old text behind fails
 * too. The render tests sample single pixels at chosen times, and the JSON tests go out through
 * the writer and back through the reader. The PNG cache test depends on the order of its calls,
 * because each call can change what is cached.
 */
#include "support/TestMain.h"

#include "DocumentFixtures.h"
#include "ImageFixtures.h"
#include "VideoModelFixtures.h"
#include "document/PngCodec.h"
#include "video/model/VideoOverlayJson.h"

#include <QJsonDocument>

#include <functional>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

using OverlaysChange = std::function<void(QList<VideoOverlay>&)>;
using JsonChange = std::function<void(QJsonObject&)>;

// These texts are compared character by character, so rewording a message in the library means
// changing it here as well. Several are shared between tests: the annotation message, for example,
// is expected from validation, from rendering and from the JSON reader.
const QString BadOpacity = QStringLiteral("Ungültige Videoobjekt-Deckkraft.");
const QString BadAnnotation = QStringLiteral("Ungültige Videoobjekt-Annotation.");
// One text covers two refusals, a bad duration and a list that is too long, so a row expecting it
// has to keep the other cause out.
const QString BadDuration = QStringLiteral("Ungültige Videodauer oder mehr als 128 Videoobjekte.");
const QString BadTimes = QStringLiteral("Ungültige Zeiten oder doppelte Videoobjekt-Kennungen.");
const QString OverBudget =
    QStringLiteral("Eingefügte Videobilder überschreiten das Speicherbudget (256 MiB Bilddaten, 2 MiB PNG je Bild).");
const QString BadFrame = QStringLiteral("Videoobjekte unterstützen höchstens 64 Millionen Bildpixel.");
const QString BadList = QStringLiteral("Ungültige Videoobjektliste.");
const QString BadElement = QStringLiteral("Ungültiges Videoobjekt.");
const QString BadStructure = QStringLiteral("Ungültige Videoobjektstruktur.");
// Meant for a single time value that is malformed, such as 1000.5 or a string. Well-formed times
// that do not fit together or exceed the duration give BadTimes instead.
const QString BadTime = QStringLiteral("Ungültige Videoobjektzeit.");
const QString UnknownKey = QStringLiteral("Unbekannte Videoobjekt-Eigenschaft.");
const QString BadPosition = QStringLiteral("Ungültige Objektposition.");
const QString BadStyle = QStringLiteral("Ungültiger Videoobjektstil.");
const QString BadIntegerStyle = QStringLiteral("Ungültiger ganzzahliger Objektstil.");
const QString BadStep = QStringLiteral("Ungültiger Nummernstil.");
const QString BadShape = QStringLiteral("Ungültiger Formstil.");
const QString BadArrowHead = QStringLiteral("Ungültige Video-Pfeilart.");
const QString BadDoubleHead = QStringLiteral("Ungültiger Video-Doppelpfeilmodus.");
const QString BadCurve = QStringLiteral("Ungültiger Kurvenmodus des Pfeils.");
const QString BadRotation = QStringLiteral("Ungültiger Drehwinkel des Videoobjekts.");
const QString BadLineHeight = QStringLiteral("Ungültiger Video-Zeilenabstand.");
const QString BadFontFlag = QStringLiteral("Ungültige Video-Schriftformatierung.");
const QString StrayPicture = QStringLiteral("Ein gewöhnliches Videoobjekt enthält unzulässige Bilddaten.");
const QString BadPicture = QStringLiteral("Das eingebettete Video-Bildobjekt ist ungültig oder zu groß.");
const QString BadPictureData = QStringLiteral("Das eingebettete Video-Bildobjekt enthält ungültige PNG-Daten.");
const QString DamagedPng = QStringLiteral("Das eingebettete Bild ist beschädigt oder überschreitet das Speicherbudget.");
const QString PointFault = QStringLiteral("Ungültiger Linienpunkt.");
const QString ListTooLarge = QStringLiteral("Die Videoobjekte überschreiten das Speicherbudget (4 MiB).");
// Ten seconds, in milliseconds. Overlays may end exactly here, so fixtures that are meant to be
// valid have to stay at or below it.
constexpr qint64 Duration = 10000;

VideoOverlay rectangleOverlay(const QString& id, qint64 inMs = 0, qint64 outMs = 1000)
{
    return videoOverlay(filledRectangle(id, QRectF(10, 10, 20, 20)), inMs, outMs);
}

// The id is the same on each call, so two results cannot share one list that has to validate.
VideoOverlay timed(qint64 inMs, qint64 outMs, qint64 fadeInMs, qint64 fadeOutMs)
{
    VideoOverlay overlay = rectangleOverlay(QStringLiteral("o"), inMs, outMs);
    overlay.fadeInMs = fadeInMs;
    overlay.fadeOutMs = fadeOutMs;
    return overlay;
}

// The bounds stay 40 x 30 whatever the size of the picture, so tests can vary the pixel data
// alone.
VideoOverlay pictureOverlay(const QString& id, const QImage& picture)
{
    Annotation object = annotation(AnnotationImage, QRectF(0, 0, 40, 30), id);
    object.image = picture;
    return videoOverlay(object, 0, 1000);
}

// Every kind but the dimension, with most fields away from their defaults.
QList<VideoOverlay> everyKindOverlays()
{
    QList<VideoOverlay> overlays;
    qint64 at = 0;
    for (const Annotation& object : everyKindDocument().annotations) {
        if (object.kind == AnnotationDimension)
            continue;
        // Each overlay lasts 700 ms and the next starts 500 ms later, so neighbours overlap by 200
        // ms. With n overlays the last one ends at (n - 1) * 500 + 700: 19 end at 9700, but 20
        // would end at 10200 and no longer fit Duration.
        VideoOverlay overlay = videoOverlay(object, at, at + 700);
        // The start times 0, 500, 1000, 1500 leave remainders 0, 2, 1, 0 when divided by 3, so the
        // fade-in cycles through 0, 200 and 100 ms. The fade-out is the longest value validation
        // accepts.
        overlay.fadeInMs = at % 3 * 100;
        overlay.fadeOutMs = 86'400'000;
        overlays.append(overlay);
        at += 500;
    }
    return overlays;
}

// Built by the writer itself, so the refusal rows start from an object the reader accepts. The row
// "unchanged" checks that this holds.
QJsonObject rectangleJson()
{
    return videoOverlaysToJson({rectangleOverlay(QStringLiteral("r"))}).at(0).toObject();
}

// QJsonObject::value returns a copy, so the nested object is taken out, changed and put back;
// without the final insert the edit would be lost. An undefined value asks for the key to be
// removed.
void setAnnotationKey(QJsonObject& overlay, const QString& key, const QJsonValue& value)
{
    QJsonObject annotation = overlay.value("annotation").toObject();
    if (value.isUndefined())
        annotation.remove(key);
    else
        annotation.insert(key, value);
    overlay.insert("annotation", annotation);
}

JsonChange annotationKey(const QString& key, const QJsonValue& value)
{
    // Captures by value because the change runs later, in jsonRefusals(), when the locals of the
    // data function are gone.
    return [=](QJsonObject& o) { setAnnotationKey(o, key, value); };
}

JsonChange asKind(const char* kind, JsonChange then = {})
{
    // Only the pointer kind is copied into the closure, so callers have to pass text that outlives
    // the row, such as a string literal. The kind is set before the extra change, and the
    // rectangle's other keys stay in place.
    return [=](QJsonObject& o) {
        setAnnotationKey(o, "kind", kind);
        // The extra change is optional, and calling an empty std::function would throw.
        if (then)
            then(o);
    };
}

QRgb pixelAt(const QImage& image, int x, int y)
{
    // QImage::pixel returns unpremultiplied ARGB whatever the image format, so results can be
    // compared with qRgba values directly.
    return image.pixel(x, y);
}

} // namespace

// Lets these function types travel through QTest::addColumn and QFETCH. The macro specialises a Qt
// template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(OverlaysChange)
Q_DECLARE_METATYPE(JsonChange)

class VideoOverlaysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the tests as private slots and pairs each one with a slot of the same name
    // plus _data, which fills the rows before the test runs once per row. Renaming one of a pair
    // breaks the link.
    void defaults();
    void opacity_data();
    void opacity();
    void validate_data();
    void validate();
    void equality();
    void pngCache();
    void renderLayer();
    void renderLayerRefusals();
    void renderOnFrame();
    void renderOnFrameRefusals();
    void jsonRoundTrip();
    void jsonKeys();
    void jsonRefusals_data();
    void jsonRefusals();
    void jsonListTooLarge();
};

void VideoOverlaysTest::defaults()
{
    const VideoOverlay overlay;
    QCOMPARE(overlay.fadeInMs, 250);
    QCOMPARE(overlay.fadeOutMs, 250);
    // A redaction has to hide what lies beneath it, so normalising lifts both the object opacity
    // and the alpha of the fill to full while keeping the colour. The text further down shows that
    // another kind keeps its 0.4.
    Annotation redaction = annotation(AnnotationRedaction, QRectF(0, 0, 5, 5));
    redaction.opacity = 0.4;
    redaction.fill = QColor(10, 20, 30, 100);
    const Annotation opaque = normalizeOverlayAnnotation(redaction);
    QCOMPARE(opaque.opacity, 1.0);
    QCOMPARE(opaque.fill, QColor(10, 20, 30, 255));
    Annotation text = annotation(AnnotationText, QRectF(0, 0, 5, 5));
    text.opacity = 0.4;
    QCOMPARE(normalizeOverlayAnnotation(text), text);
}

// The factor rises linearly over the fade-in, holds at 1 and falls linearly over the fade-out. An
// overlay covers its start but not its end, so the factor at outMs is 0 even without fades.
void VideoOverlaysTest::opacity_data()
{
    QTest::addColumn<VideoOverlay>("overlay");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<double>("factor");
    // The fades add up to 1200 ms in a 1000 ms overlay, so both shrink by 1000/1200. At 1250 the
    // factor is 250/500 = 0.5, and at 1999 one millisecond of the fade-out is left, giving 1/500.
    const VideoOverlay longFades = timed(1000, 2000, 600, 600); // both become 500 ms
    QTest::newRow("long fades: at the start") << longFades << qint64(1000) << 0.0;
    QTest::newRow("long fades: a quarter in") << longFades << qint64(1250) << 0.5;
    QTest::newRow("long fades: the middle") << longFades << qint64(1500) << 1.0;
    QTest::newRow("long fades: the last millisecond") << longFades << qint64(1999) << 1.0 / 500;
    QTest::newRow("long fades: at the end") << longFades << qint64(2000) << 0.0;
    // Shrinking is proportional, not a cap at half the length: 1500 + 500 is twice the available
    // 1000 ms, so each fade is halved. At 750 the fade-in is complete and the fade-out just
    // begins; at 875 it is (1000 - 875) / 250 = 0.5.
    const VideoOverlay unequal = timed(0, 1000, 1500, 500); // become 750 and 250 ms
    QTest::newRow("unequal fades: end of the fade-in") << unequal << qint64(750) << 1.0;
    QTest::newRow("unequal fades: into the fade-out") << unequal << qint64(875) << 0.5;
    // Fades of length zero have to give a hard cut, without a division by zero at either edge.
    const VideoOverlay plain = timed(1000, 2000, 0, 0);
    QTest::newRow("no fades: at the start") << plain << qint64(1000) << 1.0;
    QTest::newRow("no fades: the last millisecond") << plain << qint64(1999) << 1.0;
    QTest::newRow("no fades: at the end") << plain << qint64(2000) << 0.0;
    QTest::newRow("no fades: before") << plain << qint64(999) << 0.0;
    const VideoOverlay defaults = timed(1000, 3000, 250, 250);
    QTest::newRow("default fades: halfway in") << defaults << qint64(1125) << 0.5;
    QTest::newRow("default fades: hold") << defaults << qint64(2000) << 1.0;
    QTest::newRow("default fades: halfway out") << defaults << qint64(2875) << 0.5;
    // With start and end equal, no time lies inside the overlay, so even its own start gives 0.
    QTest::newRow("empty overlay") << timed(1000, 1000, 0, 0) << qint64(1000) << 0.0;
}

void VideoOverlaysTest::opacity()
{
    QFETCH(VideoOverlay, overlay);
    QFETCH(qint64, time);
    QFETCH(double, factor);
    // QCOMPARE compares doubles with a relative tolerance, so 1/500 need not match to the last
    // bit, whereas an expected 0.0 has to be met exactly.
    QCOMPARE(overlayOpacityAt(overlay, time), factor);
}

void VideoOverlaysTest::validate_data()
{
    QTest::addColumn<OverlaysChange>("change");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QString>("message"); // empty: valid

    // Wraps an edit of one overlay as an edit of the list, leaving the second rectangle valid so
    // that the message can be traced to the first.
    const auto onFirst = [](std::function<void(VideoOverlay&)> f) {
        return OverlaysChange([f](QList<VideoOverlay>& list) { f(list[0]); });
    };
    const auto none = OverlaysChange([](QList<VideoOverlay>&) {});
    QTest::newRow("two rectangles") << none << Duration << QString();
    QTest::newRow("ending at the duration") << onFirst([](VideoOverlay& o) { o.outMs = Duration; }) << Duration
                                            << QString();
    QTest::newRow("ending after the duration") << onFirst([](VideoOverlay& o) { o.outMs = Duration + 1; })
                                               << Duration << BadTimes;
    // The end has to lie strictly after the start, although overlayOpacityAt copes with an empty
    // overlay.
    QTest::newRow("in equals out") << onFirst([](VideoOverlay& o) { o.outMs = o.inMs; }) << Duration << BadTimes;
    QTest::newRow("negative start") << onFirst([](VideoOverlay& o) { o.inMs = -1; }) << Duration << BadTimes;
    QTest::newRow("negative fade") << onFirst([](VideoOverlay& o) { o.fadeOutMs = -1; }) << Duration << BadTimes;
    // 86,400,000 ms is 24 * 60 * 60 * 1000. The fade may be far longer than its overlay, since the
    // opacity calculation shrinks it.
    QTest::newRow("fade of 24 h") << onFirst([](VideoOverlay& o) { o.fadeInMs = 86'400'000; }) << Duration
                                  << QString();
    QTest::newRow("fade past 24 h") << onFirst([](VideoOverlay& o) { o.fadeInMs = 86'400'001; }) << Duration
                                    << BadTimes;
    // Ids have to be unique across the whole list. The two rectangles run from 0 to 1000 and from
    // 5000 to 6000, so not overlapping in time is no excuse.
    QTest::newRow("shared id, apart in time") << OverlaysChange([](QList<VideoOverlay>& list) {
        list[1].annotation.id = list[0].annotation.id;
    }) << Duration << BadTimes;
    QTest::newRow("duration 0") << none << qint64(0) << BadDuration;
    QTest::newRow("duration past 24 h") << none << qint64(86'400'001) << BadDuration;
    // The ids are all different and the times valid, which leaves the count as the sole reason for
    // refusal; the next row shows that 128 pass.
    QTest::newRow("129 overlays") << OverlaysChange([](QList<VideoOverlay>& list) {
        list.clear();
        for (int i = 0; i < 129; ++i)
            list.append(rectangleOverlay(QString::number(i)));
    }) << Duration << BadDuration;
    QTest::newRow("128 overlays") << OverlaysChange([](QList<VideoOverlay>& list) {
        list.clear();
        for (int i = 0; i < 128; ++i)
            list.append(rectangleOverlay(QString::number(i)));
    }) << Duration << QString();
    // Comparisons with NaN are false, so a check that merely asks for values below 0 or above 1
    // would let it through.
    QTest::newRow("opacity NaN") << onFirst([](VideoOverlay& o) { o.annotation.opacity = qQNaN(); }) << Duration
                                 << BadOpacity;
    QTest::newRow("opacity above 1") << onFirst([](VideoOverlay& o) { o.annotation.opacity = 1.01; }) << Duration
                                     << BadOpacity;
    QTest::newRow("a dimension") << onFirst([](VideoOverlay& o) { o.annotation.kind = AnnotationDimension; })
                                 << Duration << BadAnnotation;
    QTest::newRow("translucent redaction") << onFirst([](VideoOverlay& o) {
        o.annotation.kind = AnnotationRedaction;
        o.annotation.opacity = 0.4;
        o.annotation.fill = QColor(0, 0, 0, 10);
    }) << Duration << QString();
    // This text and the one in the next row come from the check for document annotations; overlay
    // validation passes its message on unchanged.
    QTest::newRow("the document check: an empty id") << onFirst([](VideoOverlay& o) { o.annotation.id.clear(); })
                                                     << Duration
                                                     << QStringLiteral("Bildobjekte benötigen eindeutige Kennungen.");
    QTest::newRow("the document check: picture data on a rectangle") << onFirst([](VideoOverlay& o) {
        o.annotation.image = filledImage(QSize(2, 2), 0xff00ff00);
    }) << Duration << QStringLiteral("Nur Bildobjekte dürfen eingebettete Bilddaten enthalten.");
    // At four bytes per pixel 800 x 700 takes 2,240,000 bytes, far below 256 MiB. Noise barely
    // compresses, so it is the 2 MiB PNG limit that is exceeded.
    QTest::newRow("picture of small pixels but a PNG over 2 MiB") << OverlaysChange([](QList<VideoOverlay>& list) {
        list.append(pictureOverlay("noise", noiseImage(QSize(800, 700), 3)));
    }) << Duration << OverBudget;
    // Each sheet has 33,640,000 pixels, charged as 134,560,000 bytes. Two make 269,120,000, just
    // above the 268,435,456 bytes of the budget, while one alone would fit. Both overlays share
    // one QImage and are still charged separately.
    QTest::newRow("pictures over 256 MiB at 4 bytes per pixel") << OverlaysChange([](QList<VideoOverlay>& list) {
        // One bit per pixel in memory, so only the charge reaches the budget.
        QImage sheet(5800, 5800, QImage::Format_Mono);
        // A new QImage has undefined contents. A uniform fill makes the test repeatable and keeps
        // the PNG small, so the per-picture PNG limit does not come into play.
        sheet.fill(0);
        list.append(pictureOverlay("sheet-a", sheet));
        list.append(pictureOverlay("sheet-b", sheet));
    }) << Duration << OverBudget;
}

void VideoOverlaysTest::validate()
{
    QFETCH(OverlaysChange, change);
    QFETCH(qint64, duration);
    QFETCH(QString, message);
    QList<VideoOverlay> overlays{rectangleOverlay("a", 0, 1000), rectangleOverlay("b", 5000, 6000)};
    change(overlays);
    // On success the message has to be empty, so this also checks that validation clears text left
    // from before.
    QString error = QStringLiteral("stale");
    QCOMPARE(validateVideoOverlays(overlays, duration, &error), message.isEmpty());
    QCOMPARE(error, message);
}

// Each comparison starts again from a copy of base, so exactly one difference is tested at a time.
// Pictures of equal size with different pixels have to count as different.
void VideoOverlaysTest::equality()
{
    const VideoOverlay base = pictureOverlay("p", noiseImage(QSize(6, 4), 1));
    QVERIFY(base == base);
    VideoOverlay other = base;
    other.fadeOutMs += 1;
    QVERIFY(!(other == base));
    other = base;
    other.annotation.image = noiseImage(QSize(6, 4), 2);
    QVERIFY(!(other == base));
    other = base;
    other.annotation.text = QStringLiteral("x");
    QVERIFY(!(other == base));
    // Dimension fields are not part of an overlay.
    other = base;
    other.annotation.labelFraction = 0.25;
    QVERIFY(other == base);
}

// The cache holds eight PNGs and drops the one stored first, regardless of later hits. The calls
// below are a fixed sequence: adding, removing or swapping one changes which entry is evicted
// next.
void VideoOverlaysTest::pngCache()
{
    QList<QImage> pictures;
    for (quint32 seed = 1; seed <= 9; ++seed)
        pictures.append(noiseImage(QSize(16, 16), seed));
    // Keeping this array alive matters for the checks below: its buffer stays allocated, so a
    // later encoding cannot land at the same address and pass for the stored one.
    const QByteArray first = overlayImagePng(pictures[0]);
    QCOMPARE(decodeAnnotationImagePng(first, 1 << 20), pictures[0]);

    // A hit hands back the stored bytes, also for a copy of the picture.
    const QImage copy = pictures[0];
    QVERIFY(overlayImagePng(copy).isSharedWith(first));
    // Together with the first picture these seven fill the eight places and push out whatever
    // earlier calls left there.
    for (int i = 1; i < 8; ++i)
        overlayImagePng(pictures[i]);
    // Eight entries: the first is still there, and the hit does not make it newer.
    QVERIFY(overlayImagePng(pictures[0]).isSharedWith(first));
    // A hit, since the second picture is still stored; it is now the next in line after the first.
    const QByteArray second = overlayImagePng(pictures[1]);
    overlayImagePng(pictures[8]);
    // The first picture was evicted just before, so this encodes it again. The bytes are equal but
    // lie in a new buffer, which is why sharing and equality are tested separately.
    const QByteArray again = overlayImagePng(pictures[0]);
    QVERIFY(!again.isSharedWith(first));
    QCOMPARE(again, first);
    // The ninth picture evicted only the oldest entry; re-encoding the first
    // evicted the next oldest.
    QVERIFY(!overlayImagePng(pictures[1]).isSharedWith(second));
    QVERIFY(overlayImagePng(pictures[8]).size() > 0);

    // An empty array is the sign that there is no usable PNG, both for a null picture and for one
    // whose encoding is too large.
    QVERIFY(overlayImagePng(QImage()).isEmpty());
    QVERIFY(overlayImagePng(noiseImage(QSize(800, 700), 4)).isEmpty()); // over 2 MiB as PNG
}

void VideoOverlaysTest::renderLayer()
{
    // The layer has the size of the frame and is transparent outside the object. The call takes no
    // time, so fades play no part and the rectangle has its full alpha.
    const QImage layer = renderVideoOverlay(QSize(100, 80), rectangleOverlay("r"));
    QCOMPARE(layer.size(), QSize(100, 80));
    QCOMPARE(layer.format(), QImage::Format_ARGB32);
    QCOMPARE(pixelAt(layer, 20, 20), qRgba(255, 0, 0, 255));
    QCOMPARE(qAlpha(pixelAt(layer, 5, 5)), 0);
    QCOMPARE(qAlpha(pixelAt(layer, 35, 35)), 0);

    // A translucent redaction: opaque inside, then faded as a whole.
    VideoOverlay redaction = videoOverlay(annotation(AnnotationRedaction, QRectF(10, 10, 20, 20), "x"), 0, 1000);
    // If the fill's alpha of 30 counted as well, the result would be about 12 instead of 102. Blue
    // stays at 255 because ARGB32 stores colours unpremultiplied.
    redaction.annotation.opacity = 0.4;
    redaction.annotation.fill = QColor(0, 0, 255, 30);
    const QImage faded = renderVideoOverlay(QSize(100, 80), redaction);
    QVERIFY(qAbs(qAlpha(pixelAt(faded, 20, 20)) - 102) <= 1); // 40 % of 255
    QCOMPARE(qBlue(pixelAt(faded, 20, 20)), 255);
    QCOMPARE(qAlpha(pixelAt(faded, 5, 5)), 0);
    // Making the redaction opaque must not write back into the caller's overlay.
    QCOMPARE(redaction.annotation.opacity, 0.4);
}

void VideoOverlaysTest::renderLayerRefusals()
{
    QString error;
    // A blur and a spotlight depend on the pixels beneath them, which a separate layer does not
    // have. They can be drawn by renderVideoOverlays, which is given the frame.
    const VideoOverlay blur = videoOverlay(annotation(AnnotationBlur, QRectF(0, 0, 10, 10), "b"), 0, 1000);
    QVERIFY(renderVideoOverlay(QSize(50, 50), blur, &error).isNull());
    QCOMPARE(error, QStringLiteral("Bildfilter benötigen das aktuelle Videobild."));
    const VideoOverlay spotlight = videoOverlay(annotation(AnnotationSpotlight, QRectF(0, 0, 10, 10), "s"), 0, 1000);
    QVERIFY(renderVideoOverlay(QSize(50, 50), spotlight, &error).isNull());
    QCOMPARE(error, QStringLiteral("Spotlight benötigt das aktuelle Videobild."));
    QVERIFY(renderVideoOverlay(QSize(0, 50), rectangleOverlay("r"), &error).isNull());
    QCOMPARE(error, BadFrame);
    // This is a mere 32,769 pixels, far below 64 million, so the length of a side is limited too,
    // under the same message.
    QVERIFY(renderVideoOverlay(QSize(32769, 1), rectangleOverlay("r"), &error).isNull());
    QCOMPARE(error, BadFrame);
    VideoOverlay dimension = rectangleOverlay("d");
    dimension.annotation.kind = AnnotationDimension;
    QVERIFY(renderVideoOverlay(QSize(50, 50), dimension, &error).isNull());
    QCOMPARE(error, BadAnnotation);
}

void VideoOverlaysTest::renderOnFrame()
{
    const QImage frame = filledImage(QSize(100, 80), qRgba(0, 0, 255, 255), QImage::Format_RGB32);

    // Halfway through the fade-in the rectangle is half there.
    const QList<VideoOverlay> rectangle{rectangleOverlay("r", 0, 1000)};
    // 125 ms into a 250 ms fade-in gives a factor of 0.5, so red over blue mixes to about 128 and
    // 127. The tolerance of 2 allows for rounding in the blend.
    const QImage half = renderVideoOverlays(frame, rectangle, 125);
    QCOMPARE(half.format(), QImage::Format_ARGB32);
    const QRgb mixed = pixelAt(half, 20, 20);
    QVERIFY2(qAbs(qRed(mixed) - 128) <= 2 && qAbs(qBlue(mixed) - 127) <= 2, qPrintable(describePixel(mixed)));
    QCOMPARE(pixelAt(renderVideoOverlays(frame, rectangle, 500), 20, 20), qRgba(255, 0, 0, 255));
    // Outside its time the frame stays as it was.
    QCOMPARE(renderVideoOverlays(frame, rectangle, 1000), frame.convertToFormat(QImage::Format_ARGB32));

    // A blur takes the frame's own pixels: black and white meet at x = 50.
    QImage edge = filledImage(QSize(100, 80), qRgba(0, 0, 0, 255));
    for (int y = 0; y < 80; ++y) {
        for (int x = 50; x < 100; ++x)
            edge.setPixel(x, y, qRgba(255, 255, 255, 255));
    }
    VideoOverlay blur = videoOverlay(annotation(AnnotationBlurSmooth, QRectF(30, 10, 40, 40), "b"), 0, 1000);
    // At 10 ms a 250 ms fade-in would have reached just 0.04 and the effect would hardly show. The
    // overlays below switch their fade off for the same reason.
    blur.fadeInMs = 0;
    // The blurred area spans x from 30 to 70, centred on the edge. Grey at x = 50 shows that
    // pixels from both sides were mixed, and the samples at 20 and 90 show that nothing leaks out.
    const QImage blurred = renderVideoOverlays(edge, {blur}, 10);
    const int grey = qRed(pixelAt(blurred, 50, 30));
    QVERIFY2(grey > 40 && grey < 215, qPrintable(describePixel(pixelAt(blurred, 50, 30))));
    QCOMPARE(pixelAt(blurred, 20, 30), qRgba(0, 0, 0, 255));  // outside the area
    QCOMPARE(pixelAt(blurred, 90, 30), qRgba(255, 255, 255, 255));

    // A rotated rectangle is drawn straight onto the frame: its centre is
    // covered, the corner of its unrotated bounds is not.
    VideoOverlay rotated = rectangleOverlay("t", 0, 1000);
    rotated.fadeInMs = 0;
    // The centre is (40, 40) and the turned square reaches 40 / √2 ≈ 28.3 along each axis. A point
    // is inside if its x and y distances add up to at most that; (22, 22) gives 18 + 18 = 36 and
    // stays blue.
    rotated.annotation.bounds = QRectF(20, 20, 40, 40);
    rotated.annotation.rotationDegrees = 45;
    const QImage turned = renderVideoOverlays(frame, {rotated}, 10);
    QCOMPARE(pixelAt(turned, 40, 40), qRgba(255, 0, 0, 255));
    QCOMPARE(pixelAt(turned, 22, 22), qRgba(0, 0, 255, 255));

    // Overlays are drawn in list order: the later one lies on top.
    VideoOverlay green = videoOverlay(filledRectangle("g", QRectF(15, 15, 10, 10), Qt::green), 0, 1000);
    green.fadeInMs = 0;
    VideoOverlay red = rectangle[0];
    red.fadeInMs = 0;
    QCOMPARE(pixelAt(renderVideoOverlays(frame, {red, green}, 10), 20, 20), qRgba(0, 255, 0, 255));
    QCOMPARE(pixelAt(renderVideoOverlays(frame, {green, red}, 10), 20, 20), qRgba(255, 0, 0, 255));
}

void VideoOverlaysTest::renderOnFrameRefusals()
{
    QString error = QStringLiteral("stale");
    // A null frame yields a null image with an empty message, so callers cannot tell a failure
    // from the null result alone.
    QVERIFY(renderVideoOverlays(QImage(), {rectangleOverlay("r")}, 500, &error).isNull());
    QVERIFY(error.isEmpty());
    // The size is checked even when there is nothing to draw. One bit per pixel keeps this very
    // wide image small in memory.
    QVERIFY(renderVideoOverlays(QImage(40000, 1, QImage::Format_Mono), {}, 500, &error).isNull());
    QCOMPARE(error, BadFrame);

    // An invalid overlay that shows makes the whole frame fail; one that does
    // not show at that time is not looked at.
    const QImage frame = filledImage(QSize(40, 40), qRgba(0, 0, 255, 255));
    // Visible from 600 to 900, so it is checked at 700 but skipped at 500, while the valid
    // rectangle shows at both times.
    VideoOverlay broken = rectangleOverlay("x", 600, 900);
    broken.annotation.opacity = 2;
    QVERIFY(renderVideoOverlays(frame, {rectangleOverlay("r"), broken}, 700, &error).isNull());
    QCOMPARE(error, BadOpacity);
    QVERIFY(!renderVideoOverlays(frame, {rectangleOverlay("r"), broken}, 500, &error).isNull());
    QVERIFY(error.isEmpty());
}

void VideoOverlaysTest::jsonRoundTrip()
{
    const QList<VideoOverlay> overlays = everyKindOverlays();
    QCOMPARE(overlays.size(), annotationKindCount); // two pictures, no dimension
    // Confirms that the fixtures are valid, so that a refusal further down points to the JSON
    // code.
    QVERIFY(validateVideoOverlays(overlays, Duration));
    // Going through text rather than handing the array over directly also tests that numbers and
    // strings survive being written and parsed.
    const QByteArray text = QJsonDocument(videoOverlaysToJson(overlays)).toJson();
    QList<VideoOverlay> read;
    QString error;
    QVERIFY2(videoOverlaysFromJson(QJsonDocument::fromJson(text).array(), Duration, &read, &error), qPrintable(error));
    QCOMPARE(read.size(), overlays.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        // Equality as a whole names the failing overlay by its id; the single comparisons that
        // follow show the differing values.
        QVERIFY2(read[i] == overlays[i], qPrintable(overlays[i].annotation.id));
        QCOMPARE(read[i].annotation.image, overlays[i].annotation.image);
        QCOMPARE(read[i].annotation.points, overlays[i].annotation.points);
        QCOMPARE(read[i].annotation.bounds, overlays[i].annotation.bounds);
        QCOMPARE(read[i].annotation.stroke, overlays[i].annotation.stroke);
        QCOMPARE(read[i].fadeInMs, overlays[i].fadeInMs);
        // The dimension fields come back at their defaults.
        QCOMPARE(read[i].annotation.labelFraction, Annotation().labelFraction);
        QCOMPARE(read[i].annotation.input, Annotation().input);
    }
}

void VideoOverlaysTest::jsonKeys()
{
    // The optional keys only where they differ from their defaults.
    const QJsonObject plain = videoOverlayAnnotationToJson(filledRectangle("r", QRectF(1, 2, 3, 4)), true);
    // Made up of the fourteen keys the reader insists on and the eight it can do without, as
    // listed in jsonRefusals_data(). A new key in the writer changes this number and has to be
    // known to the reader, which refuses unknown ones.
    QCOMPARE(plain.size(), 22);
    // Colours are written with alpha first, so opaque red is ff for alpha followed by ff0000.
    QCOMPARE(plain.value("fill"), QJsonValue("#ffff0000"));
    QCOMPARE(plain.value("bounds"), QJsonValue(QJsonArray{1, 2, 3, 4}));

    Annotation arrow = arrowAnnotation({QPointF(0, 0), QPointF(10, 10)}, 2, ArrowHeadOpen, true);
    arrow.id = QStringLiteral("a");
    const QJsonObject arrowJson = videoOverlayAnnotationToJson(arrow, true);
    QCOMPARE(arrowJson.value("arrowHeadStyle"), QJsonValue("open"));
    QCOMPARE(arrowJson.value("doubleHeaded"), QJsonValue(true));
    QCOMPARE(arrowJson.value("points"), QJsonValue(QJsonArray{QJsonArray{0, 0}, QJsonArray{10, 10}}));

    const VideoOverlay picture = pictureOverlay("p", noiseImage(QSize(4, 3), 9));
    // The second argument decides whether the picture data is included; without it the rest of the
    // annotation is still written.
    QVERIFY(videoOverlayAnnotationToJson(picture.annotation, true).contains("imagePng"));
    QVERIFY(!videoOverlayAnnotationToJson(picture.annotation, false).contains("imagePng"));

    const QJsonObject overlay = videoOverlaysToJson({picture}).at(0).toObject();
    // QJsonObject returns its keys sorted, so the expected list has to be alphabetical. The reader
    // refuses a sixth key.
    QCOMPARE(overlay.keys(), (QStringList{"annotation", "fadeInMs", "fadeOutMs", "inMs", "outMs"}));
}

void VideoOverlaysTest::jsonRefusals_data()
{
    QTest::addColumn<JsonChange>("change");
    QTest::addColumn<QString>("message"); // empty: accepted

    // One byte over 2 MiB. In Base64 this takes 2,097,153 / 3 * 4 = 2,796,204 characters, the same
    // as exactly 2 MiB, so the text length cannot reveal the excess and the size has to be checked
    // again after decoding.
    const QString bigPngText = QString::fromLatin1(QByteArray(2'097'153, 'p').toBase64());
    QTest::newRow("unchanged") << JsonChange([](QJsonObject&) {}) << QString();
    QTest::newRow("a sixth key") << JsonChange([](QJsonObject& o) { o.insert("layer", 1); }) << BadStructure;
    QTest::newRow("annotation as text") << JsonChange([](QJsonObject& o) { o.insert("annotation", "x"); })
                                        << BadStructure;
    QTest::newRow("inMs 1000.5") << JsonChange([](QJsonObject& o) { o.insert("inMs", 1000.5); }) << BadTime;
    QTest::newRow("fadeInMs past 24 h") << JsonChange([](QJsonObject& o) { o.insert("fadeInMs", 86'400'001); })
                                        << BadTime;
    QTest::newRow("outMs as text") << JsonChange([](QJsonObject& o) { o.insert("outMs", "900"); }) << BadTime;
    // The value is a proper time, so it passes the check of single values and is refused when
    // compared with the duration.
    QTest::newRow("outMs after the duration") << JsonChange([](QJsonObject& o) { o.insert("outMs", Duration + 1); })
                                              << BadTimes;
    QTest::newRow("key vertical") << annotationKey("vertical", true) << UnknownKey;
    QTest::newRow("kind dimension") << annotationKey("kind", "dimension") << BadAnnotation;
    QTest::newRow("kind unknown") << annotationKey("kind", "star") << BadAnnotation;
    const auto withoutKeys = [](QStringList keys) {
        return JsonChange([keys](QJsonObject& o) {
            for (const QString& key : keys)
                setAnnotationKey(o, key, QJsonValue::Undefined);
        });
    };
    const QStringList optionalKeys{"bold", "italic", "underline", "strikeOut", "lineHeight", "rotationDegrees",
        "curvedArrow", "canvasOverlay"};
    QTest::newRow("fourteen keys") << withoutKeys(optionalKeys) << QString();
    // The missing strokeWidth is reported as a bad annotation, whereas "opacity missing" below,
    // with 21 keys left, gets the style message. The number of keys is therefore checked before
    // the single values.
    QTest::newRow("thirteen keys") << withoutKeys(optionalKeys + QStringList{"strokeWidth"}) << BadAnnotation;
    QTest::newRow("canvasOverlay as 1") << annotationKey("canvasOverlay", 1) << BadAnnotation;
    QTest::newRow("canvasOverlay missing") << annotationKey("canvasOverlay", QJsonValue::Undefined) << QString();
    QTest::newRow("bounds of 3") << annotationKey("bounds", QJsonArray{1, 2, 3}) << BadAnnotation;
    QTest::newRow("id as a number") << annotationKey("id", 5) << BadAnnotation;
    QTest::newRow("stroke as a number") << annotationKey("stroke", 5) << BadAnnotation;
    QTest::newRow("bounds far away") << annotationKey("bounds", QJsonArray{1e8, 0, 5, 5}) << BadPosition;
    QTest::newRow("negative stroke width") << annotationKey("strokeWidth", -1) << BadStyle;
    QTest::newRow("opacity missing") << annotationKey("opacity", QJsonValue::Undefined) << BadStyle;
    QTest::newRow("alignment 1.5") << annotationKey("alignment", 1.5) << BadIntegerStyle;
    // This key belongs to steps alone: the same rectangle turned into a step accepts it in the
    // next row. Shape appearance is bound to its kinds in the same way, while arrowHeadStyle is
    // accepted on a rectangle.
    QTest::newRow("step appearance on a rectangle") << annotationKey("stepAppearance", "flat") << BadStep;
    QTest::newRow("step appearance on a step")
        << asKind("step", annotationKey("stepAppearance", "raised")) << QString();
    QTest::newRow("step appearance unknown") << asKind("step", annotationKey("stepAppearance", "Flat")) << BadStep;
    QTest::newRow("shape appearance on an arrow")
        << asKind("arrow", annotationKey("shapeAppearance", "outline")) << BadShape;
    QTest::newRow("shape appearance on an ellipse")
        << asKind("ellipse", annotationKey("shapeAppearance", "fill")) << QString();
    QTest::newRow("arrow head unknown") << annotationKey("arrowHeadStyle", "round") << BadArrowHead;
    QTest::newRow("arrow head on any kind") << annotationKey("arrowHeadStyle", "block") << QString();
    QTest::newRow("double head as 1") << annotationKey("doubleHeaded", 1) << BadDoubleHead;
    QTest::newRow("curve as text") << annotationKey("curvedArrow", "yes") << BadCurve;
    // The upper limit is exclusive, as 360 is refused and 359.9 accepted. The line height below
    // includes both of its limits, 25 and 400.
    QTest::newRow("rotation 360") << annotationKey("rotationDegrees", 360) << BadRotation;
    QTest::newRow("rotation 359.9") << annotationKey("rotationDegrees", 359.9) << QString();
    QTest::newRow("rotation negative") << annotationKey("rotationDegrees", -0.1) << BadRotation;
    QTest::newRow("line height 24.9") << annotationKey("lineHeight", 24.9) << BadLineHeight;
    QTest::newRow("line height 25") << annotationKey("lineHeight", 25) << QString();
    QTest::newRow("line height 400") << annotationKey("lineHeight", 400) << QString();
    QTest::newRow("bold as text") << annotationKey("bold", "true") << BadFontFlag;
    QTest::newRow("picture data on a rectangle") << annotationKey("imagePng", "iVBORw0KGgo=") << StrayPicture;
    QTest::newRow("picture without data") << asKind("image") << BadPicture;
    QTest::newRow("picture with empty data") << asKind("image", annotationKey("imagePng", "")) << BadPicture;
    QTest::newRow("picture data as a number") << asKind("image", annotationKey("imagePng", 5)) << BadPicture;
    // Four characters, one Base64 group, more than a 2 MiB picture needs, so the length alone
    // leads to refusal. "picture data over 2 MiB" is just short enough to be decoded and fails
    // with the other message.
    QTest::newRow("picture data too long")
        << asKind("image", annotationKey("imagePng", QString(2'796'208, 'A'))) << BadPicture;
    // Qt's default Base64 decoding skips characters outside the alphabet, so expecting a refusal
    // here demands strict decoding.
    QTest::newRow("picture data with a star") << asKind("image", annotationKey("imagePng", "iVBO*w0K")) << BadPictureData;
    QTest::newRow("picture data over 2 MiB") << asKind("image", annotationKey("imagePng", bigPngText))
                                             << BadPictureData;
    QTest::newRow("picture data not a PNG")
        << asKind("image", annotationKey("imagePng", QString::fromLatin1(QByteArray("GIF89a-----").toBase64())))
        << DamagedPng;
    // A tiny file that announces 400 million pixels, or 1.6 GB at four bytes each; it has to be
    // refused instead of leading to such an allocation. The explicit length 4 keeps the trailing
    // zero byte, which would otherwise end the string.
    QTest::newRow("picture of 20000 x 20000 announced")
        << asKind("image",
               annotationKey("imagePng",
                   QString::fromLatin1(pngWithHeader(20000, 20000, QByteArray("\x78\x9c\x03\x00", 4)).toBase64())))
        << DamagedPng;
    // A point is an array of exactly two numbers within a limited range. The rule holds even
    // though the object here is a rectangle.
    QTest::newRow("a point of three") << annotationKey("points", QJsonArray{QJsonArray{1, 2, 3}}) << PointFault;
    QTest::newRow("a point far away") << annotationKey("points", QJsonArray{QJsonArray{1, 2e7}}) << PointFault;
    QTest::newRow("a point as text") << annotationKey("points", QJsonArray{"1,2"}) << PointFault;
    // The value is a string, so it gets past the type check that stops a numeric stroke; the
    // refusal comes from the check for document annotations.
    QTest::newRow("the document check applies") << annotationKey("fill", "no colour")
                                                << QStringLiteral("Ein Bildobjekt enthält ungültige Geometrie- oder "
                                                                  "Stilwerte.");
}

void VideoOverlaysTest::jsonRefusals()
{
    QFETCH(JsonChange, change);
    QFETCH(QString, message);
    QJsonObject overlay = rectangleJson();
    change(overlay);
    // A refused list must leave the caller's overlays as they were, so the output starts with a
    // recognisable entry and is compared afterwards.
    const QList<VideoOverlay> before{rectangleOverlay("kept")};
    QList<VideoOverlay> read = before;
    QString error = QStringLiteral("stale");
    QCOMPARE(videoOverlaysFromJson(QJsonArray{overlay}, Duration, &read, &error), message.isEmpty());
    QCOMPARE(error, message);
    if (!message.isEmpty())
        QVERIFY(read == before);
}

void VideoOverlaysTest::jsonListTooLarge()
{
    QString error;
    QList<VideoOverlay> read;
    QJsonArray elements;
    // All elements share the id "r", which would be refused as well; the message shows that the
    // length is checked first.
    for (int i = 0; i < 129; ++i)
        elements.append(rectangleJson());
    QVERIFY(!videoOverlaysFromJson(elements, Duration, &read, &error));
    QCOMPARE(error, BadList);
    // Without a list to write to the reader refuses at once, even for an empty array.
    QVERIFY(!videoOverlaysFromJson({}, Duration, nullptr, &error));
    QCOMPARE(error, BadList);
    QVERIFY(!videoOverlaysFromJson({rectangleJson(), 5}, Duration, &read, &error));
    QCOMPARE(error, BadElement);

    // 45 texts of 95,000 letters: more than 4 MiB of JSON in all.
    QList<VideoOverlay> texts;
    for (int i = 0; i < 45; ++i) {
        VideoOverlay text = videoOverlay(annotation(AnnotationText, QRectF(0, 0, 100, 30), QString::number(i)), 0, 100);
        // 45 * 95,000 is 4,275,000 letters, above the 4,194,304 bytes of 4 MiB. Forty give
        // 3,800,000, which leaves nearly 10,000 bytes per overlay for the remaining JSON.
        text.annotation.text = QString(95'000, QLatin1Char('a' + i % 26));
        texts.append(text);
    }
    // The same list passes validation, so the 4 MiB limit belongs to the JSON reader and not to
    // the overlays themselves.
    QVERIFY(validateVideoOverlays(texts, Duration));
    QVERIFY(!videoOverlaysFromJson(videoOverlaysToJson(texts), Duration, &read, &error));
    QCOMPARE(error, ListTooLarge);
    texts.resize(40);
    QVERIFY2(videoOverlaysFromJson(videoOverlaysToJson(texts), Duration, &read, &error), qPrintable(error));
    QCOMPARE(read.size(), 40);
}

// The .moc file has to be included here because the class with Q_OBJECT is defined in a source
// file; without it the meta-object code would be missing when linking.
ORVANTHELIX_TEST_MAIN(VideoOverlaysTest)
#include "tst_video_overlays.moc"
