// A background the video refuses although the image editor's document takes
// it: a picture whose PNG passes the video's 2 MiB limit. Its own executable,
// because the PNG writer's refusal needs slow stack traces for the leak
// suppression (see tests/support/lsan.supp).

#include "support/TestMain.h"

#include "ToolsPanelFixture.h"

#include "editor/BackgroundPanel.h"
#include "video/widgets/TransientErrorLabel.h"

#include <QRandomGenerator>
#include <QSpinBox>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// A picture whose PNG is well above the video's 2 MiB limit.
QImage noisePicture()
{
    QImage image(1100, 1100, QImage::Format_RGB32);
    QRandomGenerator generator(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | (generator.generate() & 0xffffffu);
    }
    return image;
}

} // namespace

class VideoBackgroundRefusalTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void refusedBackgroundShowsMessageAndReverts();
};

void VideoBackgroundRefusalTest::refusedBackgroundShowsMessageAndReverts()
{
    ToolsPanelFixture f;
    auto* background = f.find<BackgroundPanel>(QStringLiteral("videoBackgroundPanel"));
    auto* error = f.find<TransientErrorLabel>(QStringLiteral("videoToolsError"));
    const QImage picture = noisePicture();
    background->applyStyleChange([&picture](BackgroundStyle& style) {
        style.enabled = true;
        style.kind = BackgroundImage;
        style.image = picture;
        style.padding = 40;
    });
    QCOMPARE(f.steps(), 0);
    QCOMPARE(error->text(),
        QStringLiteral("Das Hintergrundbild ist zu groß für das Videoprojekt (maximal 2 MiB als PNG)."));
    QVERIFY(!error->isHidden());
    QVERIFY(error->remainingDisplayTime() > 5000);
    QCOMPARE(error->displayDuration(), 6000);
    QCoreApplication::processEvents();
    // The panel shows the stored background again.
    QCOMPARE(f.find<QSpinBox>(QStringLiteral("backgroundPaddingValue"))->value(), BackgroundStyle().padding);
}

ORVANTHELIX_TEST_MAIN(VideoBackgroundRefusalTest)
#include "tst_video_background_refusal.moc"
