/*
 * Checks how the gaming cues are queued, how their source is chosen and which files count as
 * playable. A starter function that only notes the URL takes the place of playback, so a test ends
 * a cue by emitting the signals of its QMediaPlayer, and the next cue then starts from the event
 * loop. The choice of source is tested with a stored custom file, the built-in resources and a
 * small catalogue. The verdicts on files are tested with media made by ffmpeg, with written probe
 * answers and with the built-in cues themselves.
 */
#include "support/TestMain.h"

#include "gaming/GamingAudioFeedback.h"

#include <QAudioOutput>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

using namespace orvanthelix;
using Cue = GamingAudioFeedback::Cue;

namespace {

// What the cue object was asked to play, and the player it made for the
// current cue: tests drive that player's signals in place of real sound.
struct CueDriver {
    // The starter captures this driver by address, so the driver must not be copied or moved, and
    // no cue may start once it is gone.
    explicit CueDriver(GamingAudioFeedback& cues)
        : cues(cues)
    {
        cues.setPlaybackStarter([this](QMediaPlayer*, const QUrl& source) { played.append(source); });
    }

    // Looks the player up by object name among the children of the cue object. The result is null
    // when no cue has a player, and each cue needs a new lookup, because its predecessor's player
    // is released.
    QMediaPlayer* player() const { return cues.findChild<QMediaPlayer*>(QStringLiteral("gamingAudioPlayer")); }

    GamingAudioFeedback& cues;
    QList<QUrl> played;
};

QUrl builtin(Cue cue, const char* language)
{
    return GamingAudioFeedback::builtinCueUrl(cue, QString::fromLatin1(language));
}

// True only if ffmpeg started, ended by itself within 30 seconds and returned 0; a program that is
// not installed gives false too. The option -nostdin keeps it from reading the test's input, and
// -y from asking before it overwrites a file.
bool runFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")}
            + arguments);
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// Returns an empty path on failure, which the caller has to check. The file is closed, and so
// flushed, when this function returns; its size on disk is then right for whoever looks next. With
// 0 bytes the write returns 0 as well, so an empty file counts as success.
QString fileOfBytes(const QTemporaryDir& folder, const QString& name, qint64 bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(bytes, 'x')) != bytes)
        return {};
    return path;
}

} // namespace

// Each private slot is a test, except init and those ending in _data: such a slot fills the table
// for the test of the same name, which then runs once for each row. The class with its Q_OBJECT
// stands in a source file, so the moc output has to be included below it.
class GamingAudioFeedbackTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void cuesPlayOneAtATimeAndAtMostSixteenWait();
    void playerEventsEndTheCue_data();
    void playerEventsEndTheCue();
    void eventsOfAnEndedCueAreIgnored();
    void nothingPlaysAfterQuit();

    void customFilesNeedTheCheapCheck_data();
    void customFilesNeedTheCheapCheck();
    void builtinCuesFollowTheLanguage();
    void catalogueEntriesStayInTheCueFolder_data();
    void catalogueEntriesStayInTheCueFolder();

    void ffprobeJudgesCueFiles_data();
    void ffprobeJudgesCueFiles();
    void probeAnswersAreJudgedByStreamsAndLength_data();
    void probeAnswersAreJudgedByStreamsAndLength();
    void builtInCuesAreShortSingleStreams();
};

void GamingAudioFeedbackTest::init()
{
    // Runs before every test and every table row. Without it the custom cue path stored by one row
    // would still choose the source in the next.
    QSettings().clear();
}

