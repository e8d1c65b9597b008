// Clicks and shortcuts of a recording on the scripted desktop: which button
// presses count, which keys count in another program's focused control and
// in the own windows, and the cursor track's form of them.

#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "platform/os/Hotkeys.h"
#include "platform/os/UnavailableBackend.h"
#include "platform/os/fake/FakeAccessibility.h"
#include "platform/windows/PresentationInput.h"

#include <QAction>
#include <QInputMethodEvent>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

using namespace orvanthelix;
using windows::InputEvent;
using windows::PresentationInput;

namespace {

// Noted positions are relative to the top-left corner of this rectangle: a pointer at (150, 160)
// is expected as (50, 60). The edges are inclusive, so x runs from 100 to 499 and y from 100 to
// 399.
const QRect kRect(100, 100, 400, 300); // physical pixels; its last pixel is (499, 399)
constexpr quint64 kOther = 0x51;       // a window of process 4242, in front
constexpr quint32 kOtherPid = 4242;
// Function keysyms are consecutive, so F5 is F1 plus 4; the F4 row below uses F1 plus 3 in the
// same way.
constexpr quint32 kF5 = os::keysym::kF1 + 4;

// Builds a focus that meets every condition for a key to count: a known role that takes no text,
// the process of the window in front, and extents whose centre, about (240, 215), lies inside
// kRect. The data rows then spoil one property at a time. Another path gives another element of
// the same window, which is how a test moves the focus.
os::AccessibleFocus buttonOfOtherProgram(const QList<int>& path = {0})
{
    os::AccessibleFocus focus;
    focus.element = os::fakeAccessibleElement(kOther, path);
    focus.pid = kOtherPid;
    focus.role = os::AccessibleRole::PushButton;
    focus.states = os::AccessibleState::Focused | os::AccessibleState::Focusable | os::AccessibleState::Showing;
    focus.extents = QRect(200, 200, 80, 30);
    return focus;
}

using DesktopChange = std::function<void(os::FakeDesktopState&)>;

// The program's own window with a control of each kind, in front.
struct OwnWindow {
    QWidget window;
    // The controls start without a parent. Adding them to the layout makes them children of
    // window, which deletes them, so the raw pointers are valid only as long as this object.
    QPushButton* button = new QPushButton(QStringLiteral("Knopf"));
    QLineEdit* password = new QLineEdit;
    QLineEdit* field = new QLineEdit;
    QPlainTextEdit* text = new QPlainTextEdit;
    QWidget* plain = new QWidget; // takes the focus, but is no known control
    QAction* open = new QAction(&window);

    OwnWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* control : {static_cast<QWidget*>(button), static_cast<QWidget*>(password),
                                 static_cast<QWidget*>(field), static_cast<QWidget*>(text), plain})
            layout->addWidget(control);
        password->setEchoMode(QLineEdit::Password);
        plain->setFocusPolicy(Qt::StrongFocus);
        plain->setMinimumHeight(20);
        open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
        // A shortcut fires only if its action belongs to a widget, so without this line Ctrl+O
        // would reach no action and the spy on open would stay empty.
        window.addAction(open);
        // Spans x 150 to 449 and y 150 to 369, wholly inside kRect, so a key is never refused here
        // because its control lies outside the recorded rectangle.
        window.setGeometry(150, 150, 300, 220);
    }
};

using OwnWindowChange = std::function<void(OwnWindow&, os::FakeDesktop&)>;

} // namespace

// Needed for the std::function types to serve as test data columns. The macro specialises a Qt
// template and therefore has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(DesktopChange)
Q_DECLARE_METATYPE(OwnWindowChange)

class PresentationInputTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void clicks_data();
    void clicks();
    void oneClickWatcherPerThread();
    void refusedWhereNothingCanBeWatched();
    void nothingIsWatchedUnlessAsked();
    void theEventAfterTheLimitSetsOverflow();

    void keysOfAnotherProgram_data();
    void keysOfAnotherProgram();
    void aHeldShortcutCountsOncePerPress();
    void aKeyAsTheFocusMovesCountsNot();

    void keysOfTheOwnWindows_data();
    void keysOfTheOwnWindows();

    void inputEventsJson();

