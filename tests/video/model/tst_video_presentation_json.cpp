/*
 * Tests the JSON form of a video presentation from both sides. The writer picks the lowest format
 * version from 3 to 7 that can hold the content, and returns an empty object for content it cannot
 * store; the reader accepts versions 1 to 7 and refuses members that do not fit the version. Round
 * trips start from a presentation filled with unusual values, while the refusal rows load a stored
 * fixture, damage one spot through a path of keys and compare the message. Fixture files and the
 * values built for them in code have to be changed together.
 */
#include "support/TestMain.h"

#include "ImageFixtures.h"
#include "VideoModelFixtures.h"
#include "document/PngCodec.h"
#include "support/TestEnvironment.h"
#include "video/model/VideoPresentationJson.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

using PresentationChange = std::function<void(VideoPresentation&)>;
using JsonChange = std::function<void(QJsonObject&)>;

// The reader's answer to nearly everything it refuses. Overlapping sections and duplicate zoom ids
// are the exceptions in these tests and keep the validator's own zoom message.
const QString Damaged = QStringLiteral("Ungültige gespeicherte Videodarstellung.");
const QString InvalidZoom = QStringLiteral("Ungültiger oder überlappender Video-Zoombereich.");
// Milliseconds. Long enough for the fixtures and for the presentation below, whose last section
// ends at 6000.
constexpr qint64 Duration = 10000;


// A presentation with every field away from its default.
VideoPresentation everything()
{
    VideoPresentation p;
    p.background.enabled = true;
    p.background.kind = BackgroundImage;
    p.background.color = QColor(1, 2, 3, 4);
    p.background.color2 = QColor(5, 6, 7);
    p.background.color3 = QColor(8, 9, 10);
    // Tiny, but noise, so mixed-up pixels, rows or channels would show after reading it back.
    p.background.image = noiseImage(QSize(3, 2), 5);
    p.background.padding = 100;
    p.background.inset = 4;
    p.background.shadow = 0;
    p.background.radius = 1024;
    p.background.alignment = Qt::AlignRight | Qt::AlignBottom;
    // Both ends of the accepted offset range; 32769 is refused further down.
    p.background.offsetX = -32768;
    p.background.offsetY = 32768;
    p.background.aspectRatio = QSize(4, 3);
    // Stored against the order of time on purpose: reading must return the sections as stored and
    // not sorted.
    p.zooms = {zoomSection("late", 5000, 6000), zoomSection("early", 0, 1000)};
    p.zooms[0].transitionMs = 0;
    p.zooms[0].scale = 5;
    p.zooms[0].center = QPointF(0.125, 1);
    p.zooms[0].followCursor = true;
    // A transition may be far longer than its section, here a whole day for 1000 ms.
    p.zooms[1].transitionMs = 86'400'000;
    p.zooms[1].scale = 1;
    // 0.3 has no exact binary form, so this value shows whether a double survives the way through
    // text unchanged.
    p.zooms[1].center = QPointF(0, 0.3);
    p.cursorScale = 0.5;
    p.cursorVisible = false;
    p.webcam.bounds = QRectF(0.1, 0.2, 0.3, 0.4);
    p.webcam.crop = QRectF(0.25, 0, 0.75, 0.5);
    p.webcam.shape = WebcamCircle;
    p.webcam.visible = false;
    p.webcam.fullscreen = true;
    p.webcam.boundsSpace = WebcamBoundsCanvas;
    p.webcam.borderWidth = 64;
    p.webcam.borderColor = QColor(0, 128, 255, 200);
    p.cursorEffects.shape = CursorShapeTouchDot;
    p.cursorEffects.clickStyle = ClickHidden;
    p.cursorEffects.clickScale = 4.75;
    // One colour set and one left invalid in each pair, the other way round in the next line, so
    // that swapped members or a lost null would be noticed.
    p.cursorEffects.cursorColors = {QColor(1, 1, 1), QColor()};
    p.cursorEffects.clickColors = {QColor(), QColor(2, 2, 2, 2)};
    p.clicksVisible = false;
    p.shortcutsVisible = false;
    // The empty lane in the middle has to survive; dropping it would move "o3" up a lane.
    p.overlayLanes = {{"o1", "o2"}, {}, {"o3"}};
    p.zoomLanes = {{"early"}, {"late"}};
    return p;
}