void GamingAudioFeedbackTest::cuesPlayOneAtATimeAndAtMostSixteenWait()
{
    GamingAudioFeedback cues;
    CueDriver driver(cues);
    QSignalSpy started(&cues, &GamingAudioFeedback::cueStarted);
    QSignalSpy finished(&cues, &GamingAudioFeedback::cueFinished);

    cues.play(Cue::SaveStarted, true);
    QCOMPARE(started.count(), 0); // never inside the caller's stack
    QTRY_COMPARE(started.count(), 1);
    for (int i = 0; i < 17; ++i)
        cues.play(Cue::SaveCompleted, false);
    // Gives a second cue the chance to start. The count must stay at 1, because the first cue has
    // not ended yet.
    QCoreApplication::processEvents();
    QCOMPARE(started.count(), 1);

    // Fifteen waited behind the playing cue; the last two were dropped.
    for (int i = 0; i < 16; ++i) {
        // Round i waits until cue i + 1 is announced, fetches that cue's own player and ends it,
        // which lets the next one start. In round 0 the count is already 1.
        QTRY_COMPARE(started.count(), i + 1);
        QMediaPlayer* player = driver.player();
        QVERIFY(player);
        Q_EMIT player->mediaStatusChanged(QMediaPlayer::EndOfMedia);
        QCOMPARE(finished.count(), i + 1);
    }
    // A seventeenth cue would be announced in this pass of the event loop.
    QCoreApplication::processEvents();
    QCOMPARE(started.count(), 16);
    QCOMPARE(driver.played.size(), 16);
    QCOMPARE(started.first().at(0).value<Cue>(), Cue::SaveStarted);
    QCOMPARE(started.last().at(0).value<Cue>(), Cue::SaveCompleted);
    // The second argument of cueFinished tells whether the cue played to its end, as all sixteen
    // did here.
    for (const QList<QVariant>& end : std::as_const(finished))
        QVERIFY(end.at(1).toBool());
}

// The last two rows leave the cue running, so their value for completed is never compared.
void GamingAudioFeedbackTest::playerEventsEndTheCue_data()
{
    QTest::addColumn<int>("event"); // a media status, or -1 for a player error
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("completed");
    QTest::addRow("end of media") << int(QMediaPlayer::EndOfMedia) << true << true;
    QTest::addRow("invalid media") << int(QMediaPlayer::InvalidMedia) << true << false;
    QTest::addRow("player error") << -1 << true << false;
    QTest::addRow("loaded media") << int(QMediaPlayer::LoadedMedia) << false << false;
    QTest::addRow("buffering") << int(QMediaPlayer::BufferingMedia) << false << false;
}

void GamingAudioFeedbackTest::playerEventsEndTheCue()
{
    QFETCH(int, event);
    QFETCH(bool, ends);
    QFETCH(bool, completed);
    GamingAudioFeedback cues;
    CueDriver driver(cues);
    QSignalSpy finished(&cues, &GamingAudioFeedback::cueFinished);
    cues.play(Cue::SaveCompleted, true);
    // Waits for the starter rather than for cueStarted, since the announcement comes before the
    // starter is called.
    QTRY_COMPARE(driver.played.size(), 1);
    QMediaPlayer* player = driver.player();
    QVERIFY(player);
    QCOMPARE(player->audioOutput()->objectName(), QStringLiteral("gamingAudioOutput"));
    // The media statuses of Qt start at 0, which leaves -1 free to stand for the error signal.
    if (event < 0)
        Q_EMIT player->errorOccurred(QMediaPlayer::FormatError, QStringLiteral("kaputt"));
    else
        Q_EMIT player->mediaStatusChanged(QMediaPlayer::MediaStatus(event));
    QCOMPARE(finished.count(), ends ? 1 : 0);
    if (ends) {
        QCOMPARE(finished.first().at(0).value<Cue>(), Cue::SaveCompleted);
        QCOMPARE(finished.first().at(1).toBool(), completed);
        QVERIFY(!driver.player()); // released from the object at once
    }
}

