// Capture surfaces on a real X server with a window manager.

#include "support/TestMain.h"

#include "X11Fixture.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/CaptureSurface.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QScreen>
#include <QWidget>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace orvanthelix;

namespace {

// In root coordinates this covers x 150 to 549 and y 120 to 419. Its center() rounds down to (349,
// 269), the point that is clicked below.
const QRect kClient(150, 120, 400, 300);

// The test's own look at the server, independent of the backend.
class ServerView {
public:
    ServerView()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    // Closing the connection also makes the server destroy the selection window, which gives up a
    // selection still held.
    ~ServerView() { xcb_disconnect(m_connection); }

    bool connected() const { return !xcb_connection_has_error(m_connection); }

    // How many rectangles the window's input shape has; -1 when unknown.
    int inputRectangles(quint64 window) const
    {
        xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
            m_connection, xcb_shape_get_rectangles(m_connection, xcb_window_t(window), XCB_SHAPE_SK_INPUT), nullptr);
        // A failed query must not look like 0, because 0 rectangles is the very answer the
        // click-through test expects. A window without an input shape of its own answers with one
        // rectangle.
        const int count = reply ? int(reply->rectangles_len) : -1;
        std::free(reply);
        return count;
    }

    bool hasState(quint64 window, const char* stateName) const
    {
        const xcb_atom_t state = atom("_NET_WM_STATE");
        const xcb_atom_t wanted = atom(stateName);
        // The length counts units of four bytes, so at most 32 atoms are read. The value length in
        // the loop below is in bytes, hence the division by 4.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, xcb_window_t(window), state, XCB_ATOM_ATOM, 0, 32),
            nullptr);
        bool found = false;
        if (reply) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                found = found || atoms[i] == wanted;
        }
        std::free(reply);
        return found;
    }

    // A property of type UTF8_STRING; empty when missing.
    QByteArray utf8Property(quint64 window, const char* propertyName) const
    {
        // Reads at most 64 units of four bytes, 256 bytes in all; a longer value comes back cut. A
        // property of another type gives no bytes and so looks the same as a missing one.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, xcb_window_t(window), atom(propertyName), atom("UTF8_STRING"), 0, 64),
            nullptr);
        QByteArray value;
        // QByteArray copies the bytes here, which is why the reply can be freed before the value
        // is returned.
        if (reply)
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    }

    // Takes the selection a compositing manager of screen 0 holds (true), or
    // gives it back (false); the window that holds it stays the view's.
    bool holdCompositingSelection(bool hold)
    {
        // The window is created on the first call and reused afterwards. It is never mapped and
        // serves only as owner; an input-only window must have depth 0, the first zero after the
        // root being its x position.
        if (!m_selectionOwner) {
            m_selectionOwner = xcb_generate_id(m_connection);
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_selectionOwner, m_root, 0, 0, 1, 1, 0,
                XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        const xcb_atom_t selection = atom("_NET_WM_CM_S0");
        // Setting the owner has no reply of its own. Asking for the owner on the same connection
        // makes the server handle the change first, so it is in force for other clients, such as
        // the backend, when this method returns.
        xcb_set_selection_owner(m_connection, hold ? m_selectionOwner : XCB_NONE, selection, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* reply =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr);
        // When giving the selection back, the expected owner is XCB_NONE. A missing reply counts
        // as failure in both directions.
        const bool held = reply && reply->owner == (hold ? m_selectionOwner : XCB_NONE);
        std::free(reply);
        return held;
    }

    // A real click, as the server's input devices would send it.
    void click(const QPoint& at) const
    {
        // The pointer has to be moved first, because the button events carry no position and act
        // wherever the pointer is. Detail 0 makes the motion absolute within the root window.
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(at.x()),
                            qint16(at.y()), 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        // No reply is awaited after these requests, so without the flush they could stay in the
        // connection's output buffer.
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(const char* name) const
    {
        // The zero before the name length lets the server create an atom it does not know yet, so
        // XCB_NONE comes back only when the request fails.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return value;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_window_t m_selectionOwner = 0;
};

std::unique_ptr<QWidget> clickThroughSurface()
{
    auto surface = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    // Set before the native window exists, since on X11 the visual with an alpha channel is chosen
    // when the window is created.
    surface->setAttribute(Qt::WA_TranslucentBackground);
    return surface;
}

} // namespace

class X11SurfacesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // All tests look at the server through the one connection in m_server, so a failure here ends
    // the run before any of them starts.
    void initTestCase() { QVERIFY(m_server.connected()); }

    void clickThroughSurfaceLetsClicksPass()
    {
        test::PatternWindowProcess beneath;
        QVERIFY(beneath.start(kClient));
        const QString beneathId = windowIdText(beneath.handle());
        // The window beneath must be in front first; otherwise the last check could not show that
        // the surface left the foreground alone.
        QVERIFY(test::waitUntil([&] { return windows::foregroundWindowId() == beneathId; }));

        const std::unique_ptr<QWidget> surface = clickThroughSurface();
        // The surface reaches 50 pixels past the client on each side, 500 by 400 from (100, 70),
        // so the click at (349, 269) can reach the window beneath only through it.
        QCOMPARE(windows::presentClickThroughSurface(surface.get(), QGuiApplication::primaryScreen(),
                                                     kClient.adjusted(-50, -50, 50, 50), false),
                 QString());
        const quint64 handle = quint64(surface->windowHandle()->winId());
        // Checked once without waiting: the input shape has to be empty by the time the surface
        // has been presented. The state below is polled because the window manager takes part in
        // it.
        QCOMPARE(m_server.inputRectangles(handle), 0);
        QVERIFY(test::waitUntil([&] { return m_server.hasState(handle, "_NET_WM_STATE_ABOVE"); }));
        // Before the surface is on screen a click would reach the window beneath anyway and prove
        // nothing.
        QVERIFY(test::waitUntil([&] { return surface->windowHandle()->isExposed(); }));

        const QPoint target = kClient.center();
        m_server.click(target);
        // The other process reports the click in root coordinates, here "click 349 269".
        QCOMPARE(beneath.waitForLine(QStringLiteral("click ")),
                 QStringLiteral("click %1 %2").arg(target.x()).arg(target.y()));
        QCOMPARE(windows::foregroundWindowId(), beneathId);
    }

    void activatingSurfaceTakesTheFocus()
    {
        test::PatternWindowProcess other;
        QVERIFY(other.start(kClient));
        // Another window holds the foreground first, so the surface has to take it over and cannot
        // simply find it free.
        QVERIFY(test::waitUntil([&] { return windows::foregroundWindowId() == windowIdText(other.handle()); }));

        QWidget surface(nullptr, Qt::FramelessWindowHint);
        QCOMPARE(windows::presentCaptureSurface(&surface, QGuiApplication::primaryScreen(), QRect(300, 200, 200, 150),
                                                true, false),
                 QString());
        const QString id = windowIdText(quint64(surface.winId()));
        // The change is awaited on both sides: the foreground window the platform code reports,
        // then Qt's own idea of the active window.
        QVERIFY(test::waitUntil([&] { return windows::foregroundWindowId() == id; }));
        QVERIFY(test::waitUntil([&] { return surface.isActiveWindow(); }));
        QVERIFY(m_server.hasState(surface.winId(), "_NET_WM_STATE_ABOVE"));
    }

    void aCompositingManagerIsFoundByItsSelection()
    {
        os::Surfaces& surfaces = os::activeBackend().surfaces();
        // The window manager of these tests composes nothing.
        QVERIFY(!surfaces.compositingManagerRuns());
        QVERIFY(m_server.holdCompositingSelection(true));
        // The answers have to go from false to true and back without any waiting, so a result
        // remembered from an earlier call would fail.
        QVERIFY(surfaces.compositingManagerRuns());
        QVERIFY(m_server.holdCompositingSelection(false));
        QVERIFY(!surfaces.compositingManagerRuns());
    }

    void nothingIsExcludedFromCapture()
    {
        QWidget corners(nullptr, Qt::FramelessWindowHint);
        // The name is set before the surface is presented. Afterwards the property must hold
        // false; one never set would give an invalid QVariant, which is not equal to
        // QVariant(false).
        corners.setObjectName(QStringLiteral("videoRecordingCorners"));
        QCOMPARE(windows::presentCaptureSurface(&corners, QGuiApplication::primaryScreen(), QRect(0, 0, 64, 64), false,
                                                true),
                 QString());
        QCOMPARE(corners.property("videoRecordingCornersExcluded"), QVariant(false));
        QVERIFY(!os::activeBackend().surfaces().isExcludedFromCapture(quint64(corners.winId())));
    }

    void frameVariantIsAskedForOnTheClient()
    {
        QWidget window;
        // show() creates the native window; until then windowHandle() would be null.
        window.show();
        const quint64 handle = quint64(window.windowHandle()->winId());
        os::Surfaces& surfaces = os::activeBackend().surfaces();
        QVERIFY(surfaces.setDarkDecoration(handle, true));
        // Read at once over another connection, so the property must have reached the server when
        // setDarkDecoration() returns. Switching dark off writes "light" and does not delete the
        // property.
        QCOMPARE(m_server.utf8Property(handle, "_GTK_THEME_VARIANT"), QByteArray("dark"));
        QVERIFY(surfaces.setDarkDecoration(handle, false));
        QCOMPARE(m_server.utf8Property(handle, "_GTK_THEME_VARIANT"), QByteArray("light"));
    }

private:
    ServerView m_server;
};

ORVANTHELIX_TEST_MAIN(X11SurfacesTest)
#include "tst_x11_surfaces.moc"