// The value at a path of object keys, changed in place.
void setIn(QJsonObject& object, const QStringList& path, const QJsonValue& value)
{
    // Each level of the recursion uses up one key, so the path needs at least one.
    if (path.size() == 1) {
        // An undefined value stands for removing the member, which is how removed() works.
        if (value.isUndefined())
            object.remove(path[0]);
        else
            object.insert(path[0], value);
        return;
    }
    // toObject() returns a copy. The change is made in that copy, which then has to be inserted
    // again or it would be lost. A missing key gives an empty object, so inner levels are created
    // on the way.
    QJsonObject inner = object.value(path[0]).toObject();
    setIn(inner, path.mid(1), value);
    object.insert(path[0], inner);
}

// Path and value are captured by copy, because the change is applied long after the row was set
// up.
JsonChange set(const QStringList& path, const QJsonValue& value)
{
    return [=](QJsonObject& o) { setIn(o, path, value); };
}

JsonChange removed(const QStringList& path)
{
    return set(path, QJsonValue(QJsonValue::Undefined));
}

QJsonObject zoomJson(double inMs, double outMs, const QString& id = QStringLiteral("z"))
{
    return {{"id", id}, {"inMs", inMs}, {"outMs", outMs}, {"transitionMs", 0}, {"scale", 2},
        {"center", QJsonArray{0.5, 0.5}}, {"followCursor", false}};
}

// The Base64 text of a single-coloured picture, which compresses to almost nothing.
QString plainPngText(QSize size)
{
    return QString::fromLatin1(encodedImage(filledImage(size, qRgba(0, 100, 0, 255))).toBase64());
}

// An unreadable file gives an empty object. Callers have to check for that, because the reader
// refuses an empty object too and a refusal test would pass without its fixture.
QJsonObject readFixture(int version)
{
    QFile file(test::sourceDir() + QStringLiteral("/tests/video/model/presentations/version-%1.json").arg(version));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// What the fixture of a version holds, each adding the members of its version.
VideoPresentation fixtureValue(int version)
{
    VideoPresentation p;
    p.background.enabled = true;
    p.background.kind = BackgroundSolid;
    p.background.color = QColor(0x11, 0x22, 0x33, 0xff);
    p.background.color2 = QColor(0x44, 0x55, 0x66, 0x80);
    p.background.color3 = QColor(0x77, 0x88, 0x99);
    p.background.padding = 12;
    p.background.inset = 3;
    p.background.shadow = 50;
    p.background.radius = 8;
    p.background.alignment = Qt::AlignLeft | Qt::AlignTop;
    p.background.aspectRatio = QSize(16, 9);
    // Version 1 has neither offsets nor a webcam; for those the defaults of the model are
    // expected.
    if (version >= 2) {
        p.background.offsetX = -5;
        p.background.offsetY = 7;
    }
    // Only the fixture of version 5 carries a picture. The half-transparent pixel shows whether
    // alpha is kept.
    if (version == 5) {
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(255, 0, 0, 255));
        image.setPixel(1, 0, qRgba(0, 0, 255, 128));
        p.background.image = image;
    }
    p.zooms = {zoomSection("z1", 1000, 3000)};
    p.zooms[0].transitionMs = 200;
    p.zooms[0].scale = 2.5;
    p.zooms[0].center = QPointF(0.25, 0.75);
    p.zooms[0].followCursor = true;
    p.cursorScale = 1.5;
    p.cursorVisible = false;
    if (version >= 2) {
        p.webcam.bounds = QRectF(0.1, 0.2, 0.3, 0.4);
        p.webcam.crop = QRectF(0, 0, 0.5, 1);
        p.webcam.shape = WebcamSquare;
        p.webcam.visible = false;
        p.webcam.fullscreen = true;
    }
    if (version >= 3)
        p.webcam.boundsSpace = WebcamBoundsCanvas;
    // The comparisons with == mark content that only one fixture has, those with >= mark members
    // that stay from that version on.
    if (version == 3)
        p.zoomLanes = {{"z1"}, {}};
    if (version >= 4) {
        p.cursorEffects.shape = CursorShapeHand;
        p.cursorEffects.clickStyle = ClickDoubleRing;
        p.cursorEffects.clickScale = 1.75;
    }
    if (version >= 5) {
        p.cursorEffects.cursorColors = {QColor(0, 0, 0), QColor()};
        p.cursorEffects.clickColors = {QColor(), QColor(0, 255, 0)};
    }
    // Hidden clicks in this fixture and hidden shortcuts in the next one, so the two flags cannot
    // be mistaken for each other.
    if (version == 6) {
        p.clicksVisible = false;
        p.overlayLanes = {{"o1", "o2"}};
    }
    if (version == 7) {
        p.webcam.borderWidth = 4;
        p.webcam.borderColor = QColor(255, 0, 0);
        p.shortcutsVisible = false;
    }
    return p;
}

