/*
 * Runs the string checks for D-Bus addresses, bus names and object paths against tables of good
 * and bad input. Each slot ending in _data fills a table, and Qt Test then calls the slot of the
 * same name once per row, which fetches the columns by name. The functions are called on plain
 * text, so the cases need no running bus.
 */
#include "support/TestMain.h"

#include "platform/os/atspi/PrivateBusConnection.h"

using namespace orvanthelix;

class PrivateBusConnectionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The accessibility bus's address comes from another program on the
    // session bus; only a local socket may be connected to.
    void acceptsOnlyLocalSocketAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("socket path") << "unix:path=/run/user/1000/at-spi/bus_0,guid=0123abcd" << true;
        QTest::newRow("abstract socket") << "unix:abstract=/tmp/dbus-XYZ,guid=0123abcd" << true;
        // Semicolons separate alternatives that a D-Bus client may try in turn, so every entry has
        // to be a local socket. Here both are; two rows down the second entry starts a program,
        // and the good first one must not save it.
        QTest::newRow("two sockets") << "unix:path=/a;unix:path=/b" << true;
        QTest::newRow("runs a program") << "unixexec:path=/bin/sh,argv1=-c" << false;
        QTest::newRow("socket, then a program") << "unix:path=/a;unixexec:path=/bin/sh" << false;
        QTest::newRow("autolaunch") << "autolaunch:" << false;
        QTest::newRow("network") << "tcp:host=192.0.2.1,port=4711" << false;
        QTest::newRow("line feed") << "unix:path=/a\nunixexec:path=/bin/sh" << false;
        QTest::newRow("empty") << "" << false;
        // The first 11 characters alone would be a fine socket path; the text is refused for its
        // length of 5011.
        QTest::newRow("overlong") << "unix:path=/" + QString(5000, QLatin1Char('a')) << false;
    }

    void acceptsOnlyLocalSocketAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        QCOMPARE(os::atspi::isAcceptableBusAddress(address), accepted);
    }

    void checksNamesAndPaths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("busName");
        QTest::addColumn<bool>("objectPath");

        QTest::newRow("unique name") << ":1.42" << true << false;
        QTest::newRow("well-known name") << "org.a11y.atspi.Registry" << true << false;
        QTest::newRow("name of one part") << "registry" << false << false;
        // Only unique names, those with a leading colon, may have parts that start with a digit:
        // ":1.42" passes above, this one does not.
        QTest::newRow("part starting with a digit") << "org.1a11y" << false << false;
        QTest::newRow("object path") << "/org/a11y/atspi/accessible/2147483693" << false << true;
        // The root is the one path that may end in a slash.
        QTest::newRow("root path") << "/" << false << true;
        QTest::newRow("path with an empty part") << "/org//a11y" << false << false;
        QTest::newRow("path ending in a slash") << "/org/a11y/" << false << false;
        QTest::newRow("path with a dot") << "/org/a11y.atspi" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }

    void checksNamesAndPaths()
    {
        QFETCH(QString, name);
        QFETCH(bool, busName);
        QFETCH(bool, objectPath);
        QCOMPARE(os::atspi::isValidBusName(name), busName);
        QCOMPARE(os::atspi::isValidObjectPath(name), objectPath);
    }
};

ORVANTHELIX_TEST_MAIN(PrivateBusConnectionTest)
#include "tst_private_bus_connection.moc"
