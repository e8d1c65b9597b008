// The regions of an element snapshot and the names they are given: which
// elements become regions, the web page and browser content of a browser,
// the snapshots refused as malformed, and runtime ids from object paths.

#include "support/TestMain.h"

#include "RegionText.h"

#include "worker/AccessibleRegions.h"
#include "worker/ElementTreeWalk.h"

using namespace orvanthelix;
using windows::AccessibleControlType;
using windows::WalkedElement;
using Type = AccessibleControlType;

Q_DECLARE_METATYPE(QList<orvanthelix::windows::WalkedElement>)
Q_DECLARE_METATYPE(orvanthelix::WindowIdentity)

namespace {

// The frame reaches 10 px beyond the client area left, right and below and 30 px above it, so a
// test can tell which of the two a rule measures against.
const QRect kFrame(90, 70, 620, 440);
const QRect kClient(100, 100, 600, 400);
const WindowIdentity kWindow{0xa1, 4242, 7, 96, kFrame, kClient};

// Elements are named "e<index>" and placed after their parent.
WalkedElement element(const QRect& bounds, Type type = Type::Other, int parent = 0, bool onScreen = true)
{
    // The runtime id stays empty until snapshot() fills it. Parent 0 is the window's own element,
    // which snapshot() puts in front.
    return {QString(), bounds, type, parent, onScreen};
}

// Below the window's own element, which lies on the client area unless
// told otherwise.
QList<WalkedElement> snapshot(QList<WalkedElement> elements, const QRect& window = kClient)
{
    // Moves each given element up by one: the first one passed in ends at index 1. Parent indexes
    // in the tests already count this way, while edits to a list before this call use the lower
    // index.
    elements.prepend(element(window, Type::Other, -1));
    // Numbered after the prepend, so "e0" is the window's own element and the ids match the final
    // indexes.
    for (int i = 0; i < elements.size(); ++i)
        elements[i].runtimeId = QStringLiteral("e%1").arg(i);
    return elements;
}

// A browser's address tool bar across the client area's top, with its field.
QList<WalkedElement> addressToolBar(int index)
{
    // The index is the one the tool bar will have in the finished snapshot, since the field names
    // it as its parent.
    return {element(QRect(100, 100, 600, 32), Type::ToolBar), element(QRect(110, 104, 300, 24), Type::Edit, index)};
}

const QRect kPage(100, 132, 600, 368); // below the tool bar, down to the client area's bottom

} // namespace

class AccessibleRegionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void regions_data();
    void regions();
    void refusedSnapshots_data();
    void refusedSnapshots();
    void atMost256ElementRegions();
    void regionIdsNameTheWindowAndTheElement();
    void runtimeIds_data();
    void runtimeIds();
    void hashedRuntimeIdsAreStableAndApart();
};