QStringList sortedKeys(const QJsonObject& object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

} // namespace

// Needed for both function types to pass through QTest's data tables, and only possible at global
// scope.
Q_DECLARE_METATYPE(PresentationChange)
Q_DECLARE_METATYPE(JsonChange)

class VideoPresentationJsonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writerVersion_data();
    void writerVersion();
    void writerRefusesWhatCannotBeStored();
    void roundTrip_data();
    void roundTrip();
    void fixtures_data();
    void fixtures();
    void readerRefusals_data();
    void readerRefusals();
    void readerLeavesTargetOnFailure();
    void headerSizeIsReadBeforeDecoding();
};

// The most demanding part of the content decides the version: 3 is the base, changed cursor
// effects need 4, a colour of their own 5, hidden clicks or shortcuts 6, and a webcam border 7.
// Lanes add keys without raising the version.
void VideoPresentationJsonTest::writerVersion_data()
{
    QTest::addColumn<PresentationChange>("change");
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("extraKeys"); // beyond the six of version 3
    QTest::addColumn<int>("webcamMembers");
    QTest::addColumn<int>("effectsMembers"); // 0: no "cursorEffects"

    const QStringList effects{"cursorEffects"};
    // From version 6 on these three keys are written together, even if only one of them differs
    // from its default.
    const QStringList flags{"cursorEffects", "clicksVisible", "shortcutsVisible"};
    QTest::newRow("default") << PresentationChange([](VideoPresentation&) {}) << 3 << QStringList() << 6 << 0;
    QTest::newRow("zoom sections") << PresentationChange([](VideoPresentation& p) { p.zooms = {zoomSection("a", 0, 10)}; })
                                   << 3 << QStringList() << 6 << 0;
    QTest::newRow("double ring") << PresentationChange([](VideoPresentation& p) {
        p.cursorEffects.clickStyle = ClickDoubleRing;
    }) << 4 << effects << 6 << 3;
    // Even a deviation of 1e-7 has to raise the version, otherwise it would be lost on saving.
    QTest::newRow("click scale a hair above 1") << PresentationChange([](VideoPresentation& p) {
        p.cursorEffects.clickScale = 1.0000001;
    }) << 4 << effects << 6 << 3;
    // Five members instead of three: shape, click style and click scale, and now both colour
    // pairs.
    QTest::newRow("double ring and one click colour") << PresentationChange([](VideoPresentation& p) {
        p.cursorEffects.clickStyle = ClickDoubleRing;
        p.cursorEffects.clickColors.fill = Qt::red;
    }) << 5 << effects << 6 << 5;
    QTest::newRow("one cursor colour alone") << PresentationChange([](VideoPresentation& p) {
        p.cursorEffects.cursorColors.outline = Qt::blue;
    }) << 5 << effects << 6 << 5;
    QTest::newRow("shortcut labels hidden") << PresentationChange([](VideoPresentation& p) {
        p.shortcutsVisible = false;
    }) << 6 << flags << 6 << 5;
    QTest::newRow("clicks hidden") << PresentationChange([](VideoPresentation& p) { p.clicksVisible = false; }) << 6
                                   << flags << 6 << 5;
    QTest::newRow("2-pixel webcam border") << PresentationChange([](VideoPresentation& p) {
        p.webcam.borderWidth = 2;
    }) << 7 << flags << 8 << 5;
    // The colour is kept although nothing of it is visible at width 0, so it needs version 7 and
    // the two additional webcam members.
    QTest::newRow("red border of width 0") << PresentationChange([](VideoPresentation& p) {
        p.webcam.borderColor = Qt::red;
    }) << 7 << flags << 8 << 5;
    // Needs 6 for the flag and 7 for the border; the higher one wins.
    QTest::newRow("border and hidden shortcuts") << PresentationChange([](VideoPresentation& p) {
        p.webcam.borderWidth = 2;
        p.shortcutsVisible = false;
    }) << 7 << flags << 8 << 5;
    QTest::newRow("lanes alone") << PresentationChange([](VideoPresentation& p) {
        p.overlayLanes = {{"a"}};
        p.zoomLanes = {{}};
    }) << 3 << QStringList{"overlayLanes", "zoomLanes"} << 6 << 0;
}

