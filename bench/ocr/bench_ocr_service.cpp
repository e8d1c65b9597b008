// OcrService on a 1920x1080 text screenshot against the bare tesseract
// command line on the PNG the service hands it. The two runs alternate, in
// swapped order every round, so that changes in the machine's load touch both
// alike; the ratio is taken of the medians. The preparation (rendering, QR
// scan, PNG) is the service's own work on top of tesseract's, also timed
// alone for a figure the load disturbs less.

#include "document/DocumentState.h"
#include "ocr/ExecutableLookup.h"
#include "ocr/OcrService.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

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

void bareCommandLine(benchmark::State& state, const QString& program, const QString& pngPath)
{
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(tesseractEnvironment());
        process.start(program, {pngPath, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("deu+eng"),
                                QStringLiteral("--psm"), QStringLiteral("3")});
        if (!process.waitForFinished(120000) || process.exitCode() != 0
            || process.readAllStandardOutput().trimmed().isEmpty())
            state.SkipWithError("tesseract failed");
    }
}

void service(benchmark::State& state, const DocumentState& document)
{
    OcrService ocr;
    int request = 0;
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
}

void preparation(benchmark::State& state, const DocumentState& document)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OcrService::prepare(document).png.size());
}

// The console report, keeping every run's real time per benchmark name.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_seconds[run.run_name.function_name].push_back(run.GetAdjustedRealTime()
                                                          / benchmark::GetTimeUnitMultiplier(run.time_unit));
        ConsoleReporter::ReportRuns(runs);
    }

    double median(const std::string& name) const
    {
        const auto found = m_seconds.find(name);
        if (found == m_seconds.end() || found->second.empty())
            return 0;
        std::vector<double> times = found->second;
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> m_seconds;
};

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

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.median(bare) > 0 && reporter.median(full) > 0) {
        std::printf("ratio OcrService / tesseract command line, 1920x1080 text, medians of %d (goal <= 1.05) %6.3f\n",
                    kRounds, reporter.median(full) / reporter.median(bare));
        std::printf("ratio OcrService::prepare / tesseract command line, medians                        %6.3f\n",
                    reporter.median("OcrService::prepare") / reporter.median(bare));
    }
    benchmark::Shutdown();
    return 0;
}