void GamingAudioFeedbackTest::eventsOfAnEndedCueAreIgnored()
{
    GamingAudioFeedback cues;
    CueDriver driver(cues);
    // No player signal will arrive for the first cue, so this short interval makes the watchdog
    // end it.
    cues.setWatchdogInterval(1);
    QList<QPair<Cue, bool>> ends;
    QPointer<QMediaPlayer> first;
    bool seenFirst = false;
    connect(&cues, &GamingAudioFeedback::cueStarted, this, [&] {
        // A flag decides, not the pointer: the pointer turns null once the first player is
        // deleted, and a test on it would then take the second player for the first.
        if (!std::exchange(seenFirst, true))
            first = driver.player();
    });
    connect(&cues, &GamingAudioFeedback::cueFinished, this, [&](Cue cue, bool completed) {
        ends.append({cue, completed});
        // Raised from 1 to 60000 before the second cue starts; otherwise the watchdog would end
        // that one as well.
        cues.setWatchdogInterval(60000);
        // The first player's late news, while it still exists.
        if (first) {
            // Sent from inside the finish handler. If the cue object still listened to this
            // player, one of the two signals would end a cue again and add a further entry to the
            // list.
            Q_EMIT first->mediaStatusChanged(QMediaPlayer::EndOfMedia);
            Q_EMIT first->errorOccurred(QMediaPlayer::ResourceError, QString());
        }
    });
    cues.play(Cue::SaveStarted, false);
    cues.play(Cue::SaveCompleted, false);

    QTRY_COMPARE(ends.size(), 1); // the watchdog ended the first cue
    QCOMPARE(ends.first(), qMakePair(Cue::SaveStarted, false));
    // The second cue has to be playing before the count of ends is compared again, or late news
    // that wrongly ended it could go unnoticed.
    QTRY_COMPARE(driver.played.size(), 2);
    QCOMPARE(ends.size(), 1); // neither ended the second one
    QMediaPlayer* second = driver.player();
    QVERIFY(second);
    QVERIFY(second != first);
    Q_EMIT second->mediaStatusChanged(QMediaPlayer::EndOfMedia);
    // The flags tell the two endings apart: false for the cue cut off by the watchdog, true for
    // the one that reached the end of its media.
    QCOMPARE(ends, (QList<QPair<Cue, bool>>{{Cue::SaveStarted, false}, {Cue::SaveCompleted, true}}));
}

void GamingAudioFeedbackTest::nothingPlaysAfterQuit()
{
    GamingAudioFeedback cues;
    CueDriver driver(cues);
    QSignalSpy started(&cues, &GamingAudioFeedback::cueStarted);
    QSignalSpy finished(&cues, &GamingAudioFeedback::cueFinished);
    QPointer<QMediaPlayer> player;
    // The application quits while the first cue is being announced.
    connect(&cues, &GamingAudioFeedback::cueStarted, this, [&] {
        player = driver.player();
        // aboutToQuit is a private signal that other classes cannot emit, so it is invoked by
        // name. Listeners in this thread run before the call returns, which puts the quit between
        // the announcement and the starter.
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
    });
    cues.play(Cue::SaveStarted, true);
    cues.play(Cue::SaveCompleted, true);
    QTRY_COMPARE(started.count(), 1);
    QVERIFY(!player); // gone at once
    // The cue was announced, yet its starter never ran: the quit took effect in between.
    QVERIFY(driver.played.isEmpty());

    cues.play(Cue::SaveStarted, true);
    // Cues start from the event loop, so a wrong start of the waiting cue or of the new one needs
    // time to show up.
    QTest::qWait(20);
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.count(), 0);
    QVERIFY(driver.played.isEmpty());
}

void GamingAudioFeedbackTest::customFilesNeedTheCheapCheck_data()
{
    QTest::addColumn<QString>("name"); // in the temporary folder; "relative:" keeps it relative
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("custom");
    QTest::addRow("1000 bytes, upper-case MP3") << "cue.MP3" << qint64(1000) << true;
    // The parentheses make the shift a number, 2 * 1048576 = 2097152 bytes. Without them 2 and 20
    // would be streamed as two separate values. This size is still accepted; the row with one byte
    // more, 2097153, is not.
    QTest::addRow("2 MiB wav") << "cue.wav" << (qint64(2) << 20) << true;
    QTest::addRow("relative path") << "relative:cue.mp3" << qint64(1000) << false;
    QTest::addRow("empty file") << "cue.mp3" << qint64(0) << false;
    QTest::addRow("2 MiB and a byte") << "cue.mp3" << (qint64(2) << 20) + 1 << false;
    QTest::addRow("ogg") << "cue.ogg" << qint64(1000) << false;
    QTest::addRow("missing file") << "missing:cue.mp3" << qint64(1000) << false;
}

