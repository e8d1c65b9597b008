/*
 * Pins down which background styles are accepted, which message refuses the others, and how large
 * an image may be. Each style row starts from a default BackgroundStyle and applies an edit to it;
 * the expected message doubles as the verdict, since an empty one means the style is valid. The
 * pixel limits are probed both directly by size and through a style that carries an image, so the
 * two paths must agree on the same boundary.
 */
#include "support/TestMain.h"

#include "document/BackgroundValidation.h"
#include "document/ImageBudget.h"

#include <functional>

using namespace orvanthelix;

// Lets the std::function travel through a QTest data column, which stores its values by meta type.
// The macro has to stand outside any namespace, hence the fully qualified name.
Q_DECLARE_METATYPE(std::function<void(orvanthelix::BackgroundStyle&)>)

namespace {

using StyleEdit = std::function<void(BackgroundStyle&)>;

const char* invalidSettings = "Der Hintergrund enthält ungültige Einstellungen.";
const char* badImage = "Das Hintergrundbild fehlt oder überschreitet das Bildbudget.";

} // namespace

class BackgroundValidationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checksEverySetting_data()
    {
        QTest::addColumn<StyleEdit>("edit");
        QTest::addColumn<QString>("message");
        const auto row = [](const char* name, StyleEdit edit, const char* message) {
            // The messages hold umlauts as UTF-8 bytes and are compared exactly, so they must be
            // decoded as UTF-8.
            QTest::newRow(name) << edit << QString::fromUtf8(message);
        };
        row("default", [](BackgroundStyle&) {}, "");
        row("left top", [](BackgroundStyle& s) { s.alignment = Qt::AlignLeft | Qt::AlignTop; }, "");
        row("right bottom", [](BackgroundStyle& s) { s.alignment = Qt::AlignRight | Qt::AlignBottom; }, "");
        // The horizontal part must be a single flag: 3 is left and right at once, 32 is top.
        row("left and right", [](BackgroundStyle& s) { s.alignment = 3 | 32; }, invalidSettings);
        row("baseline", [](BackgroundStyle& s) { s.alignment = 4 | 256; }, invalidSettings);
        row("justify", [](BackgroundStyle& s) { s.alignment = 8 | 128; }, invalidSettings);
        row("no vertical part", [](BackgroundStyle& s) { s.alignment = 4; }, invalidSettings);
        // 4 | 128 alone is centred both ways; the extra 512 must lead to a refusal, not be masked
        // off.
        row("unknown bit", [](BackgroundStyle& s) { s.alignment = 4 | 128 | 512; }, invalidSettings);
        row("aspect 0x5", [](BackgroundStyle& s) { s.aspectRatio = QSize(0, 5); }, invalidSettings);
        row("aspect 100x1", [](BackgroundStyle& s) { s.aspectRatio = QSize(100, 1); }, "");
        row("aspect 101x1", [](BackgroundStyle& s) { s.aspectRatio = QSize(101, 1); }, invalidSettings);
        row("shadow 100", [](BackgroundStyle& s) { s.shadow = 100; }, "");
        row("shadow 101", [](BackgroundStyle& s) { s.shadow = 101; }, invalidSettings);
        row("negative inset", [](BackgroundStyle& s) { s.inset = -1; }, invalidSettings);
        row("radius 1024", [](BackgroundStyle& s) { s.radius = 1024; }, "");
        // Ranges hold for a disabled background too, so switching it off does not hide a bad
        // number.
        row("disabled padding 2000", [](BackgroundStyle& s) { s.enabled = false; s.padding = 2000; }, invalidSettings);
        row("offset limit", [](BackgroundStyle& s) { s.offsetX = -32768; s.offsetY = 32768; }, "");
        row("offset beyond", [](BackgroundStyle& s) { s.offsetY = 32769; }, invalidSettings);
        row("kind 4", [](BackgroundStyle& s) { s.kind = 4; }, invalidSettings);
        row("invalid colour", [](BackgroundStyle& s) { s.color2 = QColor(); }, invalidSettings);
        row("image kind without image", [](BackgroundStyle& s) { s.enabled = true; s.kind = BackgroundImage; }, badImage);
        // Differs from the row above only in leaving enabled at its default, which must be false
        // for both rows to hold.
        row("disabled image kind without image", [](BackgroundStyle& s) { s.kind = BackgroundImage; }, "");
        // Two faults at once, a shadow out of range and a missing image. The settings message has
        // to win, which fixes the order of the checks.
        row("settings before image", [](BackgroundStyle& s) {
            s.enabled = true;
            s.kind = BackgroundImage;
            s.shadow = -5;
        }, invalidSettings);
        // An image is held to the limits even while the style stays disabled. Mono needs one bit
        // per pixel, so the large images here take about 8 MB instead of 256 MB.
        row("image too wide", [](BackgroundStyle& s) { s.image = QImage(32769, 1, QImage::Format_Mono); }, badImage);
        row("image too many pixels", [](BackgroundStyle& s) { s.image = QImage(32768, 1954, QImage::Format_Mono); }, badImage);
        row("image at the budget", [](BackgroundStyle& s) { s.image = QImage(32768, 1953, QImage::Format_Mono); }, "");
    }

    void checksEverySetting()
    {
        QFETCH(StyleEdit, edit);
        QFETCH(QString, message);
        BackgroundStyle style;
        edit(style);
        // The stale text proves that a successful check empties the error instead of leaving it
        // untouched.
        QString error = QStringLiteral("stale");
        QCOMPARE(validateBackgroundStyle(style, &error), message.isEmpty());
        QCOMPARE(error, message);
        // The error pointer is optional, and the verdict must not depend on it.
        QCOMPARE(validateBackgroundStyle(style, nullptr), message.isEmpty());
    }

    void pixelBudget_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fits");
        // 32768 x 1953 is 63,995,904 pixels and fits; one more row makes 64,028,672 and does not.
        // 8000 x 8000, exactly 64,000,000, still fits.
        QTest::newRow("32768 x 1953") << QSize(32768, 1953) << true;
        QTest::newRow("32768 x 1954") << QSize(32768, 1954) << false;
        QTest::newRow("32769 x 1") << QSize(32769, 1) << false;
        QTest::newRow("0 x 10") << QSize(0, 10) << false;
        QTest::newRow("1 x 1") << QSize(1, 1) << true;
        QTest::newRow("8000 x 8000") << QSize(8000, 8000) << true;
        // Two negative sides multiply to a positive 25, and the default QSize in the next row is
        // -1 x -1 with product 1, so testing the product alone would let both through.
        QTest::newRow("negative") << QSize(-5, -5) << false;
        QTest::newRow("invalid") << QSize() << false;
    }

    void pixelBudget()
    {
        QFETCH(QSize, size);
        QFETCH(bool, fits);
        QCOMPARE(fitsPixelBudget(size), fits);
    }

    void imagesAreChargedFourBytesPerPixel()
    {
        // Whatever the format holds in memory, the project file reads it back as 32 bits.
        QCOMPARE(imageBudgetBytes(QImage()), qint64(0));
        // 1000 pixels cost 4000 bytes in either case, though Mono packs eight pixels into a byte
        // and RGBA64 takes eight bytes for each.
        QCOMPARE(imageBudgetBytes(QImage(100, 10, QImage::Format_Mono)), qint64(4000));
        QCOMPARE(imageBudgetBytes(QImage(100, 10, QImage::Format_RGBA64)), qint64(4000));
        QCOMPARE(imageBudgetBytes(QImage(32768, 1953, QImage::Format_Mono)), qint64(32768) * 1953 * 4);
    }
};

ORVANTHELIX_TEST_MAIN(BackgroundValidationTest)
#include "tst_background_validation.moc"
