// The empty editor on a real X server with a window manager, in the light
// and the dark theme, kept as screenshots/video-editor-*.png in the test's
// folder (or ORVANTHELIX_SCREENSHOT_DIR) for a human look.

#include "support/LookGrab.h"
#include "support/TestMain.h"

#include "VideoEditorFixture.h"

#include "app/Theme.h"
#include "editor/EditorView.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWindow>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

double meanLightness(const QImage& image, const QRect& area)
{
    double sum = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); y += 4) {
        for (int x = area.left(); x <= area.right(); x += 4) {
            sum += qGray(image.pixel(x, y));
            ++count;
        }
    }
    return count > 0 ? sum / count : 0;
}

QRect areaOf(const QWidget* widget, const QWidget* window, qreal ratio)
{
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return QRect(area.topLeft() * ratio, area.size() * ratio);
}

} // namespace

class VideoEditorScreenshotsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }
    void init() { clearSettings(); }

    void emptyEditor_data();
    void emptyEditor();
};

void VideoEditorScreenshotsTest::emptyEditor_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void VideoEditorScreenshotsTest::emptyEditor()
{
    QFETCH(bool, dark);
    applyTheme(dark);
    VideoEditor editor;
    editor.move(0, 0);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // Let the window manager place it and the layout settle and paint.
    QTest::qWait(400);
    const QImage shot = editor.screen()->grabWindow(editor.winId()).toImage();
    const qreal ratio = editor.devicePixelRatio();
    QCOMPARE(shot.size(), editor.size() * ratio);
    QVERIFY(!keepScreenshot(shot, dark ? QStringLiteral("video-editor-dark.png") : QStringLiteral("video-editor-light.png"))
                 .isEmpty());

    // The canvas takes the workspace colour of the look, the sidebar its window.
    const QRect canvas = areaOf(editor.annotationView()->viewport(), &editor, ratio);
    const QColor expectedCanvas = dark ? workspaceBackground(editor.palette())
                                       : editor.palette().color(QPalette::AlternateBase);
    QVERIFY(countColor(shot, canvas.adjusted(8, 8, -8, -8), expectedCanvas, 3) > canvas.width() * canvas.height() / 2);
    const double sidebar = meanLightness(shot, areaOf(named<QWidget>(editor, "videoSidebar"), &editor, ratio));
    QVERIFY2(dark ? sidebar < 100 : sidebar > 155, qPrintable(QString::number(sidebar)));
    // The transport row shows its painted buttons in the text colour.
    const QRect transport = areaOf(named<QWidget>(editor, "videoTransport"), &editor, ratio);
    QVERIFY(countColor(shot, transport, editor.palette().color(QPalette::ButtonText), 40) > 50);
}

ORVANTHELIX_TEST_MAIN(VideoEditorScreenshotsTest)
#include "tst_video_editor_screenshots_x11.moc"
