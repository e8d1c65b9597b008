/*
 * Tests the matcher for pages whose lines move by two neighbouring row counts, 93 and 94, because
 * the scroll step is not a whole number of physical rows. Generated frame pairs go through the
 * full search, which must report a shift and a plain seam row, and through the verification step
 * alone with right and wrong shifts. The refusal table starts from a pair that does match and
 * spoils one condition at a time. The seam search and the row records below it are checked on
 * small images painted here, where the answer can be worked out by hand.
 */
#include "support/TestMain.h"

#include "ScrollPageGenerator.h"
#include "scroll/RasteredMatcher.h"

#include <QPainter>

using namespace orvanthelix;
using test::ScrollPage;
using test::ScrollPageOptions;

namespace {

// Logical steps of 75 rows at 125 %: 93.75 physical rows, so a quarter of
// the lines move by 93 and the rest by 94.
ScrollPage rasteredPage()
{
    return test::makeScrollPage(test::rasteredPageOptions(5));
}

// Both ends are included. Everything is compared with the first pixel of row from, so the rows
// must be plain and also share one colour; rows that are plain in different colours fail.
bool plainRows(const QImage& image, int from, int to)
{
    for (int y = from; y <= to; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(0, from))
                return false;
        }
    }
    return true;
}

} // namespace

class RasteredMatcherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsTheShiftAt125Percent();
    void verificationRefusesAWrongShift();
    void noMatch_data();
    void noMatch();
    void uniformSeam_data();
    void uniformSeam();
    void rowRecords();
};

void RasteredMatcherTest::findsTheShiftAt125Percent()
{
    const ScrollPage page = rasteredPage();
    for (qsizetype k = 1; k < page.frames.size(); ++k) {
        const QImage& previous = page.frames.at(k - 1);
        const QImage& current = page.frames.at(k);
        const RasteredMatch match = matchRasteredShift(previous, current, 1 << 20);
        QVERIFY(match.matched);
        // The larger of the two row counts is reported, although a quarter of the lines move by
        // 93.
        QCOMPARE(match.shift, 94);
        QVERIFY(match.count >= 8);
        const int seam = match.seamRow;
        QVERIFY(seam >= 1);
        // Three plain rows of one colour in both frames.
        QVERIFY(plainRows(current, seam - 1, seam + 1));
        // Row y of the current frame lies at y + shift in the previous one, so the same three rows
        // are looked up 94 further down.
        QVERIFY(plainRows(previous, seam + 94 - 1, seam + 94 + 1));
        // The two checks above look at one image at a time; this one ties their colours together.
        QCOMPARE(previous.pixel(0, seam + 94), current.pixel(0, seam));
    }
}

void RasteredMatcherTest::verificationRefusesAWrongShift()
{
    const ScrollPage page = rasteredPage();
    const QImage& previous = page.frames.at(1);
    const QImage& current = page.frames.at(2);
    // The qualifier is needed: inside this class the plain name finds the test slot rowRecords()
    // and not the free function.
    const std::vector<RowRecord> previousRows = orvanthelix::rowRecords(previous);
    const std::vector<RowRecord> currentRows = orvanthelix::rowRecords(current);
    // Lanes of 93 and 94 rows, most rows in the second: started there it verifies.
    QVERIFY(verifyRasteredShift(previous, previousRows, current, currentRows, 93, 1).matched);
    // The same pair of lanes, but started in the lane that holds fewer rows, is refused. The start
    // lane matters as much as the shift.
    QVERIFY(!verifyRasteredShift(previous, previousRows, current, currentRows, 93, 0).matched);
    QVERIFY(!verifyRasteredShift(previous, previousRows, current, currentRows, 94, 0).matched);
    QVERIFY(!verifyRasteredShift(previous, previousRows, current, currentRows, 92, 1).matched);
    QVERIFY(!verifyRasteredShift(previous, previousRows, current, currentRows, 94, 1).matched);
}

// Frames 0 and 1 of the page match in the first test with a budget of 1 << 20, so in the rows
// built from them the one altered input is what causes the refusal.
void RasteredMatcherTest::noMatch_data()
{
    QTest::addColumn<QImage>("previous");
    QTest::addColumn<QImage>("current");
    QTest::addColumn<qint64>("budget");

    const ScrollPage rastered = rasteredPage();
    const QImage& previous = rastered.frames.at(0);
    const QImage& current = rastered.frames.at(1);
    const ScrollPage plain = test::makeScrollPage({});
    QTest::newRow("whole-row scroll") << plain.frames.at(0) << plain.frames.at(1) << qint64(1 << 20);
    QTest::newRow("another size") << previous << current.copy(0, 0, 320, 399) << qint64(1 << 20);
    QTest::newRow("not ARGB32") << previous << current.convertToFormat(QImage::Format_RGB32) << qint64(1 << 20);
    // 58,000 + 65,535 = 123,535, against the 1,048,576 that is enough for the same two frames.
    QTest::newRow("budget too small") << previous << current << qint64(145 * 400 + 65535);
    QTest::newRow("no previous frame") << QImage() << current << qint64(1 << 20);

    ScrollPageOptions large;
    large.rastered = true;
    // 2000 x 2005 is 4,010,000 pixels, just over the limit. The content height counts logical
    // rows: 2005 / 1.25 = 1604, plus one step of 75. The budget of 1 << 30 in the row below keeps
    // the budget from being the reason.
    large.frameSize = QSize(2000, 2005);
    large.steps = {75};
    large.contentHeight = 1604 + 75;
    const ScrollPage huge = test::makeScrollPage(large);
    QTest::newRow("over 4,000,000 pixels") << huge.frames.at(0) << huge.frames.at(1) << qint64(1 << 30);

    // Plain rows over the top 128 rows leave fewer than 8 anchors.
    QImage blank = current;
    // The temporary painter is gone at the end of the statement, so painting has ended before the
    // image is copied into the table.
    QPainter(&blank).fillRect(0, 0, 320, 125, Qt::white);
    QTest::newRow("too few anchors") << previous << blank << qint64(1 << 20);
}

