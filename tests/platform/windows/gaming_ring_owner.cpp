// Owns a gaming ring for the recorder test that kills it: on the scripted
// desktop, with the stand-in ffmpeg its parent set up (GamingRecorderFixture.h),
// it records on monitor A, says "recording" and waits to be killed.

#include "GamingRecorderFixture.h"

#include <QApplication>

#include <cstdio>

using namespace orvanthelix;

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    test::prepareApplication();
    const std::shared_ptr<os::FakeDesktop> desktop = test::installGamingDesktop();
    const std::unique_ptr<windows::WindowsGamingRecorder> recorder = test::probedGamingRecorder();
    if (!recorder)
        return 1;
    QObject::connect(recorder.get(), &GamingRecordingService::prepared, recorder.get(),
        &windows::WindowsGamingRecorder::start);
    QObject::connect(recorder.get(), &GamingRecordingService::recordingStarted, [] {
        std::fputs("recording\n", stdout);
        std::fflush(stdout);
    });
    QObject::connect(recorder.get(), &GamingRecordingService::completed, &application, [] { QCoreApplication::exit(1); });
    GamingRecordingOptions options;
    options.monitor = QRect(0, 0, 1920, 1080);
    recorder->prepare(options);
    return QApplication::exec();
}
