/*
 * Checks the corner marks drawn around a recorded region on a desktop of two screens. A test hands
 * a region to CornerMarkers, which makes a surface for each screen the marks fall on and shows it
 * through a presenter callback or, with the direct flag, by itself. The order is present, then
 * activate: present only puts up surfaces that stay blank, and activate makes them paint. Geometry
 * is read back from the presenter's calls or the surfaces, and painting is judged by the alpha of
 * a grabbed image.
 */
#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "video/recording/CornerMarkers.h"
#include "video/recording/CornerSurface.h"

#include <QScreen>

using namespace orvanthelix;

namespace {

// What the presenter was handed in one call, kept so the test can check screen, geometry and
// activation after present has returned.
struct Call {
    QScreen* screen = nullptr;
    QRect geometry;
    bool activate = true;
};

// The painted surface at the size it is shown.
QImage painted(CornerSurface* surface)
{
    // The conversion gives the pixels an alpha channel in a known format, so alpha 0 can be read
    // as not painted.
    return surface->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Whether any pixel of rect (clipped to the image) is painted.
bool paintsIn(const QImage& image, const QRect& rect)
{
    // Without the clipping pixelColor would be asked for points outside the image. A rect wholly
    // outside leaves an empty intersection, the loops do not run and the answer is false.
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (image.pixelColor(x, y).alpha() != 0)
                return true;
        }
    }
    return false;
}

} // namespace

// Every test makes its own CornerMarkers. Surfaces must not outlive their test, because one test
// counts all top-level widgets of the process.
class CornerMarkersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneSurfacePerScreenHoldingACorner();
    void aScreenThatCannotShowItGoesWithout();
    void nothingToPresent_data();
    void nothingToPresent();
    void presentOnceActivateToPaint();
    void marks_data();
    void marks();
};

void CornerMarkersTest::oneSurfacePerScreenHoldingACorner()
{
    QList<Call> calls;
    const SurfacePresenter presenter = [&](QWidget* window, QScreen* screen, const QRect& geometry, bool activate) {
        calls.append({screen, geometry, activate});
        window->setGeometry(geometry);
        window->show();
        // An empty string tells CornerMarkers that the window was shown; any other text is taken
        // as a refusal.
        return QString();
    };
    CornerMarkers markers;
    const QRect region(1800, 100, 400, 300);
    markers.present(region, presenter, false);
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).screen, QGuiApplication::screens().at(0));
    // The region grown by 10 px on each side starts at (1790, 90) and is 420 x 320. The first
    // screen ends at x 1920, which leaves it 130 px of the width, and the second gets the other
    // 290.
    QCOMPARE(calls.at(0).geometry, QRect(1790, 90, 130, 320));
    QCOMPARE(calls.at(1).screen, QGuiApplication::screens().at(1));
    QCOMPARE(calls.at(1).geometry, QRect(1920, 90, 290, 320));
    QVERIFY(!calls.at(0).activate && !calls.at(1).activate);

    const QList<CornerSurface*> surfaces = markers.surfaces();
    QCOMPARE(surfaces.size(), 2);
    CornerSurface* onA = surfaces.first();
    // In the surface's own coordinates, 1800 - 1790 = 10, and not clipped: it stays 400 wide
    // although this surface is only 130.
    QCOMPARE(onA->recordingRect(), QRect(10, 10, 400, 300));
    QCOMPARE(onA->size(), QSize(130, 320));
    QCOMPARE(onA->objectName(), QStringLiteral("videoRecordingCorners"));
    QVERIFY(onA->windowFlags().testFlag(Qt::WindowTransparentForInput));
    QVERIFY(onA->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(onA->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(!onA->isActive());

    const QPointer<CornerSurface> watched = onA;
    markers.clear();
    // Null right after clear, with no event loop in between, so the surface has to be deleted at
    // once and not by a deferred delete.
    QVERIFY(watched.isNull());
    QVERIFY(markers.surfaces().isEmpty());
}

void CornerMarkersTest::aScreenThatCannotShowItGoesWithout()
{
    const SurfacePresenter presenter = [](QWidget* window, QScreen* screen, const QRect& geometry, bool) {
        if (screen == QGuiApplication::screens().at(1))
            return QStringLiteral("nicht gezeigt");
        window->setGeometry(geometry);
        window->show();
        return QString();
    };
    CornerMarkers markers;
    markers.present(QRect(1800, 100, 400, 300), presenter, false);
    QCOMPARE(markers.surfaces().size(), 1);
    QCOMPARE(markers.surfaces().first()->geometry(), QRect(1790, 90, 130, 320));
    QCOMPARE(QApplication::topLevelWidgets().size(), 1); // the refused one is gone
}

void CornerMarkersTest::nothingToPresent_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<bool>("withPresenter");
    QTest::addColumn<bool>("direct");
    QTest::newRow("empty region") << QRect(100, 100, 0, 40) << true << true;
    QTest::newRow("neither presenter nor direct") << QRect(100, 100, 40, 40) << false << false;
    // The presenter and the direct flag are both given here, so only the region's position can
    // keep the surfaces away.
    QTest::newRow("no corner on any screen") << QRect(-500, -500, 100, 100) << true << true;
}