void VideoPresentationJsonTest::writerVersion()
{
    QFETCH(PresentationChange, change);
    QFETCH(int, version);
    QFETCH(QStringList, extraKeys);
    QFETCH(int, webcamMembers);
    QFETCH(int, effectsMembers);

    VideoPresentation presentation;
    change(presentation);
    const QJsonObject json = videoPresentationToJson(presentation);
    QCOMPARE(json.value("version"), QJsonValue(version));
    QStringList keys = QStringList{"version", "background", "zooms", "cursorScale", "cursorVisible", "webcam"} + extraKeys;
    keys.sort();
    QCOMPARE(sortedKeys(json), keys);
    QCOMPARE(json.value("webcam").toObject().size(), webcamMembers);
    // The number of background members is the same in each row, whatever version is written.
    QCOMPARE(json.value("background").toObject().size(), 13);
    if (effectsMembers == 5) {
        // Colours that stand for their defaults are written as null.
        const QJsonObject effects = json.value("cursorEffects").toObject();
        // Counts the nulls among the four colours. The rows that set a colour set exactly one,
        // which leaves three nulls; without any there are four.
        int nulls = 0;
        for (const char* pair : {"cursorColors", "clickColors"}) {
            for (const char* key : {"fill", "outline"})
                nulls += effects.value(pair).toObject().value(key).isNull() ? 1 : 0;
        }
        const bool anyColour = presentation.cursorEffects.cursorColors != VideoEffectColors()
            || presentation.cursorEffects.clickColors != VideoEffectColors();
        QCOMPARE(nulls, anyColour ? 3 : 4);
    }
    // A missing key reads as an empty object, so the expected 0 also covers "not written".
    QCOMPARE(json.value("cursorEffects").toObject().size(), effectsMembers);

    VideoPresentation read;
    QString error;
    // Choosing a low version must not cost any content, so what was written has to read back
    // equal.
    QVERIFY2(videoPresentationFromJson(json, Duration, &read, &error), qPrintable(error));
    QVERIFY(read == presentation);
}

void VideoPresentationJsonTest::writerRefusesWhatCannotBeStored()
{
    VideoPresentation presentation;
    presentation.webcam.shape = 7;
    // An empty object is the writer's only sign of failure; nothing is stored in part.
    QVERIFY(videoPresentationToJson(presentation).isEmpty());
    // Starts again from the defaults, so that each refusal has a single cause.
    presentation = VideoPresentation();
    presentation.cursorEffects.clickScale = 9;
    QVERIFY(videoPresentationToJson(presentation).isEmpty());

    // Noise does not compress: 800 x 700 pixels need about 2.2 MB as PNG.
    presentation = VideoPresentation();
    presentation.background.image = noiseImage(QSize(800, 700), 4);
    QVERIFY(videoPresentationToJson(presentation).isEmpty());
    QVERIFY(!presentation.validate(Duration));
}

