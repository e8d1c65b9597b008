// Starting with the desktop session: the per-user XDG autostart entry read
// and written directly (no X connection), entries of other copies left
// byte for byte, and Exec lines that give every path back.

#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "platform/os/x11/XdgAutostart.h"
#include "platform/windows/DesktopEntry.h"
#include "platform/windows/WindowsAutostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace orvanthelix;
using os::x11::XdgAutostart;
using windows::WindowsAutostart;

namespace {

// The messages the user gets, compared in full. The first stands for an entry that belongs to
// another copy, the second for an entry that could not be written or removed.
const char kForeign[] = "Der vorhandene Orvanthelix-Autostarteintrag verweist auf einen anderen Programmstand.";
const char kNotSaved[] = "Der benutzerbezogene Autostart konnte nicht gespeichert werden.";

// The arguments a launcher reads from an Exec value as the file holds it:
// string escapes undone, then the quoting, then "%%"; nothing when the
// line breaks the rules.
std::optional<QStringList> launchedArguments(const QString& value)
{
    // The three passes undo the layers from the outside in. A file value of "/opt/\\$HOME" in
    // quotes becomes "/opt/\$HOME" here and /opt/$HOME once the quoting is undone. A backslash at
    // the very end of the value is kept as it is.
    QString line;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) != QLatin1Char('\\') || i + 1 == value.size()) {
            line.append(value.at(i));
            continue;
        }
        // Steps over the second character too, so the second backslash of a pair cannot begin
        // another escape. Unknown escapes keep their backslash for the quoting pass.
        const QChar next = value.at(++i);
        if (next == QLatin1Char('s'))
            line.append(QLatin1Char(' '));
        else if (next == QLatin1Char('n'))
            line.append(QLatin1Char('\n'));
        else if (next == QLatin1Char('t'))
            line.append(QLatin1Char('\t'));
        else if (next == QLatin1Char('r'))
            line.append(QLatin1Char('\r'));
        else if (next == QLatin1Char('\\'))
            line.append(QLatin1Char('\\'));
        else
            line.append(QLatin1Char('\\')).append(next);
    }

    QStringList arguments;
    QString argument;
    // Tells an empty quoted argument from no argument at all: "" sets it and is appended as an
    // empty string, while several spaces in a row add nothing.
    bool inArgument = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char(' ')) {
            if (inArgument)
                arguments.append(std::exchange(argument, QString()));
            inArgument = false;
            continue;
        }
        inArgument = true;
        if (c == QLatin1Char('"')) {
            // Left through the closing quote or a return. After the break, i rests on that quote
            // and the outer loop steps past it; text that follows directly joins the same
            // argument, so "a"b gives ab.
            for (++i;; ++i) {
                if (i == line.size())
                    return std::nullopt; // unterminated
                const QChar quoted = line.at(i);
                if (quoted == QLatin1Char('"'))
                    break;
                if (quoted == QLatin1Char('\\')) {
                    // Inside quotes a backslash may precede just these four characters. Anything
                    // else, or the end of the line, makes the value invalid.
                    if (++i == line.size() || !QStringLiteral("\"`$\\").contains(line.at(i)))
                        return std::nullopt;
                    argument.append(line.at(i));
                } else if (QStringLiteral("`$").contains(quoted)) {
                    return std::nullopt; // must be escaped inside quotes
                } else {
                    argument.append(quoted);
                }
            }
        } else {
            argument.append(c);
        }
    }
    if (inArgument)
        arguments.append(argument);

    // Done after the splitting, on each argument by itself: 100%% becomes 100%, while %f or a
    // single % at the end gives nothing.
    for (QString& each : arguments) {
        QString plain;
        for (qsizetype i = 0; i < each.size(); ++i) {
            if (each.at(i) != QLatin1Char('%')) {
                plain.append(each.at(i));
                continue;
            }
            if (++i == each.size() || each.at(i) != QLatin1Char('%'))
                return std::nullopt; // a field code
            plain.append(QLatin1Char('%'));
        }
        each = plain;
    }
    return arguments;
}

// The marker keeps a missing file from comparing equal to an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Creates missing parent folders and replaces what was there. A short or failed write returns
// false, and the file is closed on return, so a test can read it back at once.
bool writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

// A failed comparison leaves this helper only; the calling test is marked as failed but carries on
// with its next line.
void compareStatus(const AutostartStatus& status, bool enabled, bool available, const QString& message)
{
    QCOMPARE(status.enabled, enabled);
    QCOMPARE(status.available, available);
    QCOMPARE(status.message, message);
}

} // namespace