void AccessibleRegionsTest::regions_data()
{
    QTest::addColumn<QList<WalkedElement>>("elements");
    QTest::addColumn<bool>("descendants");
    QTest::addColumn<bool>("browser");
    QTest::addColumn<QStringList>("regions");

    const QRect button(120, 150, 100, 20);
    QTest::newRow("one element") << snapshot({element(button)}) << true << false
                                 << QStringList{"element 120,150 100x20"};
    QTest::newRow("elements not asked for") << snapshot({element(button)}) << false << false << QStringList();
    // The text shows one region for the two elements; equal rectangles are not listed twice.
    QTest::newRow("two equal rectangles: the first counts")
        << snapshot({element(button), element(button)}) << true << false << QStringList{"element 120,150 100x20"};
    // The window's own element takes the frame's size as well. On the usual client area its child
    // would be clipped to 600x400 and the row would not test a frame-sized element.
    QTest::newRow("as large as the frame") << snapshot({element(kFrame)}, kFrame) << true << false << QStringList();
    QTest::newRow("8 x 8") << snapshot({element(QRect(120, 150, 8, 8))}) << true << false
                           << QStringList{"element 120,150 8x8"};
    // The element spans 493 to 513 and the client area ends at 500, which leaves 7 px, below the 8
    // px that the row before accepts. The size limit thus applies to the clipped rectangle.
    QTest::newRow("7 px high after clipping")
        << snapshot({element(QRect(120, 493, 50, 20))}) << true << false << QStringList();
    // The parent ends at x 300 and y 340, so the child starting at 250,300 keeps 50x40 of its
    // 100x100.
    QTest::newRow("clipped to its parent")
        << snapshot({element(QRect(100, 140, 200, 200)), element(QRect(250, 300, 100, 100), Type::Other, 1)}) << true
        << false << QStringList{"element 100,140 200x200", "element 250,300 50x40"};
    // The child is marked as on screen itself and still gives no region, because its parent is
    // not.
    QTest::newRow("off screen, with its children")
        << snapshot({element(QRect(100, 140, 200, 200), Type::Other, 0, false),
                     element(QRect(120, 150, 50, 50), Type::Other, 1)})
        << true << false << QStringList();
    QTest::newRow("text") << snapshot({element(button, Type::Text)}) << true << false << QStringList();
    // An element without bounds does not clip its children to nothing; they are clipped by the
    // next one up. Here that is the client area, ending at 700,500, which leaves 50x50.
    QTest::newRow("without bounds, its children clipped by its parent")
        << snapshot({element(QRect()), element(QRect(650, 450, 100, 100), Type::Other, 1)}) << true << false
        << QStringList{"element 650,450 50x50"};

    // Browsers.
    QList<WalkedElement> browser = addressToolBar(1);
    browser.append(element(kPage, Type::Document));
    // In the finished snapshot the bar is 1, its field 2 and the document 3, hence the parent
    // index 3.
    browser.append(element(button, Type::Hyperlink, 3));
    // The browser region joins the bar's 32 px and the page's 368 px to the full 600x400. Both
    // come even when elements are not asked for.
    QTest::newRow("browser without descendants")
        << snapshot(browser) << false << true << QStringList{"web 100,132 600x368", "browser 100,100 600x400"};
    // Element regions come first, then page, then browser. The document appears as the web region
    // and not as an element as well.
    QTest::newRow("browser with descendants")
        << snapshot(browser) << true << true
        << QStringList{"element 100,100 600x32", "element 110,104 300x24", "element 120,150 100x20",
                       "web 100,132 600x368", "browser 100,100 600x400"};
    QTest::newRow("not a browser") << snapshot(browser) << false << false << QStringList();

    // A tab in the bar costs the browser region but leaves the page, unlike the faults in
    // refusedSnapshots_data, which cost the whole list.
    QList<WalkedElement> withTabs = browser;
    withTabs.append(element(QRect(420, 104, 200, 24), Type::Tab, 1));
    QTest::newRow("tab strip in the address tool bar")
        << snapshot(withTabs) << false << true << QStringList{"web 100,132 600x368"};
    // Each bar spans the full width and has its own field, one an edit and one a combo box, and
    // together they fill the 32 px above the page. With two candidates no browser region is given.
    QList<WalkedElement> twoBars{element(QRect(100, 100, 600, 16), Type::ToolBar),
                                 element(QRect(110, 102, 300, 12), Type::Edit, 1),
                                 element(QRect(100, 116, 600, 16), Type::ToolBar),
                                 element(QRect(110, 118, 300, 12), Type::ComboBox, 3),
                                 element(kPage, Type::Document)};
    QTest::newRow("two address tool bars") << snapshot(twoBars) << false << true << QStringList{"web 100,132 600x368"};
    QList<WalkedElement> narrowBar = browser;
    // Index 0 is the bar here, because snapshot() has not yet put the window's element in front.
    // It ends at 699 instead of 700, so a single pixel is enough to lose the browser region.
    narrowBar[0].bounds = QRect(100, 100, 599, 32);
    QTest::newRow("tool bar short of the client area's right edge")
        << snapshot(narrowBar) << false << true << QStringList{"web 100,132 600x368"};
    QList<WalkedElement> shortPage = browser;
    // 132 + 367 is 499, one pixel short of the client area's end. The page is still reported, with
    // its real height.
    shortPage[2].bounds = QRect(100, 132, 600, 367);
    QTest::newRow("page short of the client area's bottom")
        << snapshot(shortPage) << false << true << QStringList{"web 100,132 600x367"};

    // Neither document contains the other, so there is no single page to name and no web region
    // comes out.
    QTest::newRow("two documents side by side")
        << snapshot({element(QRect(100, 132, 300, 368), Type::Document), element(QRect(400, 132, 300, 368), Type::Document)})
        << false << true << QStringList();
    // The outer document counts as the page; the inner one does not make it ambiguous.
    QTest::newRow("a document inside a document")
        << snapshot({element(kPage, Type::Document), element(QRect(120, 150, 300, 200), Type::Document, 1)}) << false
        << true << QStringList{"web 100,132 600x368"};
    // With elements asked for, the group would give a region of the same rectangle. The web region
    // takes its place, so the rectangle is listed once.
    QTest::newRow("a document equal to an element region")
        << snapshot({element(kPage, Type::Group), element(kPage, Type::Document, 1)}) << true << true
        << QStringList{"web 100,132 600x368"};
    QTest::newRow("a document 7 px high")
        << snapshot({element(QRect(100, 132, 600, 7), Type::Document)}) << false << true << QStringList();
    QTest::newRow("a hidden document") << snapshot({element(kPage, Type::Document, 0, false)}) << false << true
                                       << QStringList();
}