void VideoPresentationJsonTest::roundTrip_data()
{
    QTest::addColumn<PresentationChange>("change");
    // Copies chosen parts of the filled presentation onto a default one, so a failing row names
    // the part that got lost.
    const auto take = [](std::function<void(VideoPresentation&, const VideoPresentation&)> f) {
        return PresentationChange([f](VideoPresentation& p) { f(p, everything()); });
    };
    QTest::newRow("background") << take([](VideoPresentation& p, const VideoPresentation& e) {
        p.background = e.background;
    });
    // Without any transparent pixel the picture still has to compare equal after PNG and back.
    QTest::newRow("opaque picture without alpha") << PresentationChange([](VideoPresentation& p) {
        p.background.image = filledImage(QSize(5, 5), qRgba(0, 128, 128, 255));
    });
    QTest::newRow("zoom sections in stored order") << take([](VideoPresentation& p, const VideoPresentation& e) {
        p.zooms = e.zooms;
    });
    QTest::newRow("cursor") << take([](VideoPresentation& p, const VideoPresentation& e) {
        p.cursorScale = e.cursorScale;
        p.cursorVisible = e.cursorVisible;
    });
    QTest::newRow("webcam") << take([](VideoPresentation& p, const VideoPresentation& e) { p.webcam = e.webcam; });
    QTest::newRow("cursor effects") << take([](VideoPresentation& p, const VideoPresentation& e) {
        p.cursorEffects = e.cursorEffects;
    });
    QTest::newRow("visibility flags") << take([](VideoPresentation& p, const VideoPresentation& e) {
        p.clicksVisible = e.clicksVisible;
        p.shortcutsVisible = e.shortcutsVisible;
    });
    QTest::newRow("lanes") << take([](VideoPresentation& p, const VideoPresentation& e) {
        p.overlayLanes = e.overlayLanes;
        p.zoomLanes = e.zoomLanes;
    });
    QTest::newRow("everything") << take([](VideoPresentation& p, const VideoPresentation& e) { p = e; });
}

void VideoPresentationJsonTest::roundTrip()
{
    QFETCH(PresentationChange, change);
    VideoPresentation presentation;
    change(presentation);
    // Checked first, because the writer would answer invalid content with an empty object and the
    // failure would then seem to come from the reader.
    QVERIFY(presentation.validate(Duration));
    // Through text, as a saved state travels.
    const QByteArray text = QJsonDocument(videoPresentationToJson(presentation)).toJson();
    VideoPresentation read;
    QString error;
    QVERIFY2(videoPresentationFromJson(QJsonDocument::fromJson(text).object(), Duration, &read, &error),
        qPrintable(error));
    QVERIFY(read == presentation);
}

void VideoPresentationJsonTest::fixtures_data()
{
    QTest::addColumn<int>("version");
    for (int version = 1; version <= 7; ++version)
        QTest::addRow("version %d", version) << version;
}

void VideoPresentationJsonTest::fixtures()
{
    QFETCH(int, version);
    const QJsonObject json = readFixture(version);
    QCOMPARE(json.value("version"), QJsonValue(version));
    VideoPresentation read;
    QString error;
    QVERIFY2(videoPresentationFromJson(json, Duration, &read, &error), qPrintable(error));
    QVERIFY(error.isEmpty());
    const VideoPresentation expected = fixtureValue(version);
    // The parts are compared before the whole, so that a failure points to the member concerned.
    QCOMPARE(read.background, expected.background);
    QVERIFY(read.zooms == expected.zooms);
    QVERIFY(read.webcam == expected.webcam);
    QVERIFY(read.cursorEffects == expected.cursorEffects);
    QVERIFY(read == expected);

    // Saved again, older versions come back in the version their content needs.
    const QJsonObject written = videoPresentationToJson(read);
    // Versions 1 and 2 are no longer written and come back as 3. The later fixtures each hold
    // something that needs their own version, for example the border in 7.
    QCOMPARE(written.value("version"), QJsonValue(std::max(version, 3)));
    VideoPresentation again;
    // Reading works without a place for the message as well.
    QVERIFY(videoPresentationFromJson(written, Duration, &again, nullptr));
    QVERIFY(again == read);
}