private:
    // The poll timer's tick, n times.
    void tick(int n = 1);
    // Presses button with the pointer at position, ageMs before now, and
    // lets the watch read it.
    void click(const QPoint& position, int button, qint64 ageMs = 0);
    void setKeysDown(const QList<quint32>& keysyms);

    std::shared_ptr<os::FakeDesktop> m_desktop;
    // Declared after m_desktop and so destroyed before it, the same order that cleanup() keeps.
    std::unique_ptr<PresentationInput> m_input;
};

// Runs before every data row as well as every test function, so a change that one row makes to the
// desktop never reaches the next. The starting state is the accepted case: window kOther in front,
// with its button focused.
void PresentationInputTest::init()
{
    m_desktop = test::installFakeDesktop();
    m_desktop->setMonitors(test::twoMonitors());
    m_desktop->update([](os::FakeDesktopState& state) {
        state.windows = {test::fakeWindow(kOther, QRect(150, 150, 400, 300))};
        state.foreground = kOther;
        state.accessibleFocus = buttonOfOtherProgram();
    });
    m_input = std::make_unique<PresentationInput>();
}

void PresentationInputTest::cleanup()
{
    m_input.reset();
}

void PresentationInputTest::tick(int n)
{
    // The timer is found by its object name and its timeout is emitted directly, so a poll runs at
    // once and the number of polls is exact, with no waiting. A failed check here leaves only
    // tick() itself; the test is marked as failed, but its caller runs on.
    auto* timer = m_input->findChild<QTimer*>(QStringLiteral("presentationInputPoll"));
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), PresentationInput::kPollIntervalMs);
    for (int i = 0; i < n; ++i)
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

void PresentationInputTest::click(const QPoint& position, int button, qint64 ageMs)
{
    // The pointer has to be in place before the press is delivered, since the position expected in
    // the event is the one given here.
    m_desktop->update([&](os::FakeDesktopState& state) { state.cursor = position; });
    // The press carries a time in milliseconds of the monotonic clock, while events are compared
    // in wall clock microseconds; the recorder has to convert between the two.
    m_desktop->pressButton(button, m_desktop->monotonicNs() / 1'000'000 - ageMs);
    // The press is delivered through the event loop, so without this call events() would still
    // lack it when the test looks.
    QCoreApplication::processEvents();
}

void PresentationInputTest::setKeysDown(const QList<quint32>& keysyms)
{
    m_desktop->update([&](os::FakeDesktopState& state) { state.keysDown = keysyms; });
}

void PresentationInputTest::clicks_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<int>("desktopButton");
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<int>("button"); // 0: not noted
    QTest::addColumn<QPointF>("position");

    QTest::newRow("left inside") << QPoint(150, 160) << 1 << qint64(0) << 1 << QPointF(50, 60);
    // The desktop numbers its buttons left 1, middle 2, right 3, but the event uses the values of
    // Qt::MouseButton: left 1, right 2, middle 4. Desktop button 3 is thus noted as 2, and button
    // 2 as 4.
    QTest::newRow("right is 2") << QPoint(150, 160) << 3 << qint64(0) << 2 << QPointF(50, 60);
    QTest::newRow("middle is 4") << QPoint(150, 160) << 2 << qint64(0) << 4 << QPointF(50, 60);
    QTest::newRow("wheel is no click") << QPoint(150, 160) << 4 << qint64(0) << 0 << QPointF();
    QTest::newRow("999 ms old") << QPoint(150, 160) << 1 << qint64(999) << 1 << QPointF(50, 60);
    // The age limit is exclusive: a press read 999 ms late still counts, one read 1000 ms late is
    // dropped.
    QTest::newRow("1000 ms old") << QPoint(150, 160) << 1 << qint64(1000) << 0 << QPointF();
    QTest::newRow("top-left pixel") << QPoint(100, 100) << 1 << qint64(0) << 1 << QPointF(0, 0);
    QTest::newRow("right edge pixel") << QPoint(499, 200) << 1 << qint64(0) << 1 << QPointF(399, 100);
    QTest::newRow("bottom edge pixel") << QPoint(200, 399) << 1 << qint64(0) << 1 << QPointF(100, 299);
    // The first column outside: 100 + 400 = 500, while 499 in the row above still counts and gives
    // x 399.
    QTest::newRow("one right of it") << QPoint(500, 200) << 1 << qint64(0) << 0 << QPointF();
    QTest::newRow("one below it") << QPoint(200, 400) << 1 << qint64(0) << 0 << QPointF();
    QTest::newRow("one left of it") << QPoint(99, 200) << 1 << qint64(0) << 0 << QPointF();
}

