/*
 * Checks the rules on which scroll capture rests: control types by role, which bars and areas
 * count, a bar's value as a percentage, when a scroll has settled, how far landmarks moved, and
 * which part of an element is the viewport. A table slot builds the inputs and the expected
 * result, and its partner fetches a row, calls the rule and compares. No window, bus or clock
 * takes part, and a test holds nothing over from one row to the next. Many rows sit right at a
 * limit, with a neighbouring row just past it, so a shifted limit fails under the name of its
 * case.
 */
#include "support/TestMain.h"

#include "platform/windows/ScrollSourceRules.h"
#include "platform/windows/probe/AccessibleControlType.h"
#include "platform/windows/probe/ScrollProbe.h"
#include "platform/windows/probe/ScrollViewport.h"

using namespace orvanthelix;
using windows::ScrollReading;

// Table columns are carried in QVariant, which needs the meta-type of a project type. The macro
// must stand outside any namespace and spell the type out in full.
Q_DECLARE_METATYPE(orvanthelix::windows::ScrollReading)
Q_DECLARE_METATYPE(QList<orvanthelix::windows::ScrollReading>)
Q_DECLARE_METATYPE(QList<QRect>)

namespace {

// Readings of a bar whose range is 700 pixels under a 300-pixel viewport:
// the view is 30 % of the content, a pixel of the range 1/7 %.
constexpr int kViewportHeight = 300;
// 300 of 700 + 300 rows. The expected readings below hold only as long as this agrees with
// kViewportHeight and the range of 700.
constexpr double kViewSize = 30;
constexpr double kPixel = 100.0 / 700;

// Rows that pass their own view size stand for content of another length: 25 instead of 30 under
// the same viewport means 1200 rows instead of 1000.
ScrollReading at(double percent, double viewSize = kViewSize)
{
    return {percent, viewSize};
}

} // namespace

// Qt Test finds the tests through the private slots. A slot named like another plus "_data" is not
// a test of its own: it runs first and fills the table, and the other then runs once for each row.
class ScrollSourceRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void controlTypes_data();
    void controlTypes();
    void scrollCandidates_data();
    void scrollCandidates();
    void readingsOfABar_data();
    void readingsOfABar();
    void settling_data();
    void settling();
    void landmarkShift_data();
    void landmarkShift();
    void viewport_data();
    void viewport();
};

void ScrollSourceRulesTest::controlTypes_data()
{
    // Enum values go through the table as int, so they need no meta-type of their own;
    // controlTypes() casts them back.
    QTest::addColumn<int>("role"); // os::AccessibleRole
    QTest::addColumn<int>("states");
    QTest::addColumn<int>("type"); // windows::AccessibleControlType

    using os::AccessibleRole;
    using Type = windows::AccessibleControlType;
    // The enumerator's number doubles as the state mask that fromInt() turns into a set. A row
    // therefore has one state, or none with 0.
    const int editable = int(os::AccessibleState::Editable);
    const int readOnly = int(os::AccessibleState::ReadOnly);
    QTest::newRow("entry") << int(AccessibleRole::Entry) << 0 << int(Type::Edit);
    // For the role Text the state decides: Editable makes it an Edit, while ReadOnly or no state
    // at all leaves it Text.
    QTest::newRow("editable text") << int(AccessibleRole::Text) << editable << int(Type::Edit);
    QTest::newRow("read-only text") << int(AccessibleRole::Text) << readOnly << int(Type::Text);
    QTest::newRow("text without states") << int(AccessibleRole::Text) << 0 << int(Type::Text);
    QTest::newRow("label") << int(AccessibleRole::Label) << 0 << int(Type::Text);
    QTest::newRow("static") << int(AccessibleRole::Static) << 0 << int(Type::Text);
    // Editable lifts only some roles. A label keeps Text, and further down a combo box and a
    // password field carry the state without becoming an Edit.
    QTest::newRow("editable label stays text") << int(AccessibleRole::Label) << editable << int(Type::Text);
    QTest::newRow("link") << int(AccessibleRole::Link) << 0 << int(Type::Hyperlink);
    QTest::newRow("image") << int(AccessibleRole::Image) << 0 << int(Type::Image);
    QTest::newRow("tool bar") << int(AccessibleRole::ToolBar) << 0 << int(Type::ToolBar);
    QTest::newRow("panel") << int(AccessibleRole::Panel) << 0 << int(Type::Group);
    QTest::newRow("section") << int(AccessibleRole::Section) << 0 << int(Type::Group);
    QTest::newRow("grouping") << int(AccessibleRole::Grouping) << 0 << int(Type::Group);
    QTest::newRow("document web") << int(AccessibleRole::DocumentWeb) << 0 << int(Type::Document);
    QTest::newRow("document frame") << int(AccessibleRole::DocumentFrame) << 0 << int(Type::Document);
    QTest::newRow("combo box") << int(AccessibleRole::ComboBox) << editable << int(Type::ComboBox);
    QTest::newRow("page tab list") << int(AccessibleRole::PageTabList) << 0 << int(Type::Tab);
    QTest::newRow("page tab") << int(AccessibleRole::PageTab) << 0 << int(Type::TabItem);
    QTest::newRow("a window's frame") << int(AccessibleRole::Frame) << 0 << int(Type::Other);
    // A password field must not pass for an ordinary Edit, although it is editable.
    QTest::newRow("password field") << int(AccessibleRole::PasswordText) << editable << int(Type::Other);
}