// The number names the fixture to start from, and so the version whose rules apply. Most rows
// damage a single member; those with an empty message mark the nearest form that is still
// accepted.
void VideoPresentationJsonTest::readerRefusals_data()
{
    QTest::addColumn<int>("fixture");
    QTest::addColumn<JsonChange>("change");
    QTest::addColumn<QString>("message"); // empty: accepted

    // The length is given because the data ends in a zero byte, which the constructor would
    // otherwise take for the end of the text.
    const QString headerOnly = QString::fromLatin1(pngWithHeader(20000, 20000, QByteArray("\x78\x9c\x03\x00", 4)).toBase64());
    QTest::newRow("version 0") << 3 << set({"version"}, 0) << Damaged;
    QTest::newRow("version 8") << 7 << set({"version"}, 8) << Damaged;
    QTest::newRow("version 2.5") << 2 << set({"version"}, 2.5) << Damaged;
    QTest::newRow("version as text") << 3 << set({"version"}, "3") << Damaged;
    QTest::newRow("no version") << 3 << removed({"version"}) << Damaged;
    QTest::newRow("missing member") << 3 << removed({"cursorVisible"}) << Damaged;
    QTest::newRow("extra member") << 3 << set({"extra"}, true) << Damaged;
    // Lanes are optional in any version, even in the oldest; a webcam in version 1 is refused as
    // an unknown member.
    QTest::newRow("version 1 with zoom lanes") << 1 << set({"zoomLanes"}, QJsonArray{QJsonArray{"z1"}}) << QString();
    QTest::newRow("version 1 with a webcam") << 1 << set({"webcam"}, QJsonObject()) << Damaged;
    // Members are fixed per version in both directions: 5 must have both colour pairs, 4 must not
    // have any, not even with nulls.
    QTest::newRow("version 5 without colours") << 5 << removed({"cursorEffects", "clickColors"}) << Damaged;
    QTest::newRow("version 4 with colours") << 4 << set({"cursorEffects", "cursorColors"},
        QJsonObject{{"fill", QJsonValue::Null}, {"outline", QJsonValue::Null}}) << Damaged;
    QTest::newRow("bounds space Canvas") << 3 << set({"webcam", "boundsSpace"}, "Canvas") << Damaged;
    QTest::newRow("version 3 webcam with a border") << 3 << set({"webcam", "borderWidth"}, 2) << Damaged;
    QTest::newRow("webcam bounds past the edge")
        << 3 << set({"webcam", "bounds"}, QJsonArray{0.76, 0.75, 0.25, 0.25}) << Damaged;
    QTest::newRow("border colour without alpha") << 7 << set({"webcam", "borderColor"}, "#ff0000") << Damaged;
    QTest::newRow("border width 65") << 7 << set({"webcam", "borderWidth"}, 65) << Damaged;
    QTest::newRow("cursor shape in capitals") << 4 << set({"cursorEffects", "shape"}, "Hand") << Damaged;
    QTest::newRow("click scale 5.5") << 4 << set({"cursorEffects", "clickScale"}, 5.5) << Damaged;
    QTest::newRow("fill of 7 characters")
        << 5 << set({"cursorEffects", "clickColors", "fill"}, "#FFBD4A") << Damaged;
    // Null is the written form of "no colour of its own" and is accepted, but the key itself must
    // not be missing.
    QTest::newRow("fill null") << 5 << set({"cursorEffects", "cursorColors", "fill"}, QJsonValue::Null) << QString();
    QTest::newRow("fill missing") << 5 << removed({"cursorEffects", "cursorColors", "fill"}) << Damaged;
    QTest::newRow("fill as a number") << 5 << set({"cursorEffects", "cursorColors", "fill"}, 0) << Damaged;
    QTest::newRow("flags as numbers") << 6 << set({"clicksVisible"}, 0) << Damaged;
    QTest::newRow("cursor scale 0.4") << 3 << set({"cursorScale"}, 0.4) << Damaged;
    // Times have to be whole milliseconds; a fraction is refused and not rounded.
    QTest::newRow("zoom start 1.5") << 3 << set({"zooms"}, QJsonArray{zoomJson(1.5, 100)}) << Damaged;
    QTest::newRow("zoom end past the duration") << 3 << set({"zooms"}, QJsonArray{zoomJson(0, Duration + 1)})
                                                << Damaged;
    QTest::newRow("zoom with an eighth member") << 3 << JsonChange([](QJsonObject& o) {
        QJsonObject z = zoomJson(0, 100);
        z.insert("extra", 1);
        o.insert("zooms", QJsonArray{z});
    }) << Damaged;
    // Sections of 5 ms with gaps between them and distinct ids, the last ending at 1285, so only
    // their number is wrong. The reader reports this as damaged and does not pass on the
    // validator's text.
    QTest::newRow("129 zoom sections") << 3 << JsonChange([](QJsonObject& o) {
        QJsonArray zooms;
        for (int i = 0; i < 129; ++i)
            zooms.append(zoomJson(i * 10, i * 10 + 5, QString::number(i)));
        o.insert("zooms", zooms);
    }) << Damaged;
    QTest::newRow("overlapping zoom sections keep their message")
        << 3 << set({"zooms"}, QJsonArray{zoomJson(0, 100, "a"), zoomJson(50, 150, "b")}) << InvalidZoom;
    // Both sections take the default id of zoomJson and lie apart in time, which leaves the id as
    // the only conflict.
    QTest::newRow("duplicate zoom ids keep their message")
        << 3 << set({"zooms"}, QJsonArray{zoomJson(0, 100), zoomJson(200, 300)}) << InvalidZoom;
    QTest::newRow("background kind in capitals") << 3 << set({"background", "kind"}, "Solid") << Damaged;
    QTest::newRow("background colour no colour") << 3 << set({"background", "color"}, "nocolour") << Damaged;
    // Background colours may be given by name, more loosely than the border and effect colours,
    // which insist on their full written form.
    QTest::newRow("background colour by name") << 3 << set({"background", "color"}, "red") << QString();
    QTest::newRow("background padding 1025") << 3 << set({"background", "padding"}, 1025) << Damaged;
    QTest::newRow("background shadow 2.5") << 3 << set({"background", "shadow"}, 2.5) << Damaged;
    QTest::newRow("background alignment 65536") << 3 << set({"background", "alignment"}, 65536) << Damaged;
    QTest::newRow("background offset of 3") << 3 << set({"background", "offset"}, QJsonArray{1, 2, 3}) << Damaged;
    QTest::newRow("background offset past the range")
        << 3 << set({"background", "offset"}, QJsonArray{0, 32769}) << Damaged;
    // The only background member these rows show to be optional; version 1 did not have it yet.
    QTest::newRow("background without offset") << 3 << removed({"background", "offset"}) << QString();
    // -1 x -1 is what an unset QSize holds and stands for a free aspect ratio; 0 x 0 is no ratio
    // at all.
    QTest::newRow("background free aspect") << 3 << set({"background", "aspectRatio"}, QJsonArray{-1, -1})
                                            << QString();
    QTest::newRow("background aspect 0 x 0") << 3 << set({"background", "aspectRatio"}, QJsonArray{0, 0})
                                             << Damaged;
    QTest::newRow("background with a fourteenth member") << 3 << set({"background", "image"}, "") << Damaged;
    // Qt's Base64 decoding skips foreign characters unless told otherwise, so the star has to be
    // refused explicitly.
    QTest::newRow("background picture with a star") << 5 << set({"background", "imagePng"}, "iVBO*w0KGgo=")
                                                    << Damaged;
    QTest::newRow("background picture not a PNG")
        << 5 << set({"background", "imagePng"}, QString::fromLatin1(QByteArray("GIF89a....").toBase64()))
        << Damaged;
    // Decoded at 4 bytes per pixel this would take 1.6 GB, so the announced size has to be judged
    // before any decoding.
    QTest::newRow("background PNG announcing 20000 x 20000")
        << 5 << set({"background", "imagePng"}, headerOnly) << Damaged;
    QTest::newRow("background picture 16385 pixels wide")
        << 5 << set({"background", "imagePng"}, plainPngText(QSize(16385, 1))) << Damaged;
    // 16384 is the greatest accepted width. The picture has a single colour and a single row, so
    // its byte size plays no part in the verdict.
    QTest::newRow("background picture 16384 pixels wide")
        << 5 << set({"background", "imagePng"}, plainPngText(QSize(16384, 1))) << QString();
    // 2 MiB are 2,097,152 bytes, which make 699,051 groups of four characters, 2,796,204 in all.
    // This text is one group longer.
    QTest::newRow("background Base64 too long")
        << 5 << set({"background", "imagePng"}, QString(2'796'208, 'A')) << Damaged;
    // An id may appear once across all lanes, not merely once within a lane.
    QTest::newRow("lanes naming one id twice")
        << 3 << set({"zoomLanes"}, QJsonArray{QJsonArray{"a"}, QJsonArray{"a"}}) << Damaged;
    QTest::newRow("lane with a number") << 3 << set({"overlayLanes"}, QJsonArray{QJsonArray{1}}) << Damaged;
    QTest::newRow("lane id of 129 characters")
        << 3 << set({"overlayLanes"}, QJsonArray{QJsonArray{QString(129, 'x')}}) << Damaged;
    // 4 x 1024 = 4096 ids are the most accepted over all lanes together. The lane number in each
    // id keeps them distinct.
    QTest::newRow("4096 lane ids") << 3 << JsonChange([](QJsonObject& o) {
        QJsonArray lanes;
        for (int lane = 0; lane < 4; ++lane) {
            QJsonArray ids;
            for (int i = 0; i < 1024; ++i)
                ids.append(QStringLiteral("%1-%2").arg(lane).arg(i));
            lanes.append(ids);
        }
        o.insert("overlayLanes", lanes);
    }) << QString();
    QTest::newRow("4097 lane ids") << 3 << JsonChange([](QJsonObject& o) {
        QJsonArray lanes;
        for (int lane = 0; lane < 5; ++lane) {
            QJsonArray ids;
            // Four full lanes and a fifth with a single id give 4097.
            for (int i = 0; i < (lane < 4 ? 1024 : 1); ++i)
                ids.append(QStringLiteral("%1-%2").arg(lane).arg(i));
            lanes.append(ids);
        }
        o.insert("overlayLanes", lanes);
    }) << Damaged;
}