void AccessibleRegionsTest::regions()
{
    QFETCH(QList<WalkedElement>, elements);
    QFETCH(bool, descendants);
    QFETCH(bool, browser);
    QFETCH(QStringList, regions);
    QCOMPARE(test::regionTexts(windows::buildAccessibleRegions(kWindow, elements, descendants, browser)), regions);
}

void AccessibleRegionsTest::refusedSnapshots_data()
{
    QTest::addColumn<QList<WalkedElement>>("elements");
    QTest::addColumn<WindowIdentity>("identity");
    // Marks rows where dropping the last element alone has to turn the refusal into an answer,
    // which shows that the fault lies in that element and, for the two size rows, where the limit
    // is.
    QTest::addColumn<bool>("lastIsAtFault"); // without it, the snapshot gives regions

    const QList<WalkedElement> good = snapshot({element(QRect(120, 150, 100, 20))});
    QTest::newRow("nothing") << QList<WalkedElement>() << kWindow << false;
    // Differs from kWindow in the fourth number alone, 20 instead of 96. The elements are good, so
    // the empty list is due to the identity.
    QTest::newRow("identity not valid") << good << WindowIdentity{0xa1, 4242, 7, 20, kFrame, kClient} << false;
    QList<WalkedElement> repeated = good;
    repeated.append(element(QRect(300, 150, 100, 20)));
    // The added element has a rectangle of its own; just its id, taken from the window's element,
    // is at fault.
    repeated.last().runtimeId = repeated.first().runtimeId;
    QTest::newRow("repeated id") << repeated << kWindow << true;
    QList<WalkedElement> unnamed = good;
    unnamed[1].runtimeId.clear();
    QTest::newRow("empty id") << unnamed << kWindow << false;
    QList<WalkedElement> longId = good;
    longId[1].runtimeId = QString(1025, QLatin1Char('1'));
    QTest::newRow("id of 1025 characters") << longId << kWindow << false;
    QList<WalkedElement> forward = good;
    // A parent has to stand before its child in the list. Element 1 naming itself is the smallest
    // breach of that order.
    forward[1].parentIndex = 1;
    QTest::newRow("its own parent") << forward << kWindow << false;
    QList<WalkedElement> rootless = good;
    rootless[0].parentIndex = 0;
    QTest::newRow("a root with a parent") << rootless << kWindow << false;
    QList<WalkedElement> orphan = good;
    orphan[1].parentIndex = -1;
    QTest::newRow("a second root") << orphan << kWindow << false;

    QList<WalkedElement> deep{element(kClient, Type::Other, -1)};
    // Each element hangs below the one before, so the last sits 19 levels under the window.
    // Without it the chain has 18 levels and is accepted. The rectangles are equal, yet one region
    // remains, which is enough for the check.
    for (int depth = 1; depth <= 19; ++depth)
        deep.append(element(QRect(120, 150, 100, 20), Type::Other, depth - 1));
    for (int i = 0; i < deep.size(); ++i)
        deep[i].runtimeId = QString::number(i);
    QTest::newRow("19 levels deep") << deep << kWindow << true;

    QList<WalkedElement> many{element(kClient, Type::Other, -1)};
    // The count includes the window's own element, so without the last one the snapshot has
    // exactly 512.
    while (many.size() < 513)
        many.append(element(QRect(120, 150, 100, 20)));
    for (int i = 0; i < many.size(); ++i)
        many[i].runtimeId = QString::number(i);
    QTest::newRow("513 elements") << many << kWindow << true;
}

void AccessibleRegionsTest::refusedSnapshots()
{
    QFETCH(QList<WalkedElement>, elements);
    QFETCH(WindowIdentity, identity);
    QFETCH(bool, lastIsAtFault);
    // Elements and browser regions are both asked for, so an empty list cannot come from the
    // request.
    QVERIFY(windows::buildAccessibleRegions(identity, elements, true, true).isEmpty());
    if (lastIsAtFault)
        QVERIFY(!windows::buildAccessibleRegions(identity, elements.mid(0, elements.size() - 1), true, true).isEmpty());
}

