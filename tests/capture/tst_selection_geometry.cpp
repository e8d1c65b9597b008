/*
 * Checks with literal numbers how logical screen rectangles turn into pixels of a frozen image,
 * where the magnifier square goes, which pixels fill it, and which screen notifications reach the
 * callbacks. The first three groups are plain tables: a data slot adds rows, and the slot of the
 * same name fetches and compares them. The magnifier's pixels come from small solid-colour
 * pictures, so one probed pixel tells its source. The notification test instead emits the primary
 * screen's signals by hand and counts callbacks and diagnostic lines.
 */
#include "support/TestMain.h"

#include "capture/CaptureSelectionOverlay.h"
#include "capture/SelectionGeometry.h"

#include <QBuffer>
#include <QScreen>

#include <limits>

using namespace orvanthelix;

namespace {

constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kGreen = 0xff00ff00;
// Alpha 0 keeps this apart from the three opaque colours, so a probe that lands beyond the image
// can't pass for a picture pixel.
constexpr QRgb kTransparent = 0;

// (0, 0, 100, 50) at scale 2: red on the left half, blue on the right.
const QRect kBounds(0, 0, 100, 50);

QImage frozenImage()
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(kRed);
    for (int y = 0; y < image.height(); ++y) {
        // Column 100 is logical x 50 at scale 2, so cursors left of 50 land on red and the others
        // on blue.
        for (int x = 100; x < image.width(); ++x)
            image.setPixel(x, y, kBlue);
    }
    return image;
}

// A green window preview of (10, 10, 10, 10), also at scale 2.
QImage greenPreview()
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(kGreen);
    return image;
}
// Covers pixels 20 to 39 of the frozen image on both axes. That area is red in the frozen image,
// so green can only come from the preview.
const QRectF kPreviewRect(10, 10, 10, 10);

} // namespace


