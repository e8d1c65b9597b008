// The archive workspace with its filter panel on a real X server, twelve
// entries (two of them videos) with their pictures, photographed in the
// light and the dark look for a human look (screenshots/archive-workspace-*.png
// in the test's folder, or ORVANTHELIX_SCREENSHOT_DIR).
#include "support/LookGrab.h"
#include "support/TestMain.h"

#include "ArchiveEntryFixture.h"

#include "archive/views/CaptureArchiveDialog.h"

#include "app/Theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QScreen>

#include <memory>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

QColor pictureColour(int n)
{
    return QColor::fromHsv(n * 29 % 360, 150, 210);
}

// A picture larger than a card's, so it is shown as it is: one colour with
// its number in a corner.
QImage picture(int n)
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(pictureColour(n));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(28);
    painter.setFont(font);
    painter.drawText(QRect(12, 8, 120, 40), Qt::AlignLeft | Qt::AlignTop, QString::number(n));
    return image;
}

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

class ArchiveWorkspaceX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void screenshots_data();
    void screenshots();
};

void ArchiveWorkspaceX11Test::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void ArchiveWorkspaceX11Test::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void ArchiveWorkspaceX11Test::screenshots()
{
    QFETCH(bool, dark);
    applyTheme(dark);
    ArchiveRoot base;
    QVERIFY(base.isValid());
    CaptureArchive archive(base.root());
    const QStringList applications{"Firefox", "Dateien", "Terminal"};
    for (int n = 0; n < 12; ++n) {
        const QDateTime when(QDate(2025, 1 + n / 4, 3 + n), QTime(9 + n, 15), QTimeZone::utc());
        const EntryOrigin origin{n % 3 == 0 ? QStringList{"projekt-a"} : QStringList{},
            applications.at(n % 3), n % 3 == 0 ? QStringLiteral("example.org") : QString(), false};
        const QString id = n == 4 || n == 9
            ? writeVideoEntry(base.root(), when, 8000 + n * 1000, QStringLiteral("Bildschirmvideo %1").arg(n), origin,
                picture(n))
            : writeImageEntry(base.root(), when, origin, picture(n));
        QVERIFY(!id.isEmpty());
    }

    QWidget host;
    auto* row = new QHBoxLayout(&host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* page = new CaptureArchiveDialog(&archive, &host);
    auto* filters = page->findChild<QWidget*>(QStringLiteral("archiveFilters"));
    filters->setFixedWidth(280);
    row->addWidget(page, 1);
    row->addWidget(filters); // the host's side area
    filters->show();
    host.resize(1200, 760);
    host.move(0, 0);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    // The cards ask for their pictures as they paint; the first row shows
    // them once they have come in (and not the fallback icon).
    auto* list = page->findChild<QListWidget*>(QStringLiteral("captureArchiveList"));
    const auto showsPictures = [&](const QImage& shot) {
        for (int row = 0; row < 3; ++row) {
            const QRect place = list->visualItemRect(list->item(row));
            const QPoint centre = list->viewport()->mapTo(&host, place.topLeft() + QPoint(12 + 120, 12 + 80));
            const int n = 11 - row; // newest first
            if (!sameColor(shot.pixelColor(centre * host.devicePixelRatio()), pictureColour(n), 6))
                return false;
        }
        return true;
    };
    QImage shot;
    QVERIFY(QTest::qWaitFor(
        [&] {
            shot = host.screen()->grabWindow(host.winId()).toImage();
            return showsPictures(shot);
        },
        20000));
    QCOMPARE(shot.size(), host.size() * host.devicePixelRatio());
    QVERIFY(!keepScreenshot(shot, dark ? QStringLiteral("archive-workspace-dark.png")
                                       : QStringLiteral("archive-workspace-light.png"))
                 .isEmpty());

    const double lightness = meanLightness(shot);
    QVERIFY2(dark ? lightness < 110 : lightness > 140, qPrintable(QString::number(lightness)));
}

ORVANTHELIX_TEST_MAIN(ArchiveWorkspaceX11Test)
#include "tst_archive_workspace_x11.moc"
