/*
 * Paints archive previews and cards into images and checks single pixels or the bounding box of a
 * colour. The preview tests wrap an engine in an icon and ask it for pixmaps, with a flat green
 * icon as the fallback. The card tests call the delegate directly on a one-row model. Both rely on
 * flat colours that differ from each other, so that a colour found in the image tells which part
 * was painted there. The palette set before the first test supplies the card colours.
 */
#include "support/TestMain.h"

#include "PreviewFixture.h"

#include "archive/views/ArchiveCardDelegate.h"
#include "archive/views/ArchivePreviewEngine.h"
#include "archive/views/ArchivePreviewService.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStandardItemModel>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

const QColor kGround("#202731");
const QColor kVideoBadge("#146ba8");
const QColor kImageBadge("#454d59");
const QColor kFallbackColour(40, 200, 40);

QIcon solidIcon(const QColor& colour, QSize size = QSize(64, 64))
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// QIcon takes ownership of the engine, so nothing has to delete it. Painting may start a load, so
// a test that names a thumbnail has to wait for it before it expects the picture.
QIcon engineIcon(const CaptureArchiveEntry& entry, QWidget* target = nullptr)
{
    return QIcon(new archive_preview::Engine(entry, solidIcon(kFallbackColour), target));
}

// The bounding box of the pixels that pass the test.
template<typename Test>
QRect areaWhere(const QImage& image, Test test)
{
    // Starts as a null rectangle, which a union ignores, so the result is still null when no pixel
    // passes. Pixels (2, 3) and (5, 3) give QRect(2, 3, 4, 1): the box may hold pixels that failed
    // the test.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (test(image.pixelColor(x, y)))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// The bounding box of the pixels of exactly this colour.
QRect areaOf(const QImage& image, const QColor& colour)
{
    // The comparison has no tolerance, so a blended edge pixel or a tinted picture does not count.
    return areaWhere(image, [&colour](const QColor& pixel) { return pixel == colour; });
}

const QColor kBase(Qt::white);
const QColor kMid(120, 120, 120);
const QColor kHighlight(0, 90, 200);

bool allLoadsFinished()
{
    // Keeps the event loop running while it waits, for at most 30 seconds; false means that loads
    // were still under way.
    return QTest::qWaitFor([] { return archive_preview::loadsInFlight() == 0; }, 30000);
}

} // namespace

class ArchiveCardPaintingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void previewShowsTheFallbackWhileThereIsNoPicture();
    void previewShowsThePictureCentred();
    void badge_data();
    void badge();
    void scaledPixmapHasTwiceThePixels();
    void cardHasItsSizeAndFrame();
    void cardTitleIsElided();

private:
    QTemporaryDir m_dir;
    QString m_folder;
};

void ArchiveCardPaintingTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Resolves symbolic links in the temporary path, so the entries name the real folder.
    m_folder = QFileInfo(m_dir.path()).canonicalFilePath();
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Base, kBase);
    palette.setColor(QPalette::Mid, kMid);
    palette.setColor(QPalette::Highlight, kHighlight);
    palette.setColor(QPalette::Text, Qt::black);
    // The card tests copy this palette into their style options, so it has to be set before they
    // run.
    QApplication::setPalette(palette);
}

void ArchiveCardPaintingTest::previewShowsTheFallbackWhileThereIsNoPicture()
{
    CaptureArchiveEntry entry; // nothing to load: the fallback stays
    const QImage image = engineIcon(entry).pixmap(QSize(100, 80)).toImage();
    QCOMPARE(image.size(), QSize(100, 80));
    QCOMPARE(image.pixelColor(1, 1), kGround);
    // A square of half the shorter side around the centre (49, 39).
    QCOMPARE(areaOf(image, kFallbackColour), QRect(29, 19, 40, 40));
}

void ArchiveCardPaintingTest::previewShowsThePictureCentred()
{
    CaptureArchiveEntry entry;
    entry.thumbnailPath = m_folder + QStringLiteral("/wide.png");
    QVERIFY(writePng(entry.thumbnailPath, QSize(480, 160), Qt::blue)); // large enough to be shown as it is
    const QIcon icon = engineIcon(entry);
    // The first painting only starts the load, so no blue may show yet.
    QVERIFY(areaOf(icon.pixmap(QSize(90, 90)).toImage(), Qt::blue).isNull()); // asks for the picture
    QVERIFY(allLoadsFinished());

    // 480 x 160 into 90 x 90 keeps its aspect: 90 x 30 around the centre
    // (44, 44), so from x = -1 on.
    const QImage image = icon.pixmap(QSize(90, 90)).toImage();
    // Column -1 is cut off, which leaves columns 0 to 88, 89 in all, and rows 29 to 58. Column 89
    // keeps the ground colour.
    QCOMPARE(areaOf(image, Qt::blue), QRect(0, 29, 89, 30));
    QCOMPARE(image.pixelColor(44, 20), kGround);
}

void ArchiveCardPaintingTest::badge_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("video");
    QTest::addColumn<int>("pixelSize"); // 0: no badge

    // The sizes sit on both sides of each limit: a badge needs at least 64 x 40, and its font
    // grows from 10 to 11 pixels at a width of 160.
    QTest::newRow("64x40 image") << QSize(64, 40) << false << 10;
    QTest::newRow("63x40 has no room") << QSize(63, 40) << false << 0;
    QTest::newRow("64x39 has no room") << QSize(64, 39) << true << 0;
    QTest::newRow("159 wide video") << QSize(159, 100) << true << 10;
    QTest::newRow("160 wide video") << QSize(160, 100) << true << 11;
    QTest::newRow("240x160 image") << QSize(240, 160) << false << 11;
}

