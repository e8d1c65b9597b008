// Feeds arbitrary bytes as file names from the command line or the channel:
// every name the file system can hold must come back byte for byte, and a
// valid UTF-8 name must read as Qt itself reads it.

#include "foundation/LocalPath.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>

using namespace orvanthelix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString name = os::localPathFromBytes(bytes);
    if (os::localPathBytes(name) != bytes)
        std::abort();
    if (os::isQtFileName(name) && QFile::encodeName(name) != bytes)
        std::abort();
    if (os::isQtFileName(name) != (QString::fromUtf8(bytes).toUtf8() == bytes))
        std::abort();
    return 0;
}
