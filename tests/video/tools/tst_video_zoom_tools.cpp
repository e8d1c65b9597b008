// The zoom focus preview and the zoom page of the tools panel.

#include "support/TestMain.h"

#include "ToolsPanelFixture.h"

#include "video/tools/VideoZoomPreview.h"
#include "video/widgets/TransientErrorLabel.h"

#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QUuid>
#include <QWheelEvent>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// A 16:10 source in a 278 x 178 preview fills 256 x 160 at (11, 9).
constexpr QSize kSource(1600, 1000);
// The widget keeps 9 px free on each side, which leaves 260 x 160. The tighter factor is the
// height, 160 / 1000 = 0.16, so the width becomes 1600 * 0.16 = 256 and the spare 4 px move the
// left edge to 11. Press positions and expected centres below are worked out from these numbers.
const QRectF kImage(11, 9, 256, 160);

// An opaque frame in one flat colour, so that a pixel read back from the painted widget shows
// directly whether something darkened it. The default size has the same 16:10 shape as kSource.
QImage grey(QSize size = QSize(160, 100))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(90, 90, 90));
    return image;
}

// Times are in milliseconds. The centre is a fraction of the picture, (0, 0) at the top left and
// (1, 1) at the bottom right, and a scale of 1.5 is shown as 150 %. What is not set here, such as
// the transition, keeps the value from zoomSection.
VideoZoom section(const QString& id, qint64 inMs, qint64 outMs, double scale = 1.5, QPointF center = {0.5, 0.5})
{
    VideoZoom zoom = zoomSection(id, inMs, outMs);
    zoom.scale = scale;
    zoom.center = center;
    return zoom;
}

// A preview widget with a frame and one section, ready for input. The section is a field and not a
// local of the constructor because setZoom receives its address.
struct Preview {
    VideoZoomPreview widget;
    VideoZoom zoom = section(QStringLiteral("z"), 0, 1000);

    // The centre goes to the widget as an argument of its own and is not written into zoom.center,
    // which stays at (0.5, 0.5). The centre the tests see therefore comes from the third argument
    // of setZoom.
    explicit Preview(QPointF center = {0.5, 0.5}, bool followCursor = false, double scale = 1.5)
    {
        // This size has to stay in step with kImage. With another size the fixed pixel positions
        // in the tests point to other places in the picture.
        widget.resize(278, 178);
        widget.setFrame(grey(), 0);
        zoom.followCursor = followCursor;
        zoom.scale = scale;
        widget.setZoom(kSource, &zoom, center);
    }
};

// Angle is the classic wheel delta, where Qt counts 120 for one notch of a usual mouse wheel, and
// pixels is the finer delta of touchpads. sendEvent delivers synchronously, so signal spies can be
// read right after the call.
void sendWheel(QWidget* widget, QPoint angle, QPoint pixels, Qt::ScrollPhase phase = Qt::NoScrollPhase)
{
    // The middle of the picture: 11 + 256 / 2 = 139 and 9 + 160 / 2 = 89.
    const QPointF pos(139, 89);
    QWheelEvent event(pos, widget->mapToGlobal(pos), pixels, angle, Qt::NoButton, Qt::NoModifier, phase, false);
    QCoreApplication::sendEvent(widget, &event);
}

// centerRequested carries the wanted centre as its first argument and, as its second, whether the
// gesture is finished with it.
QPointF requestedCenter(const QSignalSpy& spy, int index)
{
    return spy.at(index).at(0).toPointF();
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. The class has no fields, and the tests build their
// widgets and fixtures as locals, so no test depends on the order.
class VideoZoomToolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The focus preview.
    void pressesBesideAndNearTheFocusPoint_data();
    void pressesBesideAndNearTheFocusPoint();
    void dragsClampToThePicture();
    void zoomedPartStaysInsideThePicture();
    void cursorFollowingSectionTakesOnlyTheWheel();
    void wheelStepsCollectFractions_data();
    void wheelStepsCollectFractions();
    void arrowKeysStepTheCentre();
    void withoutSourceSizeAsksForLoadingHeight();

    // The zoom page.
    void addingRunsToTheNextSection_data();
    void addingRunsToTheNextSection();
    void addingInsideASectionAddsNothing();
    void addedSectionTakesTheRequestedLaneOnlyWhenEmpty_data();
    void addedSectionTakesTheRequestedLaneOnlyWhenEmpty();
    void selectingASectionSeeksIntoIt();
    void wheelRunIsOneStepAndStopsAt500();
    void focusDragIsOneStepAndEndsWithThePlayhead();
    void escapeAndDisablingDropLiveEdits();
    void followCursorNeedsCursorData();
    void scaleToAllNeedsTwoSections();
    void refusedTimesReturnToStoredValues();
    void unrelatedChangeKeepsListItems();
    void removeDropsTheSelectedSection();
};

