// OcrService on a 1920x1080 text screenshot against the bare tesseract
// command line on the PNG the service hands it. The two runs alternate, in
// swapped order every round, so that changes in the machine's load touch both
// alike; the ratios are taken of the medians. Besides the real time each run
// counts the processor time of this process and its children (tesseract),
// which the load of a shared machine hardly changes: that ratio resolves a
// goal of a few per cent where single real-time rounds vary by half. The
// preparation (rendering, QR scan, PNG) is the service's own work on top of
// tesseract's, also timed alone.

#include "document/DocumentState.h"
#include "ocr/ExecutableLookup.h"
#include "ocr/OcrService.h"
#include "support/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <string>

#include <sys/resource.h>

using namespace orvanthelix;

namespace {

constexpr int kRounds = 12;

// A document window: title bar, a side bar of folders and a page of
// German and English paragraphs in DejaVu Sans at screen sizes.
QImage textScreenshot()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(246, 246, 246));
    QPainter painter(&image);
    painter.fillRect(0, 0, 1920, 40, QColor(40, 44, 52));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(16, 27, QStringLiteral("Bericht zum dritten Quartal – Entwurf.odt"));

    painter.fillRect(0, 40, 320, 1040, QColor(232, 234, 237));
    painter.setPen(QColor(30, 30, 30));
    const QStringList folders{"Dokumente", "Bilder", "Rechnungen 2024", "Projekte", "Downloads", "Archiv",
                              "Besprechungen", "Vorlagen", "Reports", "Shared with me"};
    for (int i = 0; i < folders.size(); ++i)
        painter.drawText(28, 84 + 34 * i, folders.at(i));

    const QStringList paragraphs{
        "Im dritten Quartal stieg der Umsatz gegenüber dem Vorjahr um zwölf Prozent. Die größten Zuwächse",
        "kamen aus dem Geschäft mit kleinen und mittleren Unternehmen, während die Kosten für Logistik",
        "und Energie weiter über den Erwartungen lagen. Für das nächste Quartal planen wir höhere Preise.",
        "The third quarter showed steady growth in all regions. Customer satisfaction remained high, and",
        "the support team closed more tickets than ever before, despite the larger number of requests.",
        "Die Umstellung auf das neue Abrechnungssystem ist abgeschlossen; offene Fragen beantwortet die",
        "Buchhaltung bis Ende des Monats. Bitte prüfen Sie die beigefügten Übersichten sorgfältig.",
        "Next steps: finalise the budget, review the hiring plan and schedule the quarterly business review.",
    };
    font.setPixelSize(20);
    painter.setFont(font);
    int y = 110;
    for (int block = 0; block < 4; ++block) {
        for (const QString& line : paragraphs) {
            painter.drawText(380, y, line);
            y += 29;
        }
    }
    return image;
}

QProcessEnvironment tesseractEnvironment()
{
    // The thread limit the service gives tesseract, so both runs use as many cores.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QString::number(qBound(1, QThread::idealThreadCount(), 2)));
    return environment;
}

// Processor time of this process (all its threads) and of its finished
// children, in seconds.
double processorSeconds()
{
    double seconds = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage {};
        getrusage(who, &usage);
        seconds += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return seconds;
}

// Sets the "cpu" counter to the processor seconds per iteration since start.
void countProcessorTime(benchmark::State& state, double start)
{
    state.counters["cpu"] =
        benchmark::Counter(processorSeconds() - start, benchmark::Counter::kAvgIterations);
}

void bareCommandLine(benchmark::State& state, const QString& program, const QString& pngPath)
{
    const double start = processorSeconds();
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(tesseractEnvironment());
        process.start(program, {pngPath, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("deu+eng"),
                                QStringLiteral("--psm"), QStringLiteral("3")});
        if (!process.waitForFinished(120000) || process.exitCode() != 0
            || process.readAllStandardOutput().trimmed().isEmpty())
            state.SkipWithError("tesseract failed");
    }
    countProcessorTime(state, start);
}

void service(benchmark::State& state, const DocumentState& document)
{
    OcrService ocr;
    int request = 0;
    const double start = processorSeconds();
    for (auto _ : state) {
        QEventLoop loop;
        OcrResult result;
        QObject::connect(&ocr, &OcrService::completed, &loop, [&](const QString&, const OcrResult& answer) {
            result = answer;
            loop.quit();
        });
        ocr.recognize(QString::number(++request), document);
        loop.exec();
        if (result.status != OcrStatus::Recognized)
            state.SkipWithError(qPrintable(result.message));
    }
    countProcessorTime(state, start);
}

void preparation(benchmark::State& state, const DocumentState& document)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OcrService::prepare(document).png.size());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    DocumentState document;
    document.id = QStringLiteral("benchmark");
    document.baseImage = textScreenshot();
    const QString program = locateExecutable(QStringLiteral("tesseract"));
    QTemporaryDir folder;
    const QString pngPath = folder.filePath(QStringLiteral("screenshot.png"));
    QFile png(pngPath);
    if (program.isEmpty() || !png.open(QIODevice::WriteOnly) || png.write(OcrService::prepare(document).png) <= 0) {
        std::fprintf(stderr, "tesseract or the PNG is missing\n");
        return 1;
    }
    png.close();

    const std::string bare = "tesseract command line", full = "OcrService::recognize";
    // Whichever runs second in a pair tends to run slower here, so the order swaps every round.
    const auto registerBare = [&] {
        benchmark::RegisterBenchmark(bare.c_str(), bareCommandLine, program, pngPath)
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    };
    const auto registerService = [&] {
        benchmark::RegisterBenchmark(full.c_str(), service, document)
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    };
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            registerBare();
            registerService();
        } else {
            registerService();
            registerBare();
        }
    }
    benchmark::RegisterBenchmark("OcrService::prepare", preparation, document)->Unit(benchmark::kMillisecond);

    // The names as the library reports runs of one iteration in real time.
    const std::string bareRuns = bare + "/iterations:1/real_time", fullRuns = full + "/iterations:1/real_time";
    bench::runBenchmarksWithRatios(argc, argv,
        {{"OcrService / tesseract command line, 1920x1080 text, real time", fullRuns, bareRuns},
            {"OcrService / tesseract command line, processor time (goal <= 1.05)", fullRuns, bareRuns, 1, "cpu"},
            {"OcrService::prepare / tesseract command line, real time", "OcrService::prepare", bareRuns}});
    return 0;
}
