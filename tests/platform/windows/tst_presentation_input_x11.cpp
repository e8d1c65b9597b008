// Clicks and shortcuts of a recording on a real X server with a window
// manager and a private accessibility bus: xdotool clicks inside and outside
// the rectangle, and Ctrl+S typed into a button and a text field of another
// program (the accessible test window) and of the own process.

#include "support/TestMain.h"

#include "support/AccessibilityBus.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/PresentationInput.h"
#include "platform/windows/WallClock.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace orvanthelix;
using windows::InputEvent;
using windows::PresentationInput;

namespace {

const QRect kClient(100, 80, 400, 300); // the test window's client area, recorded

bool xdotool(const QString& command)
{
    return test::runWithEvents(QStringLiteral("xdotool"), command.split(QLatin1Char(' ')));
}

// Ctrl+S slowly enough for a poll every 10 ms to see each key held.
bool typeControlS()
{
    return xdotool(QStringLiteral("key --delay 80 ctrl+s"));
}

} // namespace

class PresentationInputX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void clicksInsideTheRectangleCount();
    void shortcutsInAnotherProgramsButtonCount();
    void shortcutsInTheOwnButtonCount();

private:
    // Gives the test window's button or field the keyboard focus, and waits
    // until its program reported it on the bus.
    bool focusTestWindow(const QString& control);

    test::AccessibilityBus m_bus;
    test::AccessibleWindowProcess m_window;
    std::unique_ptr<os::AccessibleFocusWatch> m_focus; // the test's own view of the focus
};

void PresentationInputX11Test::initTestCase()
{
    QCOMPARE(os::activeBackend().name(), QStringLiteral("x11"));
    if (!m_bus.open())
        QSKIP("No accessibility bus could be started (at-spi2-core) on the private session bus.");
    os::AccessibleFocusWatchOpening opening = os::activeBackend().accessibility().watchFocus(test::kWaitMs);
    QVERIFY2(opening.watch, qPrintable(opening.failure));
    m_focus = std::move(opening.watch);
    QVERIFY(m_window.start(kClient, 3));
    QVERIFY(m_bus.waitUntilRegistered(m_window.pid()));
    QVERIFY(m_window.command(QStringLiteral("controls")));
}

bool PresentationInputX11Test::focusTestWindow(const QString& control)
{
    if (!xdotool(QStringLiteral("windowactivate --sync %1").arg(m_window.handle())))
        return false;
    const bool button = control == QLatin1String("button");
    // The program hears only after a while that someone listens: the focus
    // goes back and forth until an event shows.
    for (int attempt = 0; attempt < 10; ++attempt) {
        m_window.command(QStringLiteral("focus ") + (button ? QStringLiteral("field") : QStringLiteral("button")));
        m_window.command(QStringLiteral("focus ") + control);
        const bool reported = test::waitUntil(
            [&] {
                const std::optional<os::AccessibleFocus> focus = m_focus->focus();
                return focus && focus->pid == m_window.pid()
                       && (focus->role == os::AccessibleRole::PushButton) == button;
            },
            500);
        if (reported)
            return true;
    }
    return false;
}

void PresentationInputX11Test::clicksInsideTheRectangleCount()
{
    PresentationInput input;
    QVERIFY(input.start(kClient, true, false));
    const qint64 before = windows::preciseUnixMicroseconds();
    QVERIFY(xdotool(QStringLiteral("mousemove 150 120 click 1")));
    QVERIFY(test::waitUntil([&] { return input.events().size() == 1; }));
    const qint64 after = windows::preciseUnixMicroseconds();
    const InputEvent click = input.events().constFirst();
    QCOMPARE(click.button, 1);
    QCOMPARE(click.position, QPointF(50, 40));
    QVERIFY(click.unixUs >= before - 1000 && click.unixUs <= after);

    // Not button 3: on the desktop the window manager would open its menu.
    QVERIFY(xdotool(QStringLiteral("mousemove 900 700 click 1")));
    QTest::qWait(200);
    QCOMPARE(input.events().size(), 1);
}

void PresentationInputX11Test::shortcutsInAnotherProgramsButtonCount()
{
    PresentationInput input;
    QVERIFY(input.start(kClient, false, true));
    QVERIFY(focusTestWindow(QStringLiteral("button")));
    QTest::qWait(100); // the recorder's own watch has its answers too
    QVERIFY(typeControlS());
    QVERIFY(test::waitUntil([&] { return input.events().size() == 1; }));
    const InputEvent key = input.events().constFirst();
    QCOMPARE(key.key, int(Qt::Key_S));
    QCOMPARE(key.modifiers, int(Qt::ControlModifier));
    QCOMPARE(key.button, 0);

    QVERIFY(focusTestWindow(QStringLiteral("field")));
    QVERIFY(typeControlS());
    QTest::qWait(200);
    QCOMPARE(input.events().size(), 1);
}

void PresentationInputX11Test::shortcutsInTheOwnButtonCount()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Knopf"));
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    layout->addWidget(button);
    layout->addWidget(password);
    window.setGeometry(650, 100, 300, 150);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    PresentationInput input;
    QVERIFY(input.start(QRect(600, 50, 450, 300), false, true));
    button->setFocus();
    QVERIFY(typeControlS());
    QVERIFY(test::waitUntil([&] { return input.events().size() == 1; }));
    QCOMPARE(input.events().constFirst().key, int(Qt::Key_S));
    QCOMPARE(input.events().constFirst().modifiers, int(Qt::ControlModifier));

    password->setFocus();
    QVERIFY(typeControlS());
    QTest::qWait(200);
    QCOMPARE(input.events().size(), 1);
}

ORVANTHELIX_TEST_MAIN(PresentationInputX11Test)
#include "tst_presentation_input_x11.moc"
