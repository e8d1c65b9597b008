// Feeds arbitrary JSON to the scripted desktop's reader. A refused script
// leaves the desktop as it was.

#include "JsonMutator.h"

#include "platform/os/fake/FakeDesktop.h"

#include <QGuiApplication>

using namespace orvanthelix;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt reads this variable while the application object is built, so it must be set first.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    os::FakeDesktop desktop;
    // The script only borrows the fuzzer's buffer, which outlives the call.
    const QByteArray script = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const bool loaded = desktop.loadScript(script, &error);
    // A loaded script with a message aborts, and so does a refused one without.
    if (loaded != error.isEmpty())
        std::abort();
    // Only the number of windows is compared with a fresh desktop.
    if (!loaded && desktop.state().windows.size() != os::FakeDesktop().state().windows.size())
        std::abort();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    return fuzz::mutateJson(data, size, maxSize, seed);
}