void VideoPresentationJsonTest::readerRefusals()
{
    QFETCH(int, fixture);
    QFETCH(JsonChange, change);
    QFETCH(QString, message);
    QJsonObject json = readFixture(fixture);
    // Without this check a missing fixture would let the refusal rows pass, since an empty object
    // is refused as well.
    QVERIFY(!json.isEmpty());
    change(json);
    VideoPresentation read;
    // Filled beforehand, so the accepted rows also prove that success clears the message.
    QString error = QStringLiteral("stale");
    QCOMPARE(videoPresentationFromJson(json, Duration, &read, &error), message.isEmpty());
    QCOMPARE(error, message);
}

void VideoPresentationJsonTest::readerLeavesTargetOnFailure()
{
    // Starts from values far from the defaults, so a target that was reset or partly filled would
    // be noticed.
    VideoPresentation target = everything();
    QJsonObject json = readFixture(7);
    json.insert("version", 8);
    QString error;
    QVERIFY(!videoPresentationFromJson(json, Duration, &target, &error));
    QVERIFY(target == everything());
    // Without a target the call fails with a message, even though the document itself is valid.
    QVERIFY(!videoPresentationFromJson(readFixture(7), Duration, nullptr, &error));
    QCOMPARE(error, Damaged);
    // The fixture's zoom section ends at 3000 ms.
    QVERIFY(!videoPresentationFromJson(readFixture(7), 2999, &target, &error));
    // The same document is accepted with a longer duration, so here the refusal depends on the
    // section's end, 3000 against 2999. Even then nothing may have been copied into the target.
    QVERIFY(target == everything());
}

// The refusal row "background PNG announcing 20000 x 20000" rests on the
// header being read as such.
void VideoPresentationJsonTest::headerSizeIsReadBeforeDecoding()
{
    QCOMPARE(pngHeaderSize(pngWithHeader(20000, 20000, QByteArray("\x78\x9c\x03\x00", 4))), QSize(20000, 20000));
    // Unequal sides show that width and height are not swapped.
    QCOMPARE(pngHeaderSize(pngWithHeader(16384, 3907, QByteArray("\x78\x9c\x03\x00", 4))), QSize(16384, 3907));
}

// The moc output of a class defined in a source file has to be included in that same file, after
// the class.
ORVANTHELIX_TEST_MAIN(VideoPresentationJsonTest)
#include "tst_video_presentation_json.moc"
