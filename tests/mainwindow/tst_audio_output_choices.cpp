// The playback device list of the settings dialog: the system default first,
// the devices in the system's order, and a chosen device that is not there
// kept as an entry that cannot be picked.

#include "support/TestMain.h"

#include "mainwindow/AudioOutputChoices.h"

using namespace orvanthelix;

// The list travels from the data table to QFETCH inside a QVariant, so its type has to be known to
// the meta-type system. The macro has to stand outside any namespace and before the first use in
// addColumn.
Q_DECLARE_METATYPE(QList<AudioOutputDevice>)

class AudioOutputChoicesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsTheDevicesAndKeepsTheChoice_data();
    void listsTheDevicesAndKeepsTheChoice();
};

void AudioOutputChoicesTest::listsTheDevicesAndKeepsTheChoice_data()
{
    QTest::addColumn<QList<AudioOutputDevice>>("devices");
    QTest::addColumn<QByteArray>("selected");
    // Each item as "text=identifier", an unselectable one marked "(off)".
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("current");

    const QList<AudioOutputDevice> two{{"a", QStringLiteral("Lautsprecher")}, {"b", QStringLiteral("Kopfhörer")}};
    QTest::newRow("no devices") << QList<AudioOutputDevice>() << QByteArray() << QStringList{"Systemstandard="} << 0;
    QTest::newRow("system default") << two << QByteArray()
                                    << QStringList{"Systemstandard=", "Lautsprecher=a", "Kopfhörer=b"} << 0;
    QTest::newRow("a listed device") << two << QByteArray("b")
                                     << QStringList{"Systemstandard=", "Lautsprecher=a", "Kopfhörer=b"} << 2;
    // The entry for the missing device comes last: 0 is the system default, 1 and 2 are the listed
    // devices, so the selected index is 3.
    QTest::newRow("an unplugged device")
        << two << QByteArray("usb")
        << QStringList{"Systemstandard=", "Lautsprecher=a", "Kopfhörer=b", "Gewähltes Gerät nicht verfügbar=usb (off)"}
        << 3;
    QTest::newRow("no devices, one chosen") << QList<AudioOutputDevice>() << QByteArray("usb")
                                            << QStringList{"Systemstandard=", "Gewähltes Gerät nicht verfügbar=usb (off)"}
                                            << 1;
    // The system default is itself the entry with an empty identifier, so a device without one
    // could not be told from it.
    QTest::newRow("devices without identifier are left out")
        << QList<AudioOutputDevice>{{"", QStringLiteral("Namenlos")}, {"a", QStringLiteral("Lautsprecher")}}
        << QByteArray() << QStringList{"Systemstandard=", "Lautsprecher=a"} << 0;
    // "A" differs from the listed "a" only in case. It counts as missing, so an entry that cannot
    // be picked is added and selected instead of index 1.
    QTest::newRow("identifiers compare exactly")
        << two << QByteArray("A")
        << QStringList{"Systemstandard=", "Lautsprecher=a", "Kopfhörer=b", "Gewähltes Gerät nicht verfügbar=A (off)"}
        << 3;
    // Both entries stay in the list, and the selection goes to the first match, index 1, behind
    // the system default at 0.
    QTest::newRow("the first of two alike")
        << QList<AudioOutputDevice>{{"a", QStringLiteral("Eins")}, {"a", QStringLiteral("Zwei")}} << QByteArray("a")
        << QStringList{"Systemstandard=", "Eins=a", "Zwei=a"} << 1;
}

void AudioOutputChoicesTest::listsTheDevicesAndKeepsTheChoice()
{
    QFETCH(QList<AudioOutputDevice>, devices);
    QFETCH(QByteArray, selected);
    QFETCH(QStringList, items);
    QFETCH(int, current);
    const AudioOutputChoices choices = audioOutputChoices(devices, selected);
    QStringList actual;
    // Each choice is flattened to one string, such as "Kopfhörer=b", so that a single comparison
    // covers text, identifier, selectability and order.
    for (const AudioOutputChoice& choice : choices.items) {
        actual.append(choice.text + QLatin1Char('=') + QString::fromUtf8(choice.identifier)
                      + (choice.selectable ? QString() : QStringLiteral(" (off)")));
    }
    QCOMPARE(actual, items);
    QCOMPARE(choices.selected, current);
}

ORVANTHELIX_TEST_MAIN(AudioOutputChoicesTest)
#include "tst_audio_output_choices.moc"