void PresentationInputTest::clicks()
{
    QFETCH(QPoint, pointer);
    QFETCH(int, desktopButton);
    QFETCH(qint64, ageMs);
    QFETCH(int, button);
    QFETCH(QPointF, position);

    QVERIFY(m_input->start(kRect, true, false));
    // Read before the click and compared exactly below, which needs a fake wall clock that does
    // not run on by itself. With an age of 999 ms the event must carry this time minus 999000
    // microseconds.
    const qint64 now = m_desktop->wallClockUs();
    click(pointer, desktopButton, ageMs);
    if (button == 0) {
        QVERIFY(m_input->events().isEmpty());
        return;
    }
    QCOMPARE(m_input->events().size(), 1);
    const InputEvent event = m_input->events().constFirst();
    QCOMPARE(event.button, button);
    QCOMPARE(event.position, position);
    QCOMPARE(event.unixUs, now - ageMs * 1000);
    // A click leaves the key fields at their neutral values, Key_unknown and no modifiers; a key
    // event in turn has button 0 and position (0, 0).
    QCOMPARE(event.key, int(Qt::Key_unknown));
    QCOMPARE(event.modifiers, 0);
}

void PresentationInputTest::oneClickWatcherPerThread()
{
    // A second recorder on the same thread. Its start has to report failure while m_input holds
    // the thread's click watch, rather than take the watch over.
    PresentationInput second;
    QVERIFY(m_input->start(kRect, true, false));
    QVERIFY(!second.start(kRect, true, false));
    // Keys need no thread's slot.
    QVERIFY(second.start(kRect, false, true));

    m_input->stop();
    QVERIFY(second.start(kRect, true, false));
    click(QPoint(150, 160), 1);
    QCOMPARE(second.events().size(), 1);
    // The click after the handover belongs to the new holder alone; the stopped recorder must not
    // note it too.
    QVERIFY(m_input->events().isEmpty());
    // A start that stops first leaves the slot free for the new watch.
    QVERIFY(second.start(kRect, true, false));
}

void PresentationInputTest::refusedWhereNothingCanBeWatched()
{
    // An empty rectangle is refused before anything else matters, even though both watches could
    // be opened on this desktop.
    QVERIFY(!m_input->start(QRect(), true, true));

    m_desktop->setFailing(os::FakeCall::WatchButtonPresses, true);
    QVERIFY(!m_input->start(kRect, true, false));
    m_desktop->setFailing(os::FakeCall::WatchButtonPresses, false);
    m_desktop->setFailing(os::FakeCall::OpenKeyboardReader, true);
    // Here the click watch can be opened but the keyboard reader cannot, so start fails halfway
    // and has to undo its first half.
    QVERIFY(!m_input->start(kRect, true, true));
    // What did start is ended again: another watcher may take the clicks.
    QVERIFY(PresentationInput().start(kRect, true, false));

    // The call hands back the backend it replaces. The fake desktop is kept here and put back at
    // the end of the test.
    std::unique_ptr<os::Backend> fake = os::replaceActiveBackend(
        std::make_unique<os::UnavailableBackend>(QStringLiteral("x11"), QStringLiteral("kein Display")));
    QVERIFY(!m_input->start(kRect, true, false));
    QVERIFY(!m_input->start(kRect, false, true));
    // With neither clicks nor keys asked for, nothing has to be opened, so the start succeeds even
    // on a backend that offers nothing.
    QVERIFY(m_input->start(kRect, false, false));
    os::replaceActiveBackend(std::move(fake));
}

