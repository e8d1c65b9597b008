/*
 * Runs GeckoScrollSource against a faked desktop: how it finds a page's one scrolling container
 * and the website in the accessibility tree, and how it then reads positions, scrolls and grabs.
 * The source searches the tree while it is constructed, so windows, hooks and failures that
 * concern the search must be in place before that. makeSource() clears the call counts afterwards,
 * so later counts cover just what the test itself asks for. Tests then change the window behind
 * the source's back and check that it notices. Time is the fake desktop's clock, so waits and
 * limits can be checked exactly.
 */
#include "support/TestMain.h"

#include "ScrollWindowFixture.h"
#include "platform/windows/probe/GeckoScrollSource.h"
#include "platform/windows/probe/ScrollProbe.h"

using namespace orvanthelix;
using os::AccessibleRole;
using os::FakeAccessibleNode;
using os::FakeCall;
using test::accessibleNode;
using test::addressField;
using test::geckoDocument;
using test::geckoWindow;
using test::kGeckoContentPath;
using test::kGeckoDocumentPath;
using test::kPageViewport;
using test::kScrollWindow;
using test::nodeAt;
using test::toolBarWith;

// Lets a whole window be a column of the data tables.
Q_DECLARE_METATYPE(orvanthelix::os::FakeWindow)

namespace {

// The document is kPageViewport: 584 x 400 at (100, 100).
const QRect kTallContent(100, 100, 584, 1200); // a range of 800

FakeAccessibleNode element(const QRect& extents, std::vector<FakeAccessibleNode> children = {})
{
    return accessibleNode(AccessibleRole::Section, extents, std::move(children));
}

os::FakeWindow geckoWith(std::vector<FakeAccessibleNode> documentChildren)
{
    return geckoWindow(geckoDocument(std::move(documentChildren)));
}

// The order of the children matters to the tests: the tool bar is child 0 and the document child
// 1, and paths such as {0} and {2} count on it.
os::FakeWindow geckoShowing(std::vector<FakeAccessibleNode> toolBarFields)
{
    return test::scrollWindow({toolBarWith(std::move(toolBarFields)), geckoDocument({element(kTallContent)})},
                              test::kFirefox);
}

// Differs from the plain address field in nothing but its role.
FakeAccessibleNode comboBox(const QString& text)
{
    FakeAccessibleNode field = addressField(text);
    field.role = AccessibleRole::ComboBox;
    return field;
}

// Adds up the calls of every kind, so a zero proves that the desktop was not asked anything at
// all.
int allCalls(const os::FakeDesktop& desktop)
{
    int total = 0;
    for (int call = 0; call < os::kFakeCallKinds; ++call)
        total += desktop.callCount(FakeCall(call));
    return total;
}

} // namespace

class GeckoScrollSourceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void findsTheOneContainer_data();
    void findsTheOneContainer();
    void walkLimits_data();
    void walkLimits();
    void website_data();
    void website();
    void readsTheGeometry_data();
    void readsTheGeometry();
    void settles_data();
    void settles();
    void measuresTheOffsetsChange();
    void grabsOnlyUnmovedContent();

private:
    std::unique_ptr<windows::GeckoScrollSource> makeSource(const os::FakeWindow& window, bool wantWebsite = false);

    std::shared_ptr<os::FakeDesktop> m_desktop;
    std::unique_ptr<os::AccessibilitySession> m_session;
};

// Runs before every data row, so page offsets, clock, hooks and failures do not leak from one row
// into the next.
void GeckoScrollSourceTest::init()
{
    m_desktop = test::installFakeDesktop();
    m_desktop->update([](os::FakeDesktopState& state) {
        state.monitors = {test::fakeMonitor(1, QStringLiteral("M"), QStringLiteral("A"), QRect(0, 0, 1920, 1080))};
    });
    // The session comes from the active backend, so the fake desktop has to be installed first.
    m_session = os::activeBackend().accessibility().openSession(windows::kScrollCallLimitMs).session;
    QVERIFY(m_session);
}

