/*
 * Checks the desktop snapshot: which windows it lists, how it joins the monitors into one image,
 * and what it does when the desktop changes meanwhile. Before each test function and data row,
 * init() installs a scripted desktop with a red monitor at 100 % and a blue one at 150 %. The
 * tests script windows, cursor or failures on it, then call listDesktopWindows() for the listing
 * alone or captureDesktop() for image and cursor as well. Call hooks alter the desktop in the
 * middle of a capture. Expected positions come from converting physical pixels to logical ones per
 * monitor.
 */
#include "support/TestMain.h"

#include "support/DesktopFixture.h"

#include "platform/os/UnavailableBackend.h"
#include "platform/windows/DesktopSnapshot.h"
#include "platform/windows/probe/WindowIdentity.h"

#include <QMainWindow>

using namespace orvanthelix;
using namespace orvanthelix::windows;
using os::FakeCall;

// Lets the type travel through a test data column. The macro has to stand at global scope, ahead
// of the addColumn() and QFETCH that use it.
Q_DECLARE_METATYPE(orvanthelix::os::FakeWindow)

namespace {

// Two different errors: the first when the monitors cannot be determined clearly, the second when
// they were readable but differ from those at the start of the capture.
const QString kGeometryUnavailable = QStringLiteral("Die Monitorgeometrie ist nicht eindeutig verfügbar.");
const QString kArrangementChanged =
    QStringLiteral("Die Monitoranordnung hat sich während der Aufnahme geändert. Bitte erneut aufnehmen.");

// Opaque ARGB values, so they can be compared directly with QImage::pixel().
constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kBlue = 0xff0000ff;
constexpr QRgb kGreen = 0xff00ff00;
constexpr QRgb kYellow = 0xffffff00;

quint32 ownPid()
{
    return quint32(QCoreApplication::applicationPid());
}

// Keeps the order of the snapshot, so comparisons with it check the order as well as the contents.
QStringList listedIds(const DesktopSnapshot& snapshot)
{
    QStringList ids;
    for (const SnapshotWindow& window : snapshot.windows)
        ids.append(window.id);
    return ids;
}

} // namespace

class DesktopSnapshotTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_desktop = test::installFakeDesktop();
        QList<os::FakeMonitor> monitors = test::twoMonitors();
        // Distinct backgrounds show in the composed image which monitor a pixel came from.
        monitors[0].background = kRed;  // A, 100 %
        monitors[1].background = kBlue; // B, 150 %
        m_desktop->setMonitors(monitors);
    }

    // Runs after a failed test too, so the editor window is gone before init() installs the next
    // desktop.
    void cleanup() { m_editor.reset(); }

    // Most rows start from the same listable window and change one property, so a row fails for
    // that property alone.
    void listsOnlyCapturableWindows_data()
    {
        QTest::addColumn<os::FakeWindow>("window");
        QTest::addColumn<QRectF>("logicalFrame"); // null: not listed

        // Applies the change to the attributes of a window with the handle 0x5e1, which is where
        // the id expected below comes from.
        const auto window = [](const QRect& frame, auto change) {
            os::FakeWindow w = test::fakeWindow(0x5e1, frame);
            change(w.attributes);
            return w;
        };
        const auto plain = [](os::WindowAttributes&) {};
        const QRect onA(100, 100, 200, 100);

        QTest::newRow("on the 100 % monitor") << window(onA, plain) << QRectF(onA);
        // x = 2000 is 80 physical pixels into the second monitor, which starts at 1920. Only that
        // offset is divided by 1.5, and the size 600 x 450 becomes 400 x 300.
        QTest::newRow("on the 150 % monitor")
            << window(QRect(2000, 100, 600, 450), plain) << QRectF(1920 + 80 / 1.5, 100 / 1.5, 400, 300);
        // 24 / 1.5 = 16, the smallest size still listed.
        QTest::newRow("16 logical pixels square")
            << window(QRect(2000, 100, 24, 24), plain) << QRectF(1920 + 80 / 1.5, 100 / 1.5, 16, 16);
        // 23 / 1.5 is about 15.3: the limit applies to the logical size, not to the physical one.
        QTest::newRow("15.3 logical pixels wide") << window(QRect(2000, 100, 23, 300), plain) << QRectF();
        QTest::newRow("15 pixels high") << window(QRect(100, 100, 200, 15), plain) << QRectF();
        // Spans x = 1900 to 2000 and so crosses the border at 1920. A frame over two scales has no
        // single logical rectangle.
        QTest::newRow("across both monitors") << window(QRect(1900, 100, 100, 100), plain) << QRectF();
        QTest::newRow("hanging off the desktop") << window(QRect(-50, 100, 100, 100), plain) << QRectF();
        QTest::newRow("cloaked") << window(onA, [](os::WindowAttributes& a) { a.cloaked = true; }) << QRectF();
        QTest::newRow("minimised") << window(onA, [](os::WindowAttributes& a) { a.minimised = true; }) << QRectF();
        QTest::newRow("hidden") << window(onA, [](os::WindowAttributes& a) { a.visible = false; }) << QRectF();
        QTest::newRow("excluded from capture")
            << window(onA, [](os::WindowAttributes& a) { a.captureExcluded = true; }) << QRectF();
        QTest::newRow("tool window") << window(onA, [](os::WindowAttributes& a) { a.toolWindow = true; }) << QRectF();
        QTest::newRow("shell window") << window(onA, [](os::WindowAttributes& a) { a.shellWindow = true; }) << QRectF();
        QTest::newRow("no process") << window(onA, [](os::WindowAttributes& a) { a.pid = 0; }) << QRectF();
        QTest::newRow("frame unreadable") << window(onA, [](os::WindowAttributes& a) { a.frame.reset(); }) << QRectF();
        // Windows of this process are left out, except for the editor window tested further below.
        QTest::newRow("the program's own non-editor window")
            << window(onA, [](os::WindowAttributes& a) { a.pid = ownPid(); }) << QRectF();
    }

    void listsOnlyCapturableWindows()
    {
        QFETCH(os::FakeWindow, window);
        QFETCH(QRectF, logicalFrame);
        m_desktop->setWindows({window});
        const DesktopSnapshot snapshot = listDesktopWindows();
        QVERIFY(snapshot.error.isEmpty());
        QCOMPARE(snapshot.monitors.size(), 2);
        // A null rectangle stands for a rejected window. It must leave no identity behind either.
        if (logicalFrame.isNull()) {
            QVERIFY(snapshot.windows.isEmpty());
            QVERIFY(snapshot.identities.isEmpty());
            return;
        }
        QCOMPARE(snapshot.windows.size(), 1);
        // The id is the handle in lower-case hexadecimal, without a prefix.
        QCOMPARE(snapshot.windows.at(0).id, QStringLiteral("5e1"));
        QCOMPARE(snapshot.windows.at(0).logicalFrame, logicalFrame);
    }

    void recordsIdentitiesAndApplications()
    {
        os::FakeWindow editor = test::fakeWindow(0xa1, QRect(10, 10, 300, 200));
        // Two dots on purpose: only the last suffix is cut off, which leaves "editor.main".
        editor.executable = QStringLiteral("C:/Programme/Editor/editor.main.exe");
        os::FakeWindow silent = test::fakeWindow(0xb2, QRect(2000, 10, 300, 200));
        // This window gets a pid of its own to be found again in its identity, and no executable,
        // so it is listed but has no entry among the applications.
        silent.attributes.pid = 5000;
        m_desktop->setWindows({editor, silent});

        const DesktopSnapshot snapshot = listDesktopWindows();
        QCOMPARE(listedIds(snapshot), (QStringList{"a1", "b2"}));
        QCOMPARE(snapshot.identities.value(QStringLiteral("a1")), windowIdentity(QStringLiteral("a1")));
        QCOMPARE(snapshot.identities.value(QStringLiteral("b2")).pid, 5000u);
        QCOMPARE(snapshot.applications, (QMap<QString, QString>{{"a1", "editor.main"}}));
        // Listing alone grabs nothing, so the image parts of the snapshot stay empty.
        QVERIFY(snapshot.image.isNull());
        QVERIFY(snapshot.logicalBounds.isNull());
        QVERIFY(snapshot.monitorImages.isEmpty());
    }

    void stopsAfter512Windows()
    {
        QList<os::FakeWindow> windows;
        // One more than the limit. The handles run from 0x1000 to 0x1200, so the 512th is 0x11ff.
        // The frames move by one pixel each and stay within the first monitor.
        for (int i = 0; i < 513; ++i)
            windows.append(test::fakeWindow(0x1000 + i, QRect(i, i, 100, 100)));
        m_desktop->setWindows(windows);
        // Makes the count below cover the listing alone.
        m_desktop->resetCallCounts();

        const DesktopSnapshot snapshot = listDesktopWindows();
        QCOMPARE(snapshot.windows.size(), 512);
        QCOMPARE(snapshot.windows.first().id, QStringLiteral("1000"));
        QCOMPARE(snapshot.windows.last().id, QStringLiteral("11ff"));
        QVERIFY(!snapshot.identities.contains(QStringLiteral("1200")));
        // The 513th is never even asked about: one query to list each window,
        // one for its identity.
        QCOMPARE(m_desktop->callCount(FakeCall::WindowAttributes), 2 * 512);
    }

    // Only the main editor window, and only where its native client area is
    // exactly where Qt places it.
    void recognisesTheProgramsEditorWindow()
    {
        const QString editorId = showEditor(QRect(200, 150, 400, 300));
        QMainWindow panel;
        panel.setObjectName(QStringLiteral("OrvanthelixPanel"));
        panel.setGeometry(700, 150, 300, 200);
        panel.show();
        // The panel has this process's pid and a client area that matches Qt's geometry. It can
        // therefore be rejected only for not being the main editor window.
        os::FakeWindow panelWindow = test::fakeWindow(panel.internalWinId(), panel.geometry());
        panelWindow.attributes.pid = ownPid();
        panelWindow.attributes.client = panel.geometry();
        m_desktop->update([&](os::FakeDesktopState& state) { state.windows.append(panelWindow); });

        DesktopSnapshot snapshot = listDesktopWindows();
        QCOMPARE(snapshot.ownWindows, QSet<QString>{editorId});
        QCOMPARE(listedIds(snapshot), QStringList{editorId});

        // One pixel less in width breaks the match with Qt's geometry. The window then counts as
        // an ordinary window of the program and disappears from the list altogether.
        m_desktop->updateWindow(m_editor->internalWinId(), [](os::FakeWindow& w) { w.attributes.client->adjust(0, 0, -1, 0); });
        snapshot = listDesktopWindows();
        QVERIFY(snapshot.ownWindows.isEmpty());
        QVERIFY(snapshot.windows.isEmpty());
    }

    void composesEveryMonitorAtTheLargestScale()
    {
        m_desktop->setWindows({test::fakeWindow(0xa1, QRect(100, 100, 200, 100), QColor(kGreen)),
                               test::fakeWindow(0xb2, QRect(2000, 100, 600, 450), QColor(kYellow))});
        const DesktopSnapshot snapshot = captureDesktop(false);
        QVERIFY2(snapshot.error.isEmpty(), qPrintable(snapshot.error));
        // The logical sizes are 1920 x 1080 and 2560 x 1440 side by side: 4480 wide and as high as
        // the taller one.
        QCOMPARE(snapshot.logicalBounds, QRect(0, 0, 4480, 1440));
        // The logical bounds times 1.5, the largest scale, so the sharper monitor loses no pixels.
        QCOMPARE(snapshot.image.size(), QSize(6720, 2160));
        QCOMPARE(snapshot.image.format(), QImage::Format_RGB32);
        // The images per monitor keep their physical size. DISPLAY1 is the 150 % monitor here, and
        // DISPLAY2 is not enlarged.
        QCOMPARE(snapshot.monitorImages.value(QStringLiteral("DISPLAY1")).size(), QSize(3840, 2160));
        QCOMPARE(snapshot.monitorImages.value(QStringLiteral("DISPLAY2")).size(), QSize(1920, 1080));
        QCOMPARE(listedIds(snapshot), (QStringList{"a1", "b2"}));

        const QImage& image = snapshot.image;
        // The 100 % monitor is drawn enlarged by 1.5: its window (100, 100,
        // 200 x 100) covers (150, 150, 300 x 150) of the canvas.
        QCOMPARE(image.pixel(149, 149), kRed);
        QCOMPARE(image.pixel(150, 150), kGreen);
        // Right and bottom edges are exclusive: 150 + 300 = 450 is already background, so 449 is
        // the last green column, and 299 likewise the last green row.
        QCOMPARE(image.pixel(449, 299), kGreen);
        QCOMPARE(image.pixel(450, 300), kRed);
        // The last pixel of the enlarged monitor: 1920 x 1.5 = 2880 columns and 1080 x 1.5 = 1620
        // rows.
        QCOMPARE(image.pixel(2879, 1619), kRed);
        QCOMPARE(image.pixel(2879, 1620), 0xff000000u); // below it no monitor
        // The 150 % monitor is drawn 1:1 from x = 1920 x 1.5.
        QCOMPARE(image.pixel(2880, 0), kBlue);
        // The window's physical x of 2000 is 80 pixels into this monitor, and the offset is kept
        // unscaled.
        QCOMPARE(image.pixel(2880 + 80, 100), kYellow);
        QCOMPARE(image.pixel(2880 + 79, 100), kBlue);
        QCOMPARE(image.pixel(6719, 2159), kBlue);
    }

    void placesTheCursorInLogicalCoordinates_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QPoint>("physical");
        QTest::addColumn<QPointF>("logical");

        // (2880 - 1920) / 1.5 = 640, plus the monitor's logical start of 1920 gives 2560; 1080 /
        // 1.5 = 720.
        QTest::newRow("on the 150 % monitor") << true << QPoint(2880, 1080) << QPointF(2560, 720);
        QTest::newRow("on the 100 % monitor") << true << QPoint(1919, 5) << QPointF(1919, 5);
        // The 100 % monitor ends at y = 1080, so this point is below it. Like an unreadable cursor
        // it gives (0, 0) and no error.
        QTest::newRow("on no monitor") << true << QPoint(10, 1500) << QPointF(0, 0);
        QTest::newRow("unreadable") << false << QPoint() << QPointF(0, 0);
    }

    void placesTheCursorInLogicalCoordinates()
    {
        QFETCH(bool, readable);
        QFETCH(QPoint, physical);
        QFETCH(QPointF, logical);
        m_desktop->update([&](os::FakeDesktopState& state) {
            state.cursor = readable ? std::optional<QPoint>(physical) : std::nullopt;
        });
        const DesktopSnapshot snapshot = captureDesktop(true);
        QVERIFY(snapshot.error.isEmpty());
        QCOMPARE(snapshot.cursor, logical);
    }

    void withoutWindowsListsNothing()
    {
        // Puts a window on the desktop that a listing would find, so the empty results below come
        // from the argument and not from an empty desktop.
        showEditor(QRect(200, 150, 400, 300));
        // Showing the editor may have used the desktop already, so the counts start after it.
        m_desktop->resetCallCounts();
        const DesktopSnapshot snapshot = captureDesktop(true);
        QVERIFY(snapshot.error.isEmpty());
        QVERIFY(!snapshot.image.isNull());
        QVERIFY(snapshot.windows.isEmpty());
        QVERIFY(snapshot.identities.isEmpty());
        QVERIFY(snapshot.applications.isEmpty());
        QVERIFY(snapshot.ownWindows.isEmpty());
        // The window queries themselves are left out, not just their results.
        QCOMPARE(m_desktop->callCount(FakeCall::TopLevelWindows), 0);
        QCOMPARE(m_desktop->callCount(FakeCall::WindowAttributes), 0);
    }

    // A window that moved between the two listings is dropped from every
    // part of the snapshot; the rest stays in order.
    void dropsWindowsThatChangedWhileGrabbing()
    {
        showEditor(QRect(200, 150, 400, 300));
        os::FakeWindow moved = test::fakeWindow(0xa1, QRect(700, 100, 300, 200));
        moved.executable = QStringLiteral("/usr/bin/moved");
        os::FakeWindow kept = test::fakeWindow(0xb2, QRect(2000, 100, 300, 200));
        // A pid of its own and a different executable make the surviving entries distinguishable
        // from the dropped ones.
        kept.attributes.pid = 5000;
        kept.executable = QStringLiteral("/usr/bin/kept");
        m_desktop->update([&](os::FakeDesktopState& state) { state.windows << moved << kept; });

        const quint64 editorHandle = m_editor->internalWinId();
        // The grab lies between the two window listings, so a change made here is seen by the
        // second one only. The check for call 1 keeps a further grab from moving the window again.
        m_desktop->setCallHook(FakeCall::GrabPhysicalRect, [&](int call) {
            if (call != 1)
                return;
            m_desktop->updateWindow(0xa1, [](os::FakeWindow& w) {
                // One pixel is enough to count as moved.
                w.attributes.frame->translate(1, 0);
                w.attributes.client->translate(1, 0);
            });
            // The editor's position stays the same; the changed DPI alone has to drop it, from
            // ownWindows too.
            m_desktop->updateWindow(editorHandle, [](os::FakeWindow& w) { w.attributes.dpi = 144; });
        });

        const DesktopSnapshot snapshot = captureDesktop(false);
        QVERIFY2(snapshot.error.isEmpty(), qPrintable(snapshot.error));
        QCOMPARE(listedIds(snapshot), QStringList{"b2"});
        QCOMPARE(snapshot.identities.keys(), QStringList{"b2"});
        QCOMPARE(snapshot.applications, (QMap<QString, QString>{{"b2", "kept"}}));
        QVERIFY(snapshot.ownWindows.isEmpty());
    }

    // The rows choose the call during which the last monitor changes and whether windows are
    // listed.
    void reportsAnArrangementChange_data()
    {
        QTest::addColumn<bool>("withoutWindows");
        QTest::addColumn<int>("duringCall");
        QTest::addColumn<bool>("unplug");
        QTest::addColumn<QString>("error");

        QTest::newRow("moved while grabbing") << false << int(FakeCall::GrabPhysicalRect) << false << kArrangementChanged;
        // Removing a monitor leaves one against Qt's two screens. That is reported as unclear
        // geometry, not as a changed arrangement.
        QTest::newRow("unplugged while grabbing")
            << false << int(FakeCall::GrabPhysicalRect) << true << kGeometryUnavailable;
        // The cursor is read after the window listings, so this row needs the monitors to be
        // compared once more after that point.
        QTest::newRow("moved after the listings") << false << int(FakeCall::CursorPosition) << false << kArrangementChanged;
        QTest::newRow("moved while grabbing, no windows")
            << true << int(FakeCall::GrabPhysicalRect) << false << kArrangementChanged;
    }

    void reportsAnArrangementChange()
    {
        QFETCH(bool, withoutWindows);
        QFETCH(int, duringCall);
        QFETCH(bool, unplug);
        QFETCH(QString, error);
        m_desktop->setCallHook(FakeCall(duringCall), [&](int call) {
            // Changes the desktop once; without this check a second call would remove another
            // monitor in the unplug row.
            if (call != 1)
                return;
            m_desktop->update([&](os::FakeDesktopState& state) {
                if (unplug)
                    state.monitors.removeLast();
                else
                    state.monitors.last().monitor.physical.moveTop(100);
            });
        });
        QCOMPARE(captureDesktop(withoutWindows).error, error);
    }

    void reportsFailures()
    {
        m_desktop->setFailing(FakeCall::GrabPhysicalRect, true);
        QCOMPARE(captureDesktop(false).error, QStringLiteral("Die sichtbaren Bildschirmpixel konnten nicht gelesen werden."));

        // From here on the scripted desktop no longer answers. Both functions must report the
        // missing geometry themselves; the next init() installs a working desktop again.
        os::replaceActiveBackend(std::make_unique<os::UnavailableBackend>(QStringLiteral("x11"), QStringLiteral("-")));
        const DesktopSnapshot snapshot = captureDesktop(false);
        QCOMPARE(snapshot.error, kGeometryUnavailable);
        QVERIFY(snapshot.image.isNull());
        QCOMPARE(listDesktopWindows().error, kGeometryUnavailable);
    }

private:
    // Shows the main editor window at a logical client geometry on the 100 %
    // monitor and scripts its native window to match; returns its id.
    QString showEditor(const QRect& geometry)
    {
        // The member owns the window, so it stays open until cleanup() and its native id remains
        // valid for the hooks.
        m_editor = test::showOwnEditorWindow(*m_desktop, geometry);
        return windowIdText(m_editor->internalWinId());
    }

    std::shared_ptr<os::FakeDesktop> m_desktop;
    std::unique_ptr<QMainWindow> m_editor;
};

// The expected values above depend on this screen layout matching the monitors from twoMonitors().
ORVANTHELIX_TEST_MAIN_WITH_SCREENS(DesktopSnapshotTest, orvanthelix::test::kTwoScreens)
#include "tst_desktop_snapshot.moc"
