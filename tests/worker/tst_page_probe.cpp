// The website and viewport of a window's page: from the window probe, or
// for a Firefox page without a scroll bar from the Firefox scroll source.

#include "support/TestMain.h"

#include "WorkerFixture.h"

#include "worker/PageProbe.h"

using namespace orvanthelix;
using os::AccessibleRole;
using os::FakeAccessibleNode;
using os::FakeCall;
using test::accessibleNode;
using test::scrollWindow;
using test::toolBarWith;

Q_DECLARE_METATYPE(orvanthelix::os::FakeWindow)

namespace {

const QRect kPane(100, 140, 600, 360);
const QRect kPaneViewport(100, 140, 584, 360); // without its bar

// Firefox's address field as its tool bar shows it: a combo box, which the
// window probe does not read and the Firefox source does.
FakeAccessibleNode comboField(const QString& text)
{
    FakeAccessibleNode field = accessibleNode(AccessibleRole::ComboBox, QRect(420, 104, 200, 24));
    field.text = text;
    return field;
}

// A Firefox window without scroll bars: the tool bar with its fields, the
// page document at kPageViewport and the content scrolling behind it.
os::FakeWindow firefoxPage(std::vector<FakeAccessibleNode> fields)
{
    const FakeAccessibleNode content = accessibleNode(AccessibleRole::Section, QRect(100, 100, 584, 3000));
    return scrollWindow({toolBarWith(std::move(fields)), test::geckoDocument({content})}, test::kFirefox);
}

} // namespace

class PageProbeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void probe_data();
    void probe();

private:
    std::shared_ptr<os::FakeDesktop> m_desktop;
};

void PageProbeTest::init()
{
    m_desktop = test::installFakeDesktop();
}

void PageProbeTest::probe_data()
{
    QTest::addColumn<os::FakeWindow>("window");
    QTest::addColumn<bool>("wantWebsite");
    QTest::addColumn<QString>("website");
    QTest::addColumn<QRect>("viewport");
    QTest::addColumn<bool>("geckoSource"); // the Firefox source walked the window too

    const FakeAccessibleNode field = test::addressField(QStringLiteral("example.org/seite"));
    QTest::newRow("browser with a scroll bar")
        << scrollWindow({toolBarWith({field}), test::qtPane(kPane)}, test::kChromium) << true << "example.org"
        << kPaneViewport << false;
    QTest::newRow("website not asked for")
        << scrollWindow({toolBarWith({field}), test::qtPane(kPane)}, test::kChromium) << false << ""
        << kPaneViewport << false;
    QTest::newRow("Firefox with a scroll bar")
        << scrollWindow({toolBarWith({field}), test::qtPane(kPane)}, test::kFirefox) << true << "example.org"
        << kPaneViewport << false;
    // The probe reads only the entry; the source reads both and finds two hosts.
    QTest::newRow("Firefox without scroll bar, host from the probe")
        << firefoxPage({field, comboField(QStringLiteral("other.example"))}) << true << "example.org"
        << test::kPageViewport << true;
    QTest::newRow("Firefox without scroll bar, host from the source")
        << firefoxPage({comboField(QStringLiteral("other.example/pfad"))}) << true << "other.example"
        << test::kPageViewport << true;
    QTest::newRow("Firefox without scroll bar, website not asked for")
        << firefoxPage({comboField(QStringLiteral("other.example"))}) << false << "" << test::kPageViewport << true;
    QTest::newRow("Firefox with neither") << scrollWindow({toolBarWith({field})}, test::kFirefox) << true
                                          << "example.org" << QRect() << true;
    QTest::newRow("another program")
        << scrollWindow({toolBarWith({field}), test::qtPane(kPane)}) << true << "" << kPaneViewport << false;
    QTest::newRow("another program without a scrolling area") << scrollWindow({toolBarWith({field})}) << true << ""
                                                              << QRect() << false;
}

void PageProbeTest::probe()
{
    QFETCH(os::FakeWindow, window);
    QFETCH(bool, wantWebsite);
    QFETCH(QString, website);
    QFETCH(QRect, viewport);
    QFETCH(bool, geckoSource);

    m_desktop->setWindows({window});
    const windows::PageProbe probe = windows::probeWebsiteAndViewport(windowIdText(test::kScrollWindow), wantWebsite);
    QCOMPARE(probe.website, website);
    QCOMPARE(probe.viewport, viewport);
    QCOMPARE(m_desktop->callCount(FakeCall::FindAccessibleWindow), geckoSource ? 2 : 1);
    if (!wantWebsite)
        QCOMPARE(m_desktop->callCount(FakeCall::ReadAccessibleText), 0);
}

ORVANTHELIX_TEST_MAIN(PageProbeTest)
#include "tst_page_probe.moc"