void PresentationInputTest::nothingIsWatchedUnlessAsked()
{
    QVERIFY(m_input->start(kRect, false, false));
    click(QPoint(150, 160), 1);
    for (const os::FakeCall call : {os::FakeCall::WatchButtonPresses, os::FakeCall::OpenKeyboardReader,
                                    os::FakeCall::ReadKeysDown, os::FakeCall::WatchAccessibleFocus})
        QCOMPARE(m_desktop->callCount(call), 0);
    // The timer exists even when keys are not recorded, but it must stand still; tick() would fail
    // in this state.
    QVERIFY(!m_input->findChild<QTimer*>(QStringLiteral("presentationInputPoll"))->isActive());

    // Clicks alone read no keys; stopping ends every watch.
    QVERIFY(m_input->start(kRect, true, false));
    QCOMPARE(m_desktop->callCount(os::FakeCall::OpenKeyboardReader), 0);
    m_input->stop();
    click(QPoint(150, 160), 1);
    QVERIFY(m_input->events().isEmpty());
}

void PresentationInputTest::theEventAfterTheLimitSetsOverflow()
{
    QSignalSpy limit(m_input.get(), &PresentationInput::eventLimitReached);
    QVERIFY(m_input->start(kRect, true, false));
    m_desktop->update([](os::FakeDesktopState& state) { state.cursor = QPoint(150, 160); });
    // The presses are queued and read in one go below. Exactly kMaxEvents of them fill the list
    // without setting the overflow flag.
    for (qsizetype i = 0; i < PresentationInput::kMaxEvents; ++i)
        m_desktop->pressButton(1, 0);
    QCoreApplication::processEvents();
    QCOMPARE(m_input->events().size(), PresentationInput::kMaxEvents);
    QVERIFY(!m_input->overflow());

    m_desktop->pressButton(1, 0);
    // A second press beyond the limit: the list must not grow, and the signal is still expected
    // once for the two dropped events.
    m_desktop->pressButton(3, 0);
    QCoreApplication::processEvents();
    QCOMPARE(m_input->events().size(), PresentationInput::kMaxEvents);
    QVERIFY(m_input->overflow());
    QTRY_COMPARE(limit.size(), 1);
    // A new start begins an empty list.
    QVERIFY(m_input->start(kRect, true, false));
    QVERIFY(!m_input->overflow());
    QVERIFY(m_input->events().isEmpty());
}