void VideoZoomToolsTest::pressesBesideAndNearTheFocusPoint_data()
{
    QTest::addColumn<QPointF>("center");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<bool>("starts");
    // The expected centre is the press position relative to the picture, divided by its size. A
    // press at (179, 89) gives (179 - 11) / 256 = 168 / 256 across and (89 - 9) / 160 = 0.5 down.
    QTest::addColumn<QPointF>("expected");
    // The focus point of (0.5, 0.5) is at (139, 89), of (0, 0.5) at (11, 89).
    QTest::addRow("inside the picture, 40 px away: jumps there")
        << QPointF(0.5, 0.5) << QPoint(179, 89) << true << QPointF(168.0 / 256, 0.5);
    // The press is 6 px right of and 3 px below the point, yet the centre must not move: grabbing
    // the point slightly off its middle may not make it jump.
    QTest::addRow("on the point: keeps it") << QPointF(0.5, 0.5) << QPoint(145, 92) << true << QPointF(0.5, 0.5);
    // At x = 4 the press is 7 px left of the picture. A point on the picture's edge can still be
    // grabbed there, because the distance to the point counts and not just the picture's area.
    QTest::addRow("outside the picture within 11 px: grabs the point")
        << QPointF(0, 0.5) << QPoint(4, 89) << true << QPointF(0, 0.5);
    // This press is 7 px left of and 29 px above the point, about 30 px away. The empty expected
    // centre is never compared, as the test returns early for presses that start nothing.
    QTest::addRow("outside the picture, farther away: ignored")
        << QPointF(0, 0.5) << QPoint(4, 60) << false << QPointF();
}

void VideoZoomToolsTest::pressesBesideAndNearTheFocusPoint()
{
    QFETCH(QPointF, center);
    QFETCH(QPoint, press);
    QFETCH(bool, starts);
    QFETCH(QPointF, expected);
    Preview preview(center);
    // Checked first, because the press positions in the table mean nothing if the picture lies
    // elsewhere.
    QCOMPARE(preview.widget.imageRect(), kImage);
    QSignalSpy started(&preview.widget, &VideoZoomPreview::gestureStarted);
    QSignalSpy centers(&preview.widget, &VideoZoomPreview::centerRequested);
    QTest::mousePress(&preview.widget, Qt::LeftButton, {}, press);
    QCOMPARE(started.count(), starts ? 1 : 0);
    QCOMPARE(preview.widget.isGestureActive(), starts);
    if (!starts) {
        QCOMPARE(centers.count(), 0);
        return;
    }
    QCOMPARE(centers.count(), 1);
    QCOMPARE(requestedCenter(centers, 0), expected);
    // The button is still held, so the request must not be marked as finished.
    QCOMPARE(centers.at(0).at(1).toBool(), false);
}

// The pointer may leave the picture and even the widget during a drag; each axis is then limited
// to 0..1 by itself.
void VideoZoomToolsTest::dragsClampToThePicture()
{
    Preview preview;
    QSignalSpy centers(&preview.widget, &VideoZoomPreview::centerRequested);
    QTest::mousePress(&preview.widget, Qt::LeftButton, {}, QPoint(139, 89));
    // Across, (-200 - 11) / 256 is below 0 and becomes 0; down, (300 - 9) / 160 is above 1 and
    // becomes 1. The last signal is read, so the test does not depend on how many were sent
    // before.
    QTest::mouseMove(&preview.widget, QPoint(-200, 300));
    QCOMPARE(requestedCenter(centers, centers.count() - 1), QPointF(0, 1));
    // The release is at a new place without a move before it, which shows that the release
    // position itself is used for the final request.
    QTest::mouseRelease(&preview.widget, Qt::LeftButton, {}, QPoint(400, -100));
    QCOMPARE(requestedCenter(centers, centers.count() - 1), QPointF(1, 0));
    QCOMPARE(centers.last().at(1).toBool(), true);
    QVERIFY(!preview.widget.isGestureActive());
}