void ScrollSourceRulesTest::controlTypes()
{
    QFETCH(int, role);
    QFETCH(int, states);
    QFETCH(int, type);
    // Both sides are compared as int, so a failed row prints the two numbers.
    QCOMPARE(int(windows::accessibleControlType(os::AccessibleRole(role),
                                                os::AccessibleStates::fromInt(states))), type);
}

void ScrollSourceRulesTest::scrollCandidates_data()
{
    QTest::addColumn<QRect>("bar");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("areaSized");

    // The bar with its range and the area are judged by separate functions; a row merely tests
    // both at once, and its two expected values do not depend on each other.
    QTest::newRow("tall bar, large area") << QRect(0, 0, 16, 300) << 0.0 << 600.0 << QRect(0, 0, 300, 300) << true << true;
    // 33 x 33 is accepted, while the next two rows fail with 32 in one direction. Both sides must
    // therefore exceed 32, not just the area as a whole.
    QTest::newRow("wide bar") << QRect(0, 0, 300, 16) << 0.0 << 600.0 << QRect(0, 0, 33, 33) << false << true;
    // A bar as wide as it is high counts as not vertical; it has to be taller than wide.
    QTest::newRow("square bar") << QRect(0, 0, 16, 16) << 0.0 << 600.0 << QRect(0, 0, 32, 300) << false << false;
    // Tall enough, but minimum and maximum are both 5: there is nothing to scroll, so the bar does
    // not count. A maximum below the minimum is refused in the same way.
    QTest::newRow("no range") << QRect(0, 0, 16, 300) << 5.0 << 5.0 << QRect(0, 0, 300, 32) << false << false;
    QTest::newRow("range backwards") << QRect(0, 0, 16, 300) << 600.0 << 0.0 << QRect() << false << false;
}

void ScrollSourceRulesTest::scrollCandidates()
{
    QFETCH(QRect, bar);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(QRect, area);
    QFETCH(bool, vertical);
    QFETCH(bool, areaSized);
    // The current value is set to the minimum, so a bar resting at its start must still be
    // recognised.
    QCOMPARE(windows::isVerticalScrollBar(bar, {minimum, minimum, maximum}), vertical);
    QCOMPARE(windows::isScrollAreaSized(area), areaSized);
}

void ScrollSourceRulesTest::readingsOfABar_data()
{
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<int>("viewportHeight");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<ScrollReading>("reading");

    QTest::newRow("top") << 0.0 << 0.0 << 700.0 << 300 << true << at(0);
    // 350 of 700 is 50 %. The view size stays 300 / (700 + 300) = 30 % wherever the bar stands.
    QTest::newRow("middle") << 350.0 << 0.0 << 700.0 << 300 << true << at(50);
    QTest::newRow("bottom") << 700.0 << 0.0 << 700.0 << 300 << true << at(100);
    // The percentage counts from the minimum: (150 - 100) / (200 - 100) = 50 %. The view is 100
    // rows of a range of 100 plus 100, again 50 %.
    QTest::newRow("range not from zero") << 150.0 << 100.0 << 200.0 << 100 << true << at(50, 50);
    // An empty range or a viewport without height gives no reading at all, rather than a reading
    // of zero. The last column is not looked at in these rows.
    QTest::newRow("no range") << 0.0 << 0.0 << 0.0 << 300 << false << ScrollReading();
    QTest::newRow("no viewport") << 0.0 << 0.0 << 700.0 << 0 << false << ScrollReading();
}

