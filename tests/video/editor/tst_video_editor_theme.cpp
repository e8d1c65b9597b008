// The editor's painted icons and its looks in a light and a dark palette.

#include "support/LookGrab.h"
#include "support/TestMain.h"

#include "VideoEditorFixture.h"

#include "app/Theme.h"
#include "editor/EditorView.h"
#include "video/editor/TransportIcons.h"

#include <QAction>
#include <QAudioOutput>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// One unit of the 24-unit grid must cover three pixels, hence the 72-pixel size that at() counts
// on. The conversion to one format lets QCOMPARE compare two drawings pixel by pixel.
QImage drawing(const QIcon& icon)
{
    return icon.pixmap(QSize(72, 72)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Starts from the application's palette and replaces three roles. AlternateBase is the same in the
// light and the dark palette, which lets paletteSwitchRepaintsInTheNewColours() tell whether the
// view took its background from it.
QPalette paletteWithText(QColor window, QColor buttonText)
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::ButtonText, buttonText);
    palette.setColor(QPalette::AlternateBase, QColor(0xf4, 0xf0, 0xe8));
    return palette;
}

// Points of the 24-unit grid, read in the 72-pixel drawing.
QColor at(const QImage& image, double x, double y)
{
    // The product is truncated, so grid point 22.75, 12 reads pixel 68, 36 and 13.5, 12 reads
    // pixel 40, 36. Coordinates have to stay below 24 to hit the image.
    return image.pixelColor(int(x * 3), int(y * 3));
}

} // namespace

// The first two tests settle what the icons look like by reading single pixels. The two editor
// tests then compare whole drawings with transportIcon() or audioTrackToggleIcon() for the same
// palette, so they prove the choice of icon and colour, not its shape.
class VideoEditorThemeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { clearSettings(); }

    void drawingsFollowTheirKind_data();
    void drawingsFollowTheirKind();
    void anUnlistedKindDrawsThePlayTriangle();
    void mutingShowsTheCrossedSpeaker();
    void paletteSwitchRepaintsInTheNewColours();
};

// A row gives one point that has to carry ink and one that has to stay transparent. The pair is
// chosen to tell similar kinds apart: a pause has nothing at 12, 12, between its bars.
void VideoEditorThemeTest::drawingsFollowTheirKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPointF>("inked");
    QTest::addColumn<QPointF>("clear");
    QTest::newRow("play") << int(QStyle::SP_MediaPlay) << QPointF(9, 12) << QPointF(20, 12);
    QTest::newRow("pause: two bars") << int(QStyle::SP_MediaPause) << QPointF(8, 12) << QPointF(12, 12);
    QTest::newRow("skip forward: a bar after") << int(QStyle::SP_MediaSkipForward) << QPointF(20, 12)
                                               << QPointF(3, 12);
    QTest::newRow("skip backward: mirrored") << int(QStyle::SP_MediaSkipBackward) << QPointF(4, 12)
                                             << QPointF(21, 12);
    QTest::newRow("seek forward: bars on both sides") << int(QStyle::SP_MediaSeekForward) << QPointF(3, 12)
                                                      << QPointF(22, 12);
    // Grid point 22.75, 12 is inked here and clear in the muted row below, so the waves tell the
    // two speakers apart.
    QTest::newRow("speaker with waves") << int(QStyle::SP_MediaVolume) << QPointF(22.75, 12) << QPointF(14, 12);
    QTest::newRow("muted speaker: a cross, no waves") << int(QStyle::SP_MediaVolumeMuted) << QPointF(18.5, 12)
                                                      << QPointF(22.75, 12);
    QTest::newRow("camera: an open lens") << int(QStyle::SP_DialogSaveButton) << QPointF(12, 17) << QPointF(12, 13);
    QTest::newRow("disk: a hollow label") << int(QStyle::SP_DriveFDIcon) << QPointF(8, 17) << QPointF(12, 12);
}

void VideoEditorThemeTest::drawingsFollowTheirKind()
{
    QFETCH(int, kind);
    QFETCH(QPointF, inked);
    QFETCH(QPointF, clear);
    // The blue is set in ButtonText alone, so ink of that colour shows that the drawing reads this
    // role.
    const QPalette palette = paletteWithText(Qt::white, QColor(20, 90, 200));
    const QImage image = drawing(transportIcon(QStyle::StandardPixmap(kind), palette));
    // at() multiplies by a fixed three, so a drawing of another size would make the points below
    // meaningless.
    QCOMPARE(image.size(), QSize(72, 72));
    QVERIFY(sameColor(at(image, inked.x(), inked.y()), QColor(20, 90, 200), 3));
    QCOMPARE(at(image, clear.x(), clear.y()).alpha(), 0);
}