void PresentationInputTest::keysOfAnotherProgram_data()
{
    QTest::addColumn<QList<quint32>>("modifierKeys");
    QTest::addColumn<quint32>("key");
    QTest::addColumn<DesktopChange>("change");
    QTest::addColumn<int>("qtKey"); // 0: nothing noted
    QTest::addColumn<int>("modifiers");

    const QList<quint32> none;
    const QList<quint32> control{os::keysym::kControlLeft};
    // Does nothing, but is not empty. An empty DesktopChange, as in the row without an
    // accessibility bus, has a meaning of its own: the test then makes the focus watch fail.
    const DesktopChange same = [](os::FakeDesktopState&) {};
    // Wraps a change of the focus alone. It dereferences accessibleFocus, which init() has filled
    // by the time the change is applied.
    const auto withFocus = [](const std::function<void(os::AccessibleFocus&)>& change) {
        return DesktopChange([change](os::FakeDesktopState& state) { change(*state.accessibleFocus); });
    };
    const int ctrl = Qt::ControlModifier;

    QTest::newRow("Ctrl+S in a button") << control << quint32('s') << same << int(Qt::Key_S) << ctrl;
    QTest::newRow("F5 alone in a button") << none << kF5 << same << int(Qt::Key_F5) << 0;
    QTest::newRow("right Control, Shift")
        << QList<quint32>{os::keysym::kControlRight, os::keysym::kShiftLeft} << quint32('s') << same
        << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("left Alt with F4") << QList<quint32>{os::keysym::kAltLeft} << os::keysym::kF1 + 3 << same
                                      << int(Qt::Key_F4) << int(Qt::AltModifier);
    QTest::newRow("Super is Meta") << QList<quint32>{os::keysym::kSuperRight} << os::keysym::kTab << same
                                   << int(Qt::Key_Tab) << int(Qt::MetaModifier);
    // A letter counts only with Control held and without Alt. Alone it is ordinary typing, and
    // with Alt or Ctrl+Alt it is refused too, while a function key such as F5 needs no modifier.
    QTest::newRow("a letter alone") << none << quint32('s') << same << 0 << 0;
    QTest::newRow("Alt+S is no shortcut") << QList<quint32>{os::keysym::kAltLeft} << quint32('s') << same << 0 << 0;
    QTest::newRow("Ctrl+Alt+S") << QList<quint32>{os::keysym::kControlLeft, os::keysym::kAltLeft} << quint32('s')
                                << same << 0 << 0;
    QTest::newRow("AltGr with F5") << QList<quint32>{os::keysym::kIsoLevel3Shift} << kF5 << same << 0 << 0;
    // The right Alt key is treated like AltGr and blocks even a function key, whereas the left one
    // in the F4 row is an ordinary Alt modifier.
    QTest::newRow("right Alt with F5") << QList<quint32>{os::keysym::kAltRight} << kF5 << same << 0 << 0;

    QTest::newRow("a list") << none << kF5 << withFocus([](os::AccessibleFocus& f) { f.role = os::AccessibleRole::List; })
                            << int(Qt::Key_F5) << 0;
    QTest::newRow("a page tab") << none << kF5
                                << withFocus([](os::AccessibleFocus& f) { f.role = os::AccessibleRole::PageTab; })
                                << int(Qt::Key_F5) << 0;
    QTest::newRow("a password field") << control << quint32('v')
                                      << withFocus([](os::AccessibleFocus& f) { f.role = os::AccessibleRole::PasswordText; })
                                      << 0 << 0;
    // In another program every text entry is refused, not just password fields. In the own windows
    // a normal field does count, as the other data table shows.
    QTest::newRow("a text entry") << control << quint32('v')
                                  << withFocus([](os::AccessibleFocus& f) { f.role = os::AccessibleRole::Entry; }) << 0
                                  << 0;
    // The role alone would pass, as the plain list above does; the Editable state overrules it.
    QTest::newRow("an editable list") << none << kF5 << withFocus([](os::AccessibleFocus& f) {
        f.role = os::AccessibleRole::List;
        f.states |= os::AccessibleState::Editable;
    }) << 0 << 0;
    QTest::newRow("an unknown role") << none << kF5
                                     << withFocus([](os::AccessibleFocus& f) { f.role = os::AccessibleRole::Other; }) << 0
                                     << 0;
    QTest::newRow("empty extents") << none << kF5 << withFocus([](os::AccessibleFocus& f) { f.extents = QRect(); }) << 0
                                   << 0;
    // The centre decides, not an overlap. These extents cover x 480 to 539, so part of the control
    // is inside, but the centre is at about 509, beyond the last column 499.
    QTest::newRow("centre outside the rectangle")
        << none << kF5 << withFocus([](os::AccessibleFocus& f) { f.extents = QRect(480, 200, 60, 20); }) << 0 << 0;
    QTest::newRow("another process than the foreground's")
        << none << kF5 << withFocus([](os::AccessibleFocus& f) { f.pid = 777; }) << 0 << 0;
    QTest::newRow("the own process")
        << none << kF5
        << withFocus([](os::AccessibleFocus& f) { f.pid = quint32(QCoreApplication::applicationPid()); }) << 0 << 0;
    QTest::newRow("no focus reported")
        << none << kF5 << DesktopChange([](os::FakeDesktopState& s) { s.accessibleFocus.reset(); }) << 0 << 0;
    QTest::newRow("no accessibility bus") << none << kF5 << DesktopChange() << 0 << 0;
    // One such layout among several is enough to refuse keys, even when it is not the first in the
    // list.
    QTest::newRow("a jp layout beside us") << none << kF5 << DesktopChange([](os::FakeDesktopState& s) {
        s.keyboardLayouts = {QStringLiteral("us"), QStringLiteral("jp")};
    }) << 0 << 0;
    // The layout has to be recognised with its variant in parentheses, so comparing the whole
    // string with kr would not do.
    QTest::newRow("a kr layout with a variant") << none << kF5 << DesktopChange([](os::FakeDesktopState& s) {
        s.keyboardLayouts = {QStringLiteral("kr(kr104)")};
    }) << 0 << 0;
    // Other layouts do not block keys. The key follows from the keysym, so z is noted as Z
    // wherever the layout places it.
    QTest::newRow("a de layout") << control << quint32('z') << DesktopChange([](os::FakeDesktopState& s) {
        s.keyboardLayouts = {QStringLiteral("de")};
    }) << int(Qt::Key_Z) << ctrl;
}