std::unique_ptr<windows::GeckoScrollSource> GeckoScrollSourceTest::makeSource(const os::FakeWindow& window,
                                                                               bool wantWebsite)
{
    // The window has to be there before the source is built, since its constructor does the
    // search. The calls of that search are then cleared from the counts.
    m_desktop->setWindows({window});
    auto source = std::make_unique<windows::GeckoScrollSource>(kScrollWindow, wantWebsite, *m_session);
    m_desktop->resetCallCounts();
    return source;
}

void GeckoScrollSourceTest::findsTheOneContainer_data()
{
    QTest::addColumn<os::FakeWindow>("window");
    QTest::addColumn<QRect>("viewport"); // null: unusable

    // The top is always the document's, 100, so these containers start unscrolled.
    const auto tall = [](int x, int width, int height = 1200) { return element(QRect(x, 100, width, height)); };
    QTest::newRow("one container") << geckoWith({tall(100, 584)}) << kPageViewport;
    // The first child is as wide as the document but not taller, so it does not compete with the
    // container.
    QTest::newRow("a small child beside it") << geckoWith({element(QRect(100, 100, 584, 40)), tall(100, 584)})
                                             << kPageViewport;
    // With two equal candidates there is no telling which one scrolls the page, so neither is
    // taken.
    QTest::newRow("two containers") << geckoWith({tall(100, 584), tall(100, 584)}) << QRect();
    // The document is 400 high: 416 is still too little and 417 is enough.
    QTest::newRow("16 px taller than the document") << geckoWith({tall(100, 584, 416)}) << QRect();
    QTest::newRow("17 px taller") << geckoWith({tall(100, 584, 417)}) << kPageViewport;
    // Half of 584 is 292, which is just accepted; 291 in the next row is not.
    QTest::newRow("half as wide") << geckoWith({tall(100, 292)}) << kPageViewport;
    QTest::newRow("a pixel narrower") << geckoWith({tall(100, 291)}) << QRect();
    // 684 is 100 + 584, the first column to the right of the document. Size alone would do, but
    // nothing of it overlaps.
    QTest::newRow("beside the document") << geckoWith({tall(684, 584)}) << QRect();
    // The document's width is 584: a gap of 1 to 584 / 40 = 14 pixels at
    // its right is its scroll bar's.
    QTest::newRow("document 1 px wider") << geckoWith({tall(100, 583)}) << QRect(100, 100, 583, 400);
    // 570 + 14 = 584, the widest gap still taken for a scroll bar, so the viewport leaves it out.
    QTest::newRow("document 14 px wider") << geckoWith({tall(100, 570)}) << QRect(100, 100, 570, 400);
    // A gap of 15 is too wide for that, and the viewport stays the whole document.
    QTest::newRow("document 15 px wider") << geckoWith({tall(100, 569)}) << kPageViewport;
    // The gap on the right is 1 pixel here as well (101 + 582 = 683), but the content does not
    // start at the document's left edge, so nothing is cut off.
    QTest::newRow("content indented") << geckoWith({tall(101, 582)}) << kPageViewport;

    os::FakeWindow hidden = geckoWith({tall(100, 584)});
    nodeAt(hidden, kGeckoDocumentPath).states = {};
    QTest::newRow("hidden document") << hidden << QRect();
    // The background document comes first and has just the Visible state, so the search has to
    // pass over it and go on to the shown one.
    FakeAccessibleNode backgroundTab = geckoDocument({tall(100, 584)});
    backgroundTab.states = os::AccessibleState::Visible;
    QTest::newRow("a background tab's document besides")
        << test::scrollWindow({toolBarWith({}), backgroundTab, geckoDocument({tall(100, 584)})}, test::kFirefox)
        << kPageViewport;
    // The document lies two levels below the window's children's parent, so looking at direct
    // children would not find it.
    QTest::newRow("document deep in the window")
        << test::scrollWindow({accessibleNode(AccessibleRole::Panel, kPageViewport,
                                              {accessibleNode(AccessibleRole::Filler, kPageViewport,
                                                              {geckoDocument({tall(100, 584)})})})},
                              test::kFirefox)
        << kPageViewport;
    // The element is tall and wide enough, but without a document around it there is nothing to
    // measure it against.
    QTest::newRow("no document") << test::scrollWindow({element(kTallContent)}, test::kFirefox) << QRect();
}

