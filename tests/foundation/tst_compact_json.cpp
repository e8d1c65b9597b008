/*
 * Checks that JSON objects are written compactly with sorted keys, that each record written to a
 * device ends in one newline, and that a device which takes nothing is reported as a failure.
 */
#include "support/TestMain.h"

#include "foundation/CompactJson.h"

#include <QBuffer>
#include <QJsonArray>

using namespace orvanthelix;

class CompactJsonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keysInAlphabeticalOrderWithoutSpaces()
    {
        // The keys are listed out of order, so the sorted result cannot come from the order of
        // insertion.
        const QJsonObject object{{"source", "geometryChanged"}, {"actual", QJsonArray{0, 0, 10, 20}}, {"event", "e"}};
        QCOMPARE(compactJson(object), QByteArray(R"({"actual":[0,0,10,20],"event":"e","source":"geometryChanged"})"));
    }

    void oneLinePerRecord()
    {
        QBuffer device;
        device.open(QIODevice::WriteOnly);
        QVERIFY(writeJsonLine(device, QJsonObject{{"b", 2}, {"a", "x"}}));
        QVERIFY(writeJsonLine(device, QJsonObject{{"c", true}}));
        QCOMPARE(device.data(), QByteArray("{\"a\":\"x\",\"b\":2}\n{\"c\":true}\n"));
    }

    void aRefusingDeviceReportsFailure()
    {
        QBuffer device; // not open
        QVERIFY(!writeJsonLine(device, QJsonObject{{"a", 1}}));
        // Only asks whether the standard devices can be written to; writing would mix with the
        // test's own output.
        QVERIFY(standardErrorDevice().isWritable());
        QVERIFY(standardOutputDevice().isWritable());
    }
};

ORVANTHELIX_TEST_MAIN(CompactJsonTest)
#include "tst_compact_json.moc"
