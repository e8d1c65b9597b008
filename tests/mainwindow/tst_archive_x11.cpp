// The archive in the editor window on a real X server, photographed in the
// light and the dark theme for a human look: the strip of recent captures
// unfolded under the canvas, and the archive workspace with its filters
// (screenshots/archive-*.png in the test's folder, or
// ORVANTHELIX_SCREENSHOT_DIR).

#include "support/LookGrab.h"
#include "support/TestMain.h"

#include "ArchiveWindowFixture.h"

#include "app/SettingsKeys.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

double meanLightness(const QImage& image)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4, ++count)
            sum += qGray(image.pixel(x, y));
    }
    return sum / count;
}

} // namespace

class ArchiveX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { clearSettings(); }

    void screenshots_data();
    void screenshots();
};

void ArchiveX11Test::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void ArchiveX11Test::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("archiveView");
    QTest::addRow("strip light") << false << false;
    QTest::addRow("strip dark") << true << false;
    QTest::addRow("archive view light") << false << true;
    QTest::addRow("archive view dark") << true << true;
}

void ArchiveX11Test::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, archiveView);
    if (dark)
        QSettings().setValue(QStringLiteral("preferences/theme"), QStringLiteral("dark"));
    QSettings().setValue(settingKeys::archiveExpanded, true);
    ArchiveWindowFixture fixture(5, true);
    MainWindow& window = fixture.main();
    window.move(0, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (archiveView)
        window.showArchive();
    QCOMPARE(fixture.strip()->isVisible(), !archiveView);
    QCOMPARE(archiveView ? fixture.cards()->count() : fixture.thumbnails()->count(), 5);
    QCOMPARE(fixture.child("archiveFilters")->isVisible(), archiveView);
    // Let the layout settle and the pictures load and paint.
    QTest::qWait(500);
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    QCOMPARE(shot.size(), window.size() * window.devicePixelRatio());
    const QString name = QStringLiteral("archive-%1-%2.png")
                             .arg(archiveView ? QStringLiteral("view") : QStringLiteral("strip"),
                                 dark ? QStringLiteral("dark") : QStringLiteral("light"));
    QVERIFY(!keepScreenshot(shot, name).isEmpty());

    const double lightness = meanLightness(shot);
    QVERIFY2(dark ? lightness < 110 : lightness > 145, qPrintable(QString::number(lightness)));
    // The first picture shows its own colour where the list paints it.
    QListWidget* list = archiveView ? fixture.cards() : fixture.thumbnails();
    const QRect cell = list->visualItemRect(list->item(0));
    const QPoint centre = list->viewport()->mapTo(&window, cell.center()) * window.devicePixelRatio();
    const QColor painted = shot.pixelColor(centre);
    QVERIFY2(painted.saturation() > 60, qPrintable(painted.name()));
}

ORVANTHELIX_TEST_MAIN(ArchiveX11Test)
#include "tst_archive_x11.moc"
