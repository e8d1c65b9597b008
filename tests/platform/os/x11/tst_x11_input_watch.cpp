// The input watch of the X11 backend on a real X server without a window
// manager: button presses that xdotool makes, through the pointer's button
// mapping, and the keys held as the layout in force gives them, after the
// layout changed too.

#include "support/TestMain.h"

#include "X11Fixture.h"

#include "platform/os/ActiveBackend.h"
#include "platform/os/Clock.h"
#include "platform/os/x11/X11KeyboardReader.h"

#include <QThread>

using namespace orvanthelix;

namespace {

// The command is split at each single space, so no argument can itself contain a space, and two
// spaces in a row would pass an empty argument.
bool xdotool(const QString& command)
{
    return test::runWithEvents(QStringLiteral("xdotool"), command.split(QLatin1Char(' ')));
}

bool setLayout(const QString& layout)
{
    return test::runWithEvents(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layout});
}

} // namespace

// The tests share one X server and the list m_presses, and they change the held keys, the button
// mapping and the layout of that server. Each one relies on cleanup() to have put all of this back
// after the one before.
class X11InputWatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void pressesOfEveryButton();
    void theButtonMappingApplies();
    void keysHeldAsTheLayoutGivesThem();
    void layoutsFollowTheDesktop();
    void layoutsOfRulesNames_data();
    void layoutsOfRulesNames();

private:
    std::unique_ptr<os::ButtonPressWatch> watch();

    QList<os::ButtonPress> m_presses;
};

void X11InputWatchTest::initTestCase()
{
    // Qt Test runs no test function once initTestCase() has failed, so with another backend in
    // force the run stops here.
    QCOMPARE(os::activeBackend().name(), QStringLiteral("x11"));
    QVERIFY(os::activeBackend().isAvailable());
}

void X11InputWatchTest::cleanup()
{
    m_presses.clear();
    // Qt Test calls cleanup() after a failed test too, and a failed check returns before the
    // test's own keyup. The keys go up before the layout is reset, because xdotool looks up the
    // key for "y" in the layout in force: after a return to us it would release another key than
    // the one pressed under de.
    xdotool(QStringLiteral("keyup ctrl s y"));
    test::runWithEvents(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("pointer = default")});
    setLayout(QStringLiteral("us"));
}

// The press is appended through a captured this, so the watch must not outlive the test object.
// The caller has to keep the returned pointer, since destroying it ends the watch.
std::unique_ptr<os::ButtonPressWatch> X11InputWatchTest::watch()
{
    return os::activeBackend().inputWatch().watchButtonPresses(
        [this](const os::ButtonPress& press) { m_presses.append(press); });
}

void X11InputWatchTest::pressesOfEveryButton()
{
    std::unique_ptr<os::ButtonPressWatch> presses = watch();
    QVERIFY(presses);
    QVERIFY(xdotool(QStringLiteral("mousemove 300 200 click 1")));
    QVERIFY(test::waitUntil([&] { return m_presses.size() == 1; }));
    QCOMPARE(m_presses.at(0).button, 1);
    QCOMPARE(m_presses.at(0).position, QPoint(300, 200));
    // Read as it arrives: its age is the time on its way.
    QVERIFY(m_presses.at(0).ageMs >= 0 && m_presses.at(0).ageMs < 500);

    // One pointer move serves both clicks, so entries 1 and 2 of m_presses must come in the order
    // 3, 2 and share the position (40, 50).
    QVERIFY(xdotool(QStringLiteral("mousemove 40 50 click 3 click 2")));
    QVERIFY(test::waitUntil([&] { return m_presses.size() == 3; }));
    QCOMPARE(m_presses.at(1).button, 3);
    QCOMPARE(m_presses.at(2).button, 2);
    QCOMPARE(m_presses.at(2).position, QPoint(40, 50));

    // A press while the thread was busy is read later, and older.
    QVERIFY(test::runXdotool({QStringLiteral("click"), QStringLiteral("1")}));
    // msleep() runs no event loop, so the press made just before stays unread for at least 300 ms.
    // The lower bound of 290 leaves 10 ms for rounding.
    QThread::msleep(300);
    QVERIFY(test::waitUntil([&] { return m_presses.size() == 4; }));
    QVERIFY2(m_presses.at(3).ageMs >= 290 && m_presses.at(3).ageMs < 1000,
             qPrintable(QString::number(m_presses.at(3).ageMs)));

    // A watch that went hears nothing more.
    presses.reset();
    QVERIFY(xdotool(QStringLiteral("click 1")));
    // Gives a stray press time to be delivered; counting at once would pass even if one were still
    // on its way.
    QTest::qWait(100);
    QCOMPARE(m_presses.size(), 4);
}