void RasteredMatcherTest::noMatch()
{
    QFETCH(QImage, previous);
    QFETCH(QImage, current);
    QFETCH(qint64, budget);
    const RasteredMatch match = matchRasteredShift(previous, current, budget);
    QVERIFY(!match.matched);
    // A refusal leaves no partial result: shift 0, seam -1 and count 0.
    QCOMPARE(match.shift, 0);
    QCOMPARE(match.seamRow, -1);
    QCOMPARE(match.count, 0);
}

void RasteredMatcherTest::uniformSeam_data()
{
    QTest::addColumn<QImage>("previous");
    QTest::addColumn<QImage>("current");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("expected");

    // A page of text rows with one plain band of 5 rows at page row 200, and
    // one of a single row at page row 120.
    QImage page(200, 600, QImage::Format_ARGB32);
    // The red part moves by 7 from one column to the next, so no row is plain until the bands are
    // painted.
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x)
            page.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, 90));
    }
    QPainter(&page).fillRect(0, 200, 200, 5, QColor(240, 240, 230));
    // A seam needs a plain row above and below it. This single row, at row 70 of the current
    // frame, must therefore be passed over when the search starts from 0.
    QPainter(&page).fillRect(0, 120, 200, 1, QColor(240, 240, 230));
    const QImage previous = page.copy(0, 0, 200, 400);
    const QImage current = page.copy(0, 50, 200, 400);
    // The band spans current rows 150..154: rows 151..153 are the seams.
    QTest::newRow("plain band") << previous << current << 50 << 0 << 151;
    // The start row is excluded: after 151 comes 152, and after 153 nothing is left in the band.
    QTest::newRow("after the first seam") << previous << current << 50 << 151 << 152;
    QTest::newRow("past the band") << previous << current << 50 << 153 << -1;
    // Rows 151 to 153 would then lie at 211 to 213 of the previous frame, below its band at 200 to
    // 204.
    QTest::newRow("wrong shift") << previous << current << 60 << 0 << -1;
    QTest::newRow("no shift") << previous << current << 0 << 0 << -1;
    QTest::newRow("sizes differ") << previous << current.copy(0, 0, 200, 399) << 50 << 0 << -1;
}

void RasteredMatcherTest::uniformSeam()
{
    QFETCH(QImage, previous);
    QFETCH(QImage, current);
    QFETCH(int, shift);
    QFETCH(int, after);
    QFETCH(int, expected);
    // The last argument is the height of the overlap: with a shift of 50, rows from 350 on have no
    // partner in the previous frame.
    QCOMPARE(findUniformSeam(previous, current, shift, after, 400 - shift), expected);
}

void RasteredMatcherTest::rowRecords()
{
    QImage image(3, 3, QImage::Format_ARGB32);
    image.fill(qRgb(10, 20, 30));
    // One level of blue in the last pixel: the row must be read to its end and compared exactly.
    image.setPixel(2, 1, qRgb(10, 20, 31));
    image.setPixel(0, 2, qRgba(10, 20, 30, 100));
    image.setPixel(1, 2, qRgba(10, 20, 30, 100));
    image.setPixel(2, 2, qRgba(10, 20, 30, 100));
    const std::vector<RowRecord> records = orvanthelix::rowRecords(image);
    QCOMPARE(records.size(), size_t(3));
    QVERIFY(records[0].uniform);
    QCOMPARE(records[0].colour, quint32(qRgb(10, 20, 30)));
    QVERIFY(!records[1].uniform);
    QVERIFY(!records[2].uniform); // one colour, but not opaque
    QVERIFY(records[0].hash != records[1].hash);

    // FNV-1a over the three 32-bit pixels of the first row.
    quint64 hash = 0x14650FB0739D0383ull;
    // Mixes in a whole 32-bit pixel per round, not single bytes, and relies on unsigned 64-bit
    // wrap-around.
    for (int i = 0; i < 3; ++i)
        hash = (hash ^ quint64(qRgb(10, 20, 30))) * 0x100000001B3ull;
    QCOMPARE(records[0].hash, hash);
}

ORVANTHELIX_TEST_MAIN(RasteredMatcherTest)
#include "tst_rastered_matcher.moc"
