// Pinning on a real X server with openbox: the window manager holds the
// pinned window above the others.

#include "document/Document.h"
#include "mainwindow/ImagePinning.h"
#include "mainwindow/PinnedImageWindow.h"
#include "platform/windows/WindowsDesktop.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QSignalSpy>

using namespace orvanthelix;

namespace {

// Lets every pin through and keeps just the message texts, as the test only asks whether there
// were any.
struct IdleHost final : ImagePinning::Host {
    QStringList statuses;
    bool isBusy() const override { return false; }
    bool isVideoMode() const override { return false; }
    bool isArchiveViewActive() const override { return false; }
    bool commitPendingEdits() override { return true; }
    void showStatus(const QString& message, int) override { statuses.append(message); }
};

// The window's _NET_WM_STATE as xprop reads it.
QString windowState(WId window)
{
    // Asking through a separate process reads the property from the X server and not from what Qt
    // believes about its own window.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_STATE")});
    // A missing or slow xprop gives an empty string, which the polling caller treats as not above
    // yet.
    if (!xprop.waitForFinished(5000))
        return {};
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}

} // namespace

class ImagePinningX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<QWidget*>(); }
    void theWindowManagerKeepsThePinAbove();
};

void ImagePinningX11Test::theWindowManagerKeepsThePinAbove()
{
    Document document;
    QImage image(320, 240, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(document.setImage(image));
    // Document, desktop and host are declared before the flow, so they are destroyed after it.
    windows::WindowsDesktop desktop;
    QSignalSpy failed(&desktop, &DesktopIntegration::windowPinningFailed);
    IdleHost host;
    ImagePinning pinning(host, document, &desktop, nullptr);

    pinning.pinImage();
    QCOMPARE(pinning.pinnedWindows().size(), 1);
    PinnedImageWindow* pinned = pinning.pinnedWindows().first();
    QVERIFY(QTest::qWaitForWindowExposed(pinned));
    // The window manager sets the state in its own time, hence the polling once the window is
    // exposed.
    QTRY_VERIFY_WITH_TIMEOUT(windowState(pinned->winId()).contains(QLatin1String("_NET_WM_STATE_ABOVE")), 5000);
    // Gives a late failure signal time to arrive before the spy is expected to be empty.
    QTest::qWait(50);
    QCOMPARE(failed.size(), 0);
    QVERIFY(host.statuses.isEmpty());
    QVERIFY(pinned->windowTitle().startsWith(QStringLiteral("Angehefteter Screenshot · ")));
}

ORVANTHELIX_TEST_MAIN(ImagePinningX11Test)
#include "tst_image_pinning_x11.moc"