// Most tests work on real files below a temporary config home, which XdgAutostart finds through
// XDG_CONFIG_HOME. The last test lets the fake desktop hold the entry instead.
class WindowsAutostartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void entryPathFollowsTheConfigHome_data();
    void entryPathFollowsTheConfigHome();
    void noEntryIsOffAndSwitchingOffWritesNothing();
    void switchingOnWritesOurEntryAndOffRemovesIt();
    void anEntrySwitchedOffByTheDesktopReadsAsOff_data();
    void anEntrySwitchedOffByTheDesktopReadsAsOff();
    void foreignEntriesStayByteForByte_data();
    void foreignEntriesStayByteForByte();
    void execLinesGiveEveryPathBack_data();
    void execLinesGiveEveryPathBack();
    void unreadableEntriesAreNotAvailableAndStay_data();
    void unreadableEntriesAreNotAvailableAndStay();
    void anUncreatableFolderFailsTheSave();
    void theActiveDesktopKeepsTheEntryByDefault();

private:
    QTemporaryDir m_config;
    // Declared before m_autostart, which keeps a pointer to it, so it is built first and destroyed
    // last.
    XdgAutostart m_area;
    WindowsAutostart m_autostart{&m_area};
};

void WindowsAutostartTest::init()
{
    QVERIFY(m_config.isValid());
    // The temporary folder is shared by the whole class, so it is emptied and created anew for
    // each test and data row.
    QDir(m_config.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_config.path()));
    // Set every time, because some tests unset the variable or point it elsewhere.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void WindowsAutostartTest::entryPathFollowsTheConfigHome_data()
{
    QTest::addColumn<QByteArray>("configHome");
    QTest::addColumn<QString>("expected");

    const QString home = QDir::homePath();
    // The slash at the end must not be doubled in the result. The folder need not exist, as the
    // path is computed and nothing is opened.
    QTest::addRow("set") << QByteArray("/srv/profile/cfg/") << QStringLiteral("/srv/profile/cfg/autostart/orvanthelix.desktop");
    QTest::addRow("unset") << QByteArray() << home + QStringLiteral("/.config/autostart/orvanthelix.desktop");
    QTest::addRow("relative: ignored") << QByteArray("cfg") << home + QStringLiteral("/.config/autostart/orvanthelix.desktop");
}

void WindowsAutostartTest::entryPathFollowsTheConfigHome()
{
    QFETCH(QByteArray, configHome);
    QFETCH(QString, expected);
    // An empty value in the row stands for a variable that is not set at all.
    if (configHome.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configHome);
    QCOMPARE(XdgAutostart::entryPath(), expected);
}

void WindowsAutostartTest::noEntryIsOffAndSwitchingOffWritesNothing()
{
    compareStatus(m_autostart.status(), false, true, QString());
    // A text set beforehand shows that a successful call leaves the error string alone, which an
    // empty string could not show.
    QString error = QStringLiteral("untouched");
    QVERIFY(m_autostart.setEnabled(false, &error));
    QCOMPARE(error, QStringLiteral("untouched"));
    // Not even the autostart folder may be created when there is nothing to switch off.
    QVERIFY(QDir(m_config.path()).isEmpty());
}

void WindowsAutostartTest::switchingOnWritesOurEntryAndOffRemovesIt()
{
    QVERIFY(m_autostart.setEnabled(true, nullptr));
    compareStatus(m_autostart.status(), true, true, QString());
    const QByteArray written = readFile(XdgAutostart::entryPath());
    QCOMPARE(written, WindowsAutostart::entryText());
    QVERIFY(written.startsWith("[Desktop Entry]\n"));
    QVERIFY(written.contains("\nType=Application\n"));
    QVERIFY(written.contains("\nName=Orvanthelix\n"));
    // Reads the command back as a launcher would: the program's own path first, then the panel
    // option, each as one argument.
    const std::optional<QString> exec = windows::desktopEntryValue(written, QLatin1StringView("Exec"));
    QVERIFY(exec);
    QCOMPARE(launchedArguments(*exec),
             (QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("--panel")}));

    // Again: the same entry, written anew.
    QVERIFY(m_autostart.setEnabled(true, nullptr));
    QCOMPARE(readFile(XdgAutostart::entryPath()), written);

    QVERIFY(m_autostart.setEnabled(false, nullptr));
    QVERIFY(!QFileInfo::exists(XdgAutostart::entryPath()));
    compareStatus(m_autostart.status(), false, true, QString());
}

