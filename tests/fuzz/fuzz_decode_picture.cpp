// Feeds arbitrary bytes to the decoding of every picture read from outside
// (opened, inserted, dropped, handed over, laid behind the capture): only
// PNG and JPEG within the document's limits may come out, never a crash.

#include "document/ImageBudget.h"
#include "document/PictureFile.h"

#include <QGuiApplication>
#include <QImageReader>

#include <cstdint>
#include <cstdlib>

using namespace orvanthelix;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    QImageReader::setAllocationLimit(256);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const PictureFile picture = decodePicture(bytes);
    const bool read = picture.status == PictureFile::Status::Read;
    if (read != !picture.image.isNull())
        std::abort();
    if (read && (!fitsPixelBudget(picture.image.size()) || picture.image.devicePixelRatio() != 1.0))
        std::abort();
    return 0;
}
