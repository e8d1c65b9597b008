// One tick of the blackbox's frame feed at 1280 x 720: the newest frame of
// a 1920 x 1080 window taken from its capture, drawn scaled onto the canvas
// and written into the socket, until the reader has it. Against the floor of
// writing the same canvas bytes into a local socket alone and reading them,
// the tick should cost at most twice as much.

#include "support/BenchmarkRatios.h"

#include "platform/os/ActiveBackend.h"
#include "platform/os/fake/FakeBackend.h"
#include "platform/os/fake/FakeDesktop.h"
#include "platform/windows/BlackboxFrameFeed.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QUuid>

#include <memory>

using namespace orvanthelix;

namespace {

constexpr quint64 kGame = 0x100;
const QRect kGameFrame(0, 0, 1920, 1080);
const QSize kCanvas(1280, 720);
constexpr qint64 kFrameBytes = qint64(1280) * 720 * 4;

// Reads one canvas from the reader, spinning the loop both ends live on.
bool readOneFrame(QLocalSocket& reader)
{
    const QDeadlineTimer deadline(5000);
    while (reader.bytesAvailable() < kFrameBytes && !deadline.hasExpired())
        QCoreApplication::processEvents();
    return reader.read(kFrameBytes).size() == kFrameBytes;
}

std::shared_ptr<os::FakeDesktop> gameDesktop()
{
    auto desktop = std::make_shared<os::FakeDesktop>();
    os::FakeMonitor monitor;
    monitor.monitor.handle = 1;
    monitor.monitor.physical = kGameFrame;
    desktop->setMonitors({monitor});
    const os::FakeWindow window = os::otherProgramWindow(kGame, kGameFrame, kGameFrame);
    desktop->update([&window](os::FakeDesktopState& state) {
        state.windows = {window};
        state.frameSources[kGame] = {kGameFrame.size(), kGameFrame, {}};
        state.foreground = kGame;
    });
    os::replaceActiveBackend(std::make_unique<os::FakeBackend>(desktop));
    return desktop;
}

void BM_pumpTick(benchmark::State& state)
{
    std::shared_ptr<os::FakeDesktop> desktop = gameDesktop();
    // Two pictures in turn, so that every tick draws a new one.
    QList<QImage> pictures;
    for (const QColor& color : {QColor(Qt::red), QColor(Qt::blue)}) {
        QImage picture(kGameFrame.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(color);
        pictures.append(picture);
    }
    windows::BlackboxFrameFeed feed;
    const QString path = feed.open(kCanvas, 1, false, [] { return QCoreApplication::applicationPid(); });
    QLocalSocket reader;
    reader.connectToServer(path);
    const QDeadlineTimer connected(5000);
    while (!feed.isConnected() && !connected.hasExpired())
        QCoreApplication::processEvents();
    if (path.isEmpty() || !feed.isConnected() || !readOneFrame(reader)) {
        state.SkipWithError("the feed could not be read");
        return;
    }
    feed.findChild<QTimer*>(QStringLiteral("blackboxFramePump"))->stop();

    int tick = 0;
    for (auto _ : state) {
        const QImage& next = pictures.at(++tick % 2);
        desktop->update([&next](os::FakeDesktopState& s) { s.frameSources[kGame].frames.append({next, 0}); });
        feed.pumpFrame();
        if (!readOneFrame(reader))
            state.SkipWithError("a frame was lost");
    }
}
BENCHMARK(BM_pumpTick)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9);

// The floor: the canvas's bytes through a local socket of this process.
void BM_socketWrite(benchmark::State& state)
{
    QLocalServer server;
    const QString name = QStringLiteral("orvanthelix-bench-") + QUuid::createUuid().toString(QUuid::Id128);
    QLocalSocket reader;
    if (!server.listen(name)) {
        state.SkipWithError("no socket");
        return;
    }
    reader.connectToServer(name);
    if (!server.waitForNewConnection(5000)) {
        state.SkipWithError("no connection");
        return;
    }
    QLocalSocket* writer = server.nextPendingConnection();
    QImage canvas(kCanvas, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    for (auto _ : state) {
        writer->write(reinterpret_cast<const char*>(canvas.constBits()), canvas.sizeInBytes());
        if (!readOneFrame(reader))
            state.SkipWithError("a frame was lost");
    }
}
BENCHMARK(BM_socketWrite)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(9);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
        {{"blackbox pump tick / canvas bytes through the socket (goal <= 2)", "BM_pumpTick/repeats:9/real_time",
            "BM_socketWrite/repeats:9/real_time"}});
}