void GamingAudioFeedbackTest::customFilesNeedTheCheapCheck()
{
    QFETCH(QString, name);
    QFETCH(qint64, bytes);
    QFETCH(bool, custom);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const bool relative = name.startsWith(QLatin1StringView("relative:"));
    const bool missing = name.startsWith(QLatin1StringView("missing:"));
    // Takes the part after the last colon, or the whole name if there is none: "relative:cue.mp3"
    // gives "cue.mp3", and "cue.wav" stays as it is.
    const QString fileName = name.section(QLatin1Char(':'), -1);
    const QString path = missing ? folder.filePath(fileName) : fileOfBytes(folder, fileName, bytes);
    QVERIFY(!path.isEmpty());
    // The relative path leads to the same existing file of a fitting size and type, so a refusal
    // can only come from its form.
    const QString stored = relative ? QDir::current().relativeFilePath(path) : path;
    QSettings().setValue(QStringLiteral("gaming/soundCompleted"), stored);
    QCOMPARE(GamingAudioFeedback::isAcceptableCueFile(stored), custom);

    GamingAudioFeedback cues;
    CueDriver driver(cues);
    // Plays for the mode whose key was stored above. The request after it differs only in the flag
    // and must get the built-in cue, even in rows where the custom file is accepted.
    cues.play(Cue::SaveCompleted, false);
    // The other mode's key is not this one's.
    cues.play(Cue::SaveCompleted, true);
    QTRY_COMPARE(driver.played.size(), 1);
    // A refused file is replaced by the built-in cue instead of leaving the save silent. It is the
    // German one, as the settings hold no language after init.
    QCOMPARE(driver.played.first(), custom ? QUrl::fromLocalFile(path) : builtin(Cue::SaveCompleted, "de"));
    Q_EMIT driver.player()->mediaStatusChanged(QMediaPlayer::EndOfMedia);
    QTRY_COMPARE(driver.played.size(), 2);
    QCOMPARE(driver.played.last(), builtin(Cue::SaveCompleted, "de"));
}

void GamingAudioFeedbackTest::builtinCuesFollowTheLanguage()
{
    const QString folder = QStringLiteral("qrc:/orvanthelix/audio/gaming/");
    QCOMPARE(builtin(Cue::SaveStarted, "de"), QUrl(folder + QStringLiteral("de/save-started.mp3")));
    QCOMPARE(builtin(Cue::SaveCompleted, "de"), QUrl(folder + QStringLiteral("de/save-completed.mp3")));
    QCOMPARE(builtin(Cue::SaveStarted, "en"), QUrl(folder + QStringLiteral("en/save-started.mp3")));
    QCOMPARE(builtin(Cue::SaveCompleted, "en"), QUrl(folder + QStringLiteral("en/save-completed.mp3")));
    // A language without cues speaks German.
    QCOMPARE(builtin(Cue::SaveStarted, "fr"), builtin(Cue::SaveStarted, "de"));
    QCOMPARE(builtin(Cue::SaveCompleted, ""), builtin(Cue::SaveCompleted, "de"));
}

