// The real program on an X server, in a fresh profile, given a video: on its
// command line, or handed over by a second start as a relative name. The
// editor window then shows the video page, whose title names the video. The
// screen is kept as screenshots/video-page-light.png and -dark.png.

#include "ProgramProfile.h"

#include "support/FixtureVideo.h"
#include "support/LookGrab.h"
#include "support/TestMain.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSettings>

using namespace orvanthelix::test;

namespace {

const QString kVideoTitle = QStringLiteral("fixture.mp4 – Orvanthelix");

QString xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The titles of the process's mapped top-level windows.
QStringList visibleTitles(qint64 pid)
{
    QStringList titles;
    const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                        QString::number(pid)})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : ids)
        titles.append(xdotool({QStringLiteral("getwindowname"), id}).trimmed());
    return titles;
}

// Waits until the program shows a window of that title; false when it ended
// or the time is up.
bool waitForTitle(QProcess& program, const QString& title)
{
    for (const QDeadlineTimer deadline(60000); !deadline.hasExpired(); QTest::qWait(100)) {
        if (program.state() != QProcess::Running)
            return false;
        if (visibleTitles(program.processId()).contains(title))
            return true;
    }
    return false;
}

ProgramProfile videoProfile(bool dark)
{
    ProgramProfile profile;
    profile.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // No sound server: the player plays silently.
    profile.environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/no-sound-server"));
    if (dark) {
        QSettings settings(profile.environment.value(QStringLiteral("XDG_CONFIG_HOME"))
                + QStringLiteral("/Orvanthelix/Orvanthelix.conf"),
            QSettings::IniFormat);
        settings.setValue(QStringLiteral("preferences/theme"), QStringLiteral("dark"));
    }
    return profile;
}

void stop(QProcess& program)
{
    program.kill();
    program.waitForFinished();
}

} // namespace

class VideoStartScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theCommandLineOpensTheVideoPage_data();
    void theCommandLineOpensTheVideoPage();
    void aSecondStartHandsTheVideoOver();
};

void VideoStartScreenTest::theCommandLineOpensTheVideoPage_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addRow("light") << false;
    QTest::addRow("dark") << true;
}

void VideoStartScreenTest::theCommandLineOpensTheVideoPage()
{
    QFETCH(bool, dark);
    const ProgramProfile profile = videoProfile(dark);
    QVERIFY(!makeFixtureVideo(profile.workFolder() + QStringLiteral("/fixture.mp4")).isEmpty());
    QProcess program;
    profile.start(program, {QStringLiteral("fixture.mp4")});
    QVERIFY(program.waitForStarted());
    const bool shown = waitForTitle(program, kVideoTitle);
    // The first frame reaches the canvas a little later: its yellow bar is
    // far larger than all the filmstrip's thumbnails together.
    QImage shot;
    bool framed = false;
    for (const QDeadlineTimer deadline(30000); shown && !framed && !deadline.hasExpired(); QTest::qWait(200)) {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_ARGB32);
        framed = countColor(shot, shot.rect(), QColor(255, 255, 0), 24) > 15000;
    }
    if (!shot.isNull())
        QVERIFY(!keepScreenshot(shot, dark ? QStringLiteral("video-page-dark.png") : QStringLiteral("video-page-light.png"))
                     .isEmpty());
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    stop(program);
    QVERIFY2(shown, qPrintable(QStringLiteral("no window titled \"%1\"; %2").arg(kVideoTitle, errors.right(2000))));
    QVERIFY2(framed, "the video's picture is not on the canvas");
}

void VideoStartScreenTest::aSecondStartHandsTheVideoOver()
{
    const ProgramProfile profile = videoProfile(false);
    QVERIFY(!makeFixtureVideo(profile.workFolder() + QStringLiteral("/fixture.mp4")).isEmpty());
    QProcess first;
    profile.start(first, {QStringLiteral("--test-card")});
    QVERIFY(first.waitForStarted());
    const bool cardShown = waitForTitle(first, QStringLiteral("Unbenannt – Orvanthelix"));
    bool handedOver = false;
    if (cardShown) {
        QProcess second;
        handedOver = profile.run(second, {QStringLiteral("fixture.mp4")}) && second.exitCode() == 0
            && waitForTitle(first, kVideoTitle);
    }
    stop(first);
    QVERIFY(cardShown);
    QVERIFY(handedOver);
}

ORVANTHELIX_TEST_MAIN(VideoStartScreenTest)
#include "tst_video_start_screen.moc"