void CornerMarkersTest::nothingToPresent()
{
    QFETCH(QRect, region);
    QFETCH(bool, withPresenter);
    QFETCH(bool, direct);
    int calls = 0;
    SurfacePresenter presenter;
    if (withPresenter)
        presenter = [&](QWidget*, QScreen*, const QRect&, bool) {
            ++calls;
            return QString();
        };
    CornerMarkers markers;
    markers.present(region, presenter, direct);
    QVERIFY(markers.surfaces().isEmpty());
    QCOMPARE(calls, 0);
}

void CornerMarkersTest::presentOnceActivateToPaint()
{
    CornerMarkers markers;
    markers.present(QRect(100, 100, 300, 200), {}, true);
    const QList<CornerSurface*> first = markers.surfaces();
    QCOMPARE(first.size(), 1);
    QVERIFY(first.first()->isVisible());
    QCOMPARE(first.first()->geometry(), QRect(90, 90, 320, 220));
    QVERIFY(!paintsIn(painted(first.first()), first.first()->rect()));

    // A second present or activate with another region does not move the marks: the surfaces of
    // the first call stay, and activate only switches them to painting.
    markers.present(QRect(500, 500, 100, 100), {}, true);
    markers.activate(QRect(500, 500, 100, 100), {}, true);
    QCOMPARE(markers.surfaces(), first);
    QCOMPARE(first.first()->geometry(), QRect(90, 90, 320, 220));
    QVERIFY(first.first()->isActive());
    QVERIFY(paintsIn(painted(first.first()), first.first()->rect()));
}

void CornerMarkersTest::marks_data()
{
    QTest::addColumn<QRect>("region");
    QTest::addColumn<QVariant>("excluded");
    QTest::addColumn<QPoint>("painted");
    QTest::addColumn<QPoint>("clear");
    // A 30 x 30 region: arms of 15 px from an elbow 7 px outside the corner,
    // so the top-left mark ends short of where a 20 px arm would reach.
    QTest::newRow("small region") << QRect(500, 500, 30, 30) << QVariant() << QPoint(16, 3) << QPoint(21, 3);
    // Here the arm has its full 20 px: from the elbow at 3 it covers x 21 and has ended before 27.
    QTest::newRow("large region") << QRect(500, 500, 300, 300) << QVariant() << QPoint(21, 3) << QPoint(27, 3);
    // At the screen's corner the top-left mark falls off the surface, and
    // only the top-right one is seen; kept out of captures, it is pulled in.
    QTest::newRow("at the screen's edge, recorded")
        << QRect(0, 0, 100, 100) << QVariant(false) << QPoint(106, 8) << QPoint(10, 3);
    QTest::newRow("at the screen's edge, kept out of captures")
        << QRect(0, 0, 100, 100) << QVariant(true) << QPoint(10, 3) << QPoint(40, 3);
}

void CornerMarkersTest::marks()
{
    QFETCH(QRect, region);
    QFETCH(QVariant, excluded);
    QFETCH(QPoint, painted);
    QFETCH(QPoint, clear);
    CornerMarkers markers;
    markers.activate(region, {}, true);
    QCOMPARE(markers.surfaces().size(), 1);
    CornerSurface* surface = markers.surfaces().first();
    // Set after activate, so the surface has to look at the property when it paints; the grab
    // below triggers that painting. Rows without a value leave it unset.
    if (excluded.isValid())
        surface->setProperty("videoRecordingCornersExcluded", excluded);
    // The fetched point named painted hides the helper of the same name, hence the leading colons.
    const QImage image = ::painted(surface);
    QVERIFY(image.pixelColor(painted).alpha() > 200);
    QCOMPARE(image.pixelColor(clear).alpha(), 0);
    // The recorded rectangle with 3 px around it has to stay free of paint, or the marks would end
    // up in the video. Only marks kept out of captures may reach into it; an unset value converts
    // to false.
    const QRect kept = surface->recordingRect().adjusted(-3, -3, 3, 3);
    QCOMPARE(paintsIn(image, kept), excluded.toBool());
}

// The expected geometry relies on these two screens meeting at x 1920, so another layout changes
// the numbers above.
ORVANTHELIX_TEST_MAIN_WITH_SCREENS(CornerMarkersTest, orvanthelix::test::kTwoScreens)
#include "tst_corner_markers.moc"