void WindowsAutostartTest::anEntrySwitchedOffByTheDesktopReadsAsOff_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("enabled");
    // These lines are appended to our own entry. Two of them switch it off and two state the
    // default explicitly, so a key that is merely present must not count as off.
    QTest::addRow("Hidden=true") << QByteArray("Hidden=true\n") << false;
    QTest::addRow("GNOME switch off") << QByteArray("X-GNOME-Autostart-enabled=false\n") << false;
    QTest::addRow("Hidden=false") << QByteArray("Hidden=false\n") << true;
    QTest::addRow("GNOME switch on") << QByteArray("X-GNOME-Autostart-enabled=true\n") << true;
}

void WindowsAutostartTest::anEntrySwitchedOffByTheDesktopReadsAsOff()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, enabled);
    // The empty message expected next matters: the entry with the extra line still counts as ours
    // and not as one of another copy.
    QVERIFY(writeFile(XdgAutostart::entryPath(), WindowsAutostart::entryText() + line));
    compareStatus(m_autostart.status(), enabled, true, QString());
    // Switching on again writes the plain entry, which the session starts.
    QVERIFY(m_autostart.setEnabled(true, nullptr));
    QCOMPARE(readFile(XdgAutostart::entryPath()), WindowsAutostart::entryText());
    compareStatus(m_autostart.status(), true, true, QString());
}

void WindowsAutostartTest::foreignEntriesStayByteForByte_data()
{
    QTest::addColumn<QByteArray>("entry");

    // Several rows take our own entry and alter one thing, to show that a single difference is
    // enough to make it foreign.
    const QByteArray own = WindowsAutostart::entryText();
    const QByteArray path = QFile::encodeName(QCoreApplication::applicationFilePath());
    QTest::addRow("another path")
        << QByteArray("[Desktop Entry]\nType=Application\nName=Orvanthelix\nExec=\"/opt/old/orvanthelix\" --panel\n");
    QByteArray upper = own;
    // The path is compared with regard to letter case, so the same path in capitals belongs to
    // another program.
    upper.replace(path, path.toUpper());
    QTest::addRow("the path in other letter case") << upper;
    QByteArray noPanel = own;
    noPanel.replace(" --panel", "");
    QTest::addRow("without the panel option") << noPanel;
    QTest::addRow("no Exec key") << QByteArray("[Desktop Entry]\nType=Application\nName=Orvanthelix\n");
    QByteArray otherGroup = own;
    // The Exec line itself is unchanged; it now stands below another group header and must not be
    // taken for ours.
    otherGroup.replace("[Desktop Entry]", "[Desktop Action panel]");
    QTest::addRow("our Exec in another group") << otherGroup;
    QTest::addRow("not an entry at all") << QByteArray("\x01\x02 binary");
}

void WindowsAutostartTest::foreignEntriesStayByteForByte()
{
    QFETCH(QByteArray, entry);
    const QString path = XdgAutostart::entryPath();
    QVERIFY(writeFile(path, entry));

    compareStatus(m_autostart.status(), false, true, QString::fromUtf8(kForeign));
    // Switching on must not overwrite a foreign entry and switching off must not delete it, so the
    // bytes are compared after each attempt.
    for (const bool enable : {true, false}) {
        QString error;
        QVERIFY(!m_autostart.setEnabled(enable, &error));
        QCOMPARE(error, QString::fromUtf8(kForeign));
        QCOMPARE(readFile(path), entry);
    }
}

void WindowsAutostartTest::execLinesGiveEveryPathBack_data()
{
    QTest::addColumn<QString>("path");

    QTest::addRow("space") << QStringLiteral("/opt/Orvanthelix Tools/orvanthelix");
    QTest::addRow("double quote") << QStringLiteral("/opt/\"quoted\"/orvanthelix");
    QTest::addRow("dollar") << QStringLiteral("/opt/$HOME/orvanthelix");
    // An unescaped %f would be a field code for the launcher, so each percent sign has to be
    // doubled in the Exec value.
    QTest::addRow("percent") << QStringLiteral("/opt/100%/%f/orvanthelix");
    // The path holds one backslash and then two. Four backslashes in the file give two after the
    // string escapes and one after the quoting.
    QTest::addRow("backslash") << QStringLiteral("/opt/back\\slash\\\\/orvanthelix");
    QTest::addRow("backtick") << QStringLiteral("/opt/`id`/orvanthelix");
    QTest::addRow("all together") << QStringLiteral("/a b/\"$x\"/%%/\\`/\\$/orvanthelix");
    QTest::addRow("tab and line break") << QStringLiteral("/opt/a\tb\nc/orvanthelix");
    QTest::addRow("non-ASCII") << QStringLiteral("/home/jörg/Übersicht/orvanthelix");
}