void GamingAudioFeedbackTest::catalogueEntriesStayInTheCueFolder_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("found");
    QTest::addRow("a cue of the folder") << "en/save-started.mp3" << true;
    QTest::addRow("leading slash") << "/orvanthelix/audio/gaming/de/save-started.mp3" << false;
    // Resolved, this path would name an existing cue, so the row shows that the dots themselves
    // are refused and not merely a missing file.
    QTest::addRow("two dots") << "de/../de/save-started.mp3" << false;
    QTest::addRow("colon") << "qrc:de/save-started.mp3" << false;
    QTest::addRow("not a resource") << "de/save-cancelled.mp3" << false;
    QTest::addRow("the folder itself") << "de" << false;
    QTest::addRow("empty") << "" << false;
}

void GamingAudioFeedbackTest::catalogueEntriesStayInTheCueFolder()
{
    QFETCH(QString, entry);
    QFETCH(bool, found);
    GamingAudioFeedback cues; // registers the resources
    // A catalogue with a single made-up language brings the entry to the lookup unchanged and
    // keeps the test independent of the real catalogue.
    const QJsonObject languages{{QStringLiteral("xx"), QJsonObject{{QStringLiteral("saveStarted"), entry}}}};
    const QUrl url = GamingAudioFeedback::catalogueEntryUrl(languages, QStringLiteral("xx"), QStringLiteral("saveStarted"));
    QCOMPARE(url.isEmpty(), !found);
    if (found)
        QCOMPARE(url, QUrl(QStringLiteral("qrc:/orvanthelix/audio/gaming/") + entry));
    // A language the catalogue lacks gives an empty URL here; the fall back to German belongs to
    // builtinCueUrl.
    QVERIFY(GamingAudioFeedback::catalogueEntryUrl(languages, QStringLiteral("yy"), QStringLiteral("saveStarted"))
                .isEmpty());
}

void GamingAudioFeedbackTest::ffprobeJudgesCueFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("ffmpeg"); // the output file follows
    QTest::addColumn<bool>("playable");
    // Follows the sound input of a row, so the red picture is input 1 and the maps 0:a and 1:v
    // fit. The attached_pic disposition marks the single frame as cover art, which a playable cue
    // may carry although it is a video stream.
    const QStringList cover{"-f", "lavfi", "-i", "color=c=red:s=16x16:d=1", "-map", "0:a", "-map", "1:v",
        "-frames:v", "1", "-c:a", "libmp3lame", "-c:v", "png", "-disposition:v", "attached_pic"};
    // MP3 encoding pads the sound a little, so the two cover rows stay 0.1 s away from the limit
    // of 5 s. The exact limit is tested with written probe answers.
    QTest::addRow("4.9 s with cover art") << "cover.mp3" << QStringList{"-f", "lavfi", "-i", "sine=d=4.9"} + cover
                                          << true;
    QTest::addRow("5.1 s with cover art") << "cover.mp3" << QStringList{"-f", "lavfi", "-i", "sine=d=5.1"} + cover
                                          << false;
    QTest::addRow("1 s wav") << "short.wav" << QStringList{"-f", "lavfi", "-i", "sine=d=1"} << true;
    // The MP3 format holds only one sound stream, so the container is forced to Matroska while the
    // name keeps its accepted ending. The video row does the same with MP4.
    QTest::addRow("two sound streams")
        << "two.mp3"
        << QStringList{"-f", "lavfi", "-i", "sine=d=1", "-f", "lavfi", "-i", "sine=f=880:d=1", "-map", "0", "-map",
               "1", "-c:a", "libmp3lame", "-f", "matroska"}
        << false;
    QTest::addRow("a real video stream")
        << "video.mp3"
        << QStringList{"-f", "lavfi", "-i", "sine=d=1", "-f", "lavfi", "-i", "testsrc=s=64x64:d=1", "-map", "0",
               "-map", "1", "-c:a", "libmp3lame", "-c:v", "mpeg4", "-f", "mp4"}
        << false;
    // One second of plain WAV sound, so the ending of the name is the only ground for refusal.
    QTest::addRow("a sound named ogg") << "short.ogg" << QStringList{"-f", "lavfi", "-i", "sine=d=1", "-f", "wav"}
                                       << false;
}