void ArchiveCardPaintingTest::badge()
{
    QFETCH(QSize, size);
    QFETCH(bool, video);
    QFETCH(int, pixelSize);

    CaptureArchiveEntry entry;
    entry.kind = video ? CaptureArchiveEntryKind::Video : CaptureArchiveEntryKind::Image;
    const QImage image = engineIcon(entry).pixmap(size).toImage();
    const QRect badge = areaOf(image, video ? kVideoBadge : kImageBadge);
    // The other kind's colour must be absent too, also where there is no room for a badge.
    QVERIFY(areaOf(image, video ? kImageBadge : kVideoBadge).isNull());
    if (pixelSize == 0) {
        QVERIFY(badge.isNull());
        return;
    }
    // The expected size is measured with the same font instead of being fixed, since text metrics
    // differ between systems.
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Medium);
    const QFontMetrics metrics(font);
    // 4 pixels left of and above the last column and row.
    QCOMPARE(badge.bottomRight(), QPoint(size.width() - 6, size.height() - 6));
    // The box exceeds the text by 4 pixels in height and 12 in width. Its lower right corner in a
    // 64 x 40 picture is (58, 34).
    QCOMPARE(badge.height(), metrics.height() + 4);
    QCOMPARE(badge.width(), metrics.horizontalAdvance(video ? "Video" : "Bild") + 12);
    // Light text inside.
    QVERIFY(!areaWhere(image.copy(badge), [](const QColor& pixel) { return pixel.lightness() > 200; }).isNull());
}

void ArchiveCardPaintingTest::scaledPixmapHasTwiceThePixels()
{
    CaptureArchiveEntry entry;
    entry.kind = CaptureArchiveEntryKind::Video;
    const QPixmap pixmap = engineIcon(entry).pixmap(QSize(64, 40), 2.0); // through scaledPixmap
    QCOMPARE(pixmap.size(), QSize(128, 80));
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    const QImage image = pixmap.toImage();
    QCOMPARE(image.pixelColor(1, 1), kGround);
    // The whole logical rectangle is painted: the badge sits in the far corner.
    QCOMPARE(areaOf(image, kVideoBadge).bottomRight(), QPoint(127 - 10, 79 - 10));
}

void ArchiveCardPaintingTest::cardHasItsSizeAndFrame()
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(solidIcon(kFallbackColour, QSize(240, 160)), "Aufnahme"));
    ArchiveCardDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 264, 212);
    option.palette = QApplication::palette();
    option.font = QApplication::font();
    QCOMPARE(delegate.sizeHint(option, model.index(0, 0)), QSize(264, 212));

    const auto paint = [&](bool selected) {
        option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        QImage image(264, 212, QImage::Format_ARGB32_Premultiplied);
        // Magenta is not among the card's colours, so a pixel that still has it was not painted.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0, 0));
        return image;
    };
    const QImage plain = paint(false);
    // Row 106 is half of the height of 212, away from the corners. The three columns cross the
    // left edge from outside, over the frame, into the card.
    QCOMPARE(plain.pixelColor(5, 106), QColor(Qt::magenta));
    QCOMPARE(plain.pixelColor(6, 106), kMid);
    QCOMPARE(plain.pixelColor(8, 106), kBase);

    const QImage selected = paint(true);
    QCOMPARE(selected.pixelColor(4, 106), QColor(Qt::magenta));
    // Only asks that something was painted, since smoothing may blend the outer column of the
    // frame with the ground.
    QVERIFY(selected.pixelColor(5, 106) != QColor(Qt::magenta)); // two pixels wide
    QCOMPARE(selected.pixelColor(6, 106), kHighlight);
    // The picture fills its 240 x 160 place, untinted also when selected.
    QCOMPARE(areaOf(selected, kFallbackColour), QRect(12, 12, 240, 160));
}

void ArchiveCardPaintingTest::cardTitleIsElided()
{
    QStandardItemModel model;
    // 180 characters, far more than fit into the title's 236 pixels.
    model.appendRow(new QStandardItem(QString("Aufnahme ").repeated(20)));
    ArchiveCardDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 264, 212);
    option.palette = QApplication::palette();
    option.font = QApplication::font();
    option.state = QStyle::State_Enabled;

    QImage image(264, 212, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
    // Ends the painting before the image is read.
    painter.end();

    // Inside the card's frame, the title's rows.
    const QRect text = areaWhere(image.copy(8, 177, 248, 23), [](const QColor& pixel) {
        // Finds the dark strokes of the text on the white card. The frame's grey has a lightness
        // of 120 and would pass as well, so the strip must leave it out.
        return pixel.lightness() < 160;
    }).translated(8, 0);
    // Moving a null rectangle keeps it null, so a missing title is still noticed. Only the columns
    // were moved back to card positions; the rows stay relative to the strip.
    QVERIFY(!text.isNull());
    QVERIFY2(text.left() >= 14, qPrintable(QString::number(text.left())));
    QVERIFY2(text.right() < 14 + 236, qPrintable(QString::number(text.right())));
    // The title's place covers columns 14 to 249, and the text has to end between 215 and 249.
    QVERIFY2(text.right() > 14 + 200, qPrintable(QString::number(text.right()))); // elided, not cut short
}

ORVANTHELIX_TEST_MAIN(ArchiveCardPaintingTest)
#include "tst_archive_card_painting.moc"
