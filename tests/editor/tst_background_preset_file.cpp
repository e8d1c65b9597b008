/*
 * Checks how a background style becomes preset JSON and back, and how a list of presets is read,
 * written and changed on disk. The style tests stay in memory; the file tests work in one
 * temporary directory, where init() hands out a new folder each time. Where a change to an
 * existing file is refused, the test compares the bytes from before and after, because a refusal
 * has to leave the file as it was. The helpers build file contents without going through the
 * writer, so reader and writer can be checked independently.
 */
#include "support/AllocationPeak.h"
#include "support/FileSizeLimit.h"
#include "support/TestMain.h"

#include "ImageFixtures.h"
#include "PresetEntry.h"
#include "PresetLockHolder.h"
#include "TestFiles.h"
#include "editor/BackgroundPresetFile.h"
#include "editor/BackgroundPresetStyle.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLockFile>
#include <QTemporaryDir>

using namespace orvanthelix;

namespace {

// The version is a QJsonValue instead of an int so that a test can pass the text "1" or another
// number. QJsonObject keeps its keys sorted, so an empty list gives {"presets":[],"version":1}.
QByteArray fileWith(const QJsonArray& presets, const QJsonValue& version = 1)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), version}, {QStringLiteral("presets"), presets}})
        .toJson(QJsonDocument::Compact);
}

// Entries are called Preset 0 up to Preset count - 1. The names differ, so a refusal of such a
// list can only come from its length.
QJsonArray namedEntries(int count)
{
    QJsonArray presets;
    for (int i = 0; i < count; ++i)
        presets.append(test::presetEntry(QStringLiteral("Preset %1").arg(i)));
    return presets;
}

QStringList namesOf(const QJsonArray& presets)
{
    QStringList names;
    for (const QJsonValue& value : presets)
        names << value.toObject().value(QLatin1String("name")).toString();
    return names;
}

QString encoded(const QImage& image, const char* format)
{
    return QString::fromLatin1(test::encodedImage(image, format).toBase64());
}

// A timeout of 0 gives the answer at once. If the lock is obtained, the local QLockFile releases
// it again on return, so asking does not lock out the calls that follow.
bool lockIsFree(const QString& path)
{
    QLockFile lock(path + QStringLiteral(".lock"));
    return lock.tryLock(0);
}

// Uses edge values and distinct colour channels, so that a dropped or swapped field shows up in
// the comparison. The shadow of 100 is the top of its range, since 101 is refused further down.
BackgroundStyle unusualStyle()
{
    BackgroundStyle style;
    style.enabled = true;
    style.kind = BackgroundImage;
    style.color = QColor(0x11, 0x22, 0x33, 0x80);
    style.color2 = QColor(0, 0, 0, 0);
    style.color3 = QColor(0xfe, 0xdc, 0xba);
    style.padding = 1024;
    style.inset = 7;
    style.shadow = 100;
    style.radius = 0;
    style.alignment = Qt::AlignBottom | Qt::AlignRight;
    style.offsetX = -32768;
    style.offsetY = 32768;
    style.aspectRatio = QSize(16, 9);
    QImage image(3, 2, QImage::Format_ARGB32);
    // Translucent everywhere except one opaque pixel in the last column and row: losing the alpha
    // channel or mixing up the pixel order changes the image.
    image.fill(QColor(10, 200, 30, 90));
    image.setPixel(2, 1, qRgba(255, 0, 0, 255));
    style.image = image;
    return style;
}

} // namespace

class BackgroundPresetFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no row meets a
    // file left by an earlier one. Only the folder is created; the preset file itself does not
    // exist yet.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("case-%1/background-presets.json").arg(++m_case));
        QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
    }

    void styleRoundTripsWithColoursAlphaFirst()
    {
        const BackgroundStyle style = unusualStyle();
        QJsonObject json = backgroundStyleToPresetJson(style);
        QStringList keys = json.keys();
        keys.sort();
        // There is no image key although the style holds a picture: the conversion leaves it out,
        // and the picture has to be added before the JSON can be read back.
        QCOMPARE(keys, (QStringList{"alignment", "aspectHeight", "aspectWidth", "color", "color2", "color3", "enabled",
                           "inset", "kind", "offsetX", "offsetY", "padding", "radius", "shadow"}));
        // QColor takes alpha last, the text carries it first: (0x11, 0x22, 0x33, 0x80) becomes
        // #80112233. An opaque colour gets its alpha written too, as in #fffedcba below.
        QCOMPARE(json.value("color").toString(), QStringLiteral("#80112233"));
        QCOMPARE(json.value("color2").toString(), QStringLiteral("#00000000"));
        QCOMPARE(json.value("color3").toString(), QStringLiteral("#fffedcba"));
        QCOMPARE(json.value("kind").toString(), QStringLiteral("image"));
        QCOMPARE(json.value("aspectWidth").toInt(), 16);

        json.insert("image", encoded(style.image, "PNG"));
        const std::optional<BackgroundStyle> back = backgroundStyleFromPresetJson(json);
        QVERIFY(back);
        QCOMPARE(back->image.format(), QImage::Format_ARGB32);
        QCOMPARE(back->image.devicePixelRatio(), 1.0);
        QVERIFY(*back == style);

        // A free ratio travels as 0 by 0 and comes back invalid.
        BackgroundStyle free;
        const QJsonObject freeJson = backgroundStyleToPresetJson(free);
        QCOMPARE(freeJson.value("aspectWidth").toInt(-1), 0);
        QCOMPARE(freeJson.value("aspectHeight").toInt(-1), 0);
        QVERIFY(backgroundStyleFromPresetJson(freeJson) == free);
    }

    void styleReadingAcceptsLooseForms()
    {
        QJsonObject json = backgroundStyleToPresetJson(BackgroundStyle());
        json.insert("color", "#123456");
        json.insert("color2", "red");
        json.insert("color3", "#80ff0000"); // alpha first
        // JSON has one number type: 12.0 has no fraction and passes as the integer 12, whereas a
        // shadow of 100.5 is refused below.
        json.insert("padding", 12.0);
        json.insert("futureKey", QJsonArray{1, 2});
        const std::optional<BackgroundStyle> style = backgroundStyleFromPresetJson(json);
        QVERIFY(style);
        QCOMPARE(style->color, QColor(0x12, 0x34, 0x56));
        QCOMPARE(style->color2, QColor(Qt::red));
        QCOMPARE(style->color3, QColor(255, 0, 0, 0x80));
        QCOMPARE(style->padding, 12);
    }

    void styleReadingRefuses_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: the key is removed

        // One pixel high, so the picture exceeds the width limit of 32768 while staying small in
        // memory: 40000 pixels of 4 bytes.
        QImage wide(40000, 1, QImage::Format_ARGB32);
        wide.fill(Qt::white);
        QImage small(4, 4, QImage::Format_RGB32);
        small.fill(Qt::blue);

        QTest::newRow("enabled as text") << "enabled" << QJsonValue("true");
        QTest::newRow("fractional shadow") << "shadow" << QJsonValue(100.5);
        QTest::newRow("shadow above range") << "shadow" << QJsonValue(101);
        QTest::newRow("negative padding") << "padding" << QJsonValue(-1);
        QTest::newRow("integer as text") << "radius" << QJsonValue("16");
        QTest::newRow("offsetX missing") << "offsetX" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("offsetY missing") << "offsetY" << QJsonValue(QJsonValue::Undefined);
        // The default style has a free ratio, 0 by 0. Setting only the width gives 16 by 0, which
        // is neither free nor a usable ratio.
        QTest::newRow("half-set ratio") << "aspectWidth" << QJsonValue(16);
        QTest::newRow("kind in capitals") << "kind" << QJsonValue("Solid");
        QTest::newRow("kind missing") << "kind" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("colour missing") << "color" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("colour unreadable") << "color2" << QJsonValue("#12345");
        QTest::newRow("two horizontal alignments") << "alignment" << QJsonValue(int(Qt::AlignLeft | Qt::AlignRight | Qt::AlignVCenter));
        QTest::newRow("image not base64") << "image" << QJsonValue("not*base64!");
        QTest::newRow("image empty") << "image" << QJsonValue("");
        QTest::newRow("image not a string") << "image" << QJsonValue(5);
        QTest::newRow("image as JPEG") << "image" << QJsonValue(encoded(small, "JPEG"));
        QTest::newRow("image wider than 32768") << "image" << QJsonValue(encoded(wide, "PNG"));
    }

    void styleReadingRefuses()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject json = backgroundStyleToPresetJson(BackgroundStyle());
        // Makes sure the unchanged JSON is accepted; without this the final check would also
        // succeed if the default style were refused for some other reason.
        QVERIFY(backgroundStyleFromPresetJson(json));
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        QVERIFY(!backgroundStyleFromPresetJson(json));
    }

    // The round trip above reads the same kind successfully with a picture. Without one the whole
    // style is refused instead of coming back with a null image.
    void imageKindNeedsItsImage()
    {
        QJsonObject json = backgroundStyleToPresetJson(BackgroundStyle());
        json.insert("enabled", true);
        json.insert("kind", "image");
        QVERIFY(!backgroundStyleFromPresetJson(json));
    }

    void missingFileIsAnEmptyList()
    {
        // Starts with an entry in the list to show that reading empties it.
        QJsonArray presets{1};
        QVERIFY(readBackgroundPresets(m_path, presets));
        QVERIFY(presets.isEmpty());
    }

    void readingChecksTheWholeFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");

        QJsonArray duplicates = namedEntries(2);
        duplicates.append(test::presetEntry("Preset 1"));
        QJsonArray caseVariants{test::presetEntry("Blau"), test::presetEntry("blau")};

        QTest::newRow("empty list") << fileWith({}) << true;
        QTest::newRow("32 entries") << fileWith(namedEntries(32)) << true;
        QTest::newRow("33 entries") << fileWith(namedEntries(33)) << false;
        QTest::newRow("name of 80") << fileWith({test::presetEntry(QString(80, 'x'))}) << true;
        QTest::newRow("name of 81") << fileWith({test::presetEntry(QString(81, 'x'))}) << false;
        QTest::newRow("blank name") << fileWith({test::presetEntry("   ")}) << false;
        QTest::newRow("name not a string") << fileWith({QJsonObject{{"name", 3}, {"style", QJsonObject()}}}) << false;
        QTest::newRow("entry not an object") << fileWith({7}) << false;
        QTest::newRow("duplicate name") << fileWith(duplicates) << false;
        // Names are compared with case, so Blau and blau are two presets.
        QTest::newRow("names differing in case") << fileWith(caseVariants) << true;
        QTest::newRow("style a string") << fileWith({test::presetEntry("A", "style")}) << false;
        // Reading only asks that the style is an object. Its fields are judged by
        // backgroundStyleFromPresetJson, so one bad style does not make the other presets
        // unreadable.
        QTest::newRow("style contents unchecked") << fileWith({test::presetEntry("A", QJsonObject{{"shadow", "x"}})}) << true;
        QTest::newRow("version 2") << fileWith({}, 2) << false;
        QTest::newRow("version as text") << fileWith({}, "1") << false;
        QTest::newRow("version missing") << QByteArray(R"({"presets":[]})") << false;
        QTest::newRow("presets not a list") << QByteArray(R"({"version":1,"presets":{}})") << false;
        QTest::newRow("not JSON") << QByteArray(R"({"version":1,"presets":[)") << false;
        QTest::newRow("top level a list") << QByteArray("[]") << false;
        QTest::newRow("empty file") << QByteArray() << false;
    }

    void readingChecksTheWholeFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QVERIFY(test::writeFile(m_path, bytes));
        QJsonArray presets;
        QCOMPARE(readBackgroundPresets(m_path, presets), readable);
        // A refused file hands out nothing at all: with 33 entries, not even the first 32 are
        // returned.
        if (!readable)
            QVERIFY(presets.isEmpty());
    }

    // The cap is 128 MiB; a small file must cost only what it holds.
    void readingASmallFileCostsItsSizeNotTheCap()
    {
        if (!test::AllocationPeak::isAvailable())
            QSKIP("allocations are counted through the address sanitizer; this build has none");
        QByteArray bytes = fileWith({test::presetEntry("Blau")});
        QVERIFY(bytes.size() < 300);
        // Fills the file up to exactly 300 bytes. Blanks after the closing brace are legal JSON
        // whitespace, so the file still parses; the check above keeps the count from being
        // negative.
        bytes.append(300 - bytes.size(), ' ');
        QVERIFY(test::writeFile(m_path, bytes));
        QJsonArray presets;
        const test::AllocationPeak peak;
        QVERIFY(readBackgroundPresets(m_path, presets));
        // 64 KiB leaves ample room for parsing 300 bytes but is far below the cap, so one buffer
        // allocated at the size of the cap would fail here.
        QVERIFY2(peak.largest() < 64 * 1024, qPrintable(QString::number(peak.largest())));
        QCOMPARE(presets.size(), 1);
    }

    void writingIsCompactOwnerOnlyAndReplacesTheFile()
    {
        QVERIFY(test::writeFile(m_path, "old"));
        // The old file is readable by group and others, so the mode 0600 checked below cannot have
        // been taken over from it.
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

        QJsonObject style = backgroundStyleToPresetJson(BackgroundStyle());
        const QJsonArray presets{test::presetEntry("Zwei", style), test::presetEntry("Eins", style)};
        QVERIFY(writeBackgroundPresets(m_path, presets));

        const QByteArray bytes = test::readFile(m_path);
        QCOMPARE(bytes, fileWith(presets));
        QVERIFY(!bytes.contains('\n'));
        QVERIFY(bytes.contains(R"("version":1)"));
        QCOMPARE(test::fileMode(m_path), 0600);
        QJsonArray back;
        QVERIFY(readBackgroundPresets(m_path, back));
        QCOMPARE(back, presets);
    }

    void writingMoreThan128MiBKeepsTheOldFile()
    {
        const QJsonArray small{test::presetEntry("A")};
        QVERIFY(writeBackgroundPresets(m_path, small));
        const QByteArray before = test::readFile(m_path);

        // The text alone is as long as the cap, one byte per A, so the JSON around it takes the
        // file over the limit. In memory a QString needs two bytes per character, about 256 MiB
        // for this one.
        const QJsonArray huge{test::presetEntry("A", QJsonObject{{"image", QString(maxBackgroundPresetFileBytes, 'A')}})};
        QVERIFY(!writeBackgroundPresets(m_path, huge));
        QCOMPARE(test::readFile(m_path), before);
    }

    // A small file stays in the save file's buffer until it is committed: a
    // disk that refuses that last block must not replace the old file.
    void aRefusedLastBlockKeepsTheOldFile()
    {
        const QJsonArray small{test::presetEntry("A")};
        QVERIFY(writeBackgroundPresets(m_path, small));
        const QByteArray before = test::readFile(m_path);

        const QJsonArray larger{test::presetEntry("A"), test::presetEntry("B"), test::presetEntry("C")};
        QVERIFY(fileWith(larger).size() > before.size());
        {
            // The limit equals the old file's size, so the longer content cannot be written in
            // full. The object lives only inside this block, so the comparisons run after it is
            // gone.
            const test::FileSizeLimit limit(rlim_t(before.size()));
            QVERIFY(limit.isActive());
            QVERIFY(!writeBackgroundPresets(m_path, larger));
        }
        QCOMPARE(test::readFile(m_path), before);
        // Just the preset file may remain: neither a half-written temporary file nor the lock
        // file. Hidden files are counted as well, since a leftover could start with a dot.
        QCOMPARE(QDir(QFileInfo(m_path).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void storingReplacesInPlaceAndStopsAt32()
    {
        const QJsonObject first{{"padding", 1}};
        const QJsonObject second{{"padding", 2}};
        QCOMPARE(storeBackgroundPreset(m_path, "A", first), PresetFileChange::Done);
        QCOMPARE(storeBackgroundPreset(m_path, "B", first), PresetFileChange::Done);
        QCOMPARE(storeBackgroundPreset(m_path, "C", first), PresetFileChange::Done);
        QJsonArray written;
        // B already exists, so its style is exchanged and its position kept. The list handed back
        // through written has to match what a new read of the file finds.
        QCOMPARE(storeBackgroundPreset(m_path, "B", second, &written), PresetFileChange::Done);
        QJsonArray presets;
        QVERIFY(readBackgroundPresets(m_path, presets));
        QCOMPARE(written, presets);
        QCOMPARE(namesOf(presets), (QStringList{"A", "B", "C"}));
        QCOMPARE(presets.at(1).toObject().value("style").toObject(), second);

        // Begins at 3 because A, B and C are stored already; with a limit of 32 this adds P3 to
        // P31, 29 presets, and fills the list.
        for (int i = 3; i < maxBackgroundPresets; ++i)
            QCOMPARE(storeBackgroundPreset(m_path, QStringLiteral("P%1").arg(i), first), PresetFileChange::Done);
        const QByteArray full = test::readFile(m_path);
        QCOMPARE(storeBackgroundPreset(m_path, "One too many", first), PresetFileChange::LimitReached);
        QCOMPARE(test::readFile(m_path), full);
        // The refusal must also give the lock back, or the next change would find it taken.
        QVERIFY(lockIsFree(m_path));

        // Replacing does not add an entry, so it still works in a full list.
        QCOMPARE(storeBackgroundPreset(m_path, "C", second), PresetFileChange::Done);
        QVERIFY(readBackgroundPresets(m_path, presets));
        QCOMPARE(presets.size(), maxBackgroundPresets);
        QCOMPARE(namesOf(presets).indexOf("C"), 2);
    }

    void removingTakesTheEntryOut()
    {
        for (const char* name : {"A", "B", "C"})
            QCOMPARE(storeBackgroundPreset(m_path, name, {}), PresetFileChange::Done);
        QJsonArray written;
        QCOMPARE(removeBackgroundPreset(m_path, "B", &written), PresetFileChange::Done);
        QJsonArray presets;
        QVERIFY(readBackgroundPresets(m_path, presets));
        QCOMPARE(namesOf(presets), (QStringList{"A", "C"}));
        QCOMPARE(written, presets);

        const QByteArray before = test::readFile(m_path);
        QCOMPARE(removeBackgroundPreset(m_path, "b"), PresetFileChange::NotFound);
        QCOMPARE(test::readFile(m_path), before);
        QCOMPARE(test::fileMode(m_path), 0600);
    }

    void changesAfterAFailedReadLeaveTheFileAlone()
    {
        // Well-formed JSON with one entry too many. Writing after such a failed read would replace
        // all 33 entries with a new list, so both calls have to stop first.
        const QByteArray corrupt = fileWith(namedEntries(33));
        QVERIFY(test::writeFile(m_path, corrupt));
        QCOMPARE(storeBackgroundPreset(m_path, "New", {}), PresetFileChange::ReadFailed);
        QCOMPARE(removeBackgroundPreset(m_path, "Preset 1"), PresetFileChange::ReadFailed);
        QCOMPARE(test::readFile(m_path), corrupt);
        QVERIFY(lockIsFree(m_path));
    }

    void storingCreatesTheFolder()
    {
        const QString nested = m_dir.filePath(QStringLiteral("new/deeper/background-presets.json"));
        QCOMPARE(storeBackgroundPreset(nested, "A", {}), PresetFileChange::Done);
        QVERIFY(QFile::exists(nested));

        // An ordinary file stands where a folder is needed, so no folder can be created beneath
        // it.
        const QString blocker = m_dir.filePath(QStringLiteral("plain-file"));
        QVERIFY(test::writeFile(blocker, "x"));
        QCOMPARE(storeBackgroundPreset(blocker + QStringLiteral("/sub/background-presets.json"), "A", {}),
            PresetFileChange::FolderFailed);
    }

    void anotherProcessHoldingTheLockIsReportedAtOnce()
    {
        // Puts A in place first, so that the removal below has an existing target and only the
        // lock can stop it.
        QCOMPARE(storeBackgroundPreset(m_path, "A", {}), PresetFileChange::Done);
        const QByteArray before = test::readFile(m_path);
        {
            const test::PresetLockHolder holder(m_path + QStringLiteral(".lock"));
            QVERIFY(holder.isLocked());
            QElapsedTimer timer;
            timer.start();
            QCOMPARE(storeBackgroundPreset(m_path, "B", {}), PresetFileChange::Locked);
            QCOMPARE(removeBackgroundPreset(m_path, "A"), PresetFileChange::Locked);
            // Without waiting: QLockFile's stale-lock age alone is 30 seconds.
            QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
            QCOMPARE(test::readFile(m_path), before);
        }
        QCOMPARE(storeBackgroundPreset(m_path, "B", {}), PresetFileChange::Done);
    }

private:
    QTemporaryDir m_dir;
    // Set anew by init(); the lock file is this path with .lock appended.
    QString m_path;
    int m_case = 0;
};

ORVANTHELIX_TEST_MAIN(BackgroundPresetFileTest)
#include "tst_background_preset_file.moc"
