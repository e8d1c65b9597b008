// The server's pixel rows as the grabs hand them on, without a server.

#include "support/TestMain.h"

#include "platform/os/x11/X11ScreenPixels.h"

#include <vector>

using orvanthelix::os::x11::X11ScreenPixels;

class X11ServerPixelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void undefinedTopByteReadsAsOpaque()
    {
        // Two rows of three pixels, padded to four, top bytes as a server
        // may leave them.
        const std::vector<quint32> rows{0x00102030, 0x7f405060, 0xff708090, 0xdeadbeef,
                                        0x01a0b0c0, 0x00000000, 0x80ffffff, 0xdeadbeef};
        const QImage image = X11ScreenPixels::imageFromServerPixels(reinterpret_cast<const uchar*>(rows.data()),
                                                                    QSize(3, 2), 16);
        QCOMPARE(image.format(), QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(3, 2));
        const std::vector<quint32> expected{0xff102030, 0xff405060, 0xff708090,
                                            0xffa0b0c0, 0xff000000, 0xffffffff};
        for (int y = 0; y < 2; ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < 3; ++x)
                QCOMPARE(line[x], expected[size_t(y * 3 + x)]);
        }
    }
};

ORVANTHELIX_TEST_MAIN(X11ServerPixelsTest)
#include "tst_x11_server_pixels.moc"