void GeckoScrollSourceTest::findsTheOneContainer()
{
    QFETCH(os::FakeWindow, window);
    QFETCH(QRect, viewport);
    const std::unique_ptr<windows::GeckoScrollSource> source = makeSource(window);
    QCOMPARE(source->viewport(), viewport);

    double percent = -1;
    double viewSize = -1;
    // A source without a viewport must not report a position either.
    QCOMPARE(source->position(percent, viewSize), !viewport.isNull());
    if (viewport.isNull()) {
        QVERIFY(!source->scrollTo(50));
        QCOMPARE(m_desktop->callCount(FakeCall::ScrollToPoint), 0);
        QCOMPARE(allCalls(*m_desktop), 0); // an unusable source asks nothing
    } else {
        QCOMPARE(percent, 0.0);
        // Even the shortest container accepted leaves something to scroll: 100 * 400 / 417 is
        // about 95.9.
        QVERIFY(viewSize > 0 && viewSize < 100);
    }
}

void GeckoScrollSourceTest::walkLimits_data()
{
    QTest::addColumn<int>("elements"); // the tree padded to that many; 0: not padded
    QTest::addColumn<int>("walkMs");   // the clock's time when the container was found
    QTest::addColumn<bool>("interfacesRead");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<QString>("website");

    const QString host = QStringLiteral("example.org");
    // The container is the document's, not queued: 512 elements queue 511.
    // The padding lies in a group after the page, which is found before the
    // queue is full.
    QTest::newRow("511 queued") << 512 << 0 << true << true << host;
    // A walk that hits its limit gives up everything: the website is dropped along with the
    // container, although both came before the padding.
    QTest::newRow("512 queued") << 513 << 0 << true << false << "";
    QTest::newRow("1999 ms") << 0 << 1999 << true << true << host;
    // The limit is exclusive, so 1999 ms pass and 2000 ms do not, and again the website is lost
    // too.
    QTest::newRow("2000 ms") << 0 << 2000 << true << false << "";
    // An element that cannot be asked to scroll is no container.
    QTest::newRow("interfaces unreadable") << 0 << 0 << false << false << host;
}

void GeckoScrollSourceTest::walkLimits()
{
    QFETCH(int, elements);
    QFETCH(int, walkMs);
    QFETCH(bool, interfacesRead);
    QFETCH(bool, usable);
    QFETCH(QString, website);
    os::FakeWindow window = geckoShowing({addressField(QStringLiteral("example.org"))});
    // The new panel becomes child 2, behind the tool bar and the document, and takes all the
    // padding. Placed earlier, it would fill the queue before the page is reached.
    if (elements > 0) {
        window.accessible->children.push_back(accessibleNode(AccessibleRole::Panel, QRect(100, 100, 20, 10)));
        test::padTree(window, elements, {2});
    }
    // Reading the interfaces is the step that confirms a container, so advancing the clock there
    // makes time run out just as it is found. The hook and the failure are set before
    // makeSource(), whose constructor call does the walk.
    m_desktop->setCallHook(FakeCall::ReadAccessibleInterfaces, [&](int) { m_desktop->advanceClock(walkMs); });
    m_desktop->setFailing(FakeCall::ReadAccessibleInterfaces, !interfacesRead);
    const std::unique_ptr<windows::GeckoScrollSource> source = makeSource(window, true);
    QCOMPARE(source->viewport(), usable ? kPageViewport : QRect());
    QCOMPARE(source->website(), website);
}