// The focus point and the middle of the zoomed part are two different things near an edge. At
// scale 2 the zoomed part is half the picture, so its middle has to stay within 0.25..0.75. For a
// centre of 0.1 it moves to 0.25, while the focus point stays drawn at 0.1.
void VideoZoomToolsTest::zoomedPartStaysInsideThePicture()
{
    Preview preview(QPointF(0.1, 0.1), false, 2.0);
    const QRectF zoomed = preview.widget.zoomRect();
    QCOMPARE(zoomed.size(), kImage.size() / 2);
    QVERIFY(kImage.contains(zoomed));
    QCOMPARE(zoomed.center(), QPointF(kImage.left() + 0.25 * kImage.width(), kImage.top() + 0.25 * kImage.height()));
    QCOMPARE(preview.widget.focusPoint(),
        QPointF(kImage.left() + 0.1 * kImage.width(), kImage.top() + 0.1 * kImage.height()));

    // The painted outline follows: the dark veil covers the picture's corner.
    const QImage look = preview.widget.grab().toImage();
    // The pixel is (263, 165), and the zoomed part reaches only from (11, 9) to (139, 89). The
    // frame has a grey of 90, so a value below 70 can only come from darkening. Reading widget
    // positions as image pixels relies on a device pixel ratio of 1.
    QVERIFY(qGray(look.pixel(int(kImage.right()) - 4, int(kImage.bottom()) - 4)) < 70);
    const QPointF inside = zoomed.center() + QPointF(10, 10);
    QCOMPARE(look.pixelColor(inside.toPoint()), QColor(90, 90, 90));
}

// When the section follows the cursor there is no fixed centre to edit, so mouse and arrow keys
// must start no gesture, but the scale stays adjustable.
void VideoZoomToolsTest::cursorFollowingSectionTakesOnlyTheWheel()
{
    Preview preview(QPointF(0.5, 0.5), true);
    QVERIFY(!preview.widget.isEditable());
    QSignalSpy started(&preview.widget, &VideoZoomPreview::gestureStarted);
    QSignalSpy scales(&preview.widget, &VideoZoomPreview::scaleRequested);
    QTest::mousePress(&preview.widget, Qt::LeftButton, {}, QPoint(139, 89));
    QTest::keyClick(&preview.widget, Qt::Key_Right);
    QCOMPARE(started.count(), 0);
    sendWheel(&preview.widget, QPoint(0, 120), QPoint());
    QCOMPARE(scales.count(), 1);
    // One notch of 120 angle units is 5 percentage points, which is 24 units per point.
    QCOMPARE(scales.at(0).at(0).toInt(), 5);
}

void VideoZoomToolsTest::wheelStepsCollectFractions_data()
{
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<QPoint>("pixels");
    QTest::addColumn<QList<int>>("expected"); // points sent after each of four events, 0 for none
    // With 24 units per point, 12 units are half a point. The first event sends nothing, the
    // second completes one point and leaves no remainder, and the pattern repeats.
    QTest::addRow("12 angle units") << QPoint(0, 12) << QPoint() << QList<int>{0, 1, 0, 1};
    QTest::addRow("-12 angle units") << QPoint(0, -12) << QPoint() << QList<int>{0, -1, 0, -1};
    // Pixel scrolling has its own measure: 6 px are a whole point, so each event sends one.
    QTest::addRow("6 px of pixel scrolling") << QPoint() << QPoint(0, 6) << QList<int>{1, 1, 1, 1};
}

void VideoZoomToolsTest::wheelStepsCollectFractions()
{
    QFETCH(QPoint, angle);
    QFETCH(QPoint, pixels);
    QFETCH(QList<int>, expected);
    Preview preview;
    QSignalSpy scales(&preview.widget, &VideoZoomPreview::scaleRequested);
    QList<int> sent;
    for (int i = 0; i < expected.size(); ++i) {
        // The count before the event tells a new signal from an old one. A signal carrying 0
        // points would be recorded like no signal at all.
        const qsizetype before = scales.count();
        sendWheel(&preview.widget, angle, pixels);
        sent.append(scales.count() > before ? scales.last().at(0).toInt() : 0);
    }
    QCOMPARE(sent, expected);
    // The end of a gesture finishes the run even without points.
    sendWheel(&preview.widget, QPoint(), QPoint(), Qt::ScrollEnd);
    QCOMPARE(scales.last().at(1).toBool(), true);
}