void PresentationInputTest::keysOfAnotherProgram()
{
    QFETCH(QList<quint32>, modifierKeys);
    QFETCH(quint32, key);
    QFETCH(DesktopChange, change);
    QFETCH(int, qtKey);
    QFETCH(int, modifiers);

    if (change)
        m_desktop->update(change);
    else
        m_desktop->setFailing(os::FakeCall::WatchAccessibleFocus, true);
    // The start has to succeed even when the focus cannot be watched; keys are then simply not
    // noted.
    QVERIFY(m_input->start(kRect, false, true));
    // The modifiers first, then the key, as fingers go; each held for a tick.
    tick();
    setKeysDown(modifierKeys);
    tick();
    const qint64 now = m_desktop->wallClockUs();
    setKeysDown(modifierKeys + QList<quint32>{key});
    // The key stays down for three polls, which must still give one event, and a refused key must
    // not slip in at a later poll either.
    tick(3);
    if (qtKey == 0) {
        QVERIFY(m_input->events().isEmpty());
        return;
    }
    QCOMPARE(m_input->events().size(), 1);
    const InputEvent event = m_input->events().constFirst();
    QCOMPARE(event.key, qtKey);
    QCOMPARE(event.modifiers, modifiers);
    QCOMPARE(event.button, 0);
    QCOMPARE(event.position, QPointF(0, 0));
    QCOMPARE(event.unixUs, now);
}

void PresentationInputTest::aHeldShortcutCountsOncePerPress()
{
    QVERIFY(m_input->start(kRect, false, true));
    setKeysDown({os::keysym::kControlLeft});
    tick();
    setKeysDown({os::keysym::kControlLeft, 's'});
    // Only the change from up to down counts, so the other 99 polls with the key still held add
    // nothing.
    tick(100); // a second
    QCOMPARE(m_input->events().size(), 1);

    // Only S is released. The next poll has to see it up, or pressing it again would look like one
    // long hold.
    setKeysDown({os::keysym::kControlLeft});
    tick();
    setKeysDown({os::keysym::kControlLeft, 's'});
    tick();
    QCOMPARE(m_input->events().size(), 2);
    // The calls of a poll without a key: the key map, the focus, no window.
    m_desktop->resetCallCounts();
    setKeysDown({});
    tick();
    QCOMPARE(m_desktop->callCount(os::FakeCall::ReadKeysDown), 1);
    QCOMPARE(m_desktop->callCount(os::FakeCall::ForegroundWindow), 0);
    QCOMPARE(m_desktop->callCount(os::FakeCall::WindowAttributes), 0);
}

void PresentationInputTest::aKeyAsTheFocusMovesCountsNot()
{
    QVERIFY(m_input->start(kRect, false, true));
    setKeysDown({os::keysym::kControlLeft});
    tick();
    // The key goes down in the tick the focus moves to the next button.
    m_desktop->update([](os::FakeDesktopState& state) {
        // Focus and key change in one update, so no poll can see one without the other. The poll
        // cannot tell which control got the key and drops it; the two further ticks show that the
        // held key is not noted late.
        state.accessibleFocus = buttonOfOtherProgram({1});
        state.keysDown.append('s');
    });
    tick(3);
    QVERIFY(m_input->events().isEmpty());

    // The same when the modifiers change with it.
    setKeysDown({});
    tick();
    // Control and S appear together after a poll that saw no keys, so it is unknown whether
    // Control was down first.
    setKeysDown({os::keysym::kControlLeft, 's'});
    tick(3);
    QVERIFY(m_input->events().isEmpty());

    // With S up and Control held, this poll sees the focus and modifiers that the next one will
    // find unchanged, so the new press counts.
    setKeysDown({os::keysym::kControlLeft});
    tick();
    setKeysDown({os::keysym::kControlLeft, 's'});
    tick();
    QCOMPARE(m_input->events().size(), 1);
}

