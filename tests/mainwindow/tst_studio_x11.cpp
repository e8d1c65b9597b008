// The frameless editor window on a real X server with a window manager: a
// drag on its brand moves it, and the empty studio is photographed in the
// light and the dark theme for a human look (screenshots/studio-*.png in
// the test's folder, or ORVANTHELIX_SCREENSHOT_DIR).

#include "support/LookGrab.h"
#include "support/TestMain.h"

#include "MainWindowFixture.h"

#include "platform/os/x11/X11Fixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWindow>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

QStringList pointer(const char* action, QPoint at)
{
    return {QString::fromLatin1(action), QString::number(at.x()), QString::number(at.y())};
}

// Runs xdotool, then lets the window see what it did.
bool xdotool(const QStringList& arguments)
{
    const bool done = runXdotool(arguments);
    QTest::qWait(150);
    return done;
}

double meanLightness(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            sum += qGray(image.pixel(x, y));
    }
    return sum / ((image.height() / 4 + 1) * (image.width() / 4 + 1));
}

} // namespace

class StudioX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { clearSettings(); }

    void dragOnTheBrandMovesTheWindow();
    void emptyStudioScreenshots_data();
    void emptyStudioScreenshots();
};

void StudioX11Test::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void StudioX11Test::dragOnTheBrandMovesTheWindow()
{
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    window.resize(900, 640);
    window.move(60, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* brand = window.findChild<QLabel*>(QStringLiteral("editorBrand"));
    QVERIFY(waitUntil([&] { return brand->isVisible() && window.pos() == QPoint(60, 60); }));

    const QPoint start = brand->mapToGlobal(brand->rect().center());
    QVERIFY(xdotool(pointer("mousemove", start)));
    QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    QVERIFY(xdotool(pointer("mousemove", start + QPoint(20, 10))));
    QVERIFY(xdotool(pointer("mousemove", start + QPoint(120, 70))));
    QVERIFY(xdotool(pointer("mousemove", start + QPoint(200, 110))));
    QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    // The window manager moved it with the pointer.
    QVERIFY2(waitUntil([&] { return window.pos().x() >= 60 + 150 && window.pos().y() >= 60 + 80; }),
        qPrintable(QStringLiteral("at %1, %2").arg(window.pos().x()).arg(window.pos().y())));
    QCOMPARE(window.size(), QSize(900, 640));
}

void StudioX11Test::emptyStudioScreenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void StudioX11Test::emptyStudioScreenshots()
{
    QFETCH(bool, dark);
    if (dark)
        QSettings().setValue(QStringLiteral("preferences/theme"), QStringLiteral("dark"));
    WindowFixture fixture;
    MainWindow& window = *fixture.window;
    window.move(0, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Let the layout settle and paint.
    QTest::qWait(400);
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    QCOMPARE(shot.size(), window.size() * window.devicePixelRatio());

    QVERIFY(!keepScreenshot(shot, dark ? QStringLiteral("studio-dark.png") : QStringLiteral("studio-light.png"))
                 .isEmpty());

    // Light is light, dark is dark; both show more than one colour.
    const double lightness = meanLightness(shot);
    QVERIFY2(dark ? lightness < 100 : lightness > 155, qPrintable(QString::number(lightness)));
    QVERIFY(shot.pixel(shot.width() / 2, 10) != shot.pixel(shot.width() / 2, shot.height() / 2)
        || shot.pixel(10, shot.height() / 2) != shot.pixel(shot.width() / 2, shot.height() / 2));
}

ORVANTHELIX_TEST_MAIN(StudioX11Test)
#include "tst_studio_x11.moc"
