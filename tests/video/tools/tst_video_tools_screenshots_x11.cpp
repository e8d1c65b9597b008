// Each page of the tools panel on a real X server, filled as for a recording
// with pointer data, zoom sections and a webcam, kept as
// screenshots/video-tools-*.png for a human look.

#include "support/LookGrab.h"
#include "support/TestMain.h"

#include "ToolsPanelFixture.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Fills a tools panel with pointer data, two zoom sections and a webcam size, then shows it on an
// xcb display once for each data row and keeps the grabbed picture. A row ties a section to its
// file name and to the widget that must be visible for it. The checks are coarse: the picture has
// the panel's size in device pixels, the right page is shown, and its first label stands out from
// its surroundings. markedPixels measures that contrast, and the frame painted here serves as the
// picture for the zoom preview.
QImage testFrame()
{
    QImage frame(320, 180, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    painter.fillRect(frame.rect(), QColor(40, 70, 110));
    painter.fillRect(QRect(20, 20, 180, 110), QColor(230, 230, 230));
    painter.fillRect(QRect(30, 30, 160, 12), QColor(60, 120, 200));
    return frame;
}

// How many pixels of the area differ clearly from its most common colour.
int markedPixels(const QImage& image, const QRect& area)
{
    // Colours are counted exactly, so a flat background wins even under smoothed text, whose edge
    // pixels spread over many shades.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb common = 0;
    // Starting below zero lets the first entry win whatever its count. An empty area leaves the
    // table empty, and the result is then 0.
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            common = it.key();
        }
    }
    // Only a grey difference above 60 counts. On a background of 240, text at 30 differs by 210
    // and is counted, while a faint edge at 200 differs by 40 and is not.
    int marked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            marked += std::abs(qGray(image.pixel(x, y)) - qGray(common)) > 60;
    }
    return marked;
}

} // namespace

class VideoToolsScreenshotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them if it fails, so no pictures are made
    // on another platform such as offscreen.
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }
    void pages_data();
    void pages();
};

void VideoToolsScreenshotsTest::pages_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("page");
    QTest::newRow("cursor") << int(VideoToolsPanel::Cursor) << "video-tools-cursor.png" << "videoCursorSettings";
    QTest::newRow("background") << int(VideoToolsPanel::Background) << "video-tools-background.png"
                                << "videoBackgroundPanel";
    QTest::newRow("zoom") << int(VideoToolsPanel::Zoom) << "video-tools-zoom.png" << "videoZoomSettings";
    QTest::newRow("webcam") << int(VideoToolsPanel::Webcam) << "video-tools-webcam.png" << "videoWebcamSettings";
}

void VideoToolsScreenshotsTest::pages()
{
    QFETCH(int, section);
    QFETCH(QString, file);
    QFETCH(QString, page);
    ToolsPanelFixture f(QSize(320, 180));
    QVERIFY(f.timeline->setCursorTrack(recordedCursor(false, true, QSize(320, 180))));
    f.commit([](VideoPresentation& p) {
        VideoZoom first = zoomSection(QStringLiteral("a"), 1000, 3500);
        first.center = QPointF(0.3, 0.3);
        p.zooms = {first, zoomSection(QStringLiteral("b"), 6000, 8000)};
    });
    f.panel->setWebcamSourceSize(QSize(640, 480));
    f.panel->setCurrentSection(section);
    // The id must be one of those committed above. The other pages get an empty id and so no
    // selected section.
    f.panel->selectZoom(section == VideoToolsPanel::Zoom ? QStringLiteral("a") : QString());
    f.panel->setZoomPreviewFrame(testFrame(), 1000);
    // The height comes last because the panel's hint depends on the chosen page and what fills it.
    f.panel->resize(320, f.panel->sizeHint().height());
    f.panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.panel.get()));
    // An exposed window is not necessarily fully painted yet; the short wait gives outstanding
    // paint events time to run.
    QTest::qWait(100);

    // Cuts the four characters of ".png", so "video-tools-zoom.png" gives the name
    // "video-tools-zoom".
    const QImage shot = grabLook(f.panel.get(), file.chopped(4));
    QVERIFY(!keepScreenshot(shot, file).isEmpty());
    QCOMPARE(shot.size(), f.panel->size() * f.panel->devicePixelRatio());
    QWidget* shown = f.find<QWidget>(page);
    QVERIFY(shown && shown->isVisible());
    // The page's heading is painted: text stands out from the background.
    auto* heading = shown->findChild<QLabel*>();
    QVERIFY(heading);
    const qreal ratio = f.panel->devicePixelRatio();
    // Widget coordinates are logical while the picture is in device pixels. At a ratio of 2, a
    // label at (12, 8) starts at (24, 16) in the picture.
    const QRect area(heading->mapTo(f.panel.get(), QPoint(0, 0)) * ratio, heading->size() * ratio);
    // Clipping keeps the pixel reads inside the picture if the label or the rounding reaches past
    // its edge.
    QVERIFY(markedPixels(shot, area.intersected(shot.rect())) > 10);
}

ORVANTHELIX_TEST_MAIN(VideoToolsScreenshotsTest)
#include "tst_video_tools_screenshots_x11.moc"
