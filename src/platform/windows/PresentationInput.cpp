/*
 * Switches the input watch on and off and keeps the list of noted events. start() empties the
 * list, then sets up the button watch and, for shortcuts, the keyboard reader, the focus watch,
 * the event filter and the poll timer. Presses arrive in buttonPressed(), keys in poll() and
 * ownKeyPressed(); all three store through add(), which enforces the limit. stop() leaves the list
 * alone, so inputEventsJson() still works afterwards.
 */
#include "platform/windows/PresentationInput.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/InputDesktop.h"
#include "platform/windows/WallClock.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>

namespace orvanthelix::windows {
namespace {

// The instance whose button watch belongs to this thread.
thread_local PresentationInput* t_clickWatcher = nullptr;

// Desktop button numbers as the cursor track numbers them (Qt's).
int trackButton(int desktopButton)
{
    // The two numberings swap the order of right and middle: desktop button 3 becomes 2, and 2
    // becomes 4. Other numbers give 0, which buttonPressed() drops.
    switch (desktopButton) {
    case 1: return 1; // left
    case 3: return 2; // right
    case 2: return 4; // middle
    default: return 0;
    }
}

} // namespace

PresentationInput::PresentationInput(QObject* parent)
    : QObject(parent)
    , m_pollTimer(new QTimer(this))
{
    m_pollTimer->setObjectName(QStringLiteral("presentationInputPoll"));
    m_pollTimer->setInterval(kPollIntervalMs);
    m_pollTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pollTimer, &QTimer::timeout, this, &PresentationInput::poll);
}

PresentationInput::~PresentationInput()
{
    stop();
}

bool PresentationInput::start(const QRect& physicalRect, bool clicks, bool shortcuts)
{
    // Also gives up this instance's own claim on t_clickWatcher; without that, a restart with
    // clicks would be refused below.
    stop();
    m_captureRect = physicalRect;
    m_events.clear();
    m_overflow = false;
    if (!clicks && !shortcuts)
        return true;
    if (!isDefaultInputDesktop() || physicalRect.isEmpty())
        return false;

    os::Backend& desktop = os::activeBackend();
    if (clicks) {
        if (t_clickWatcher)
            return false;
        m_buttons = desktop.inputWatch().watchButtonPresses([this](const os::ButtonPress& press) { buttonPressed(press); });
        if (!m_buttons)
            return false;
        t_clickWatcher = this;
    }
    if (shortcuts) {
        m_keyboard = desktop.inputWatch().readKeyboard();
        if (!m_keyboard) {
            stop();
            return false;
        }
        // Without the accessibility bus no control of another program is
        // recognised, and only the own windows' keys count.
        m_focus = desktop.accessibility().watchFocus(kFocusWatchTimeoutMs).watch;
        m_layout = monitorLayout();
        // With no last target yet, this first poll notes nothing. It records the shortcut keys
        // already held, so that the next poll doesn't take them for new presses.
        poll();
        QCoreApplication::instance()->installEventFilter(this);
        m_filtering = true;
        m_pollTimer->start();
    }
    return true;
}

void PresentationInput::stop()
{
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_filtering = false;
    m_pollTimer->stop();
    m_buttons.reset();
    if (t_clickWatcher == this)
        t_clickWatcher = nullptr;
    m_keyboard.reset();
    m_focus.reset();
    m_pressedKeys = 0;
    m_lastTarget.reset();
    m_lastModifiers = 0;
    m_shortcutChecked.reset();
    m_composing = nullptr;
    // Reset together with the verdict below: layoutRefuses() returns the stored verdict whenever
    // the layouts equal the ones judged last.
    m_judgedLayouts.reset();
    m_layoutsRefuse = false;
}

void PresentationInput::buttonPressed(const os::ButtonPress& press)
{
    const int button = trackButton(press.button);
    if (button == 0 || press.ageMs >= kMaxClickAgeMs || !press.position || !m_captureRect.contains(*press.position))
        return;
    // Dated back to the press itself: one read 40 ms late gets a time 40,000 microseconds before
    // now. With the rectangle at (100, 50), a press at (130, 90) is stored as (30, 40).
    add({preciseUnixMicroseconds() - press.ageMs * 1000, QPointF(*press.position - m_captureRect.topLeft()), button,
         Qt::Key_unknown, 0});
}

void PresentationInput::add(const InputEvent& event)
{
    if (m_events.size() < kMaxEvents) {
        m_events.append(event);
        return;
    }
    if (m_overflow)
        return;
    m_overflow = true;
    // Queued: whoever answers may stop this object, which is in the middle
    // of a poll or a press.
    QMetaObject::invokeMethod(this, &PresentationInput::eventLimitReached, Qt::QueuedConnection);
}

QJsonArray PresentationInput::inputEventsJson(qint64 startUs, qint64 durationMs) const
{
    QList<InputEvent> sorted = m_events;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.unixUs < b.unixUs; });
    QJsonArray array;
    for (const InputEvent& event : std::as_const(sorted)) {
        // Compared before the division, which rounds toward zero: an event 500 microseconds before
        // startUs would otherwise pass as 0 ms. One 12,700 microseconds after it gets 12 ms, and
        // is left out if durationMs is 12.
        if (event.unixUs < startUs)
            continue;
        const qint64 timeMs = (event.unixUs - startUs) / 1000;
        if (timeMs >= durationMs)
            break;
        if (event.button != 0)
            array.append(QJsonObject{{QStringLiteral("timeMs"), timeMs},
                                     {QStringLiteral("button"), event.button},
                                     {QStringLiteral("x"), double(event.position.x())},
                                     {QStringLiteral("y"), double(event.position.y())}});
        else
            array.append(QJsonObject{{QStringLiteral("timeMs"), timeMs},
                                     {QStringLiteral("key"), event.key},
                                     {QStringLiteral("modifiers"), event.modifiers}});
    }
    return array;
}

} // namespace orvanthelix::windows