void WindowsAutostartTest::execLinesGiveEveryPathBack()
{
    QFETCH(QString, path);
    // The path is quoted first and the complete value is escaped as a string afterwards; reading
    // undoes the two steps in reverse order.
    const QString exec = windows::desktopExecArgument(path) + QStringLiteral(" --panel");
    const QByteArray entry =
        QStringLiteral("[Desktop Entry]\nExec=%1\n").arg(windows::desktopEntryString(exec)).toUtf8();

    // One line break ends the group header and one the Exec line. A raw line break from the path
    // would make it three.
    QCOMPARE(entry.count('\n'), 2); // one line, whatever the path holds
    const std::optional<QString> read = windows::desktopEntryValue(entry, QLatin1StringView("Exec"));
    // desktopEntryValue() undoes the string escapes but leaves the quoting and the doubled percent
    // signs in place.
    QCOMPARE(read, exec);
    // Takes the second line as the file holds it and drops the five characters of "Exec=".
    // launchedArguments() undoes the string escapes itself, so it needs the raw value and not the
    // one read above.
    const QString fileValue = QString::fromUtf8(entry).section(QLatin1Char('\n'), 1, 1).mid(5);
    QCOMPARE(launchedArguments(fileValue), (QStringList{path, QStringLiteral("--panel")}));
}

void WindowsAutostartTest::unreadableEntriesAreNotAvailableAndStay_data()
{
    QTest::addColumn<bool>("directory");

    QTest::addRow("a folder in the entry's place") << true;
    QTest::addRow("an entry too large to be ours") << false;
}

void WindowsAutostartTest::unreadableEntriesAreNotAvailableAndStay()
{
    QFETCH(bool, directory);
    const QString path = XdgAutostart::entryPath();
    // Begins as our own entry, so its size is what rules it out: it exceeds the limit by the
    // length of the entry text.
    const QByteArray large = WindowsAutostart::entryText() + QByteArray(XdgAutostart::kMaxEntryBytes, '#');
    // The folder stands at the entry's own path and has another one inside, so it is not an empty
    // folder that a plain removal could clear away.
    QVERIFY(directory ? QDir().mkpath(path + QStringLiteral("/inside")) : writeFile(path, large));

    // Unlike a foreign entry, one that cannot be read reports the feature as not available and
    // gives no message.
    compareStatus(m_autostart.status(), false, false, QString());
    for (const bool enable : {true, false}) {
        QString error;
        QVERIFY(!m_autostart.setEnabled(enable, &error));
        QCOMPARE(error, QString::fromUtf8(kNotSaved));
    }
    if (directory)
        QVERIFY(QFileInfo::exists(path + QStringLiteral("/inside")));
    else
        QCOMPARE(readFile(path), large);
}

void WindowsAutostartTest::anUncreatableFolderFailsTheSave()
{
    // A plain file takes the place of the config home, so no autostart folder can be created below
    // it.
    const QString blocker = m_config.path() + QStringLiteral("/not-a-folder");
    QVERIFY(writeFile(blocker, "a file"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));

    // A missing entry simply reads as off here; the failure shows when something has to be
    // written.
    compareStatus(m_autostart.status(), false, true, QString());
    QString error;
    QVERIFY(!m_autostart.setEnabled(true, &error));
    QCOMPARE(error, QString::fromUtf8(kNotSaved));
    QCOMPARE(readFile(blocker), QByteArray("a file"));
}

void WindowsAutostartTest::theActiveDesktopKeepsTheEntryByDefault()
{
    const std::shared_ptr<os::FakeDesktop> desktop = test::installFakeDesktop();
    // Without an area of its own the object uses the active desktop, so the fake has to be
    // installed first. The empty config folder below shows that no file was written on the side.
    WindowsAutostart autostart;
    QVERIFY(autostart.setEnabled(true, nullptr));
    QCOMPARE(desktop->state().autostartEntry, std::optional(WindowsAutostart::entryText()));
    compareStatus(autostart.status(), true, true, QString());
    QVERIFY(QDir(m_config.path()).isEmpty());

    // The entry exists at this point, so switching off really reaches the removal that is made to
    // fail.
    desktop->setFailing(os::FakeCall::RemoveAutostartEntry, true);
    QString error;
    QVERIFY(!autostart.setEnabled(false, &error));
    QCOMPARE(error, QString::fromUtf8(kNotSaved));
}

ORVANTHELIX_TEST_MAIN(WindowsAutostartTest)
#include "tst_windows_autostart.moc"
