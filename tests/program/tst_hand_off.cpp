// A second start's hand-off: what it asks, and how a refusal is told, in
// one line on standard error and, without a terminal, in a box that waits
// for nobody.

#include "support/TestMain.h"

#include "ProgramFixture.h"
#include "foundation/LocalPath.h"
#include "program/HandOff.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Keeps each message as a pair of title and text instead of showing it, so a test can also prove
// that none came.
class RecordingPrompt final : public HandOffPrompt {
public:
    void inform(const QString& title, const QString& text) override { told.append({title, text}); }
    QList<QStringList> told;
};

// What was written to a stream, as text.
QByteArray contents(FILE* stream)
{
    // The stream was written to, so it is flushed and set back to its start before reading.
    std::fflush(stream);
    std::rewind(stream);
    QByteArray bytes;
    char buffer[512];
    // fread() returns the number of bytes it got and 0 at the end. 600 bytes would come as 512,
    // then 88, then 0.
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, stream))
        bytes.append(buffer, qsizetype(got));
    return bytes;
}

} // namespace

class HandOffTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusalIsOneLineAndStatusOne_data();
    void refusalIsOneLineAndStatusOne();
    void acceptedHandOffSaysNothing();
    void withoutATerminalABoxTellsIt();
    void boxIsModalToNothingAndClosesByItself();
};

// The lines stand here without the leading "Orvanthelix: " and without the line feed; the test
// adds both. The refusal travels as an int and is turned back there.
void HandOffTest::refusalIsOneLineAndStatusOne_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("no instance answers") << "/a/b.png" << int(ActivationRefusal::Unanswered)
                                         << QByteArray("Orvanthelix ist bereits geöffnet, antwortet aber nicht.");
    QTest::newRow("an older instance refuses") << "/a/b.png" << int(ActivationRefusal::Unexplained)
                                               << QByteArray("Orvanthelix ist bereits geöffnet und hat die Anfrage abgelehnt.");
    QTest::newRow("missing") << "/a/b.png" << int(ActivationRefusal::Missing) << QByteArray("Die Datei gibt es nicht: /a/b.png");
    QTest::newRow("folder") << "/a" << int(ActivationRefusal::Folder) << QByteArray("Das ist ein Ordner, keine Datei: /a");
    QTest::newRow("pipe or device") << "/dev/zero" << int(ActivationRefusal::NotRegularFile)
                                    << QByteArray("Die Datei ist keine gewöhnliche Datei und wird nicht geöffnet: /dev/zero");
    QTest::newRow("link loop") << "/a/loop" << int(ActivationRefusal::LinkLoop)
                               << QByteArray("Die Verknüpfungen der Datei bilden eine Schleife: /a/loop");
    QTest::newRow("unreadable") << "/a/secret.png" << int(ActivationRefusal::Unreadable)
                                << QByteArray("Die Datei ist nicht lesbar: /a/secret.png");
    QTest::newRow("empty argument") << "" << int(ActivationRefusal::EmptyPath) << QByteArray("Es wurde kein Dateiname angegeben.");
    QTest::newRow("busy") << "/a/b.png" << int(ActivationRefusal::Busy)
                          << QByteArray("Orvanthelix ist gerade beschäftigt (Aufnahme, Dialog oder eine andere Datei wird "
                                        "geöffnet). Bitte später noch einmal versuchen.");
    // A raw line feed would break the promise of one line, so a question mark takes its place.
    QTest::newRow("a line feed in the name stays on the line")
        << "/a/b\nc.png" << int(ActivationRefusal::Missing) << QByteArray("Die Datei gibt es nicht: /a/b?c.png");
    // The byte 0xff is no UTF-8. It has to survive the way into a QString and back to the stream,
    // so that the user sees the name as the file system has it.
    QTest::newRow("bytes that are not UTF-8 are written as they are")
        << os::localPathFromBytes("/a/\xff.png") << int(ActivationRefusal::Missing)
        << QByteArray("Die Datei gibt es nicht: /a/\xff.png");
}