void GeckoScrollSourceTest::website_data()
{
    QTest::addColumn<os::FakeWindow>("window");
    QTest::addColumn<bool>("wantWebsite");
    QTest::addColumn<QString>("website");

    const QString host = QStringLiteral("example.org");
    QTest::newRow("not asked") << geckoShowing({addressField(host)}) << false << "";
    // Path and query are cut off, and no scheme is needed.
    QTest::newRow("entry in the tool bar") << geckoShowing({addressField(QStringLiteral("example.org/a?b"))}) << true
                                           << host;
    // The scheme goes as well, and the host is turned to lower case.
    QTest::newRow("combo box in the tool bar")
        << geckoShowing({comboBox(QStringLiteral("https://Example.COM/Seite"))}) << true << "example.com";
    QTest::newRow("field in a group of the tool bar")
        << geckoShowing({accessibleNode(AccessibleRole::Panel, QRect(100, 100, 600, 32), {addressField(host)})})
        << true << host;
    // Two fields may agree: after the scheme is removed both name example.org. The next row has
    // two different hosts, and there no answer is given instead of a guess.
    QTest::newRow("the same host twice") << geckoShowing({addressField(host), comboBox(QStringLiteral("http://example.org"))})
                                         << true << host;
    QTest::newRow("two hosts") << geckoShowing({addressField(host), comboBox(QStringLiteral("example.net"))}) << true
                               << "";
    QTest::newRow("a search, not an address") << geckoShowing({addressField(QStringLiteral("wetter morgen"))}) << true
                                              << "";
    // The text is a proper host, so it is the place outside a tool bar that rules it out.
    QTest::newRow("field outside a tool bar")
        << test::scrollWindow({addressField(host), geckoDocument({element(kTallContent)})}, test::kFirefox) << true
        << "";
    // Path {0} is the tool bar. With the Visible state alone it does not count as shown, like the
    // background tab's document above.
    os::FakeWindow hiddenBar = geckoShowing({addressField(host)});
    nodeAt(hiddenBar, {0}).states = os::AccessibleState::Visible;
    QTest::newRow("hidden tool bar") << hiddenBar << true << "";
    // The host does not depend on the page.
    QTest::newRow("without a page document")
        << test::scrollWindow({toolBarWith({addressField(host)})}, test::kFirefox) << true << host;
}

void GeckoScrollSourceTest::website()
{
    QFETCH(os::FakeWindow, window);
    QFETCH(bool, wantWebsite);
    QFETCH(QString, website);
    // Builds the source directly, because makeSource() would clear the count of text readings made
    // during construction, which is what the last check is about.
    m_desktop->setWindows({window});
    windows::GeckoScrollSource source(kScrollWindow, wantWebsite, *m_session);
    QCOMPARE(source.website(), website);
    // When no website is wanted, the fields' text must not be read at all, rather than read and
    // thrown away.
    if (!wantWebsite)
        QCOMPARE(m_desktop->callCount(FakeCall::ReadAccessibleText), 0);
}

// The geometry changes after the source found it.
void GeckoScrollSourceTest::readsTheGeometry_data()
{
    QTest::addColumn<QRect>("document");
    QTest::addColumn<QRect>("content");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("viewSize");

    // Scrolling down moves the content up: an offset of 400 puts its top at 100 - 400 = -300.
    const auto content = [](int offset, int height = 1200, int x = 100, int width = 584) {
        return QRect(x, 100 - offset, width, height);
    };
    const double third = 100.0 * 400 / 1200;
    QTest::newRow("at the top") << kPageViewport << content(0) << true << 0.0 << third;
    // The range is 1200 - 400 = 800, so an offset of 400 is 50 percent.
    QTest::newRow("in the middle") << kPageViewport << content(400) << true << 50.0 << third;
    // Up to 2 pixels beyond either end are tolerated and clamped to 0 or 100 percent; with 3 the
    // reading is invalid.
    QTest::newRow("2 px above the top") << kPageViewport << content(-2) << true << 0.0 << third;
    QTest::newRow("3 px above the top") << kPageViewport << content(-3) << false << 0.0 << 0.0;
    QTest::newRow("2 px below the bottom") << kPageViewport << content(802) << true << 100.0 << third;
    QTest::newRow("3 px below the bottom") << kPageViewport << content(803) << false << 0.0 << 0.0;
    // A new height is accepted and the numbers follow it: 100 * 400 / 1600 = 25.
    QTest::newRow("the page grew") << kPageViewport << content(0, 1600) << true << 0.0 << 25.0;
    // The document, by contrast, may not move or grow by even one pixel, and the content may not
    // change its left edge or width.
    QTest::newRow("document moved") << kPageViewport.translated(0, 1) << content(0) << false << 0.0 << 0.0;
    QTest::newRow("document resized") << kPageViewport.adjusted(0, 0, 0, 1) << content(0) << false << 0.0 << 0.0;
    QTest::newRow("content moved sideways") << kPageViewport << content(0, 1200, 101) << false << 0.0 << 0.0;
    QTest::newRow("content narrower") << kPageViewport << content(0, 1200, 100, 583) << false << 0.0 << 0.0;
    // The range would be 0, which leaves no percentage to compute.
    QTest::newRow("content no taller than the document") << kPageViewport << content(0, 400) << false << 0.0 << 0.0;
}

