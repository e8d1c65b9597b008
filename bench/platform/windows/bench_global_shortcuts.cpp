// Switching the global hotkeys on (WindowsShortcuts::enable: both keys given
// back, then taken again with their lock variants) against the bare X work
// it is built on: one X11Connection::check of the same eight grab requests,
// after the eight matching ungrabs. Needs an X server, for example:
//
//   ORVANTHELIX_XVFB_WM=none tests/support/run-under-xvfb.sh build/bench/bin/bench_platform_windows_global_shortcuts

#include "support/BenchmarkRatios.h"
#include "support/PrivateSettings.h"

#include "platform/os/x11/X11Connection.h"
#include "platform/windows/WindowsShortcuts.h"

#include <QApplication>

#include <cstdio>

#include <xcb/xcb_keysyms.h>

using namespace orvanthelix;

namespace {

constexpr quint16 kControlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
constexpr quint16 kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

xcb_keycode_t keycodeOf(xcb_key_symbols_t* symbols, xcb_keysym_t keysym)
{
    xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(symbols, keysym);
    const xcb_keycode_t keycode = keycodes ? keycodes[0] : 0;
    std::free(keycodes);
    return keycode;
}

void BM_CheckOfEightGrabs(benchmark::State& state)
{
    const std::unique_ptr<os::x11::X11Connection> x = os::x11::X11Connection::open({}, nullptr);
    if (!x) {
        state.SkipWithError("no X server");
        return;
    }
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(x->get());
    const xcb_keycode_t keys[] = {keycodeOf(symbols, 0xff61), keycodeOf(symbols, 'e')};
    xcb_key_symbols_free(symbols);
    const auto ungrabAll = [&] {
        for (const xcb_keycode_t key : keys) {
            for (const quint16 locks : kLockVariants)
                xcb_ungrab_key(x->get(), key, x->root(), quint16(kControlShift | locks));
        }
    };
    std::vector<xcb_void_cookie_t> cookies;
    for (auto _ : state) {
        cookies.clear();
        ungrabAll();
        for (const xcb_keycode_t key : keys) {
            for (const quint16 locks : kLockVariants)
                cookies.push_back(xcb_grab_key_checked(x->get(), 1, x->root(), quint16(kControlShift | locks), key,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
        if (!x->check(cookies)) {
            state.SkipWithError("a grab was refused");
            break;
        }
    }
    // Free for the service before the next benchmark starts.
    ungrabAll();
    x->sync();
}
BENCHMARK(BM_CheckOfEightGrabs)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_Enable(benchmark::State& state)
{
    windows::WindowsShortcuts shortcuts;
    shortcuts.enable(); // learns the keyboard once
    for (auto _ : state) {
        shortcuts.enable();
        if (shortcuts.status().state != 2) {
            state.SkipWithError("enable failed");
            break;
        }
    }
    shortcuts.disable();
}
BENCHMARK(BM_Enable)->Unit(benchmark::kMicrosecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // The desktop layer of the X server, whatever Qt draws on; settings in
    // a folder of the run's own.
    qputenv("ORVANTHELIX_DESKTOP", "x11");
    bench::defaultToOffscreenPlatform();
    QApplication app(argc, argv);
    if (!os::x11::X11Connection::open({}, nullptr)) {
        std::fprintf(stderr, "this benchmark needs an X server\n");
        return 1;
    }
    const bench::PrivateSettings settings;
    bench::runBenchmarksWithRatios(argc, argv,
        {{"enable / one check of eight grabs (goal <= 1.5)", "BM_Enable/repeats:5", "BM_CheckOfEightGrabs/repeats:5"}});
    return 0;
}
