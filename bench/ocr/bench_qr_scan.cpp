// scanQrCodes on a desktop screenshot against one bare library call on the
// same grey image. Prints the ratios at the end.

#include "ocr/QrCodeReader.h"

#include "QrTestSymbol.h"
#include "support/BenchmarkRatios.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace orvanthelix;

namespace {

// A 1920×1080 window full of ordinary widgets and text, grabbed off screen.
QImage desktopScreenshot()
{
    // The splitter lives on the stack and owns the widgets built below through their parent
    // pointers, so the whole tree is destroyed on return and only the image survives.
    QSplitter window;
    window.resize(1920, 1080);
    auto* tree = new QTreeWidget(&window);
    tree->setHeaderLabels({"Name", "Größe", "Geändert"});
    for (int i = 0; i < 60; ++i) {
        // The day i % 9 + 1 stays within 1 to 9, so the literal 0 before it always makes two
        // digits: i = 10 gives 02.
        auto* item = new QTreeWidgetItem(tree, {QStringLiteral("Ordner %1").arg(i), QStringLiteral("%1 KB").arg(i * 37),
                                                 QStringLiteral("0%1.03.2024").arg(i % 9 + 1)});
        new QTreeWidgetItem(item, {QStringLiteral("Datei %1.png").arg(i)});
        // Folders 0, 3, up to 57 are open, so 20 of the 60 also show their file row.
        item->setExpanded(i % 3 == 0);
    }
    auto* text = new QTextEdit(&window);
    QString paragraphs;
    for (int i = 0; i < 40; ++i)
        paragraphs += QStringLiteral("<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                                     "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
                                     "exercitation %1 ullamco laboris nisi ut aliquip ex ea commodo consequat.</p>")
                          .arg(i);
    text->setHtml(paragraphs);
    auto* side = new QWidget(&window);
    auto* layout = new QVBoxLayout(side);
    auto* options = new QGroupBox("Optionen", side);
    auto* grid = new QGridLayout(options);
    for (int i = 0; i < 8; ++i) {
        auto* radio = new QRadioButton(QStringLiteral("Auswahl %1").arg(i), options);
        // Radio buttons with the same parent exclude each other, so just one of the eight can be
        // checked.
        radio->setChecked(i == 2);
        grid->addWidget(radio, i, 0);
        auto* check = new QCheckBox(QStringLiteral("Schalter %1").arg(i), options);
        check->setChecked(i % 2 == 0);
        grid->addWidget(check, i, 1);
    }
    layout->addWidget(options);
    auto* combo = new QComboBox(side);
    combo->addItem("Deutsch und Englisch");
    layout->addWidget(combo);
    auto* table = new QTableWidget(24, 4, side);
    for (int row = 0; row < 24; ++row)
        for (int column = 0; column < 4; ++column)
            table->setItem(row, column, new QTableWidgetItem(QString::number(row * 17 + column * 3)));
    layout->addWidget(table);
    layout->addWidget(new QLabel("Bereit.", side));
    layout->addWidget(new QPushButton("Übernehmen", side));
    // The widths apply in the order the children were added (tree, text, side), so this has to
    // follow the creation of all three.
    window.setSizes({420, 1000, 500});
    // grab() renders the widget without it ever being shown.
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The number of symbols drawn here must match the count main passes to scan for this image, or
// that benchmark reports an error.
QImage screenshotWithCodes()
{
    QImage image = desktopScreenshot();
    QPainter painter(&image);
    painter.drawImage(700, 120, test::symbolImage(test::writerSymbol("https://example.org/erster/code"), 4));
    painter.drawImage(1100, 480, test::symbolImage(test::writerSymbol("Zweiter Code mit etwas mehr Text"), 3));
    painter.drawImage(1600, 760, test::symbolImage(test::writerSymbol("WIFI:T:WPA;S:Gast;P:geheim;;"), 5));
    return image;
}

void bareLibraryCall(benchmark::State& state, const QImage& screenshot)
{
    // Converted before the loop, so the baseline times the decoding alone. The view below only
    // points into these pixels, so grey has to outlive it.
    const QImage grey = screenshot.convertToFormat(QImage::Format_Grayscale8);
    // The stride is passed explicitly because QImage pads its scan lines to a multiple of four
    // bytes.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    const auto hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZXing::ReadBarcodes(view, hints));
}

// Takes the colour screenshot, so any conversion scanQrCodes makes counts towards its time, unlike
// in bareLibraryCall. Only the number of texts is checked, not their contents.
void scan(benchmark::State& state, const QImage& screenshot, int expected)
{
    for (auto _ : state) {
        const QStringList texts = scanQrCodes(screenshot);
        if (texts.size() != expected)
            state.SkipWithError("unexpected number of codes");
        benchmark::DoNotOptimize(texts.constData());
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the default has to be set
    // before that.
    bench::defaultToOffscreenPlatform();
    QApplication app(argc, argv);
    // Both screenshots are made of widgets, which need the QApplication above.
    const QImage withCodes = screenshotWithCodes();
    const QImage withoutCodes = desktopScreenshot();
    const QImage withoutCodesArgb = withoutCodes.convertToFormat(QImage::Format_ARGB32);

    // The ratio table below finds runs by these exact names. Without UseRealTime or a fixed
    // iteration count the library appends no suffix to them.
    benchmark::RegisterBenchmark("zxing/3 codes", bareLibraryCall, withCodes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("scanQrCodes/3 codes", scan, withCodes, 3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("zxing/no code", bareLibraryCall, withoutCodes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("scanQrCodes/no code", scan, withoutCodes, 0)->Unit(benchmark::kMillisecond);
    // Rendered documents come as straight ARGB32.
    benchmark::RegisterBenchmark("scanQrCodes/no code, ARGB32", scan, withoutCodesArgb, 0)->Unit(benchmark::kMillisecond);

    // Each row names the measured run first and its divisor second: 13 ms for the scan against 10
    // ms for the library gives 1.3. The last row divides the scan by itself on another pixel
    // format, which isolates the cost of that format.
    bench::runBenchmarksWithRatios(argc, argv,
        {{"scanQrCodes / one library call, 1920x1080, 3 codes (goal <= 1.3)", "scanQrCodes/3 codes", "zxing/3 codes"},
         {"scanQrCodes / one library call, 1920x1080, no code", "scanQrCodes/no code", "zxing/no code"},
         {"scanQrCodes ARGB32 / RGB32, 1920x1080, no code", "scanQrCodes/no code, ARGB32", "scanQrCodes/no code"}});
    return 0;
}