void GeckoScrollSourceTest::readsTheGeometry()
{
    QFETCH(QRect, document);
    QFETCH(QRect, content);
    QFETCH(bool, valid);
    QFETCH(double, percent);
    QFETCH(double, viewSize);
    // The source first finds the ordinary page. The row's geometry is set afterwards, so it meets
    // a source that already relies on the old one.
    const std::unique_ptr<windows::GeckoScrollSource> source = makeSource(geckoWith({element(kTallContent)}));
    QCOMPARE(source->viewport(), kPageViewport);
    int grabs = 0;
    const QImage picture(kPageViewport.size(), QImage::Format_RGB32);
    source->setGrabFunction([&] {
        ++grabs;
        return picture;
    });
    m_desktop->updateWindow(kScrollWindow, [&](os::FakeWindow& window) {
        nodeAt(window, kGeckoDocumentPath).extents = document;
        nodeAt(window, kGeckoContentPath).extents = content;
    });

    double readPercent = -1;
    double readViewSize = -1;
    QCOMPARE(source->position(readPercent, readViewSize), valid);
    QCOMPARE(source->grab().isNull(), !valid);
    // With invalid geometry the picture function is not even called.
    QCOMPARE(grabs, valid ? 1 : 0);
    if (valid) {
        QCOMPARE(readPercent, percent);
        QCOMPARE(readViewSize, viewSize);
        return;
    }
    // The page must not be asked to scroll when its geometry no longer fits, and without a scroll
    // there is no shift to report.
    QVERIFY(!source->scrollTo(50));
    QCOMPARE(m_desktop->callCount(FakeCall::ScrollToPoint), 0);
    QCOMPARE(source->measuredShift(), 0);
}

// After the request to scroll to 50 % (offset 400 of a page of 1200 rows),
// the page shows offsets this far from the target at the polls in turn (the
// last one ever after).
void GeckoScrollSourceTest::settles_data()
{
    QTest::addColumn<QList<int>>("landings");
    QTest::addColumn<int>("settleReads");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<int>("polls");

    // Two polls are the least: the second has to show the same offset as the first.
    QTest::newRow("on the target") << QList<int>() << 0 << true << 2;
    QTest::newRow("2 px short") << QList<int>{-2} << 0 << true << 2;
    QTest::newRow("2 px past") << QList<int>{2} << 0 << true << 2;
    // The page stands still but 3 pixels off, beyond the tolerance of 2, so polling goes on until
    // it gives up after 20.
    QTest::newRow("3 px short") << QList<int>{-3} << 0 << false << 20;
    QTest::newRow("3 px past") << QList<int>{3} << 0 << false << 20;
    // The polls see 200, 350, 400 and 400: the third reaches the target and the fourth confirms
    // it.
    QTest::newRow("still on the way") << QList<int>{-200, -50, 0} << 0 << true << 4;
    // The offsets alternate between 400 and 401. Both are within the tolerance, but no two polls
    // in a row agree. The 25 entries outlast the 20 polls, so the repeated last entry never comes
    // into play.
    QList<int> restless;
    for (int poll = 0; poll < 25; ++poll)
        restless.append(poll % 2);
    QTest::newRow("never still") << restless << 0 << false << 20;
    // The page itself takes two reads to move.
    QTest::newRow("a slow page") << QList<int>() << 2 << true << 4;
}

