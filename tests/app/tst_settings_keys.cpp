/*
 * Pins down how stored settings are read: the default of each listed key, the accepted spellings
 * of booleans, and the ranges and fallbacks of the theme, stroke width, archive strip and timeline
 * height. The readers are fed absent, odd and out-of-range values, since a settings file can be
 * edited by hand. Most tests write to the default QSettings store and read it back through the
 * function under test. They rely on starting with an empty store, which cleanup restores after
 * each row.
 */
#include "support/TestMain.h"

#include "app/SettingsKeys.h"

#include <QFile>
#include <QSettings>

using namespace orvanthelix;

class SettingsKeysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The store is shared by all rows, so a value left behind would turn the "absent" rows into
    // something else. sync carries the removal through to the file.
    void cleanup()
    {
        QSettings settings;
        settings.clear();
        settings.sync();
    }

    void emptyStoreReadsTheDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        // The key doubles as the row name, so a failure names the setting. The value is passed as
        // a QVariant and its C++ type counts: 0 is an int, 1.0 a double, QString() an empty text
        // and QByteArray() empty bytes.
        const auto row = [](const char* key, const QVariant& value) { QTest::newRow(key) << QString::fromLatin1(key) << value; };
        row("preferences/language", QStringLiteral("de"));
        row("preferences/theme", QStringLiteral("light"));
        row("capturePanel/enabled", true);
        row("capturePanel/edge", 0);
        // A double, unlike the int 0 of the edge above; the test compares types as well as values.
        row("capturePanel/offset", 0.5);
        row("capturePanel/screen", QString());
        row("autostart/enabled", false);
        row("hideDuringCapture", true);
        row("captureDelayIndex", 0);
        row("capture/colorFormat", QStringLiteral("hex"));
        row("preferences/detectApplication", true);
        row("preferences/detectWebsite", true);
        row("preferences/baseStrokeWidth", 3);
        row("preferences/strokeWidth", 3);
        row("preferences/autoClipboard", true);
        row("preferences/audioOutputDevice", QByteArray());
        row("preferences/videoAudioTrackVisible", false);
        row("preferences/videoTimelineHeight", 0);
        row("preferences/autoArchiveImages", true);
        row("preferences/autoArchiveVideos", true);
        row("preferences/archiveExpanded", false);
        row("preferences/archiveStripLimit", 25);
        row("preferences/confirmArchiveDelete", false);
        row("preferences/exportFormat", QStringLiteral("PNG"));
        row("preferences/exportDirectory", QString());
        row("blackbox/autostart", false);
        row("autostart/panelRequested", false);
        row("preferences/tool", 0);
        row("preferences/zoomMode", QStringLiteral("fit"));
        // Written 1.0 because a plain 1 would make an int and fail the comparison of types.
        row("preferences/zoomFactor", 1.0);
        row("windowGeometry", QByteArray());
        row("preferences/windowState", QByteArray());
        row("preferences/openDirectory", QString());
        row("preferences/projectDirectory", QString());
        row("recentFiles", QStringList());
        row("preferences/videoExport/format", QString());
        row("preferences/videoExport/gif/longEdge", 640);
        row("preferences/videoExport/gif/fps", 15);
        row("preferences/videoExport/gif/loop", true);
        row("videoCapture/cursor", true);
        row("videoCapture/webcam", false);
        row("videoCapture/systemAudio", false);
        row("videoCapture/microphone", false);
        row("videoCapture/clickHighlight", false);
        row("videoCapture/shortcutOverlay", false);
        row("videoCapture/webcamDevice", QString());
        row("videoCapture/systemAudioDevice", QString());
        row("videoCapture/microphoneDevice", QString());
        row("blackbox/minutes", 5);
        row("blackbox/shortcut", QStringLiteral("Shift+F8"));
        row("blackbox/fps", 20);
        row("blackbox/maxVideoHeight", 720);
        row("blackbox/systemAudio", false); // recorded sound is off until switched on
        row("blackbox/microphone", false);
        row("blackbox/webcam", false);
        row("blackbox/cursor", true);
        row("blackbox/systemAudioDevice", QString());
        row("blackbox/microphoneDevice", QString());
        row("blackbox/webcamDevice", QString());
        row("blackbox/soundStarted", QString());
        row("blackbox/soundCompleted", QString());
        row("gaming/minutes", 5);
        row("gaming/shortcut", QStringLiteral("F8"));
        row("gaming/fps", 30);
        row("gaming/maxVideoHeight", 0);
        row("gaming/systemAudio", false);
        row("gaming/microphone", false);
        row("gaming/webcam", false);
        row("gaming/cursor", true);
        row("gaming/systemAudioDevice", QString());
        row("gaming/microphoneDevice", QString());
        row("gaming/webcamDevice", QString());
        row("gaming/soundStarted", QString());
        row("gaming/soundCompleted", QString());
        row("globalShortcutsEnabled", false);
        row("windowsShortcuts/capture", QStringLiteral("Ctrl+Shift+Print"));
        row("windowsShortcuts/editor", QStringLiteral("Ctrl+Shift+E"));
    }

    void emptyStoreReadsTheDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        QSettings settings;
        const QVariant value = readSetting(settings, key);
        // Compared first because QVariant treats numbers of different types as equal when their
        // values match, so an int 1 would otherwise pass for the double 1.0.
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
        // Boolean settings have a second way in, readBoolSetting, which has to arrive at the same
        // default.
        if (expected.typeId() == QMetaType::Bool)
            QCOMPARE(readBoolSetting(settings, key), expected.toBool());
        // Reading never writes a default back.
        settings.sync();
        // A default written back would freeze it in the user's file, and a later change of the
        // default would no longer reach that user.
        QVERIFY(settings.allKeys().isEmpty());
        // Both outcomes are fine: no file at all, or one that the sync of an earlier cleanup left
        // empty.
        QVERIFY(!QFile::exists(settings.fileName()) || QFile(settings.fileName()).size() == 0);
    }

    // The counts are fixed on purpose: adding or removing a key makes this test fail until the
    // numbers here are changed with it.
    void theTableHoldsEveryKeyOnce()
    {
        QCOMPARE(settingDefaults().size(), 79);
        const QList<QLatin1StringView> dialog = settingKeys::dialogKeys();
        const QList<QLatin1StringView> blackbox = settingKeys::blackboxKeys();
        QCOMPARE(dialog.size(), 20);
        QCOMPARE(blackbox.size(), 13);
        QCOMPARE(settingDefaults(dialog).size(), 20);
        QCOMPARE(settingDefaults(blackbox).size(), 13);
        // Guards against a key that is listed in a group but has no entry in the table of
        // defaults.
        for (const QLatin1StringView key : dialog + blackbox)
            QVERIFY2(settingDefault(key).isValid(), qPrintable(QString(key)));
        // These three are settings too, but they must not be among the keys of the dialog.
        QVERIFY(!dialog.contains(settingKeys::strokeWidth));
        QVERIFY(!dialog.contains(settingKeys::blackboxAutostart));
        QVERIFY(!dialog.contains(settingKeys::autostartPanelRequested));
        for (const QLatin1StringView key : blackbox)
            QVERIFY(QString(key).startsWith(QLatin1StringView("blackbox/")));
        // The gaming dialog keeps the same keys under its own group.
        const QList<QLatin1StringView> gaming = settingKeys::gamingKeys();
        QCOMPARE(gaming.size(), blackbox.size());
        // "blackbox/" has nine characters, so mid(9) leaves the bare name: "blackbox/fps" becomes
        // "fps" and then "gaming/fps". Since the lists are compared by position, both have to keep
        // the same order.
        for (qsizetype i = 0; i < gaming.size(); ++i)
            QCOMPARE(QString(gaming.at(i)), QStringLiteral("gaming/") + QString(blackbox.at(i)).mid(9));
        // An unknown key gives an invalid QVariant, which stays distinct from a known key whose
        // default is an empty text.
        QVERIFY(!settingDefault(QStringLiteral("preferences/unknown")).isValid());
    }

    // The fallback is chosen so that each row can fail. Where the stored value counts, the
    // fallback is its opposite; where it is refused, the fallback is the opposite of what a more
    // lenient reading would give.
    void storedBooleansAreTakenExactly_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("expected");
        QTest::newRow("bool false") << QVariant(false) << true << false;
        QTest::newRow("bool true") << QVariant(true) << false << true;
        QTest::newRow("text true") << QVariant(QStringLiteral("true")) << false << true;
        QTest::newRow("text false") << QVariant(QStringLiteral("false")) << true << false;
        // Spelling is case-sensitive. A reader that ignored case would return true here, while the
        // fallback is false.
        QTest::newRow("TRUE keeps default") << QVariant(QStringLiteral("TRUE")) << false << false;
        QTest::newRow("False keeps default") << QVariant(QStringLiteral("False")) << true << true;
        QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << false << true;
        QTest::newRow("text 0") << QVariant(QStringLiteral("0")) << true << false;
        QTest::newRow("text yes") << QVariant(QStringLiteral("yes")) << false << true;
        QTest::newRow("text no") << QVariant(QStringLiteral("no")) << true << false;
        // Bytes are read like text, so "0" means false in either form.
        QTest::newRow("bytes 0") << QVariant(QByteArray("0")) << true << false;
        QTest::newRow("YES keeps default") << QVariant(QStringLiteral("YES")) << false << false;
        QTest::newRow("text 2 keeps default") << QVariant(QStringLiteral("2")) << false << false;
        // The number 0 is refused although the text "0" is accepted: with the fallback true, the
        // result stays true.
        QTest::newRow("number 0 keeps default") << QVariant(0) << true << true;
        // An empty text counts as no answer and not as false, which is what QVariant::toBool would
        // make of it.
        QTest::newRow("empty text keeps default") << QVariant(QString()) << true << true;
        QTest::newRow("absent") << QVariant() << true << true;
    }

    void storedBooleansAreTakenExactly()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, fallback);
        QFETCH(bool, expected);
        QCOMPARE(toleratedBool(stored, fallback), expected);
    }

    void booleanTextsOfAnIniFile()
    {
        // INI files hand booleans back as text.
        const QString path = test::writeTemporaryFile(QStringLiteral("stored.ini"),
                                                      "[General]\nhideDuringCapture=TRUE\n"
                                                      "[preferences]\nautoClipboard=false\nconfirmArchiveDelete=true\n"
                                                      "autoArchiveImages=0\narchiveExpanded=yes\n");
        QVERIFY(!path.isEmpty());
        const QSettings settings(path, QSettings::IniFormat);
        // Makes sure that the lines below really test the reading of text and not of a true bool.
        QCOMPARE(settings.value(settingKeys::autoClipboard).typeId(), QMetaType::QString);
        // Off although its default is on, so the value must come from the file.
        QCOMPARE(readBoolSetting(settings, settingKeys::autoClipboard), false);
        QCOMPARE(readBoolSetting(settings, settingKeys::confirmArchiveDelete), true);
        // "TRUE" is not an accepted spelling, so the true seen here is the default of the setting
        // and not the stored text.
        QCOMPARE(readBoolSetting(settings, settingKeys::hideDuringCapture), true);
        // The default is true, which shows that the text "0" was understood.
        QCOMPARE(readBoolSetting(settings, settingKeys::autoArchiveImages), false);
        // The default is false, which shows that "yes" was understood.
        QCOMPARE(readBoolSetting(settings, settingKeys::archiveExpanded), true);
    }

    void onlyExactlyDarkSelectsTheDarkTheme_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("dark");
        // An invalid QVariant stands for a key that is not stored, here and in the tables below.
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("dark") << QVariant(QStringLiteral("dark")) << true;
        // The comparison respects case, so "Dark" falls to the light look like any other unknown
        // word.
        QTest::newRow("Dark") << QVariant(QStringLiteral("Dark")) << false;
        QTest::newRow("light") << QVariant(QStringLiteral("light")) << false;
        QTest::newRow("other") << QVariant(QStringLiteral("blue")) << false;
    }

    void onlyExactlyDarkSelectsTheDarkTheme()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, dark);
        QSettings settings;
        // Nothing is written for an absent value, because setValue would create the key even for
        // an invalid QVariant.
        if (stored.isValid())
            settings.setValue(settingKeys::theme, stored);
        QCOMPARE(darkThemeSelected(settings), dark);
    }

    // The reader tries baseStrokeWidth, then the older strokeWidth, and ends at 3. A value is
    // usable when it is a finite number from 0 to 1024; an unusable one is passed over as if it
    // were absent, not clamped.
    void baseStrokeWidthFallsBackToTheOlderKey_data()
    {
        QTest::addColumn<QVariant>("base");
        QTest::addColumn<QVariant>("older");
        QTest::addColumn<double>("expected");
        QTest::newRow("both absent") << QVariant() << QVariant() << 3.0;
        QTest::newRow("only older") << QVariant() << QVariant(7) << 7.0;
        QTest::newRow("base wins") << QVariant(12) << QVariant(7) << 12.0;
        // Zero is a valid width and must not be mistaken for a missing value.
        QTest::newRow("base zero") << QVariant(0) << QVariant(7) << 0.0;
        QTest::newRow("base upper end") << QVariant(1024) << QVariant(7) << 1024.0;
        // 2000 lies above 1024, so the older 7 is used instead of a clamped 1024.
        QTest::newRow("base too wide") << QVariant(2000) << QVariant(7) << 7.0;
        QTest::newRow("base negative") << QVariant(-1) << QVariant() << 3.0;
        QTest::newRow("base not a number") << QVariant(QStringLiteral("abc")) << QVariant(7) << 7.0;
        // Qt's text-to-number conversion accepts "inf", so a successful conversion alone does not
        // make a value usable.
        QTest::newRow("base infinite") << QVariant(QStringLiteral("inf")) << QVariant(7) << 7.0;
        // The older key has to keep to the same range: 5000 is refused as well, which leaves the
        // default 3.
        QTest::newRow("both unusable") << QVariant(QStringLiteral("abc")) << QVariant(5000) << 3.0;
        QTest::newRow("fraction kept") << QVariant(12.5) << QVariant() << 12.5;
    }

    void baseStrokeWidthFallsBackToTheOlderKey()
    {
        QFETCH(QVariant, base);
        QFETCH(QVariant, older);
        QFETCH(double, expected);
        {
            // The block destroys the writing object before another one reads, so the values go the
            // way they would between two parts of the program.
            QSettings settings;
            if (base.isValid())
                settings.setValue(settingKeys::baseStrokeWidth, base);
            if (older.isValid())
                settings.setValue(settingKeys::strokeWidth, older);
        }
        QCOMPARE(readBaseStrokeWidth(QSettings()), expected);
    }

    // Numbers are pulled into 1 to 200, whereas text that is no number gives the default 25. A
    // wrong value thus never empties the strip.
    void archiveStripLimitIsClamped_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("absent") << QVariant() << 25;
        QTest::newRow("in range") << QVariant(40) << 40;
        QTest::newRow("lower end") << QVariant(1) << 1;
        // A zero is a number, so it is raised to 1 and does not fall back to 25.
        QTest::newRow("zero") << QVariant(0) << 1;
        QTest::newRow("negative") << QVariant(-3) << 1;
        QTest::newRow("upper end") << QVariant(200) << 200;
        QTest::newRow("too many") << QVariant(500) << 200;
        // 99999999999 does not fit into an int, where a plain toInt would fail and give 0. The
        // result has to be the upper end all the same, so the size of the number must survive the
        // conversion.
        QTest::newRow("beyond int") << QVariant(QStringLiteral("99999999999")) << 200;
        QTest::newRow("a number as text") << QVariant(QStringLiteral("12")) << 12;
        QTest::newRow("no number") << QVariant(QStringLiteral("abc")) << 25;
        // Empty text is no number and is treated like an absent value, not like zero.
        QTest::newRow("empty text") << QVariant(QString()) << 25;
    }

    void archiveStripLimitIsClamped()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        {
            QSettings settings;
            if (stored.isValid())
                settings.setValue(settingKeys::archiveStripLimit, stored);
        }
        QCOMPARE(readArchiveStripLimit(QSettings()), expected);
    }

    // Unlike the strip limit, this height is not clamped. Whatever is not a whole number from 160
    // to 5000 gives 0, which stands for the automatic height.
    void videoTimelineHeightOutsideItsRangeIsAutomatic_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("absent") << QVariant() << 0;
        // One below the lowest height gives 0 and not 160, which tells this rule from clamping.
        QTest::newRow("just below") << QVariant(159) << 0;
        QTest::newRow("lowest") << QVariant(160) << 160;
        QTest::newRow("highest") << QVariant(5000) << 5000;
        QTest::newRow("just above") << QVariant(5001) << 0;
        QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << 0;
        // 300.5 lies within the range but is not whole, so it is refused and not rounded.
        QTest::newRow("a fraction") << QVariant(QStringLiteral("300.5")) << 0;
        QTest::newRow("negative") << QVariant(-400) << 0;
    }

    void videoTimelineHeightOutsideItsRangeIsAutomatic()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        if (stored.isValid())
            QSettings().setValue(settingKeys::videoTimelineHeight, stored);
        // Through the INI file, as the program reads it at its next start.
        QSettings settings;
        // Writes pending changes out and takes the file's state in, so the reader does not depend
        // on a value that exists in memory alone.
        settings.sync();
        QCOMPARE(readVideoTimelineHeight(QSettings()), expected);
    }
};

ORVANTHELIX_TEST_MAIN(SettingsKeysTest)
#include "tst_settings_keys.moc"