void X11InputWatchTest::theButtonMappingApplies()
{
    const std::unique_ptr<os::ButtonPressWatch> presses = watch();
    QVERIFY(presses);
    // The mapping lists the logical button for each physical one, so physical button 1 now counts
    // as 3. The watch is already open at this point and must report the new number.
    QVERIFY(test::runWithEvents(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("pointer = 3 2 1")}));
    QVERIFY(xdotool(QStringLiteral("mousemove 10 10 click 1")));
    QVERIFY(test::waitUntil([&] { return m_presses.size() == 1; }));
    QCOMPARE(m_presses.at(0).button, 3);
}

void X11InputWatchTest::keysHeldAsTheLayoutGivesThem()
{
    const std::unique_ptr<os::KeyboardReader> keyboard = os::activeBackend().inputWatch().readKeyboard();
    QVERIFY(keyboard);
    // The order of this list decides the answer: bit i of the mask stands for entry i. Control and
    // "s" held give 0b0011, "y" alone gives 0b1000.
    const QList<quint32> keys{os::keysym::kControlLeft, 's', 'a', 'y'};
    QCOMPARE(keyboard->keysDown(keys), std::optional<quint64>(0));
    QVERIFY(xdotool(QStringLiteral("keydown ctrl s")));
    QCOMPARE(keyboard->keysDown(keys), std::optional<quint64>(0b0011));
    QVERIFY(xdotool(QStringLiteral("keyup ctrl s")));
    QCOMPARE(keyboard->keysDown(keys), std::optional<quint64>(0));
    // One key more than the limit gives an empty optional, not a mask for the first keys.
    QVERIFY(!keyboard->keysDown(QList<quint32>(os::KeyboardReader::kMaxKeys + 1, 'a')));

    // German puts y where us has z: the reader follows the new mapping.
    QVERIFY(setLayout(QStringLiteral("de")));
    // Under de this presses the key that carries "z" in us. A reader still using the us mapping
    // would not find "y" held and would answer 0.
    QVERIFY(xdotool(QStringLiteral("keydown y")));
    QCOMPARE(keyboard->keysDown(keys), std::optional<quint64>(0b1000));
    QVERIFY(xdotool(QStringLiteral("keyup y")));
}

void X11InputWatchTest::layoutsFollowTheDesktop()
{
    const std::unique_ptr<os::KeyboardReader> keyboard = os::activeBackend().inputWatch().readKeyboard();
    QVERIFY(keyboard);
    // Holds because cleanup() sets us after each test; run alone, the test needs a server that
    // starts with us.
    QCOMPARE(keyboard->layouts(), std::optional<QStringList>(QStringList{QStringLiteral("us")}));
    QVERIFY(setLayout(QStringLiteral("us,jp")));
    // The change arrives as an event with the next answer.
    QVERIFY(test::waitUntil([&] {
        // Asked with no keys just for the exchange with the server; the mask is not used.
        keyboard->keysDown({});
        return keyboard->layouts() == QStringList{QStringLiteral("us"), QStringLiteral("jp")};
    }));
}

void X11InputWatchTest::layoutsOfRulesNames_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("layouts"); // empty: none

    // The value holds NUL-separated strings with the layout list in third place. The length is
    // passed explicitly because QByteArray would otherwise stop at the first NUL.
    QTest::newRow("one") << QByteArray("evdev\0pc105\0us\0\0\0", 17) << QStringList{"us"};
    QTest::newRow("two with variants") << QByteArray("evdev\0pc105\0de,jp\0nodeadkeys,kana\0grp:alt_shift_toggle\0", 53)
                                       << QStringList{"de", "jp"};
    // Splitting ",us," at the commas gives an empty entry, "us" and another empty entry; only "us"
    // may remain.
    QTest::newRow("empty entries") << QByteArray("evdev\0pc105\0,us,\0\0\0", 19) << QStringList{"us"};
    QTest::newRow("no layout") << QByteArray("evdev\0pc105\0\0\0\0", 15) << QStringList();
    QTest::newRow("cut short") << QByteArray("evdev\0pc105", 11) << QStringList();
}

void X11InputWatchTest::layoutsOfRulesNames()
{
    QFETCH(QByteArray, value);
    QFETCH(QStringList, layouts);
    const std::optional<QStringList> read = os::x11::layoutsOfRulesNames(value);
    QCOMPARE(read.value_or(QStringList()), layouts);
    // value_or() above makes a missing result look like an empty list, so this line checks that
    // "no layout" is reported as no value at all.
    QCOMPARE(read.has_value(), !layouts.isEmpty());
}

ORVANTHELIX_TEST_MAIN(X11InputWatchTest)
#include "tst_x11_input_watch.moc"
