/*
 * Pins down which window identities count as valid and how they are written to and read from JSON.
 * One good sample is the base: a row usually changes a single field of it, so a failing row points
 * at the rule concerned. The validity rows probe the limits on the struct itself, while the
 * reading rows hand altered JSON to the parser, which must return either a valid identity or a
 * wholly default one.
 */
#include "support/TestMain.h"

#include "capture/identity/WindowIdentity.h"

#include <QJsonDocument>

using namespace orvanthelix;

// QTest stores column values in QVariant, so the type has to be declared as a metatype, and at
// global scope, before addColumn() and QFETCH use it.
Q_DECLARE_METATYPE(orvanthelix::WindowIdentity)

namespace {

// The negative left edge makes sure that coordinates left of the origin survive. The client area
// lies inside the frame, 8 to the right and 31 down: -1920 + 8 = -1912 and 10 + 31 = 41.
WindowIdentity sampleIdentity()
{
    return {0x1a2bULL, 4242, 77, 144, QRect(-1920, 10, 800, 600), QRect(-1912, 41, 784, 561)};
}

// An undefined value stands for a missing key and removes it; other values replace the sample's
// entry and leave the remaining keys valid.
QJsonObject sampleJsonWith(const char* key, const QJsonValue& value)
{
    QJsonObject object = windowIdentityToJson(sampleIdentity());
    if (value.isUndefined())
        object.remove(QLatin1String(key));
    else
        object.insert(QLatin1String(key), value);
    return object;
}

} // namespace

class WindowIdentityJsonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validity_data()
    {
        QTest::addColumn<WindowIdentity>("identity");
        QTest::addColumn<bool>("valid");

        const WindowIdentity good = sampleIdentity();
        QTest::newRow("sample") << good << true;
        QTest::newRow("all zero") << WindowIdentity{} << false;

        // Works on a copy, so changes do not add up from row to row.
        const auto with = [&](auto change) {
            WindowIdentity identity = good;
            change(identity);
            return identity;
        };
        QTest::newRow("no handle") << with([](WindowIdentity& i) { i.handle = 0; }) << false;
        QTest::newRow("no pid") << with([](WindowIdentity& i) { i.pid = 0; }) << false;
        QTest::newRow("no tid") << with([](WindowIdentity& i) { i.tid = 0; }) << false;
        QTest::newRow("dpi 47") << with([](WindowIdentity& i) { i.dpi = 47; }) << false;
        QTest::newRow("dpi 48") << with([](WindowIdentity& i) { i.dpi = 48; }) << true;
        QTest::newRow("dpi 768") << with([](WindowIdentity& i) { i.dpi = 768; }) << true;
        QTest::newRow("dpi 769") << with([](WindowIdentity& i) { i.dpi = 769; }) << false;
        QTest::newRow("negative dpi") << with([](WindowIdentity& i) { i.dpi = -96; }) << false;
        QTest::newRow("empty client") << with([](WindowIdentity& i) { i.client = QRect(5, 5, 0, 10); }) << false;
        QTest::newRow("zero-height frame") << with([](WindowIdentity& i) { i.frame.setHeight(0); }) << false;
        // This frame sits on both limits at once: the greatest width, and 32768 * 2048 = 67108864
        // = 0x4000000 pixels.
        QTest::newRow("frame 32768 wide")
            << with([](WindowIdentity& i) { i.frame = QRect(0, 0, 32768, 2048); }) << true;
        // Only 16 rows high, so its 524304 pixels are far below the area limit and the width alone
        // causes the rejection.
        QTest::newRow("frame 32769 wide")
            << with([](WindowIdentity& i) { i.frame = QRect(0, 0, 32769, 16); }) << false;
        QTest::newRow("frame of 0x4000000 pixels")
            << with([](WindowIdentity& i) { i.frame = QRect(0, 0, 8192, 8192); }) << true;
        QTest::newRow("frame one row above 0x4000000 pixels")
            << with([](WindowIdentity& i) { i.frame = QRect(0, 0, 8192, 8193); }) << false;
    }

    void validity()
    {
        QFETCH(WindowIdentity, identity);
        QFETCH(bool, valid);
        QCOMPARE(isValidWindowIdentity(identity), valid);
    }

    void writesTheSharedForm()
    {
        const QJsonObject json = windowIdentityToJson(sampleIdentity());
        // QJsonObject keeps its keys sorted, which makes the compact text stable enough to compare
        // whole. The handle is lower-case hexadecimal text without a prefix.
        QCOMPARE(QJsonDocument(json).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"client":[-1912,41,784,561],"dpi":144,"frame":[-1920,10,800,600],)"
                            R"("handle":"1a2b","pid":4242,"tid":77})"));
        QCOMPARE(windowIdentityFromJson(json), sampleIdentity());
    }

    void readsOnlyWellFormedIdentities_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<bool>("kept");

        QTest::newRow("upper-case handle") << sampleJsonWith("handle", QStringLiteral("1A2B")) << true;
        QTest::newRow("handle 0") << sampleJsonWith("handle", QStringLiteral("0")) << false;
        QTest::newRow("handle xyz") << sampleJsonWith("handle", QStringLiteral("xyz")) << false;
        // 6699 equals 0x1a2b, the sample's own handle, so this row fails for its JSON type and not
        // for its value.
        QTest::newRow("numeric handle") << sampleJsonWith("handle", 6699) << false;
        QTest::newRow("no pid") << sampleJsonWith("pid", QJsonValue::Undefined) << false;
        QTest::newRow("fractional tid") << sampleJsonWith("tid", 77.5) << false;
        // 4294967296 is 2^32, so keeping the low 32 bits leaves 4242, the sample's pid. That is
        // why this row is kept and still passes the pid comparison.
        QTest::newRow("pid beyond 32 bits") << sampleJsonWith("pid", 4294967296.0 + 4242) << true;
        QTest::newRow("frame zero wide") << sampleJsonWith("frame", QJsonArray{0, 0, 0, 10}) << false;
        QTest::newRow("frame 40000 wide") << sampleJsonWith("frame", QJsonArray{0, 0, 40000, 10}) << false;
        QTest::newRow("frame fractional") << sampleJsonWith("frame", QJsonArray{0.5, 0, 10, 10}) << false;
        QTest::newRow("frame of three") << sampleJsonWith("frame", QJsonArray{0, 0, 10}) << false;
        QTest::newRow("frame at 1000000") << sampleJsonWith("frame", QJsonArray{1000000, 0, 10, 10}) << true;
        QTest::newRow("frame at 1000001") << sampleJsonWith("frame", QJsonArray{1000001, 0, 10, 10}) << false;
        QTest::newRow("client as text") << sampleJsonWith("client", QStringLiteral("[0,0,10,10]")) << false;
    }

    void readsOnlyWellFormedIdentities()
    {
        QFETCH(QJsonObject, json);
        QFETCH(bool, kept);
        const WindowIdentity identity = windowIdentityFromJson(json);
        if (!kept) {
            // A rejected object leaves no partly filled identity behind: fields that were readable
            // are reset too.
            QCOMPARE(identity, WindowIdentity{});
            return;
        }
        QVERIFY(isValidWindowIdentity(identity));
        QCOMPARE(identity.handle, sampleIdentity().handle);
        QCOMPARE(identity.pid, sampleIdentity().pid); // stored in 32 bits
    }
};

ORVANTHELIX_TEST_MAIN(WindowIdentityJsonTest)
#include "tst_window_identity_json.moc"