void ScrollSourceRulesTest::readingsOfABar()
{
    QFETCH(double, current);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(int, viewportHeight);
    QFETCH(bool, readable);
    QFETCH(ScrollReading, reading);
    const os::AccessibleScrollValue value{current, minimum, maximum};
    const std::optional<ScrollReading> read = windows::scrollReadingOf(value, viewportHeight);
    QCOMPARE(bool(read), readable);
    // Without a reading there is nothing to dereference; the comparison above has already checked
    // that none was expected.
    if (!read)
        return;
    // QCOMPARE compares doubles relatively, so rounding in the last digits does not fail a row.
    QCOMPARE(read->percent, reading.percent);
    QCOMPARE(read->viewSize, reading.viewSize);
    // Setting the percent read gives the value back.
    QCOMPARE(windows::scrollValueForPercent(value, read->percent), current);
}

// Poll by poll, from the reading before the move.
void ScrollSourceRulesTest::settling_data()
{
    QTest::addColumn<bool>("browser");
    QTest::addColumn<double>("target");
    QTest::addColumn<QList<ScrollReading>>("polls");
    QTest::addColumn<int>("settledAt"); // index of the poll; -1: never

    // It takes two equal readings in a row, so the earliest poll that can settle is the second,
    // index 1.
    QTest::newRow("at the target, then still") << false << 50.0 << QList{at(50), at(50)} << 1;
    QTest::newRow("the first poll alone never settles") << false << 50.0 << QList{at(50)} << -1;
    // 20, 40 and the first 50 each differ from the poll before. Only the second 50, index 3,
    // repeats its predecessor.
    QTest::newRow("still moving") << false << 50.0 << QList{at(20), at(40), at(50), at(50)} << 3;
    // 49 is seven pixels off the target, yet it settles: outside a browser it is enough that the
    // view has left its start and stands still.
    QTest::newRow("another program stopping short, but moved") << false << 50.0 << QList{at(49), at(49)} << 1;
    // Standing still at the starting 0 while 50 is wanted may just mean that the program has not
    // reacted yet, so no number of equal polls settles it.
    QTest::newRow("another program not moving") << false << 50.0 << QList{at(0), at(0), at(0)} << -1;
    // Here the start is the target, so not having moved is no objection.
    QTest::newRow("another program at the start that is the target") << false << 0.0 << QList{at(0), at(0)} << 1;
    QTest::newRow("browser 1 px short") << true << 50.0 << QList{at(50 - kPixel), at(50 - kPixel)} << 1;
    // A browser is held to the target, with some room for rounding: 1.99 pixels, about 0.28 %,
    // still settles, while the 3 pixels of the next row, about 0.43 %, do not.
    QTest::newRow("browser 2 px short") << true << 50.0 << QList{at(50 - 1.99 * kPixel), at(50 - 1.99 * kPixel)} << 1;
    QTest::newRow("browser 3 px short") << true << 50.0 << QList{at(50 - 3 * kPixel), at(50 - 3 * kPixel)} << -1;
    // The view size fell from 30 to 25, so the content grew and the old target no longer fits. A
    // steady reading then settles even ten points away from it.
    QTest::newRow("browser page grew") << true << 50.0 << QList{at(40, 25), at(40, 25)} << 1;
    // The percentage repeats but the view size does not; both must stand still.
    QTest::newRow("browser still changing") << true << 50.0 << QList{at(50), at(50, 29)} << -1;
    // Steady and away from the start, but no position of a bar lies below 0 %, so it is not taken
    // as settled.
    QTest::newRow("reading below the range") << false << 50.0 << QList{at(-5), at(-5), at(-5)} << -1;
}

void ScrollSourceRulesTest::settling()
{
    QFETCH(bool, browser);
    QFETCH(double, target);
    QFETCH(QList<ScrollReading>, polls);
    QFETCH(int, settledAt);
    // Every row starts from the top with a view of 30 %. The height is what turns a percentage
    // into pixels: 300 rows at 30 % leave a range of 700, the one kPixel is based on.
    windows::ScrollSettling settling(target, at(0), browser, kViewportHeight);
    int settled = -1;
    // Feeding ends with the first poll that settles; if none does, settled keeps its -1.
    for (int poll = 0; poll < polls.size() && settled < 0; ++poll) {
        if (settling.settlesAt(polls.at(poll)))
            settled = poll;
    }
    QCOMPARE(settled, settledAt);
}

