// The gaming environment on a real X server with a window manager: a
// full-screen window of another process becomes the followed game, the save
// key typed by xdotool asks for a clip, and closing the game ends it.

#include "support/TestMain.h"

#include "../os/x11/X11Fixture.h"

#include "platform/os/ActiveBackend.h"
#include "platform/windows/WindowsGamingEnvironment.h"

#include <QScreen>
#include <QSignalSpy>

using namespace orvanthelix;

class WindowsGamingEnvironmentX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void aFullScreenWindowIsFollowedAndItsKeySaves();
};

void WindowsGamingEnvironmentX11Test::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QCOMPARE(os::activeBackend().name(), QStringLiteral("x11"));
    QVERIFY2(os::activeBackend().isAvailable(), qPrintable(os::activeBackend().unavailableReason()));
}

void WindowsGamingEnvironmentX11Test::aFullScreenWindowIsFollowedAndItsKeySaves()
{
    windows::WindowsGamingEnvironment environment;
    QVERIFY(environment.isSupported());
    QSignalSpy armed(&environment, &GamingEnvironment::armed);
    QSignalSpy started(&environment, &GamingEnvironment::gameStarted);
    QSignalSpy save(&environment, &GamingEnvironment::saveRequested);
    QSignalSpy ended(&environment, &GamingEnvironment::gameEnded);
    environment.arm(QStringLiteral("shift+F8"));
    QCOMPARE(armed.size(), 1);
    QCOMPARE(armed.at(0).at(0).toString(), QStringLiteral("Shift+F8"));

    auto game = std::make_unique<test::PatternWindowProcess>();
    QVERIFY(game->start(QRect(100, 100, 400, 300)));
    // A window that does not fill its monitor is no game, so the key is silent.
    QVERIFY(test::runXdotool({QStringLiteral("key"), QStringLiteral("shift+F8")}));
    QTest::qWait(300);
    QCOMPARE(started.size(), 0);
    QCOMPARE(save.size(), 0);

    QVERIFY(game->command(QStringLiteral("fullscreen")));
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, test::kWaitMs);
    const auto found = started.at(0).at(0).value<GamingWindow>();
    QCOMPARE(found.id, windowIdText(game->handle()));
    const QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(found.geometry, QRectF(screen->geometry()));
    QCOMPARE(found.pixelSize, screen->geometry().size() * screen->devicePixelRatio());

    QVERIFY(test::runXdotool({QStringLiteral("key"), QStringLiteral("shift+F8")}));
    QTRY_COMPARE_WITH_TIMEOUT(save.size(), 1, test::kWaitMs);

    // Closed, the game ends within a tick of the watch, and the key is free.
    game.reset();
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, test::kWaitMs);
    QCOMPARE(ended.at(0).at(0).toString(),
        QString::fromUtf8("Das Spiel wurde minimiert, geschlossen oder hat Vollbild verlassen."));
    QVERIFY(test::runXdotool({QStringLiteral("key"), QStringLiteral("shift+F8")}));
    QTest::qWait(200);
    QCOMPARE(save.size(), 1);
}

ORVANTHELIX_TEST_MAIN(WindowsGamingEnvironmentX11Test)
#include "tst_windows_gaming_environment_x11.moc"
