/*
 * Checks how capture surfaces are put on screen, using a scripted desktop in place of the real
 * window system. Before each test function and data row, init() installs a desktop and keeps it in
 * m_desktop. A test then presents a widget and compares the returned text, which is empty on
 * success and a German message on failure. Afterwards it reads the widget's own flags and what the
 * desktop recorded for its window handle, such as stacking, foreground and number of calls.
 */
#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "platform/windows/CaptureSurface.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

using namespace orvanthelix;
using os::FakeCall;

namespace {

// These texts are compared in full with what the functions return. They hold umlauts and therefore
// go through QString::fromUtf8().
const char kUnavailable[] = "Die Aufnahmefläche ist nicht verfügbar.";
const char kNotTransparent[] = "Die transparente Aufnahmefläche ist nicht verfügbar.";
const char kStylesFailed[] = "Die Aufnahmefläche konnte nicht eingabetransparent dargestellt werden.";

// Builds a widget that meets both conditions of the click-through call: translucent background and
// transparent for input.
std::unique_ptr<QWidget> clickThroughSurface()
{
    auto surface = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    surface->setAttribute(Qt::WA_TranslucentBackground);
    return surface;
}

// The desktop keys its surfaces by native window id. windowHandle() is null until the native
// window exists, so call this only after the surface has been presented.
quint64 handleOf(const QWidget& surface)
{
    return quint64(surface.windowHandle()->winId());
}

} // namespace

class CaptureSurfaceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row too, so call counts, hooks and scripted failures start afresh.
    void init() { m_desktop = test::installFakeDesktop(); }

    void showsOnTheScreenAboveAll()
    {
        QScreen* second = QGuiApplication::screens().at(1);
        QWidget surface(nullptr, Qt::FramelessWindowHint);
        // x = 2000 lies on the second screen, which begins at x = 1920.
        const QRect geometry(2000, 100, 300, 200);
        QCOMPARE(windows::presentCaptureSurface(&surface, second, geometry, false, false), QString());
        QVERIFY(surface.isVisible());
        QVERIFY(surface.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(surface.testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(surface.windowHandle()->screen(), second);
        QCOMPARE(surface.geometry(), geometry);
        QVERIFY(m_desktop->state().surfaces.value(handleOf(surface)).above);
        // A foreground of 0 means that no window was activated.
        QCOMPARE(m_desktop->state().foreground, 0u);
    }

    void activatingTakesTheForeground()
    {
        QWidget surface(nullptr, Qt::FramelessWindowHint);
        QCOMPARE(windows::presentCaptureSurface(&surface, QGuiApplication::primaryScreen(), QRect(0, 0, 50, 50), true,
                                                false),
                 QString());
        // The counterpart of the test above: with activation requested, the attribute that
        // suppresses it must be off, and the desktop's foreground is this very window.
        QVERIFY(!surface.testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(m_desktop->state().foreground, handleOf(surface));
    }

    // Each row takes away one precondition and keeps the other two.
    void refusesWithoutSurfaceScreenOrGeometry_data()
    {
        QTest::addColumn<bool>("withSurface");
        QTest::addColumn<bool>("withScreen");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("no surface") << false << true << QRect(0, 0, 10, 10);
        QTest::newRow("no screen") << true << false << QRect(0, 0, 10, 10);
        // A width of 0 is enough to make the rectangle empty, even with a height of 10.
        QTest::newRow("empty geometry") << true << true << QRect(0, 0, 0, 10);
    }

    void refusesWithoutSurfaceScreenOrGeometry()
    {
        QFETCH(bool, withSurface);
        QFETCH(bool, withScreen);
        QFETCH(QRect, geometry);
        QWidget surface;
        QCOMPARE(windows::presentCaptureSurface(withSurface ? &surface : nullptr,
                                                withScreen ? QGuiApplication::primaryScreen() : nullptr, geometry,
                                                false, false),
                 QString::fromUtf8(kUnavailable));
        // A refused surface must not have been shown.
        QVERIFY(!surface.isVisible());
    }

    void recordingCornersLearnWhetherTheyAreExcluded_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::newRow("supported") << true;
        QTest::newRow("not supported") << false;
    }

    // Lack of support for capture exclusion is no error: the call returns an empty text in both
    // rows, and the widget learns the result through a dynamic property.
    void recordingCornersLearnWhetherTheyAreExcluded()
    {
        QFETCH(bool, supported);
        m_desktop->update([&](os::FakeDesktopState& state) { state.captureExclusion = supported; });
        QWidget corners(nullptr, Qt::FramelessWindowHint);
        // The object name is what marks this widget as the recording corners, so it has to be set
        // before presenting.
        corners.setObjectName(QStringLiteral("videoRecordingCorners"));
        QCOMPARE(windows::presentCaptureSurface(&corners, QGuiApplication::primaryScreen(), QRect(0, 0, 50, 50), false,
                                                false),
                 QString());
        // The property must be set to false, not left out: an unset property is an invalid
        // QVariant and does not equal QVariant(false).
        QCOMPARE(corners.property("videoRecordingCornersExcluded"), QVariant(supported));
        QCOMPARE(m_desktop->state().surfaces.value(handleOf(corners)).excluded, supported);
    }

    void clickThroughSurface()
    {
        // Inside the class the plain name finds this test slot, so the leading :: is needed to
        // reach the helper.
        const std::unique_ptr<QWidget> surface = ::clickThroughSurface();
        QCOMPARE(windows::presentClickThroughSurface(surface.get(), QGuiApplication::primaryScreen(),
                                                     QRect(10, 10, 100, 100), false),
                 QString());
        QVERIFY(surface->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(surface->testAttribute(Qt::WA_ShowWithoutActivating));
        const os::FakeSurface state = m_desktop->state().surfaces.value(handleOf(*surface));
        QVERIFY(state.clickThrough && state.above);
        QCOMPARE(m_desktop->callCount(FakeCall::MakeClickThrough), 2); // before and after showing
        QCOMPARE(m_desktop->state().foreground, 0u);
    }

    // Each row breaks one of the three conditions: no activation, a translucent background,
    // transparent for input.
    void clickThroughIsRefusedBeforeAnythingIsTouched_data()
    {
        QTest::addColumn<bool>("activate");
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<bool>("transparentForInput");
        QTest::newRow("activating") << true << true << true;
        QTest::newRow("opaque") << false << false << true;
        QTest::newRow("takes input") << false << true << false;
    }

    void clickThroughIsRefusedBeforeAnythingIsTouched()
    {
        QFETCH(bool, activate);
        QFETCH(bool, translucent);
        QFETCH(bool, transparentForInput);
        QWidget surface(nullptr, transparentForInput ? Qt::WindowTransparentForInput : Qt::Widget);
        surface.setAttribute(Qt::WA_TranslucentBackground, translucent);
        QCOMPARE(windows::presentClickThroughSurface(&surface, QGuiApplication::primaryScreen(), QRect(0, 0, 10, 10),
                                                     activate),
                 QString::fromUtf8(kNotTransparent));
        // No native call, no showing and no changed window flag: the refusal has to come before
        // the first side effect.
        QCOMPARE(m_desktop->callCount(FakeCall::MakeClickThrough), 0);
        QVERIFY(!surface.isVisible());
        QVERIFY(!surface.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    }

    // The call is made once before and once after showing. If the second one fails, the error is
    // returned while the surface is already visible.
    void clickThroughFailsWhenTheSystemRefuses_data()
    {
        QTest::addColumn<int>("failingCall");
        QTest::addColumn<bool>("shown");
        QTest::newRow("before showing") << 1 << false;
        QTest::newRow("after showing") << 2 << true;
    }

    void clickThroughFailsWhenTheSystemRefuses()
    {
        QFETCH(int, failingCall);
        QFETCH(bool, shown);
        // The hook gets the running call number and sets the failure for that call alone. With
        // failingCall = 2, call 1 switches failing off and succeeds, then call 2 switches it on
        // and fails.
        m_desktop->setCallHook(FakeCall::MakeClickThrough, [&](int call) {
            m_desktop->setFailing(FakeCall::MakeClickThrough, call == failingCall);
        });
        const std::unique_ptr<QWidget> surface = ::clickThroughSurface();
        QCOMPARE(windows::presentClickThroughSurface(surface.get(), QGuiApplication::primaryScreen(),
                                                     QRect(0, 0, 10, 10), false),
                 QString::fromUtf8(kStylesFailed));
        QCOMPARE(surface->isVisible(), shown);
    }

    // A missing screen is reported by the shared presentation step, and its text has to come
    // through unchanged instead of being replaced by the click-through messages.
    void clickThroughPassesOnThePresentationError()
    {
        const std::unique_ptr<QWidget> surface = ::clickThroughSurface();
        QCOMPARE(windows::presentClickThroughSurface(surface.get(), nullptr, QRect(0, 0, 10, 10), false),
                 QString::fromUtf8(kUnavailable));
    }

private:
    std::shared_ptr<os::FakeDesktop> m_desktop;
};

// Two screens are needed because one test presents on screens().at(1).
ORVANTHELIX_TEST_MAIN_WITH_SCREENS(CaptureSurfaceTest, orvanthelix::test::kTwoScreens)
#include "tst_capture_surface.moc"