void ScrollSourceRulesTest::landmarkShift_data()
{
    QTest::addColumn<QList<QRect>>("recorded");
    QTest::addColumn<QList<QRect>>("current"); // a null rectangle: unreadable
    QTest::addColumn<int>("shift");

    // The viewport is (0, 0, 400, 300); landmarks must stay inside (3, 3)–(396, 296).
    const QRect a(10, 200, 100, 20);
    // Landmark a ends at row 219, so b from row 250 on is clear of it, while the next rectangle
    // shares rows 210 to 219 with a.
    const QRect b(10, 250, 100, 20);
    const QRect overlapping(50, 210, 100, 20);
    // The shift counts upward movement as positive, as the content does when a page is scrolled
    // down.
    const auto up = [](const QRect& rect, int dy) { return rect.translated(0, -dy); };
    QTest::newRow("two apart") << QList{a, b} << QList{up(a, 50), up(b, 50)} << 50;
    QTest::newRow("one") << QList{a} << QList{up(a, 50)} << 0;
    // Overlapping landmarks do not confirm each other, so this counts no more than the single one
    // above.
    QTest::newRow("two overlapping") << QList{a, overlapping} << QList{up(a, 50), up(overlapping, 50)} << 0;
    QTest::newRow("overlapping the first, apart from a third")
        << QList{a, overlapping, b} << QList{up(a, 50), up(overlapping, 50), up(b, 50)} << 50;
    // The third landmark went up 40 instead of 50. One contradiction voids the result, although
    // the other two agree.
    QTest::newRow("one moved otherwise") << QList{a, b, b.translated(200, 0)}
                                         << QList{up(a, 50), up(b, 50), up(b.translated(200, 0), 40)} << 0;
    QTest::newRow("unreadable one skipped") << QList{a, overlapping, b} << QList{up(a, 50), QRect(), up(b, 50)} << 50;
    // The third one again moved by 40, but it is also a pixel wider, so it is left out instead of
    // contradicting the others. The row below does the same with a step of one pixel to the side.
    QTest::newRow("resized one skipped") << QList{a, b, b.translated(200, 0)}
                                         << QList{up(a, 50), up(b, 50), up(b.translated(200, 0), 40).adjusted(0, 0, 1, 0)}
                                         << 50;
    QTest::newRow("moved sideways skipped") << QList{a, b, b.translated(200, 0)}
                                            << QList{up(a, 50), up(b, 50), up(b.translated(201, 0), 40)} << 50;
    // Row 200 - 198 = 2 lies above the inset's first row 3, so a drops out and b alone is not
    // enough. With 197 in the next row a lands exactly on row 3 and counts.
    QTest::newRow("moved out of the inset") << QList{a, b} << QList{up(a, 198), up(b, 198)} << 0;
    QTest::newRow("as far as the inset allows") << QList{a, b} << QList{up(a, 197), up(b, 197)} << 197;
    // The content moved down, which is not a shift to be used; the result is 0 and not -10.
    QTest::newRow("not up") << QList{a, b} << QList{a.translated(0, 10), b.translated(0, 10)} << 0;
    QTest::newRow("not moved") << QList{a, b} << QList{a, b} << 0;
    // Moves must be shorter than the viewport's height less 32 (268 rows).
    const QRect top(10, 13, 100, 10);
    // Same rows as top but other columns, so the two are apart without needing more height.
    const QRect topRight(200, 13, 100, 10);
    QTest::newRow("267 rows") << QList{top.translated(0, 267), topRight.translated(0, 267)} << QList{top, topRight}
                              << 267;
    // The recorded rows 281 to 290 still lie inside the inset, so it is the length of the move,
    // 268 against 300 - 32, that refuses this one.
    QTest::newRow("268 rows") << QList{top.translated(0, 268), topRight.translated(0, 268)} << QList{top, topRight}
                              << 0;
}

void ScrollSourceRulesTest::landmarkShift()
{
    QFETCH(QList<QRect>, recorded);
    QFETCH(QList<QRect>, current);
    windows::LandmarkShift shift(QRect(0, 0, 400, 300));
    for (qsizetype i = 0; i < recorded.size(); ++i) {
        // The unreadable rectangle is held back here and does not reach add(). A false from add()
        // ends the feeding, and result() is read all the same.
        if (!current.at(i).isNull() && !shift.add(recorded.at(i), current.at(i)))
            break;
    }
    QTEST(shift.result(), "shift");
}