void GeckoScrollSourceTest::settles()
{
    QFETCH(QList<int>, landings);
    QFETCH(int, settleReads);
    QFETCH(bool, settled);
    QFETCH(int, polls);
    os::FakeWindow window = test::geckoPageWindow(test::pageImage(1200));
    window.scrollPage->settleReads = settleReads;
    const std::unique_ptr<windows::GeckoScrollSource> source = makeSource(window);
    QCOMPARE(source->viewport(), kPageViewport);

    // Every reading reads the document (call 2n + 1) and then the content
    // (2n + 2); the first one is before the request.
    m_desktop->setCallHook(FakeCall::ReadAccessibleExtents, [&](int n) {
        // Calls 1 and 2 give poll 0, the reading before the request, and calls 3 and 4 give poll
        // 1. The page is moved at the odd call, so the content read right after it already shows
        // the new offset.
        const int poll = (n - 1) / 2;
        if (poll < 1 || landings.isEmpty() || n % 2 == 0)
            return;
        // Poll 1 takes the first entry, and polls beyond the list keep the last. In "still on the
        // way", call 7 is poll 3 and lands on 400 + 0.
        const int landing = 400 + landings.at(std::min<qsizetype>(poll - 1, landings.size() - 1));
        m_desktop->updateWindow(kScrollWindow, [&](os::FakeWindow& changed) { changed.scrollPage->scrollTo(landing); });
    });
    const qint64 startNs = m_desktop->monotonicNs();
    QCOMPARE(source->scrollTo(50), settled);
    // The request is sent once; the polls just watch and do not repeat it.
    QCOMPARE(m_desktop->callCount(FakeCall::ScrollToPoint), 1);
    QCOMPARE(m_desktop->callCount(FakeCall::SleepUntil), polls);
    // Each poll waits 100 ms on the fake clock, so giving up takes 20 * 100 ms = 2 s, and nothing
    // else may use up time.
    QCOMPARE(m_desktop->monotonicNs() - startNs, qint64(polls) * 100'000'000);
    // Left alone, the page went where the point asked for brought it: the
    // target row at the document's top.
    if (landings.isEmpty())
        QCOMPARE(m_desktop->window(kScrollWindow)->scrollPage->offset, 400);
}

void GeckoScrollSourceTest::measuresTheOffsetsChange()
{
    const std::unique_ptr<windows::GeckoScrollSource> source =
        makeSource(test::geckoPageWindow(test::pageImage(1200)));
    QCOMPARE(source->measuredShift(), 0);
    QVERIFY(source->scrollTo(25));
    // 25 percent of the range of 800 is offset 200. Each scroll replaces the shift instead of
    // adding to it: going on to 600 gives 400, and back to 0 gives -600, negative for upwards.
    QCOMPARE(source->measuredShift(), 200);
    QVERIFY(source->scrollTo(75));
    QCOMPARE(source->measuredShift(), 400);
    double percent = -1;
    double viewSize = -1;
    QVERIFY(source->position(percent, viewSize));
    QCOMPARE(percent, 75.0);
    QCOMPARE(viewSize, 100.0 * 400 / 1200);
    QVERIFY(source->scrollTo(0));
    QCOMPARE(source->measuredShift(), -600);
}

void GeckoScrollSourceTest::grabsOnlyUnmovedContent()
{
    const std::unique_ptr<windows::GeckoScrollSource> source =
        makeSource(test::geckoPageWindow(test::pageImage(1200)));
    QVERIFY(source->grab().isNull());
    QCOMPARE(allCalls(*m_desktop), 0); // without a grab function nothing is asked

    QImage picture(kPageViewport.size(), QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    bool scrollDuringPicture = false;
    // The flag is captured by reference, so setting it later changes what the same function does:
    // it moves the page by 10 pixels while the picture is being taken.
    source->setGrabFunction([&] {
        if (scrollDuringPicture)
            m_desktop->updateWindow(kScrollWindow, [](os::FakeWindow& window) { window.scrollPage->scrollTo(10); });
        return picture;
    });
    QCOMPARE(source->grab(), picture);
    scrollDuringPicture = true;
    // The geometry was right before the picture, so it has to be read again afterwards; otherwise
    // a picture of moved content would be returned.
    QVERIFY(source->grab().isNull());
}

ORVANTHELIX_TEST_MAIN(GeckoScrollSourceTest)
#include "tst_gecko_scroll_source.moc"