void VideoEditorThemeTest::anUnlistedKindDrawsThePlayTriangle()
{
    const QPalette palette = paletteWithText(Qt::white, Qt::black);
    const QImage play = drawing(transportIcon(QStyle::SP_MediaPlay, palette));
    QCOMPARE(drawing(transportIcon(QStyle::SP_TrashIcon, palette)), play);
    // Without this check the comparison above would also pass if the kinds all drew the same
    // picture.
    QVERIFY(drawing(transportIcon(QStyle::SP_MediaPause, palette)) != play);
    // The audio toggle's bars: the tallest one at x 15, a gap beside it.
    const QImage bars = drawing(audioTrackToggleIcon(palette));
    QVERIFY(sameColor(at(bars, 15, 4), Qt::black, 3));
    QCOMPARE(at(bars, 13.5, 12).alpha(), 0);
}

void VideoEditorThemeTest::mutingShowsTheCrossedSpeaker()
{
    VideoEditor editor;
    auto* mute = named<QPushButton>(editor, "videoMute");
    auto* output = editor.findChild<QAudioOutput*>();
    QCOMPARE(drawing(mute->icon()), drawing(transportIcon(QStyle::SP_MediaVolume, editor.palette())));
    mute->click();
    // Checked on the audio output itself, since an icon could change without the sound going off.
    QVERIFY(output->isMuted());
    QCOMPARE(drawing(mute->icon()), drawing(transportIcon(QStyle::SP_MediaVolumeMuted, editor.palette())));
    // The text names what the next click does, not the present state: a muted preview offers to
    // switch the sound on.
    QCOMPARE(mute->toolTip(), QStringLiteral("Ton der Videovorschau einschalten"));
    QCOMPARE(mute->accessibleName(), QStringLiteral("Ton der Videovorschau einschalten"));
    mute->click();
    QVERIFY(!output->isMuted());
    QCOMPARE(drawing(mute->icon()), drawing(transportIcon(QStyle::SP_MediaVolume, editor.palette())));
    QCOMPARE(mute->toolTip(), QStringLiteral("Vorschau stummschalten"));
    QCOMPARE(mute->accessibleName(), QStringLiteral("Vorschau stummschalten"));
}

void VideoEditorThemeTest::paletteSwitchRepaintsInTheNewColours()
{
    VideoEditor editor;
    auto* notice = named<QLabel>(editor, "videoNotice");
    auto* boundary = named<QPushButton>(editor, "videoPreviousBoundary");
    auto* mute = named<QPushButton>(editor, "videoMute");
    // Muted before the palettes change, so that a repaint falling back to the plain speaker would
    // be noticed.
    mute->click();

    const QPalette dark = paletteWithText(QColor(0x20, 0x24, 0x2c), QColor(0xe0, 0xe4, 0xea));
    editor.setPalette(dark);
    // No event loop runs between setPalette() and these checks, so the editor has to restyle
    // itself before the call returns.
    QVERIFY(notice->styleSheet().contains(QStringLiteral("background: #582e24")));
    // The dark palette also holds f4f0e8 as AlternateBase, yet the view has to be 11161e. The
    // light half below expects the AlternateBase value.
    QCOMPARE(editor.annotationView()->backgroundBrush().color(), QColor(0x11, 0x16, 0x1e));
    const QImage darkBoundary = drawing(boundary->icon());
    QCOMPARE(darkBoundary, drawing(transportIcon(QStyle::SP_MediaSeekBackward, dark)));
    // Muted stays muted, in the new colour.
    QCOMPARE(drawing(mute->icon()), drawing(transportIcon(QStyle::SP_MediaVolumeMuted, dark)));
    QCOMPARE(drawing(named<QPushButton>(editor, "videoPlay")->icon()),
        drawing(transportIcon(QStyle::SP_MediaPlay, dark)));
    QCOMPARE(drawing(named<QAction>(editor, "videoCaptureFrame")->icon()),
        drawing(transportIcon(QStyle::SP_DialogSaveButton, dark)));
    QCOMPARE(drawing(named<QToolButton>(editor, "videoAudioTrackToggle")->icon()), drawing(audioTrackToggleIcon(dark)));

    const QPalette light = paletteWithText(QColor(0xf0, 0xf0, 0xf0), QColor(0x10, 0x10, 0x10));
    editor.setPalette(light);
    QCOMPARE(notice->styleSheet(),
        QStringLiteral("QLabel { background: #fff0e8; color: #803d20; padding: 9px; border-radius: 5px; }"));
    QCOMPARE(editor.annotationView()->backgroundBrush().color(), QColor(0xf4, 0xf0, 0xe8));
    // If transportIcon() ignored its palette, the comparisons with its own drawings would still
    // pass. This one would fail.
    QVERIFY(drawing(boundary->icon()) != darkBoundary);
    QCOMPARE(drawing(boundary->icon()), drawing(transportIcon(QStyle::SP_MediaSeekBackward, light)));
    QCOMPARE(drawing(mute->icon()), drawing(transportIcon(QStyle::SP_MediaVolumeMuted, light)));
}

ORVANTHELIX_TEST_MAIN(VideoEditorThemeTest)
#include "tst_video_editor_theme.moc"
