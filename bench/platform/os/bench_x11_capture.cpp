// Screen grabs and isolated window frames of the X11 backend, each against
// a bare shared-memory xcb_shm_get_image of the same pixels plus the one copy
// into an image that the backend makes too, in the same run. Needs an X
// server at least 3840 x 2160, for example:
//
//   xvfb-run -a -s "-screen 0 3840x2160x24" build/bench/bin/bench_platform_os_x11_capture

#include "platform/windows/ScreenGrab.h"
#include "platform/windows/WindowCaptureSession.h"
#include "platform/windows/probe/WindowIdentity.h"
#include "support/BenchmarkRatios.h"
#include "support/X11Backend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <benchmark/benchmark.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

using namespace orvanthelix;

namespace {

const QRect kScreenRect(0, 0, 3840, 2160);
const QRect kWindowRect(0, 0, 1920, 1080);

// What the backend has to beat: one shared-memory request for the same
// pixels and one copy of them into an image, the least a grab that hands
// out an image can do.
void bareShmGetImage(benchmark::State& state, const QRect& rect)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::size_t bytes = std::size_t(rect.width()) * std::size_t(rect.height()) * 4;
    const int fd = memfd_create("bench-x11-image", MFD_CLOEXEC);
    void* address = fd >= 0 && ftruncate(fd, off_t(bytes)) == 0
        ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
        : MAP_FAILED;
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    xcb_generic_error_t* attachError =
        address != MAP_FAILED ? xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, segment, fd, 0))
                              : nullptr;
    if (address == MAP_FAILED || attachError) {
        state.SkipWithError("no shared-memory segment");
        std::free(attachError);
        xcb_disconnect(connection);
        return;
    }
    for (auto _ : state) {
        xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
            connection,
            xcb_shm_get_image(connection, root, qint16(rect.x()), qint16(rect.y()), quint16(rect.width()),
                quint16(rect.height()), 0xffffffffu, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
            nullptr);
        if (!reply) {
            state.SkipWithError("xcb_shm_get_image failed");
            break;
        }
        std::free(reply);
        QImage image(rect.size(), QImage::Format_RGB32);
        std::memcpy(image.bits(), address, bytes);
        benchmark::DoNotOptimize(image.constBits());
    }
    xcb_shm_detach(connection, segment);
    munmap(address, bytes);
    xcb_disconnect(connection);
}

void BM_BareShmGetImage_3840x2160(benchmark::State& state) { bareShmGetImage(state, kScreenRect); }
BENCHMARK(BM_BareShmGetImage_3840x2160)->Unit(benchmark::kMillisecond);

void BM_GrabScreenRect_3840x2160(benchmark::State& state)
{
    for (auto _ : state) {
        const QImage image = windows::grabScreenRect(kScreenRect);
        if (image.isNull()) {
            state.SkipWithError("grabScreenRect failed");
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_GrabScreenRect_3840x2160)->Unit(benchmark::kMillisecond);

void BM_BareShmGetImage_1920x1080(benchmark::State& state) { bareShmGetImage(state, kWindowRect); }
BENCHMARK(BM_BareShmGetImage_1920x1080)->Unit(benchmark::kMillisecond);

// A window that draws something new on every repaint.
class BusyWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor::fromHsv(m_hue = (m_hue + 7) % 360, 200, 200));
    }

private:
    int m_hue = 0;
};

void showAndWait(QWidget* window)
{
    window->setGeometry(kWindowRect);
    window->show();
    QElapsedTimer shown;
    shown.start();
    while (!window->windowHandle()->isExposed() && shown.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
}

// The window's own share of a new frame: the repaint until the server has it.
void BM_WindowRepaint_1920x1080(benchmark::State& state)
{
    BusyWindow window;
    showAndWait(&window);
    xcb_connection_t* qt = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    for (auto _ : state) {
        window.repaint();
        std::free(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
    }
}
BENCHMARK(BM_WindowRepaint_1920x1080)->Unit(benchmark::kMillisecond);

// One new isolated frame of a 1920 x 1080 window: the window repaints, then
// the session is polled until it delivers the new picture.
void BM_IsolatedWindowFrame_1920x1080(benchmark::State& state)
{
    BusyWindow window;
    showAndWait(&window);

    const WindowIdentity identity = windows::windowIdentity(windowIdText(quint64(window.windowHandle()->winId())));
    windows::WindowCaptureSession* session = nullptr;
    if (windows::startWindowFrameCapture(session, identity) != 1) {
        state.SkipWithError("the isolated capture did not start");
        windows::resetWindowCaptureSession(session);
        return;
    }
    const auto nextFrame = [&](qint64 previousKey) {
        for (;;) {
            const windows::WindowFrameResult result = windows::grabWindowFrame(session);
            if (result.status == 3)
                return qint64(-1);
            if (result.status == 2 && result.image.cacheKey() != previousKey)
                return result.image.cacheKey();
        }
    };
    qint64 key = nextFrame(0);
    for (auto _ : state) {
        window.repaint();
        key = nextFrame(key);
        if (key < 0) {
            state.SkipWithError("the isolated capture failed");
            break;
        }
    }
    windows::resetWindowCaptureSession(session);
}
BENCHMARK(BM_IsolatedWindowFrame_1920x1080)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (!bench::hasX11Backend("bench_platform_os_x11_capture"))
        return 1;
    bench::runBenchmarksWithRatios(argc, argv,
        {{"grabScreenRect / shared-memory request and copy, 3840x2160", "BM_GrabScreenRect_3840x2160",
             "BM_BareShmGetImage_3840x2160"},
            {"isolated window frame / shared-memory request and copy, 1920x1080", "BM_IsolatedWindowFrame_1920x1080",
                "BM_BareShmGetImage_1920x1080"},
            {"isolated window frame / the window's own repaint, 1920x1080", "BM_IsolatedWindowFrame_1920x1080",
                "BM_WindowRepaint_1920x1080"}});
    return 0;
}