void PresentationInputTest::keysOfTheOwnWindows_data()
{
    QTest::addColumn<OwnWindowChange>("change");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("notedKey"); // 0: nothing noted

    // Takes a plain function pointer, so the lambdas passed in cannot capture. Those that return a
    // derived widget type must name QWidget* as their return type to convert; the one for plain
    // already returns it.
    const auto focusOn = [](QWidget* (*widget)(OwnWindow&)) {
        return OwnWindowChange([widget](OwnWindow& own, os::FakeDesktop&) { widget(own)->setFocus(); });
    };
    const int ctrl = Qt::ControlModifier;
    const OwnWindowChange button = focusOn([](OwnWindow& own) -> QWidget* { return own.button; });

    QTest::newRow("Ctrl+S on a button") << button << int(Qt::Key_S) << ctrl << int(Qt::Key_S);
    QTest::newRow("F5 on a button") << button << int(Qt::Key_F5) << 0 << int(Qt::Key_F5);
    QTest::newRow("Ctrl+O of an action") << button << int(Qt::Key_O) << ctrl << int(Qt::Key_O);
    // Qt reports Shift+Tab as Key_Backtab. It is noted as Tab with Shift kept among the modifiers,
    // the same form the poll gives for Tab.
    QTest::newRow("Ctrl+Shift+Backtab is Tab") << button << int(Qt::Key_Backtab)
                                               << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_Tab);
    QTest::newRow("S alone") << button << int(Qt::Key_S) << 0 << 0;
    QTest::newRow("Ctrl+Alt+S") << button << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::AltModifier) << 0;
    // The key event itself carries no modifiers here; AltGr shows only in the desktop's key map,
    // so that has to be consulted for the own windows too.
    QTest::newRow("F5 with AltGr held") << OwnWindowChange([](OwnWindow& own, os::FakeDesktop& desktop) {
        own.button->setFocus();
        desktop.update([](os::FakeDesktopState& s) { s.keysDown = {os::keysym::kIsoLevel3Shift}; });
    }) << int(Qt::Key_F5) << 0 << 0;
    QTest::newRow("a normal field") << focusOn([](OwnWindow& own) -> QWidget* { return own.field; })
                                    << int(Qt::Key_A) << ctrl << int(Qt::Key_A);
    QTest::newRow("a password field") << focusOn([](OwnWindow& own) -> QWidget* { return own.password; })
                                      << int(Qt::Key_S) << ctrl << 0;
    // The echo mode is normal here; the input method hint alone marks the text as sensitive and is
    // enough to refuse the key.
    QTest::newRow("a field hiding its text") << OwnWindowChange([](OwnWindow& own, os::FakeDesktop&) {
        own.field->setInputMethodHints(Qt::ImhSensitiveData);
        own.field->setFocus();
    }) << int(Qt::Key_A) << ctrl << 0;
    QTest::newRow("a plain text edit") << focusOn([](OwnWindow& own) -> QWidget* { return own.text; })
                                       << int(Qt::Key_Z) << ctrl << int(Qt::Key_Z);
    // Preedit text that is not yet committed means the input method is in use, so keys are refused
    // although the same editor counts otherwise.
    QTest::newRow("a composing text edit") << OwnWindowChange([](OwnWindow& own, os::FakeDesktop&) {
        own.text->setFocus();
        QInputMethodEvent preedit(QStringLiteral("nihon"), {});
        QCoreApplication::sendEvent(own.text, &preedit);
    }) << int(Qt::Key_Z) << ctrl << 0;
    QTest::newRow("a composition committed") << OwnWindowChange([](OwnWindow& own, os::FakeDesktop&) {
        own.text->setFocus();
        QInputMethodEvent preedit(QStringLiteral("nihon"), {});
        QCoreApplication::sendEvent(own.text, &preedit);
        // This event has a commit string and an empty preedit, which ends the composition, so the
        // next shortcut counts again.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("日本"));
        QCoreApplication::sendEvent(own.text, &commit);
    }) << int(Qt::Key_Z) << ctrl << int(Qt::Key_Z);
    QTest::newRow("an unknown widget") << focusOn([](OwnWindow& own) { return own.plain; }) << int(Qt::Key_S) << ctrl << 0;
    QTest::newRow("another window in front") << OwnWindowChange([](OwnWindow& own, os::FakeDesktop& desktop) {
        own.button->setFocus();
        desktop.update([](os::FakeDesktopState& s) { s.foreground = kOther; });
    }) << int(Qt::Key_S) << ctrl << 0;
    QTest::newRow("a jp layout") << OwnWindowChange([](OwnWindow& own, os::FakeDesktop& desktop) {
        own.button->setFocus();
        desktop.update([](os::FakeDesktopState& s) { s.keyboardLayouts = {QStringLiteral("jp")}; });
    }) << int(Qt::Key_S) << ctrl << 0;
}

