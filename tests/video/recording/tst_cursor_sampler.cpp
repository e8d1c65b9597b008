// The pointer sampler on the scripted desktop: its sleeps move the fake
// clock at once, and call hooks script the pointer sample by sample.

#include "support/TestMain.h"

#include "platform/os/fake/FakeBackend.h"
#include "video/recording/CursorSampler.h"

#include <QSemaphore>

#include <memory>

using namespace orvanthelix;
using os::FakeCall;

namespace {

const QRect kCaptureRect(100, 200, 640, 480);

// What the pointer does at one sample.
struct PointerState {
    std::optional<QPoint> position;
    bool showing = true;
};

} // namespace

Q_DECLARE_METATYPE(PointerState)

class CursorSamplerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void placesThePointerInTheRectangle_data();
    void placesThePointerInTheRectangle();
    void keepsAnAbsoluteSchedule();
    void givesUp_data();
    void givesUp();
    void stopsAtTheSampleLimit();

private:
    // Runs the sampler until the hook on the n-th pointer read asked it to stop.
    void sampleUntil(int reads, const std::function<void(int)>& beforeRead = {});

    std::shared_ptr<os::FakeDesktop> m_desktop;
    std::unique_ptr<os::FakeBackend> m_backend;
    std::unique_ptr<CursorSampler> m_sampler;
};

void CursorSamplerTest::init()
{
    m_desktop = std::make_shared<os::FakeDesktop>();
    m_backend = std::make_unique<os::FakeBackend>(m_desktop);
    m_sampler = std::make_unique<CursorSampler>(m_backend->cursor(), m_backend->clock());
    m_desktop->update([](os::FakeDesktopState& state) { state.cursor = QPoint(300, 300); });
}

void CursorSamplerTest::sampleUntil(int reads, const std::function<void(int)>& beforeRead)
{
    QSemaphore done;
    m_desktop->resetCallCounts();
    m_desktop->setCallHook(FakeCall::CursorPosition, [&](int read) {
        if (beforeRead)
            beforeRead(read);
        if (read == reads) {
            m_sampler->requestStop();
            done.release();
        }
    });
    m_sampler->start(kCaptureRect);
    QVERIFY(done.tryAcquire(1, 30000));
    m_sampler->stop();
    m_desktop->setCallHook(FakeCall::CursorPosition, nullptr);
}

void CursorSamplerTest::placesThePointerInTheRectangle_data()
{
    QTest::addColumn<PointerState>("pointer");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("inside") << PointerState{QPoint(150, 260)} << true << QPoint(50, 60);
    QTest::newRow("top-left pixel") << PointerState{QPoint(100, 200)} << true << QPoint(0, 0);
    QTest::newRow("bottom-right pixel") << PointerState{QPoint(739, 679)} << true << QPoint(639, 479);
    QTest::newRow("just right of it") << PointerState{QPoint(740, 300)} << false << QPoint(0, 0);
    QTest::newRow("above it") << PointerState{QPoint(150, 199)} << false << QPoint(0, 0);
    QTest::newRow("hidden inside") << PointerState{QPoint(150, 260), false} << false << QPoint(0, 0);
}

void CursorSamplerTest::placesThePointerInTheRectangle()
{
    QFETCH(PointerState, pointer);
    QFETCH(bool, visible);
    QFETCH(QPoint, position);

    // The first sample sees the pointer inside, the second as the row says,
    // the third inside again.
    sampleUntil(3, [&](int read) {
        m_desktop->update([&](os::FakeDesktopState& state) {
            state.cursor = read == 2 ? pointer.position : QPoint(420, 440);
            state.cursorShowing = read != 2 || pointer.showing;
        });
    });
    QVERIFY(!m_sampler->failed());
    const std::vector<CursorSample>& samples = m_sampler->samples();
    QCOMPARE(samples.size(), 3u);
    QVERIFY(samples[0].visible && samples[2].visible);
    QCOMPARE(QPoint(samples[2].x, samples[2].y), QPoint(320, 240));
    QCOMPARE(samples[1].visible, visible);
    QCOMPARE(QPoint(samples[1].x, samples[1].y), position);
}

// Sample k is stamped at the start plus k periods, except the one whose
// wake-up came late; the next ones are back on the schedule.
void CursorSamplerTest::keepsAnAbsoluteSchedule()
{
    m_desktop->setCallHook(FakeCall::SleepUntil, [&](int sleep) {
        if (sleep == 3)
            m_desktop->advanceClock(50);
    });
    sampleUntil(8);
    const std::vector<CursorSample>& samples = m_sampler->samples();
    QCOMPARE(samples.size(), 8u);
    const qint64 late = (2 * CursorSampler::kPeriodNs + 50000000) / 1000;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const qint64 expected = k == 3 ? late : qint64(k) * CursorSampler::kPeriodNs / 1000;
        QCOMPARE(samples[k].unixUs - os::kFakeWallClockOriginUs, expected);
    }
}

void CursorSamplerTest::givesUp_data()
{
    QTest::addColumn<int>("cause");
    // A wall clock set back, a pointer that cannot be read, a pointer image
    // that cannot be read, each at the sixth read.
    QTest::newRow("wall clock set back") << 0;
    QTest::newRow("position unreadable") << 1;
    QTest::newRow("image unreadable") << 2;
}

void CursorSamplerTest::givesUp()
{
    QFETCH(int, cause);
    QSemaphore gaveUp;
    m_desktop->setCallHook(FakeCall::CursorPosition, [&](int read) {
        if (read != 5)
            return;
        // The wall clock is read before the pointer: the sixth sample's time
        // lies before the fifth's.
        if (cause == 0)
            m_desktop->setWallClockUs(m_desktop->wallClockUs() - 1000000);
        m_desktop->setFailing(cause == 1 ? FakeCall::CursorPosition : FakeCall::CursorShowing, cause != 0);
        gaveUp.release();
    });
    m_sampler->start(kCaptureRect);
    QVERIFY(gaveUp.tryAcquire(1, 30000));
    QTRY_VERIFY(m_sampler->failed());
    m_sampler->stop();
    QVERIFY(!m_sampler->limitReached());
    QCOMPARE(m_sampler->samples().size(), cause == 0 ? 5u : 4u);

    // A new start forgets the failure.
    m_desktop->setFailing(FakeCall::CursorPosition, false);
    m_desktop->setFailing(FakeCall::CursorShowing, false);
    sampleUntil(2);
    QVERIFY(!m_sampler->failed());
    QCOMPARE(m_sampler->samples().size(), 2u);
}

// Two hours of samples; the next one ends the track without breaking the
// recording.
void CursorSamplerTest::stopsAtTheSampleLimit()
{
    m_sampler->start(kCaptureRect);
    QTRY_VERIFY_WITH_TIMEOUT(m_sampler->limitReached(), 100000);
    m_sampler->stop();
    QVERIFY(!m_sampler->failed());
    const std::vector<CursorSample>& samples = m_sampler->samples();
    QCOMPARE(samples.size(), CursorSampler::kMaxSamples);
    QCOMPARE(samples.back().unixUs - os::kFakeWallClockOriginUs,
        qint64(CursorSampler::kMaxSamples - 1) * CursorSampler::kPeriodNs / 1000);
    QCOMPARE(m_desktop->callCount(FakeCall::CursorPosition), int(CursorSampler::kMaxSamples) + 1);
}

ORVANTHELIX_TEST_MAIN(CursorSamplerTest)
#include "tst_cursor_sampler.moc"
