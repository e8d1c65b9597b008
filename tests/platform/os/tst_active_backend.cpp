/*
 * Checks how the platform backend is chosen, created and replaced, and what a backend offers when
 * it cannot work. The first test goes through the process-wide instance, which reads its
 * environment variables on first use; the others call chooseBackendName() or createBackend()
 * directly and leave that instance alone. An unavailable backend is still a complete object: its
 * services exist, answer with empty results and give a reason.
 */
#include "support/TestMain.h"

#include "platform/os/ActiveBackend.h"
#include "platform/os/UnavailableBackend.h"

using namespace orvanthelix;

class ActiveBackendTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs first: the process-wide backend is chosen once, on first use.
    void firstUseFollowsTheEnvironment()
    {
        const QString script = test::writeTemporaryFile(
            QStringLiteral("desktop.json"),
            R"({"monitors": [{"handle": 3, "deviceName": "DP-1", "physical": [0, 0, 640, 480]}]})");
        // Both variables have to be set before the first activeBackend() call below; the choice is
        // not made again afterwards.
        qputenv("ORVANTHELIX_DESKTOP", "fake");
        qputenv("ORVANTHELIX_FAKE_DESKTOP", script.toUtf8());

        os::Backend& backend = os::activeBackend();
        QCOMPARE(backend.name(), QStringLiteral("fake"));
        QVERIFY(backend.isAvailable());
        QCOMPARE(backend.monitors().connectedMonitors().size(), 1);
        QCOMPARE(backend.monitors().connectedMonitors().at(0).deviceName, QStringLiteral("DP-1"));
        QCOMPARE(&os::activeBackend(), &backend);

        // The caller receives ownership of the old backend, and it must be the same object, not a
        // copy. The replacement carries the name x11 so that the switch can be seen by name.
        std::unique_ptr<os::Backend> previous =
            os::replaceActiveBackend(std::make_unique<os::UnavailableBackend>(QStringLiteral("x11"), QStringLiteral("-")));
        QCOMPARE(previous.get(), &backend);
        QCOMPARE(os::activeBackend().name(), QStringLiteral("x11"));
        os::replaceActiveBackend(std::move(previous));
        QCOMPARE(&os::activeBackend(), &backend);
    }

    // The override wins if it names a known backend; otherwise the Qt platform decides. Only xcb
    // leads to x11, while offscreen and wayland get the fake.
    void choosesTheBackend_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("expected");

        QTest::newRow("xcb") << "xcb" << "" << "x11";
        QTest::newRow("offscreen") << "offscreen" << "" << "fake";
        QTest::newRow("wayland") << "wayland" << "" << "fake";
        QTest::newRow("fake forced on xcb") << "xcb" << "fake" << "fake";
        QTest::newRow("x11 forced offscreen") << "offscreen" << "x11" << "x11";
        // Surrounding spaces and letter case in the override do not matter.
        QTest::newRow("spelt loosely") << "xcb" << " Fake " << "fake";
        // An unknown name falls back to the platform's choice, here xcb and therefore x11.
        QTest::newRow("unknown override ignored") << "xcb" << "win32" << "x11";
    }

    void choosesTheBackend()
    {
        QFETCH(QString, platform);
        QFETCH(QString, override);
        QFETCH(QString, expected);
        // Only the unknown name warns. ignoreMessage() also makes the test fail if the warning
        // does not come.
        if (override == QLatin1String("win32"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ignoring ORVANTHELIX_DESKTOP")));
        QCOMPARE(os::chooseBackendName(platform, override), expected);
    }

    // An X server that cannot be reached leaves a backend that says why and
    // offers nothing.
    void x11WithoutServerSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("display");
        QTest::newRow("no display") << QByteArray();
        QTest::newRow("no server") << QByteArray(":4711");
    }

    void x11WithoutServerSaysWhy()
    {
        QFETCH(QByteArray, display);
        // DISPLAY matters only while the backend is being created. It is put back before the first
        // check, since a failing check would leave the function and pass the changed value on.
        const QByteArray previous = qgetenv("DISPLAY");
        qputenv("DISPLAY", display);
        const std::unique_ptr<os::Backend> backend = os::createBackend(QStringLiteral("x11"), {});
        qputenv("DISPLAY", previous);
        QCOMPARE(backend->name(), QStringLiteral("x11"));
        // Creation does not return null on failure. Each service below can still be called and has
        // to answer with an empty, null or false result.
        QVERIFY(!backend->isAvailable());
        QVERIFY(!backend->unavailableReason().isEmpty());
        QVERIFY(backend->monitors().connectedMonitors().isEmpty());
        QVERIFY(backend->monitors().display().isEmpty());
        QVERIFY(backend->windows().topLevelWindows().isEmpty());
        QVERIFY(backend->pixels().grabPhysicalRect(QRect(0, 0, 1, 1)).isNull());
        QVERIFY(!backend->cursor().cursorPosition());
        QVERIFY(!backend->surfaces().makeClickThrough(1));
        QVERIFY(!backend->windowFrames().isSupported());
        QVERIFY(!backend->windowFrames().openStream(1, false));
        const os::AccessibilitySessionOpening opening = backend->accessibility().openSession(1000);
        QVERIFY(!opening.session);
        // The session's failure text has to carry the backend's own reason, so that a caller who
        // only sees the opening still learns the cause.
        QVERIFY2(opening.failure.contains(backend->unavailableReason()), qPrintable(opening.failure));
    }

    void fakeWithoutScriptShowsTheQtScreens()
    {
        const std::unique_ptr<os::Backend> backend = os::createBackend(QStringLiteral("fake"), {});
        QVERIFY(backend->isAvailable());
        const QList<os::Monitor> monitors = backend->monitors().connectedMonitors();
        // Without a script the fake mirrors Qt's screens, with the primary one first.
        QCOMPARE(monitors.size(), QGuiApplication::screens().size());
        QCOMPARE(monitors.at(0).screenName, QGuiApplication::primaryScreen()->name());
        // Its accessibility is the scripted one: a desktop without trees.
        const os::AccessibilitySessionOpening opening = backend->accessibility().openSession(1000);
        QVERIFY(opening.session);
        QVERIFY(opening.session->windowElement(1, 1000).isNull());
    }

    void brokenScriptMakesTheFakeUnavailable()
    {
        // Valid JSON of the wrong shape: windows has to be a list. The backend keeps its name, and
        // its reason contains the script's path so that the broken script can be found.
        const QString script = test::writeTemporaryFile(QStringLiteral("broken.json"), R"({"windows": 3})");
        const std::unique_ptr<os::Backend> backend = os::createBackend(QStringLiteral("fake"), script);
        QCOMPARE(backend->name(), QStringLiteral("fake"));
        QVERIFY(!backend->isAvailable());
        QVERIFY2(backend->unavailableReason().contains(script), qPrintable(backend->unavailableReason()));
        QVERIFY(backend->monitors().connectedMonitors().isEmpty());
    }
};

ORVANTHELIX_TEST_MAIN(ActiveBackendTest)
#include "tst_active_backend.moc"