void AccessibleRegionsTest::atMost256ElementRegions()
{
    QList<WalkedElement> elements;
    // A grid of 20 columns and 15 rows inside the client area. The 10 px squares lie 20 px apart,
    // so none is dropped as a duplicate, as clipped or as too small.
    for (int i = 0; i < 300; ++i)
        elements.append(element(QRect(110 + i % 20 * 20, 110 + i / 20 * 20, 10, 10)));
    elements.append(element(kPage, Type::Document));
    const QList<AccessibleRegion> regions = windows::buildAccessibleRegions(kWindow, snapshot(elements), true, true);
    // 256 elements and the page, which is not counted against the limit. There is no tool bar,
    // hence no browser region.
    QCOMPARE(regions.size(), 257);
    QCOMPARE(regions.last().kind, int(AccessibleRegionKind::WebPage));
    // Element 255 is in column 15 and row 12, so at 410,350. Finding it there shows that the first
    // 256 are kept, in snapshot order.
    QCOMPARE(regions.at(255).bounds, QRect(110 + 255 % 20 * 20, 110 + 255 / 20 * 20, 10, 10));
}

void AccessibleRegionsTest::regionIdsNameTheWindowAndTheElement()
{
    const WindowIdentity identity{0x1a2b, 4242, 7, 144, kFrame, kClient};
    // The handle is written in hexadecimal without a prefix, the other numbers in decimal.
    QCOMPARE(windows::regionIdPrefix(identity), QStringLiteral("1a2b:4242:7:144:"));

    QList<WalkedElement> browser = addressToolBar(1);
    browser.append(element(kPage, Type::Document));
    QStringList ids;
    for (const AccessibleRegion& region : windows::buildAccessibleRegions(identity, snapshot(browser), true, true))
        ids.append(region.id);
    // The browser region is made from two elements, so its id names both, the bar e1 and the page
    // e3. The words "web" and "browser" keep these ids apart from those of plain elements.
    QCOMPARE(ids, (QStringList{"1a2b:4242:7:144:e1", "1a2b:4242:7:144:e2", "1a2b:4242:7:144:web:e3",
                               "1a2b:4242:7:144:browser:e1:e3"}));
}

void AccessibleRegionsTest::runtimeIds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("id");
    QTest::newRow("small number") << "/org/a11y/atspi/accessible/17" << "17";
    // 2147483693 less 4294967296 is -2147483603: the same 32 bits read as signed.
    QTest::newRow("Qt's numbers above 2^31 as signed ints") << "/org/a11y/atspi/accessible/2147483693"
                                                              << "-2147483603";
    QTest::newRow("largest 32-bit number") << "/org/a11y/atspi/accessible/4294967295" << "-1";
    // The id stays empty, and buildAccessibleRegions refuses a snapshot that holds an empty one.
    QTest::newRow("no path") << "" << "";
    // FNV-1a of "a", a published test value.
    QTest::newRow("a name, hashed") << "a" << QString::number(qint32(0xe40c292cu));
}

void AccessibleRegionsTest::runtimeIds()
{
    QFETCH(QString, path);
    QFETCH(QString, id);
    QCOMPARE(windows::runtimeIdString({QStringLiteral(":1.42"), path}), id);
}

void AccessibleRegionsTest::hashedRuntimeIdsAreStableAndApart()
{
    const auto id = [](const char* path) {
        return windows::runtimeIdString({QStringLiteral(":1.42"), QString::fromLatin1(path)});
    };
    // Near misses of a 32-bit number: a word, a value one too large, digits with a letter behind
    // them and a negative number.
    const QStringList paths{"/org/a11y/atspi/accessible/root", "/org/a11y/atspi/accessible/4294967296",
                            "/org/a11y/atspi/accessible/12a", "/org/a11y/atspi/accessible/-5"};
    QSet<QString> ids;
    for (const QString& path : paths) {
        const QString hashed = id(path.toLatin1().constData());
        bool isInt = false;
        hashed.toInt(&isInt);
        // A hashed id has to fit a signed 32-bit integer, as the ids taken from numbers do.
        QVERIFY2(isInt, qPrintable(path));
        QCOMPARE(id(path.toLatin1().constData()), hashed);
        ids.insert(hashed);
    }
    // The set drops repeats, so an equal size means that no two of these paths share an id.
    QCOMPARE(ids.size(), paths.size());
    QVERIFY(!ids.contains(QStringLiteral("0"))); // 4294967296 is not taken modulo 2^32
}

ORVANTHELIX_TEST_MAIN(AccessibleRegionsTest)
#include "tst_accessible_regions.moc"
