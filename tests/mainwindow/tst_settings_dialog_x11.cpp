// The settings dialog on a real X server with a window manager: every page
// photographed in the light and the dark theme for a human look
// (screenshots/settings-*.png in the test's folder, or
// ORVANTHELIX_SCREENSHOT_DIR), with the selected page's highlight and the
// theme's lightness checked.

#include "support/LookGrab.h"
#include "support/TestMain.h"

#include "SettingsDialogFixture.h"

#include "app/Theme.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStackedWidget>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Averages qGray over every fourth pixel in both directions, about one pixel in sixteen, which is
// enough to tell a light window from a dark one. The result lies between 0 and 255. A null image
// skips both loops and gives 0 instead of dividing by zero.
double meanLightness(const QImage& image)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            sum += qGray(image.pixel(x, y));
            ++count;
        }
    }
    return count ? sum / count : 0;
}

} // namespace

class SettingsDialogX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { clearSettings(); }

    void everyPageScreenshot_data();
    void everyPageScreenshot();
};

void SettingsDialogX11Test::initTestCase()
{
    // The checks below read real pixels back from the screen, so another platform plugin fails
    // here and the page test does not run.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void SettingsDialogX11Test::everyPageScreenshot_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void SettingsDialogX11Test::everyPageScreenshot()
{
    QFETCH(bool, dark);
    applyTheme(dark);
    SettingsDialogFixture fixture(true);
    fixture.autostart->current.message = QStringLiteral("Der Autostarteintrag wurde geprüft.");
    SettingsDialog& dialog = fixture.open({}, QDir::tempPath());
    dialog.setWindowDecorationStatus(QStringLiteral("Fensterrahmen des Systems."));
    dialog.move(20, 20);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    auto* navigation = fixture.child<QListWidget>("settingsNavigation");
    auto* pages = fixture.child<QStackedWidget>("settingsPages");
    const QColor highlight = themePalette(dark).color(QPalette::Highlight);
    for (int row = 0; row < navigation->count(); ++row) {
        navigation->setCurrentRow(row);
        // Let the page lay out and paint.
        QTest::qWait(200);
        QVERIFY(pages->currentWidget()->isVisible());
        // The grab comes in device pixels while the dialog's size is in logical ones: 800 x 600 at
        // a ratio of 1.5 must give 1200 x 900.
        const QImage shot = dialog.screen()->grabWindow(dialog.winId()).toImage();
        QCOMPARE(shot.size(), dialog.size() * dialog.devicePixelRatio());
        // Row and theme are both part of the name, so the dark run does not overwrite the pictures
        // of the light one.
        const QString name = QStringLiteral("settings-%1-%2-%3.png")
                                 .arg(row)
                                 .arg(pages->currentWidget()->objectName())
                                 .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        QVERIFY(!keepScreenshot(shot, name).isEmpty());

        const double lightness = meanLightness(shot);
        // The band from 100 to 155 fails in both themes, so a half-applied palette averaging 128
        // passes neither.
        QVERIFY2(dark ? lightness < 100 : lightness > 155, qPrintable(QString::number(lightness)));
        // The selected page stands on its highlight, the others do not.
        const qreal ratio = dialog.devicePixelRatio();
        for (int other = 0; other < navigation->count(); ++other) {
            const QRect item = navigation->visualItemRect(navigation->item(other));
            // visualItemRect counts from the viewport. The corner is first moved into the dialog,
            // then scaled to the shot: an item at (0, 30) in a viewport at (10, 10) starts at (20,
            // 80) for a ratio of 2.
            const QRect inShot(navigation->viewport()->mapTo(&dialog, item.topLeft()) * ratio, item.size() * ratio);
            const int lit = countColor(shot, inShot, highlight, 3);
            const int area = inShot.width() * inShot.height();
            // Text and icon may cover part of the highlight, hence half the area and not all of
            // it. For an item of 160 x 30, 4800 pixels, the selected one needs more than 2400 lit
            // and another one fewer than 240.
            if (other == row)
                QVERIFY2(lit > area / 2, qPrintable(QStringLiteral("row %1: %2 of %3").arg(other).arg(lit).arg(area)));
            else
                QVERIFY2(lit < area / 20, qPrintable(QStringLiteral("row %1: %2 of %3").arg(other).arg(lit).arg(area)));
        }
    }
}

ORVANTHELIX_TEST_MAIN(SettingsDialogX11Test)
#include "tst_settings_dialog_x11.moc"