// Qt Test runs a slot once per row of its _data partner. QFETCH looks a column up by name and
// type, so a renamed or retyped column must change in both slots.
class SelectionGeometryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pixelRect_data()
    {
        QTest::addColumn<QRectF>("logical");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<QRect>("expected");

        const QRect screen(0, 0, 1920, 1080);
        const QSize doubled(3840, 2160);
        // Left 20.6 goes down to 20 and right 221 stays, giving 201 columns; top 41.2 goes down to
        // 41 and bottom 141.4 up to 142, giving 101 rows.
        QTest::newRow("rounded outward") << QRectF(10.3, 20.6, 100.2, 50.1) << screen << doubled << QRect(20, 41, 201, 101);
        // A selection without width still yields the column it stands on, here pixel 20, while its
        // height of 5 doubles to 10 as usual.
        QTest::newRow("zero width is one column") << QRectF(10, 10, 0, 5) << screen << doubled << QRect(20, 20, 1, 10);
        QTest::newRow("clipped at the origin") << QRectF(-50, -50, 100, 100) << screen << doubled << QRect(0, 0, 100, 100);
        // Logical 1920 is pixel 3840, one past the last column 3839. This row and the next fix
        // that merely touching an edge selects nothing, unlike a zero width inside the bounds.
        QTest::newRow("beyond the right edge") << QRectF(1920, 0, 10, 10) << screen << doubled << QRect();
        QTest::newRow("touching the left edge") << QRectF(-10, 0, 10, 10) << screen << doubled << QRect();
        // The scale is 5760 / 3840 = 1.5, and the bounds' origin is subtracted before scaling:
        // (100 + 1920) * 1.5 = 3030.
        QTest::newRow("negative origin, scale 1.5")
            << QRectF(100, 100, 200, 100) << QRect(-1920, 0, 3840, 1080) << QSize(5760, 1620) << QRect(3030, 150, 300, 150);
        // A drag up and to the left has a negative size. Starting at (110, 60) it covers the same
        // area as (10, 10, 100, 50), and at scale 1 the numbers stay as they are.
        QTest::newRow("normalised") << QRectF(110, 60, -100, -50) << screen << screen.size() << QRect(10, 10, 100, 50);
        QTest::newRow("empty bounds") << QRectF(0, 0, 10, 10) << QRect() << doubled << QRect();
        QTest::newRow("not finite")
            << QRectF(std::numeric_limits<double>::quiet_NaN(), 0, 10, 10) << screen << doubled << QRect();
    }

    void pixelRect()
    {
        QFETCH(QRectF, logical);
        QFETCH(QRect, bounds);
        QFETCH(QSize, imageSize);
        QFETCH(QRect, expected);
        const QRect result = pixelRectForLogicalRect(logical, bounds, imageSize);
        QCOMPARE(result, expected);
        if (expected.isNull())
            QVERIFY(result.isNull());
    }

    void magnifier_data()
    {
        QTest::addColumn<QPointF>("cursor");
        QTest::addColumn<QRectF>("bounds");
        QTest::addColumn<QRectF>("expected");

        const QRectF screen(0, 0, 1920, 1080);
        // The square is 136 wide and starts 28 right of and 28 below the cursor: 100 + 28 = 128.
        QTest::newRow("below right") << QPointF(100, 100) << screen << QRectF(128, 128, 136, 136);
        // To the right it would end at 1900 + 28 + 136 = 2064, past 1920, so it moves to the
        // cursor's other side: 1900 - 28 - 136 = 1736. The same happens vertically: 1060 - 164 =
        // 896.
        QTest::newRow("flipped near the far corner") << QPointF(1900, 1060) << screen << QRectF(1736, 896, 136, 136);
        // The side shrinks to the smaller dimension less 8 on each side, 60 - 16 = 44. Neither
        // side of the cursor has room for it, so it stays at the margin of 8.
        QTest::newRow("small bounds, clamped") << QPointF(50, 30) << QRectF(0, 0, 100, 60) << QRectF(8, 8, 44, 44);
        QTest::newRow("offset bounds") << QPointF(-900, 500) << QRectF(-1000, 400, 400, 300) << QRectF(-872, 528, 136, 136);
        // Less the two margins only 7 would remain, and the expected result is no magnifier. The
        // next row checks the same limit for the height.
        QTest::newRow("23 wide") << QPointF(10, 10) << QRectF(0, 0, 23, 100) << QRectF();
        QTest::newRow("23 high") << QPointF(10, 10) << QRectF(0, 0, 100, 23) << QRectF();
        QTest::newRow("cursor not finite")
            << QPointF(std::numeric_limits<double>::infinity(), 10) << screen << QRectF();
    }

    void magnifier()
    {
        QFETCH(QPointF, cursor);
        QFETCH(QRectF, bounds);
        QFETCH(QRectF, expected);
        const QRectF result = magnifierRect(cursor, bounds);
        QCOMPARE(result, expected);
        // QRectF compares approximately, so the null state is checked separately: callers can tell
        // "no magnifier" by isNull().
        QCOMPARE(result.isNull(), expected.isNull());
    }

    // Both magnifier functions at one probe pixel of their block; 1 means
    // "no image".
    void magnifierPixels_data()
    {
        QTest::addColumn<QPointF>("cursor");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("withPreview");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<uint>("sampled");
        QTest::addColumn<uint>("rendered");

        // The marker must differ from the four colours, and above all from 0, which is a valid
        // expected pixel for places beyond the image.
        const uint none = 1;
        QTest::newRow("size 0") << QPointF(50, 25) << 0 << false << QPoint(0, 0) << none << none;
        QTest::newRow("size 66") << QPointF(50, 25) << 66 << false << QPoint(0, 0) << none << none;
        // The largest size accepted here, as 66 gives no image. An odd block has a centre pixel,
        // here (32, 32), which shows the cursor's pixel (50, 50).
        QTest::newRow("size 65") << QPointF(25, 25) << 65 << false << QPoint(32, 32) << uint(kRed) << uint(kRed);
        // Logical x 100 is pixel 200, one past the last column 199. Sampling refuses it, while
        // rendering still gives a block; its left column lies 8 pixels further left, on blue.
        QTest::newRow("cursor on the right edge")
            << QPointF(100, 25) << 17 << false << QPoint(0, 8) << none << uint(kBlue);
        QTest::newRow("cursor on the bottom edge")
            << QPointF(25, 50) << 17 << false << QPoint(8, 0) << none << uint(kRed);
        QTest::newRow("cursor one pixel outside") << QPointF(101, 25) << 17 << false << QPoint(0, 8) << none << none;
        QTest::newRow("block past the image, inside")
            << QPointF(99.5, 25) << 5 << false << QPoint(2, 2) << uint(kBlue) << uint(kBlue);
        // The cursor is on pixel 199 and the block spans 197 to 201. Probe column 4 is pixel 201,
        // beyond the image, whereas column 2 in the row before is 199.
        QTest::newRow("block past the image, beyond")
            << QPointF(99.5, 25) << 5 << false << QPoint(4, 2) << uint(kTransparent) << uint(kTransparent);
        // The cursor falls on pixel (0, 0), so the block's first pixel would be (-1, -1).
        QTest::newRow("block past the top-left corner")
            << QPointF(0.2, 0.2) << 3 << false << QPoint(0, 0) << uint(kTransparent) << uint(kTransparent);
        QTest::newRow("preview under the cursor wins")
            << QPointF(15, 15) << 3 << true << QPoint(1, 1) << uint(kGreen) << uint(kGreen);
        QTest::newRow("preview beside the cursor") << QPointF(30, 30) << 3 << true << QPoint(1, 1) << uint(kRed)
                                                    << uint(kRed);
        // The cursor is on pixel 41, outside the preview, and the block spans 39 to 43. Its first
        // column lies on the preview's last one. Rendering shows the preview there, while sampling
        // keeps to the frozen image because the cursor itself is beside the preview.
        QTest::newRow("preview at the block's edge")
            << QPointF(20.5, 15) << 5 << true << QPoint(0, 2) << uint(kRed) << uint(kGreen);
    }

    void magnifierPixels()
    {
        QFETCH(QPointF, cursor);
        QFETCH(int, size);
        QFETCH(bool, withPreview);
        QFETCH(QPoint, probe);
        QFETCH(uint, sampled);
        QFETCH(uint, rendered);
        const QImage preview = withPreview ? greenPreview() : QImage();
        const QRectF previewRect = withPreview ? kPreviewRect : QRectF();
        const QImage sample = sampleMagnifierPixels(frozenImage(), kBounds, cursor, size, preview, previewRect);
        const QImage render = renderMagnifier(frozenImage(), kBounds, cursor, size, preview, previewRect);
        const auto check = [&](const QImage& image, uint expected) {
            if (expected == 1)
                return image.isNull();
            // The size comes first, so pixel() isn't asked for a probe in a null or smaller image.
            return image.size() == QSize(size, size) && image.pixel(probe) == expected;
        };
        QVERIFY2(check(sample, sampled), "sampleMagnifierPixels");
        QVERIFY2(check(render, rendered), "renderMagnifier");
    }

    // A notification that repeats the record calls nothing; a changed value
    // calls one callback once, and only a geometry writes a line.
    void screenWatcher_data()
    {
        QTest::addColumn<int>("notification");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("geometryCalls");
        QTest::addColumn<int>("scaleCalls");
        QTest::addColumn<QString>("source");

        QTest::newRow("geometry repeated") << 0 << false << 0 << 0 << QString();
        QTest::newRow("geometry changed") << 0 << true << 1 << 0 << QStringLiteral("geometryChanged");
        QTest::newRow("virtual geometry repeated") << 1 << false << 0 << 0 << QString();
        QTest::newRow("virtual geometry changed") << 1 << true << 1 << 0 << QStringLiteral("virtualGeometryChanged");
        QTest::newRow("logical dpi repeated") << 2 << false << 0 << 0 << QString();
        // A changed density counts as a scale change and leaves the diagnostics untouched, hence
        // no source name in this row and the next.
        QTest::newRow("logical dpi changed") << 2 << true << 0 << 1 << QString();
        QTest::newRow("physical dpi changed") << 3 << true << 0 << 1 << QString();
    }

    void screenWatcher()
    {
        QFETCH(int, notification);
        QFETCH(bool, changed);
        QFETCH(int, geometryCalls);
        QFETCH(int, scaleCalls);
        QFETCH(QString, source);

        QScreen* screen = QGuiApplication::primaryScreen();
        CaptureSelectionOverlay overlay;
        QBuffer diagnostics;
        diagnostics.open(QIODevice::WriteOnly);
        overlay.setDiagnosticsDevice(&diagnostics);
        int geometry = 0;
        int scale = 0;
        // The callbacks hold references to the two counters in this frame, so the connections must
        // not be used after the slot returns.
        const QList<QMetaObject::Connection> connections
            = trackScreen(screen, &overlay, [&] { ++geometry; }, [&] { ++scale; });
        QCOMPARE(connections.size(), 4);

        // Without a change this is the screen's present geometry. Emitting a signal only hands the
        // value to the receivers; the screen itself keeps its size, so later rows start from the
        // same state.
        const QRect rect = QRect(screen->geometry()).adjusted(0, 0, changed ? 10 : 0, 0);
        const QRect virtualRect = QRect(screen->virtualGeometry()).adjusted(0, 0, changed ? 10 : 0, 0);
        const double logical = screen->logicalDotsPerInch() + (changed ? 24 : 0);
        const double physical = screen->physicalDotsPerInch() + (changed ? 24 : 0);
        // Twice: the second time the record already holds the new value.
        for (int i = 0; i < 2; ++i) {
            if (notification == 0)
                Q_EMIT screen->geometryChanged(rect);
            else if (notification == 1)
                Q_EMIT screen->virtualGeometryChanged(virtualRect);
            else if (notification == 2)
                Q_EMIT screen->logicalDotsPerInchChanged(logical);
            else
                Q_EMIT screen->physicalDotsPerInchChanged(physical);
        }
        QCOMPARE(geometry, geometryCalls);
        QCOMPARE(scale, scaleCalls);
        const QByteArray written = diagnostics.data();
        QCOMPARE(written.count('\n'), source.isEmpty() ? 0 : 1);
        // The closing brace in the pattern makes source the last key of the written line.
        if (!source.isEmpty())
            QVERIFY(written.contains("\"source\":\"" + source.toUtf8() + "\"}"));
        for (const QMetaObject::Connection& connection : connections)
            QObject::disconnect(connection);
    }
};

ORVANTHELIX_TEST_MAIN(SelectionGeometryTest)
#include "tst_selection_geometry.moc"