void ScrollSourceRulesTest::viewport_data()
{
    QTest::addColumn<QRect>("element");
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QRect>("bar");
    QTest::addColumn<bool>("document");
    QTest::addColumn<QRect>("onlyGroupChild");
    QTest::addColumn<QRect>("viewport");

    const QRect area(100, 100, 400, 300);
    const QRect client(0, 0, 1000, 1000);
    // QRect's right edge is inclusive: columns 484 to 499, flush with the area's 100 to 499.
    const QRect rightBar(484, 100, 16, 300);
    const QRect leftBar(100, 100, 16, 300);
    QTest::newRow("no bar") << area << client << QRect() << false << QRect() << area;
    QTest::newRow("bar at the right edge") << area << client << rightBar << false << QRect() << area.adjusted(0, 0, -16, 0);
    QTest::newRow("bar at the left edge") << area << client << leftBar << false << QRect() << area.adjusted(16, 0, 0, 0);
    // The bar covers columns 483 to 498. The viewport ends before it at 482, and the free column
    // 499 is given up as well, hence 17 instead of 16.
    QTest::newRow("bar 1 px off the edge (rounding)")
        << area << client << rightBar.translated(-1, 0) << false << QRect() << area.adjusted(0, 0, -17, 0);
    // At columns 384 to 399 the bar touches neither edge, so it takes nothing away.
    QTest::newRow("bar inside the area") << area << client << rightBar.translated(-100, 0) << false << QRect() << area;
    QTest::newRow("clipped to the client area") << area << QRect(0, 0, 300, 250) << QRect() << false << QRect()
                                                << QRect(100, 100, 200, 150);
    // The client area ends at column 489 and cuts the bar, but the viewport still stops at 483, in
    // front of it: 384 columns.
    QTest::newRow("clipped bar strip") << area << QRect(0, 0, 490, 1000) << rightBar << false << QRect()
                                       << QRect(100, 100, 384, 300);
    // Nothing of the element is inside the client area, so the viewport is a null rectangle;
    // missing extents give the same.
    QTest::newRow("outside the client area") << area << QRect(600, 0, 100, 100) << QRect() << false << QRect() << QRect();
    QTest::newRow("no extents") << QRect() << client << QRect() << false << QRect() << QRect();

    // Documents: one row off the top and the bottom; a group child ending
    // 1 to width / 40 (10) pixels short takes the right edge with it.
    const QRect inset = area.adjusted(0, 1, 0, -1);
    const auto group = [&](int shortBy) { return area.adjusted(0, 0, -shortBy, 0); };
    QTest::newRow("document") << area << client << QRect() << true << QRect() << inset;
    QTest::newRow("group 1 px short") << area << client << QRect() << true << group(1) << inset.adjusted(0, 0, -1, 0);
    QTest::newRow("group 10 px short") << area << client << QRect() << true << group(10) << inset.adjusted(0, 0, -10, 0);
    // 11 exceeds 400 / 40 = 10, so the gap is too wide to follow and the document keeps its full
    // width.
    QTest::newRow("group 11 px short") << area << client << QRect() << true << group(11) << inset;
    QTest::newRow("group as wide") << area << client << QRect() << true << group(0) << inset;
    QTest::newRow("group wider") << area << client << QRect() << true << area.adjusted(0, 0, 5, 0) << inset;
    // Being 5 pixels short is not enough: the group must also share the document's left edge and,
    // as the next row shows, reach down to its bottom.
    QTest::newRow("group moved right") << area << client << QRect() << true << group(5).translated(1, 0) << inset;
    QTest::newRow("group lower") << area << client << QRect() << true << group(5).adjusted(0, 0, 0, -1) << inset;
    QTest::newRow("group taller") << area << client << QRect() << true << group(5).adjusted(0, -5, 0, 5)
                                  << inset.adjusted(0, 0, -5, 0);
    // Clipping leaves 200 columns, so the limit is 200 / 40 = 5 and a group 8 short is ignored.
    // Measured by the full width of 400 it would have been accepted.
    QTest::newRow("group of a clipped document, by the clipped width")
        << area << QRect(0, 0, 300, 1000) << QRect() << true << QRect(100, 100, 192, 300) << QRect(100, 101, 200, 298);
    QTest::newRow("group of a clipped document, 5 px short")
        << area << QRect(0, 0, 300, 1000) << QRect() << true << QRect(100, 100, 195, 300) << QRect(100, 101, 195, 298);
}

void ScrollSourceRulesTest::viewport()
{
    QFETCH(QRect, element);
    QFETCH(QRect, client);
    QFETCH(QRect, bar);
    QFETCH(bool, document);
    QFETCH(QRect, onlyGroupChild);
    QTEST(windows::scrollViewportFromParts({element, client, bar, document, onlyGroupChild}), "viewport");
}

ORVANTHELIX_TEST_MAIN(ScrollSourceRulesTest)
#include "tst_scroll_source_rules.moc"
