// The names the X11 backend derives without a server.

#include "support/TestMain.h"

#include "platform/os/x11/ProcessImage.h"
#include "platform/os/x11/X11Monitors.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace orvanthelix;

// The expected values are plain text, so apart from the look at its own process the cases depend
// on nothing in the session.
class X11NamesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void executableNames_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/usr/bin/gimp" << "gimp";
        QTest::newRow("dots kept") << "/usr/bin/python3.11" << "python3.11";
        // Just the ending ".exe" goes, and the dot inside the name stays. Cutting at the last dot
        // in general would turn python3.11 in the row above into python3.
        QTest::newRow("exe dropped") << "/opt/wine/editor.main.exe" << "editor.main";
        // Linux adds " (deleted)" to the link target in /proc once the running file was unlinked,
        // as a package upgrade does.
        QTest::newRow("replaced while running") << "/usr/bin/gimp (deleted)" << "gimp";
        QTest::newRow("firefox-esr") << "/usr/lib/firefox-esr/firefox-esr" << "firefox";
        QTest::newRow("firefox-bin") << "/usr/lib/firefox/firefox-bin" << "firefox";
        QTest::newRow("chromium-browser") << "/usr/lib/chromium/chromium-browser" << "chromium";
        // An alias has to match the whole name; a mere prefix is not enough.
        QTest::newRow("not a browser alias") << "/usr/bin/firefox-esr-helper" << "firefox-esr-helper";
    }

    void executableNames()
    {
        QFETCH(QString, image);
        QFETCH(QString, expected);
        QCOMPARE(os::x11::executableBaseNameOf(image), expected);
    }

    void ownProcessImage()
    {
        QCOMPARE(os::x11::processImageBaseName(quint32(QCoreApplication::applicationPid())),
                 QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        // Process 0 has no image to look up, and the answer is an empty name.
        QVERIFY(os::x11::processImageBaseName(0).isEmpty());
    }

    void rootScreenNames_data()
    {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number only") << QByteArray(":99") << 0 << ":99.0";
        QTest::newRow("with screen") << QByteArray(":99.1") << 1 << ":99.1";
        QTest::newRow("host") << QByteArray("localhost:10.0") << 0 << "localhost:10.0";
        // The dot before the colon belongs to the host. Only one after the colon marks a screen,
        // so ".0" is still added here, while ":99.1" above stays as it is.
        QTest::newRow("dotted host") << QByteArray("box.example:2") << 0 << "box.example:2.0";
    }

    void rootScreenNames()
    {
        QFETCH(QByteArray, display);
        QFETCH(int, screen);
        QFETCH(QString, expected);
        QCOMPARE(os::x11::X11Monitors::rootScreenName(display, screen), expected);
    }
};

ORVANTHELIX_TEST_MAIN(X11NamesTest)
#include "tst_x11_names.moc"