void HandOffTest::refusalIsOneLineAndStatusOne()
{
    QFETCH(QString, file);
    QFETCH(int, refusal);
    QFETCH(QByteArray, line);
    ScriptedDesktop desktop;
    // The scripted desktop answers the request with this refusal, so no second process is needed.
    desktop.reply.refusal = ActivationRefusal(refusal);
    RecordingPrompt prompt;
    FILE* errors = std::tmpfile();
    QVERIFY(errors);
    StartOptions options;
    options.files = {file};

    // The true in the notice stands for a terminal on standard error. The line is enough then, and
    // the prompt must stay unused.
    const int status = handOffToRunningInstance(desktop, QStringLiteral("/data"), handOffRequest(options, false),
        HandOffNotice{prompt, true, errors});
    QCOMPARE(status, 1);
    QCOMPARE(contents(errors), "Orvanthelix: " + line + '\n');
    QVERIFY(prompt.told.isEmpty());
    // Sent once, with the file name unchanged; an empty argument too goes out as "open" with an
    // empty name.
    QCOMPARE(desktop.sent, (QList<QStringList>{{QStringLiteral("open"), file}}));
    std::fclose(errors);
}

void HandOffTest::acceptedHandOffSaysNothing()
{
    ScriptedDesktop desktop;
    desktop.reply.refusal = ActivationRefusal::None;
    RecordingPrompt prompt;
    FILE* errors = std::tmpfile();
    QVERIFY(errors);
    // Without a terminal a refusal would reach the prompt, so the empty prompt below shows that
    // success is silent on both ways.
    QCOMPARE(handOffToRunningInstance(desktop, QStringLiteral("/data"), handOffRequest(StartOptions(), true),
                 HandOffNotice{prompt, false, errors}),
        0);
    // A panel start names no file, so the second part of the request is empty.
    QCOMPARE(desktop.sent, (QList<QStringList>{{QStringLiteral("panel"), QString()}}));
    QVERIFY(contents(errors).isEmpty());
    QVERIFY(prompt.told.isEmpty());
    std::fclose(errors);
}

void HandOffTest::withoutATerminalABoxTellsIt()
{
    ScriptedDesktop desktop;
    desktop.reply.refusal = ActivationRefusal::Busy;
    RecordingPrompt prompt;
    FILE* errors = std::tmpfile();
    QVERIFY(errors);
    QCOMPARE(handOffToRunningInstance(desktop, QStringLiteral("/data"), handOffRequest(StartOptions(), false),
                 HandOffNotice{prompt, false, errors}),
        1);
    // The line on standard error is written even when the box tells the same.
    QCOMPARE(contents(errors).count('\n'), 1);
    QCOMPARE(prompt.told.size(), 1);
    // Each entry holds the title first and the text last.
    QCOMPARE(prompt.told.first().first(), QStringLiteral("Orvanthelix"));
    QVERIFY(prompt.told.first().last().startsWith(QStringLiteral("Orvanthelix ist gerade beschäftigt")));
    std::fclose(errors);
}

// inform() returns only when the box has closed, so the box is looked at by a timer that fires
// while it is open: at 50 ms, well before the 200 ms are over. The findings are checked
// afterwards.
void HandOffTest::boxIsModalToNothingAndClosesByItself()
{
    MessageBoxHandOffPrompt prompt;
    prompt.setDisplayDuration(200);
    // Checked only for being set, never followed: the box may be gone by the time inform()
    // returns.
    QMessageBox* shown = nullptr;
    // Starts as true so that the test fails if the timer does not fire.
    bool modal = true;
    QTimer::singleShot(50, this, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                shown = box;
        }
        // A modal widget elsewhere in the application counts as well, since it would block the
        // other windows just the same.
        modal = shown && (shown->isModal() || QApplication::activeModalWidget());
    });
    QElapsedTimer clock;
    clock.start();
    prompt.inform(QStringLiteral("Orvanthelix"), QStringLiteral("<b>Text</b>"));
    // The lower limit shows that the box stayed for its time, the upper one that it closed without
    // a click.
    QVERIFY(clock.elapsed() >= 200);
    QVERIFY2(clock.elapsed() < 5000, "the box waited for a click");
    QVERIFY(shown);
    QVERIFY(!modal);
}

ORVANTHELIX_TEST_MAIN(HandOffTest)
#include "tst_hand_off.moc"
