/*
 * Measures what painting 200 archive cards costs beyond drawing their pictures. main builds one
 * CachedCards after the application object, which writes the thumbnails, fills a model and waits
 * until the preview cache returns every picture. Both benchmarks reach that set through the global
 * pointer, refuse to run if it is incomplete, and paint the same grid of cells into an equal
 * canvas, once through the card delegate and once as bare scaled images. Their ratio is reported
 * by real time and by the processor time of the process.
 */
#include "support/BenchmarkRatios.h"

#include "archive/views/ArchiveCardDelegate.h"
#include "archive/views/ArchivePreviewEngine.h"
#include "archive/views/ArchivePreviewService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTemporaryDir>

#include <algorithm>

#include <time.h>

using namespace orvanthelix;

namespace {

constexpr int kCards = 200;
constexpr int kColumns = 10;
constexpr QSize kCell(264, 212);
// Relative to a card's cell: 12 pixels in from the left, top and right, since 264 - 2 x 12 = 240.
// The baseline depends on it matching the place where the delegate draws.
constexpr QRect kPictureRect(12, 12, 240, 160);

// 200 archive cards whose pictures (320 x 240 thumbnails, shown as they are)
// are all in the preview cache, which holds them all.
class CachedCards {
public:
    CachedCards()
    {
        const QString folder = QFileInfo(m_dir.path()).canonicalFilePath();
        const QIcon fallback = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
        QList<CaptureArchiveEntry> entries;
        for (int i = 0; i < kCards; ++i) {
            CaptureArchiveEntry entry;
            entry.id = QStringLiteral("card-%1").arg(i);
            // Cards 0, 3, 6 and so on are videos, 67 of the 200, so both kinds of card are
            // painted.
            entry.kind = i % 3 == 0 ? CaptureArchiveEntryKind::Video : CaptureArchiveEntryKind::Image;
            entry.thumbnailPath = folder + QStringLiteral("/%1.png").arg(i);
            picture(i).save(entry.thumbnailPath, "PNG");
            entries.append(entry);
            // QIcon takes ownership of the engine, so it is not deleted here.
            auto* item = new QStandardItem(QIcon(new archive_preview::Engine(entry, fallback, nullptr)),
                QStringLiteral("Aufnahme vom 12.03.2024 10:%1 im Browserfenster").arg(i % 60, 2, 10, QLatin1Char('0')));
            m_model.appendRow(item);
        }
        // At most 16 loads are queued at a time: ask until every picture is there.
        QElapsedTimer timer;
        timer.start();
        // Gives up after two minutes; the set then stays incomplete, which isComplete reports to
        // the benchmarks.
        for (bool complete = false; !complete && timer.elapsed() < 120000;) {
            complete = true;
            // The list is rebuilt on each pass, so after the last one it holds one picture per
            // card in card order, null where a load is still missing.
            m_pictures.clear();
            for (const CaptureArchiveEntry& entry : std::as_const(entries)) {
                const QImage cached = archive_preview::cached(entry, previewKey(entry), nullptr);
                // cached is called before this test, not inside it, so a missing picture does not
                // stop the later entries from being asked for in the same pass.
                complete = complete && !cached.isNull();
                m_pictures.append(cached);
            }
            // No other event loop runs during construction, so events are handled here between the
            // passes.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }

    bool isComplete() const
    {
        // The size is checked as well because none_of is true for an empty list.
        return m_pictures.size() == kCards && std::none_of(m_pictures.cbegin(), m_pictures.cend(),
                                                     [](const QImage& picture) { return picture.isNull(); });
    }
    const QStandardItemModel& model() const { return m_model; }
    const QList<QImage>& pictures() const { return m_pictures; }

    static QRect cell(int i)
    {
        // Fills the grid row by row: card 23 is in column 3 of row 2, so its cell starts at (792,
        // 424).
        return QRect(QPoint(i % kColumns * kCell.width(), i / kColumns * kCell.height()), kCell);
    }

private:
    static QImage picture(int i)
    {
        QImage image(320, 240, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 320, 240);
        // The remainder keeps the hue within 0 to 359, the range fromHsv accepts; card 60 gives
        // 420 % 360 = 60.
        gradient.setColorAt(0, QColor::fromHsv(i * 7 % 360, 160, 220));
        gradient.setColorAt(1, QColor::fromHsv(i * 13 % 360, 200, 90));
        painter.fillRect(image.rect(), gradient);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
        return image;
    }

    QTemporaryDir m_dir;
    QStandardItemModel m_model;
    QList<QImage> m_pictures;
};

// Made in main, after the application object and gone before it.
const CachedCards* g_cards = nullptr;

const CachedCards& cards()
{
    // Valid only while main's set exists; the benchmarks run inside that time.
    return *g_cards;
}

// The processor time of every thread of the process, in milliseconds: the
// scaled drawing shares its work with Qt's helper threads, whose waits make
// the real time of a busy machine swing.
double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void reportProcessCpu(benchmark::State& state, double startMs)
{
    // kAvgIterations divides the total by the iterations, giving milliseconds per pass over all
    // cards. The start value must therefore be taken right before the loop, after the setup.
    state.counters["process_cpu_ms"] = benchmark::Counter(processCpuMs() - startMs, benchmark::Counter::kAvgIterations);
}

QImage canvas()
{
    // Rounds the rows up so that a partly filled last row still fits: (200 + 9) / 10 = 20 rows, an
    // image of 2640 x 4240 pixels.
    QImage image(kColumns * kCell.width(), (kCards + kColumns - 1) / kColumns * kCell.height(),
        QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; filling it also touches its memory before the timing
    // starts.
    image.fill(Qt::white);
    return image;
}

void BM_paintCachedCards(benchmark::State& state)
{
    const CachedCards& set = cards();
    if (!set.isComplete()) {
        state.SkipWithError("the pictures did not load");
        return;
    }
    ArchiveCardDelegate delegate;
    QStyleOptionViewItem option;
    option.palette = QApplication::palette();
    option.font = QApplication::font();
    option.state = QStyle::State_Enabled;
    QImage target = canvas();
    const double start = processCpuMs();
    for (auto _ : state) {
        // The painter is opened and closed within each iteration here and in the baseline, so its
        // cost is on both sides of the ratio.
        QPainter painter(&target);
        for (int i = 0; i < kCards; ++i) {
            option.rect = CachedCards::cell(i);
            // Row i of the model is card i, as each card was appended as a row of one item.
            delegate.paint(&painter, option, set.model().index(i, 0));
        }
    }
    reportProcessCpu(state, start);
    benchmark::DoNotOptimize(target.constBits());
}
BENCHMARK(BM_paintCachedCards)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: only the pictures, scaled into the places the cards give them.
void BM_drawScaledImages(benchmark::State& state)
{
    const CachedCards& set = cards();
    if (!set.isComplete()) {
        state.SkipWithError("the pictures did not load");
        return;
    }
    QImage target = canvas();
    const double start = processCpuMs();
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < kCards; ++i) {
            const QImage& picture = set.pictures().at(i);
            const QRect place = kPictureRect.translated(CachedCards::cell(i).topLeft());
            // A 320 x 240 picture is limited by the height of its 240 x 160 place and becomes 213
            // x 160; in the first cell it is drawn at (25, 11).
            const QSize size = picture.size().scaled(place.size(), Qt::KeepAspectRatio);
            const QPoint centre = place.center();
            painter.drawImage(
                QRect(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()),
                picture);
        }
    }
    reportProcessCpu(state, start);
    benchmark::DoNotOptimize(target.constBits());
}
BENCHMARK(BM_drawScaledImages)->Unit(benchmark::kMillisecond)->UseRealTime();


} // namespace

int main(int argc, char** argv)
{
    bench::defaultToOffscreenPlatform();
    QApplication app(argc, argv);
    const CachedCards set;
    g_cards = &set;
    // The names must match the registered benchmarks, and "process_cpu_ms" the counter set in
    // reportProcessCpu.
    bench::runBenchmarksWithRatios(argc, argv,
        {{"200 cached cards / their 200 scaled pictures", "BM_paintCachedCards/real_time",
             "BM_drawScaledImages/real_time"},
            {"the same by the processor time of all threads", "BM_paintCachedCards/real_time",
                "BM_drawScaledImages/real_time", 1, "process_cpu_ms"}});
    return 0;
}