void PresentationInputTest::keysOfTheOwnWindows()
{
    QFETCH(OwnWindowChange, change);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, notedKey);

    OwnWindow own;
    own.window.show();
    own.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&own.window));
    // init() put the other program's window in front. Without this change every row would be
    // refused like the one with another window in front.
    m_desktop->update([&](os::FakeDesktopState& state) { state.foreground = own.window.internalWinId(); });
    QSignalSpy opened(own.open, &QAction::triggered);
    QVERIFY(m_input->start(kRect, false, true));
    // Applied only after the start, so that focus changes and input method events happen while the
    // recorder is already watching.
    change(own, *m_desktop);
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);

    const qint64 now = m_desktop->wallClockUs();
    QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The own windows' keys never come from the poll as well.
    tick(2);
    // Recording must not disturb the program: the action's shortcut still fires, and exactly once.
    if (key == Qt::Key_O)
        QCOMPARE(opened.size(), 1);
    if (notedKey == 0) {
        QVERIFY(m_input->events().isEmpty());
        return;
    }
    QCOMPARE(m_input->events().size(), 1);
    const InputEvent event = m_input->events().constFirst();
    QCOMPARE(event.key, notedKey);
    QCOMPARE(event.modifiers, modifiers);
    QCOMPARE(event.unixUs, now);
}

void PresentationInputTest::inputEventsJson()
{
    QVERIFY(m_input->start(kRect, true, true));
    const qint64 now = m_desktop->wallClockUs();
    // Noted in this order, with these times (ms before now): 0, 300, 300,
    // 900, and then the key at 0.
    click(QPoint(150, 160), 1, 0);
    // Each click has its own x, so the order of the list can be told from the positions later.
    click(QPoint(151, 160), 3, 300);
    click(QPoint(152, 160), 2, 300);
    click(QPoint(153, 160), 1, 900);
    // Polls once with no key down, so that F5 is a new press at the next tick.
    tick();
    setKeysDown({kF5});
    tick();
    QCOMPARE(m_input->events().size(), 5);

    // Measured from here the events lie at 400, 100, 100, -500 and 400 ms, in the order they were
    // noted. The negative one is left out, and the others are sorted by time.
    const qint64 startUs = now - 400'000; // the click 900 ms back lies before the video
    const QJsonArray cut = m_input->inputEventsJson(startUs, 400);
    QCOMPARE(cut.size(), 2); // everything at 400 ms and later is cut
    // The length is an exclusive limit: at 401 ms the click and the key at 400 ms are both kept,
    // at 400 ms neither is.
    const QJsonArray all = m_input->inputEventsJson(startUs, 401);
    QCOMPARE(all.size(), 4);

    const QJsonObject right = all.at(0).toObject();
    // A click is written with button, x and y and no key fields, while a key has key and modifiers
    // and no position. The time is 400 - 300 = 100 ms, and x is 151 - 100 = 51.
    QCOMPARE(right, (QJsonObject{{"timeMs", 100}, {"button", 2}, {"x", 51.0}, {"y", 60.0}}));
    QVERIFY(right.value("x").isDouble() && right.value("y").isDouble());
    QCOMPARE(all.at(1).toObject().value("button").toInt(), 4); // same time, noted later
    QCOMPARE(all.at(2).toObject(), (QJsonObject{{"timeMs", 400}, {"button", 1}, {"x", 50.0}, {"y", 60.0}}));
    // The click and the key share the time 400, so the order in which they were noted decides, as
    // for the two clicks at 100 ms.
    QCOMPARE(all.at(3).toObject(), (QJsonObject{{"timeMs", 400}, {"key", int(Qt::Key_F5)}, {"modifiers", 0}}));
    QCOMPARE(cut.at(0), all.at(0));
    QCOMPARE(cut.at(1), all.at(1));
}

ORVANTHELIX_TEST_MAIN_WITH_SCREENS(PresentationInputTest, test::kTwoScreens)
#include "tst_presentation_input.moc"