void GamingAudioFeedbackTest::ffprobeJudgesCueFiles()
{
    QFETCH(QString, name);
    QFETCH(QStringList, ffmpeg);
    QFETCH(bool, playable);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(name);
    // The output path must be the last argument. A file that could not be made stops the row here,
    // so that a missing file is not mistaken for a refused one.
    QVERIFY(runFfmpeg(ffmpeg << path));
    QCOMPARE(GamingAudioFeedback::isPlayableCueFile(path), playable);
}

void GamingAudioFeedbackTest::probeAnswersAreJudgedByStreamsAndLength_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("playable");
    const QByteArray audio = R"({"codec_type":"audio","disposition":{"attached_pic":0}})";
    const QByteArray cover = R"({"codec_type":"video","disposition":{"attached_pic":1}})";
    const QByteArray video = R"({"codec_type":"video","disposition":{"attached_pic":0}})";
    // Builds an answer in the form ffprobe gives, where the duration is a string and not a number:
    // audio with "1.0" yields one stream and a format object holding "duration":"1.0".
    const auto probe = [](const QByteArray& streams, const QByteArray& duration) {
        return R"({"streams":[)" + streams + R"(],"format":{"duration":")" + duration + R"("}})";
    };
    // The cover comes first, so the sound must be found wherever it stands in the list.
    QTest::addRow("sound and cover art") << probe(cover + ',' + audio, "2.5") << true;
    QTest::addRow("exactly 5 s") << probe(audio, "5.000000") << true;
    // One microsecond above the limit; the row before it, at exactly 5 s, still passes.
    QTest::addRow("longer than 5 s") << probe(audio, "5.000001") << false;
    QTest::addRow("two sound streams") << probe(audio + ',' + audio, "1.0") << false;
    QTest::addRow("a video stream") << probe(audio + ',' + video, "1.0") << false;
    // Any further stream that is not marked as an attached picture counts against the file, even
    // if it is neither sound nor video.
    QTest::addRow("a stream without disposition") << probe(audio + R"(,{"codec_type":"data"})", "1.0") << false;
    QTest::addRow("no sound") << probe(cover, "1.0") << false;
    QTest::addRow("no duration") << QByteArray(R"({"streams":[)" + audio + "]}") << false;
    QTest::addRow("not JSON") << QByteArray("Invalid data found") << false;
}

void GamingAudioFeedbackTest::probeAnswersAreJudgedByStreamsAndLength()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, playable);
    QCOMPARE(GamingAudioFeedback::isPlayableCueProbe(json), playable);
}

void GamingAudioFeedbackTest::builtInCuesAreShortSingleStreams()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const char* language : {"de", "en"}) {
        for (const Cue cue : {Cue::SaveStarted, Cue::SaveCompleted}) {
            const QUrl url = builtin(cue, language);
            // A language without cues would get the German ones, so without this check a lost
            // English cue would pass as the German file.
            QVERIFY(url.path().startsWith(QStringLiteral("/orvanthelix/audio/gaming/") + QLatin1StringView(language)));
            // QFile names a resource with a leading colon where the URL has the qrc scheme: the
            // path /orvanthelix/audio/gaming/de/save-started.mp3 becomes
            // :/orvanthelix/audio/gaming/de/save-started.mp3.
            QFile resource(QLatin1Char(':') + url.path());
            QVERIFY(resource.open(QIODevice::ReadOnly));
            // Both languages use the same file names and QFile::copy does not overwrite, so the
            // language goes in front: "desave-started.mp3" and "ensave-started.mp3". The ending,
            // which the verdict depends on, is kept.
            const QString copy = folder.filePath(url.fileName().prepend(QLatin1StringView(language)));
            QVERIFY(resource.copy(copy));
            QVERIFY2(GamingAudioFeedback::isPlayableCueFile(copy), qPrintable(url.toString()));
        }
    }
}

ORVANTHELIX_TEST_MAIN(GamingAudioFeedbackTest)
#include "tst_gaming_audio_feedback.moc"