// A plain arrow key moves the centre by 0.01, with Shift by 0.1, and the result is limited to the
// picture: 0.95 + 0.1 ends at 1.
void VideoZoomToolsTest::arrowKeysStepTheCentre()
{
    Preview preview(QPointF(0.95, 0.5));
    QSignalSpy centers(&preview.widget, &VideoZoomPreview::centerRequested);
    QTest::keyClick(&preview.widget, Qt::Key_Left);
    QTest::keyClick(&preview.widget, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&preview.widget, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(centers.count(), 3);
    QCOMPARE(requestedCenter(centers, 0), QPointF(0.94, 0.5));
    QCOMPARE(requestedCenter(centers, 1), QPointF(1, 0.5));
    // All three requests start from (0.95, 0.5), since nobody answers them here. That is why x is
    // back at 0.95 after the request for 1.
    QCOMPARE(requestedCenter(centers, 2), QPointF(0.95, 0.4));
    // A key press is a complete edit by itself, so its request is already marked as finished.
    QVERIFY(centers.at(2).at(1).toBool());
    // The centre itself waits for the panel's answer.
    QCOMPARE(preview.widget.center(), QPointF(0.95, 0.5));
}

void VideoZoomToolsTest::withoutSourceSizeAsksForLoadingHeight()
{
    VideoZoomPreview preview;
    QCOMPARE(preview.sizeHint(), QSize(260, 169));
    preview.resize(260, 169);
    QVERIFY(preview.imageRect().isNull());
    // Only the loading text is painted: pixels of the text colour in the middle band.
    const QImage look = preview.grab().toImage();
    // Only pixels of exactly this colour are counted. Smoothed glyph edges differ from it, hence
    // the low limit of 20 for a whole line of text.
    const QColor text = preview.palette().color(QPalette::Disabled, QPalette::Text);
    int textPixels = 0;
    for (int x = 0; x < look.width(); ++x) {
        for (int y = 70; y < 100; ++y)
            textPixels += look.pixelColor(x, y) == text;
    }
    QVERIFY(textPixels > 20);
    QCOMPARE(preview.toolTip().isEmpty(), false);
    // The source size alone fixes the height, even with no section. The formula gives 154.125,
    // which is cut to whole pixels.
    preview.setZoom(QSize(1920, 1080), nullptr, QPointF(0.5, 0.5));
    QCOMPARE(preview.sizeHint().height(), 154); // 1080 * 242 / 1920 + 18
}

// The section ends at the next one or at the end of the 12-second video. The seek goes to the end
// of the zoom-in, in + 350 ms, but not past the middle of the section: 200 ms starting at 11800
// give 11900 and not 12150.
void VideoZoomToolsTest::addingRunsToTheNextSection_data()
{
    QTest::addColumn<qint64>("playhead");
    QTest::addColumn<qint64>("expectedOut");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("seek");
    QTest::addRow("before a section at 11.2 s") << qint64(10000) << qint64(11200) << "10.00–11.20 s · 150 %"
                                                << qint64(10350);
    QTest::addRow("1 s before the end") << qint64(11000) << qint64(12000) << "11.00–12.00 s · 150 %"
                                        << qint64(11350);
    QTest::addRow("200 ms before the end") << qint64(11800) << qint64(12000) << "11.80–12.00 s · 150 %"
                                           << qint64(11900);
}

void VideoZoomToolsTest::addingRunsToTheNextSection()
{
    QFETCH(qint64, playhead);
    QFETCH(qint64, expectedOut);
    QFETCH(QString, text);
    QFETCH(qint64, seek);
    ToolsPanelFixture f;
    // Only the first row needs a neighbour, and it is recognised by its expected end. A new row
    // that expects 11200 gets the neighbour too.
    if (expectedOut == 11200)
        f.commit([](VideoPresentation& p) { p.zooms = {section(QStringLiteral("next"), 11200, 11900)}; });
    f.panel->setPlayhead(playhead);
    QSignalSpy seeks(f.panel.get(), &VideoToolsPanel::seekRequested);
    auto* add = f.find<QPushButton>(QStringLiteral("videoAddZoom"));
    QVERIFY(add->isEnabled());
    add->click();
    QCOMPARE(f.lastStepText(), QStringLiteral("Zoom hinzufügen"));
    // The new section is the first one even with a neighbour, as it starts earlier.
    const VideoZoom& added = f.committed().zooms.constFirst();
    QCOMPARE(added.inMs, playhead);
    QCOMPARE(added.outMs, expectedOut);
    // The stored transition stays 350 ms even for the 200 ms section; only the seek target takes
    // the short length into account.
    QCOMPARE(added.transitionMs, qint64(350));
    QCOMPARE(added.scale, 1.5);
    // The id is a UUID without braces. QUuid::fromString reads both forms, so the braces need a
    // check of their own.
    QVERIFY(!added.id.contains(QLatin1Char('{')));
    QVERIFY(!QUuid::fromString(added.id).isNull());
    QCOMPARE(f.panel->selectedZoomId(), added.id);
    auto* list = f.find<QListWidget>(QStringLiteral("videoZooms"));
    QCOMPARE(list->item(0)->text(), text);
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(seeks.count(), 1);
    QCOMPARE(seeks.at(0).at(0).toLongLong(), seek);
}

void VideoZoomToolsTest::addingInsideASectionAddsNothing()
{
    ToolsPanelFixture f;
    f.commit([](VideoPresentation& p) { p.zooms = {section(QStringLiteral("a"), 2000, 5000)}; });
    const int before = f.steps();
    // The first and the last millisecond inside the section, and the very end of the video, where
    // no time is left for a section.
    for (const qint64 playhead : {qint64(2000), qint64(4999), qint64(12000)}) {
        f.panel->setPlayhead(playhead);
        auto* add = f.find<QPushButton>(QStringLiteral("videoAddZoom"));
        // QPushButton::click does nothing on a disabled button, so the signal is triggered
        // directly below to reach the panel's own check.
        QVERIFY(!add->isEnabled());
        // Even when the click reaches it: nothing is added.
        QMetaObject::invokeMethod(add, "clicked", Q_ARG(bool, false));
        QCOMPARE(f.steps(), before);
    }
    // The end of a section does not belong to it, so a new one may start exactly there.
    f.panel->setPlayhead(5000);
    QVERIFY(f.find<QPushButton>(QStringLiteral("videoAddZoom"))->isEnabled());
}

void VideoZoomToolsTest::addedSectionTakesTheRequestedLaneOnlyWhenEmpty_data()
{
    QTest::addColumn<int>("lane");
    QTest::addColumn<QList<QStringList>>("expectedWithoutNew"); // the lanes, the new id left out
    // -1 means that the new section appears in no stored lane.
    QTest::addColumn<int>("laneOfNew");
    const QList<QStringList> lanes{{}, {QStringLiteral("a")}, {}};
    QTest::addRow("empty lane 2") << 2 << lanes << 2;
    QTest::addRow("occupied lane 1") << 1 << lanes << -1;
    QTest::addRow("no such lane") << 5 << lanes << -1;
}

void VideoZoomToolsTest::addedSectionTakesTheRequestedLaneOnlyWhenEmpty()
{
    QFETCH(int, lane);
    QFETCH(QList<QStringList>, expectedWithoutNew);
    QFETCH(int, laneOfNew);
    ToolsPanelFixture f;
    f.commit([](VideoPresentation& p) {
        p.zooms = {section(QStringLiteral("a"), 0, 1000)};
        p.zoomLanes = {{}, {QStringLiteral("a")}, {}};
    });
    f.panel->selectZoom(QString());
    f.panel->setRequestedZoomLane(lane);
    // Outside the existing section, as adding would otherwise be disabled.
    f.panel->setPlayhead(4000);
    f.find<QPushButton>(QStringLiteral("videoAddZoom"))->click();
    QCOMPARE(f.committed().zooms.size(), 2);
    // Sections are ordered by start, so the new one at 4000 comes after "a" at 0.
    const QString id = f.committed().zooms.at(1).id;
    QList<QStringList> lanes = f.committed().zoomLanes;
    if (laneOfNew >= 0) {
        QCOMPARE(lanes.at(laneOfNew), QStringList{id});
        lanes[laneOfNew].removeAll(id);
    }
    // With laneOfNew at -1 nothing was taken out before, so this comparison also proves that the
    // new id is in none of the lanes.
    QCOMPARE(lanes, expectedWithoutNew);
    // The request counts for one added section and is used up even when the lane was not suitable.
    QCOMPARE(f.panel->requestedZoomLane(), -1);
}

void VideoZoomToolsTest::selectingASectionSeeksIntoIt()
{
    ToolsPanelFixture f;
    f.commit([](VideoPresentation& p) {
        p.zooms = {section(QStringLiteral("long"), 1000, 4000), section(QStringLiteral("short"), 5000, 5200)};
    });
    QSignalSpy seeks(f.panel.get(), &VideoToolsPanel::seekRequested);
    QSignalSpy selections(f.panel.get(), &VideoToolsPanel::zoomSelectionChanged);
    auto* list = f.find<QListWidget>(QStringLiteral("videoZooms"));
    list->setCurrentRow(1);
    QCOMPARE(f.panel->selectedZoomId(), QStringLiteral("short"));
    QCOMPARE(selections.count(), 1);
    QCOMPARE(selections.at(0).at(0).toString(), QStringLiteral("short"));
    list->setCurrentRow(0);
    QCOMPARE(seeks.count(), 2);
    QCOMPARE(seeks.at(0).at(0).toLongLong(), 5100); // the middle, not in + transition
    // 1000 + 350, where the zoom-in of the long section is complete. The short one lasts 200 ms,
    // so its middle at 5100 comes before its transition would end.
    QCOMPARE(seeks.at(1).at(0).toLongLong(), 1350);
    // From the zoom lane: selected and shown, with a seek only when asked.
    f.panel->setCurrentSection(VideoToolsPanel::Cursor);
    f.panel->selectZoom(QStringLiteral("short"));
    QVERIFY(f.panel->isZoomSectionShown());
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(seeks.count(), 2);
    f.panel->selectZoom(QStringLiteral("long"), true);
    QCOMPARE(seeks.count(), 3);
}

// The signals are emitted directly, which leaves the wheel arithmetic out and tests just how the
// panel collects points. Two steps of 5 points lead from 4.9 over 4.95 to 5.0, shown at once but
// stored as a single undoable step.
void VideoZoomToolsTest::wheelRunIsOneStepAndStopsAt500()
{
    ToolsPanelFixture f;
    f.commit([](VideoPresentation& p) { p.zooms = {section(QStringLiteral("z"), 0, 3000, 4.9)}; });
    f.panel->selectZoom(QStringLiteral("z"));
    f.panel->setZoomPreviewFrame(grey(), 0);
    const int before = f.steps();
    auto* preview = f.find<VideoZoomPreview>(QStringLiteral("videoZoomPreview"));
    auto* timer = f.find<QTimer>(QStringLiteral("commitTimer"));
    QCOMPARE(timer->interval(), 250);
    Q_EMIT preview->scaleRequested(5, false);
    Q_EMIT preview->scaleRequested(5, false);
    QVERIFY(f.panel->hasPendingPresentation());
    QCOMPARE(f.panel->displayedPresentation().zooms.at(0).scale, 5.0);
    QCOMPARE(f.find<QSpinBox>(QStringLiteral("videoZoomScaleValue"))->value(), 500);
    QCOMPARE(f.steps(), before);
    QVERIFY(timer->isActive());
    // Shortened only so that the test need not wait the full 250 ms; start() begins the countdown
    // again with the new interval.
    timer->setInterval(1);
    timer->start();
    QTRY_VERIFY(!f.panel->hasPendingPresentation());
    QCOMPARE(f.steps(), before + 1);
    QCOMPARE(f.lastStepText(), QStringLiteral("Videodarstellung bearbeiten"));
    QCOMPARE(f.committed().zooms.at(0).scale, 5.0);

    // A finished run commits at once.
    Q_EMIT preview->scaleRequested(-20, false);
    // Zero points with the finished flag is what the end of a scroll gesture sends. The collected
    // -20 points are stored without waiting for the timer: 5.0 - 0.2 = 4.8.
    Q_EMIT preview->scaleRequested(0, true);
    QVERIFY(!f.panel->hasPendingPresentation());
    QCOMPARE(f.committed().zooms.at(0).scale, 4.8);
    QCOMPARE(f.steps(), before + 2);
}

void VideoZoomToolsTest::focusDragIsOneStepAndEndsWithThePlayhead()
{
    ToolsPanelFixture f(QSize(1600, 1000));
    f.commit([](VideoPresentation& p) { p.zooms = {section(QStringLiteral("z"), 0, 3000)}; });
    f.panel->selectZoom(QStringLiteral("z"));
    f.panel->setZoomPreviewFrame(grey(), 0);
    auto* preview = f.find<VideoZoomPreview>(QStringLiteral("videoZoomPreview"));
    // Together with the 1600 x 1000 source this puts the picture at kImage, so positions convert
    // as in the tests of the bare widget.
    preview->resize(278, 178);
    const int before = f.steps();
    QSignalSpy previews(f.panel.get(), &VideoToolsPanel::previewChanged);

    QTest::mousePress(preview, Qt::LeftButton, {}, QPoint(139, 89));
    QTest::mouseMove(preview, QPoint(139 + 64, 89));
    QVERIFY(f.panel->hasPendingPresentation());
    // (203 - 11) / 256 = 0.75. The move is visible in the displayed presentation while the stored
    // one still waits for the release.
    QCOMPARE(f.panel->displayedPresentation().zooms.at(0).center, QPointF(0.75, 0.5));
    QTest::mouseRelease(preview, Qt::LeftButton, {}, QPoint(139 + 64, 89 + 40));
    QVERIFY(!f.panel->hasPendingPresentation());
    QCOMPARE(f.steps(), before + 1);
    QCOMPARE(f.committed().zooms.at(0).center, QPointF(0.75, 0.75));

    // A new playhead during a drag drops it.
    QTest::mousePress(preview, Qt::LeftButton, {}, QPoint(30, 30));
    QVERIFY(f.panel->hasPendingPresentation());
    // Counted after the press, so that the next check sees only the one preview signal that takes
    // the dropped drag back.
    const qsizetype shown = previews.count();
    f.panel->setPlayhead(500);
    QVERIFY(!f.panel->hasPendingPresentation());
    QVERIFY(!preview->isGestureActive());
    QCOMPARE(previews.count(), shown + 1);
    // The button is still down when the drag is dropped. Its late release must not store anything.
    QTest::mouseRelease(preview, Qt::LeftButton, {}, QPoint(40, 40));
    QCOMPARE(f.steps(), before + 1);
}

void VideoZoomToolsTest::escapeAndDisablingDropLiveEdits()
{
    ToolsPanelFixture f(QSize(1600, 1000));
    f.commit([](VideoPresentation& p) { p.zooms = {section(QStringLiteral("z"), 0, 3000)}; });
    f.panel->selectZoom(QStringLiteral("z"));
    f.panel->setZoomPreviewFrame(grey(), 0);
    auto* preview = f.find<VideoZoomPreview>(QStringLiteral("videoZoomPreview"));
    preview->resize(278, 178);
    const int before = f.steps();

    QTest::mousePress(preview, Qt::LeftButton, {}, QPoint(139, 89));
    QTest::mouseMove(preview, QPoint(180, 89));
    QVERIFY(f.panel->hasPendingPresentation());
    // Escape ends the gesture while the button is held, so the release that follows finds nothing
    // to finish.
    QTest::keyClick(preview, Qt::Key_Escape);
    QVERIFY(!f.panel->hasPendingPresentation());
    QTest::mouseRelease(preview, Qt::LeftButton, {}, QPoint(180, 89));
    QCOMPARE(f.steps(), before);

    // A wheel run that the host interrupts by disabling the panel is dropped.
    Q_EMIT preview->scaleRequested(10, false);
    QVERIFY(f.panel->hasPendingPresentation());
    f.panel->setEnabled(false);
    QVERIFY(!f.panel->hasPendingPresentation());
    // A timer left running would store the dropped edit later.
    QVERIFY(!f.find<QTimer>(QStringLiteral("commitTimer"))->isActive());
    QCOMPARE(f.steps(), before);
    QCOMPARE(f.committed().zooms.at(0).scale, 1.5);
}

void VideoZoomToolsTest::followCursorNeedsCursorData()
{
    ToolsPanelFixture f;
    f.commit([](VideoPresentation& p) { p.zooms = {section(QStringLiteral("z"), 0, 3000)}; });
    f.panel->selectZoom(QStringLiteral("z"));
    auto* follow = f.find<QPushButton>(QStringLiteral("videoZoomFollowCursor"));
    QVERIFY(!follow->isEnabled());
    QCOMPARE(follow->toolTip(),
        QStringLiteral("Dieses Video enthält keine getrennten Cursordaten. Wähle den Ausschnitt manuell."));
    QVERIFY(f.find<QPushButton>(QStringLiteral("videoZoomManual"))->isChecked());
    // The track is set on the timeline and not on the panel, with no new commit, so the panel has
    // to notice the change itself.
    f.timeline->setCursorTrack(recordedCursor(false, false));
    QVERIFY(follow->isEnabled());
    follow->click();
    QVERIFY(f.committed().zooms.at(0).followCursor);
    QCOMPARE(f.lastStepText(), QStringLiteral("Zoom bearbeiten"));
}

void VideoZoomToolsTest::scaleToAllNeedsTwoSections()
{
    ToolsPanelFixture f;
    f.commit([](VideoPresentation& p) { p.zooms = {section(QStringLiteral("a"), 0, 1000, 2.5)}; });
    f.panel->selectZoom(QStringLiteral("a"));
    auto* all = f.find<QPushButton>(QStringLiteral("videoZoomApplyAll"));
    QVERIFY(!all->isEnabled());
    f.commit([](VideoPresentation& p) {
        // Its centre and transition differ from those of "a", so that copying more than the scale
        // would show up in the comparison of the whole section.
        VideoZoom other = section(QStringLiteral("b"), 2000, 3000, 1.2, QPointF(0.2, 0.3));
        other.transitionMs = 100;
        p.zooms.append(other);
    });
    QVERIFY(all->isEnabled());
    all->click();
    QCOMPARE(f.lastStepText(), QStringLiteral("Zoomstufe auf alle anwenden"));
    VideoZoom expected = section(QStringLiteral("b"), 2000, 3000, 2.5, QPointF(0.2, 0.3));
    expected.transitionMs = 100;
    QCOMPARE(f.committed().zooms.at(1), expected);
}

void VideoZoomToolsTest::refusedTimesReturnToStoredValues()
{
    ToolsPanelFixture f;
    f.commit([](VideoPresentation& p) {
        p.zooms = {section(QStringLiteral("a"), 1000, 3000), section(QStringLiteral("b"), 4000, 6000)};
    });
    f.panel->selectZoom(QStringLiteral("b"));
    const int before = f.steps();
    auto* in = f.find<QDoubleSpinBox>(QStringLiteral("videoZoomIn"));
    QCOMPARE(in->value(), 4.0);
    // 2.5 s lies inside "a", which runs from 1 s to 3 s. setValue does not emit editingFinished,
    // so the test does it as leaving the field would.
    in->setValue(2.5);
    Q_EMIT in->editingFinished();
    QCOMPARE(f.steps(), before);
    QCOMPARE(in->value(), 4.0);
    QCOMPARE(f.find<TransientErrorLabel>(QStringLiteral("videoToolsError"))->text(),
        QStringLiteral("Ungültiger oder überlappender Video-Zoombereich."));

    // Accepted times clear the message and stay sorted.
    in->setValue(0.2);
    // Both fields are taken over together when one is finished. 0.2 to 0.8 s fits before "a", so
    // "b" becomes the first section; the start of 0.2 s with the old end of 6 s would still
    // overlap.
    auto* out = f.find<QDoubleSpinBox>(QStringLiteral("videoZoomOut"));
    out->setValue(0.8);
    Q_EMIT out->editingFinished();
    QCOMPARE(f.lastStepText(), QStringLiteral("Zoom bearbeiten"));
    QCOMPARE(f.committed().zooms.at(0).id, QStringLiteral("b"));
    QCOMPARE(f.committed().zooms.at(0).outMs, qint64(800));
    QVERIFY(f.find<TransientErrorLabel>(QStringLiteral("videoToolsError"))->isHidden());
}

void VideoZoomToolsTest::unrelatedChangeKeepsListItems()
{
    ToolsPanelFixture f;
    f.commit([](VideoPresentation& p) {
        p.zooms = {section(QStringLiteral("a"), 0, 1000), section(QStringLiteral("b"), 2000, 3000),
            section(QStringLiteral("c"), 4000, 5000)};
    });
    auto* list = f.find<QListWidget>(QStringLiteral("videoZooms"));
    // A mark on each item shows whether it is still the same object (a new
    // item could take a freed one's address).
    constexpr int kMark = Qt::UserRole + 7;
    // Marks start at 1, because an item without the mark reads as 0 and is thereby recognised as
    // new.
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setData(kMark, row + 1);
    const auto marks = [list] {
        QList<int> found;
        for (int row = 0; row < list->count(); ++row)
            found.append(list->item(row)->data(kMark).toInt());
        return found;
    };
    f.commit([](VideoPresentation& p) { p.cursorScale = 2; });
    QCOMPARE(marks(), (QList<int>{1, 2, 3}));
    // A changed section updates its item in place and a removed one takes only its own item away,
    // so the first two marks survive.
    f.commit([](VideoPresentation& p) {
        p.zooms[1].scale = 3;
        p.zooms.removeLast();
    });
    QCOMPARE(marks(), (QList<int>{1, 2}));
    QCOMPARE(list->item(1)->text(), QStringLiteral("2.00–3.00 s · 300 %"));
}

void VideoZoomToolsTest::removeDropsTheSelectedSection()
{
    ToolsPanelFixture f;
    f.commit([](VideoPresentation& p) {
        p.zooms = {section(QStringLiteral("a"), 0, 1000), section(QStringLiteral("b"), 2000, 3000)};
    });
    auto* remove = f.find<QPushButton>(QStringLiteral("videoRemoveZoom"));
    QVERIFY(!remove->isEnabled());
    f.panel->selectZoom(QStringLiteral("a"));
    // Created after the selection, so it counts only the change caused by removing.
    QSignalSpy selections(f.panel.get(), &VideoToolsPanel::zoomSelectionChanged);
    remove->click();
    QCOMPARE(f.lastStepText(), QStringLiteral("Zoom entfernen"));
    QCOMPARE(f.committed().zooms.size(), 1);
    QCOMPARE(f.committed().zooms.at(0).id, QStringLiteral("b"));
    // The neighbour does not take over the selection, which is why the button is disabled again.
    QVERIFY(f.panel->selectedZoomId().isEmpty());
    QCOMPARE(selections.count(), 1);
    QVERIFY(!remove->isEnabled());
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the definition.
ORVANTHELIX_TEST_MAIN(VideoZoomToolsTest)
#include "tst_video_zoom_tools.moc"
