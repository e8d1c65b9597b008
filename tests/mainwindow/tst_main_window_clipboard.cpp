// The editor window and clipboard images: a pasted image as a new document,
// and images inserted as objects from the clipboard or a file.

#include "support/TestMain.h"

#include "support/NamedPipe.h"

#include "MainWindowFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// Puts images on the clipboard or queues file names for the file dialog, triggers the window's own
// actions and looks at the document, selection and status that result. Pasting replaces the
// document, while inserting adds an annotation to the current one. Inserting from a file is
// asynchronous: the window is busy after the trigger, and the tests run the event loop before they
// look at the result. Refused input must leave the existing document as it was.
const QString kRefusedInsert = QStringLiteral("Bild nicht lesbar oder zu groß. Die aktuelle Bearbeitung bleibt erhalten.");

QClipboard& clipboard()
{
    return *QGuiApplication::clipboard();
}

QImage filled(QSize size, const QColor& color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

class MainWindowClipboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The clipboard belongs to the whole application, not to a fixture, so an image from one test
    // would otherwise still be there in the next.
    void init()
    {
        clearSettings();
        clipboard().clear();
    }

    void pasteMakesANewDocument();
    void insertion_data();
    void insertion();
    void refusedInserts_data();
    void refusedInserts();
    void fileInsertForAReplacedDocumentIsDropped();
    void namedPipeInsertIsRefusedAtOnce();
};

void MainWindowClipboardTest::pasteMakesANewDocument()
{
    WindowFixture fixture;
    QAction* paste = fixture.action(QStringLiteral("Bild aus Zwischenablage öffnen"));
    clipboard().setText(QStringLiteral("kein Bild"));
    // The action follows the clipboard without being triggered: text alone switches it off.
    QVERIFY(!paste->isEnabled());
    // Offered as an image, but no image can be read from it.
    auto* broken = new QMimeData;
    // Qt reports an image as soon as this format is present, without decoding it. The action is
    // therefore enabled, and the failure shows only when the image is read.
    broken->setData(QStringLiteral("application/x-qt-image"), QByteArray("kein PNG"));
    // The clipboard takes ownership of the data, so it must not be deleted here.
    clipboard().setMimeData(broken);
    QVERIFY(paste->isEnabled());
    paste->trigger();
    QCOMPARE(fixture.status(), QStringLiteral("Die Zwischenablage enthält kein Bild."));
    QVERIFY(fixture.document().state().baseImage.isNull());

    clipboard().setImage(filled(QSize(200, 100), Qt::darkGreen));
    paste->trigger();
    QCOMPARE(fixture.document().state().baseImage.size(), QSize(200, 100));
    // A pasted image has no file behind it, so the new document counts as unsaved.
    QVERIFY(fixture.window->isWindowModified());
}

void MainWindowClipboardTest::insertion_data()
{
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<QVariant>("storedOpacity");
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<double>("opacity");
    // An image is fitted into 80 % of the area and centred. For 1000×500 that is 800×400; a
    // 4000×3000 image is limited by the height, so it becomes 1600/3 ≈ 533.3 wide and 400 high, at
    // x = 500 − 266.7 and y = 250 − 200 = 50.
    const QRectF whole(500 - 800.0 / 3, 50, 1600.0 / 3, 400);
    QTest::newRow("whole image") << QRect() << QVariant() << whole << 1.0;
    // The crop takes the place of the whole image: its centre is (300, 200) and 80 % of its height
    // is 160, so the width is 160 · 4/3 = 640/3 and the top is 200 − 80 = 120.
    QTest::newRow("into the crop") << QRect(100, 100, 400, 200) << QVariant(0.5)
                                   << QRectF(300 - 320.0 / 3, 120, 640.0 / 3, 160) << 0.5;
    QTest::newRow("opacity above its range") << QRect() << QVariant(7) << whole << 1.0;
    QTest::newRow("opacity below its range") << QRect() << QVariant(-2) << whole << 0.0;
    // Converting this text to a number gives 0, which would make the object invisible, so a failed
    // conversion must lead to full opacity instead.
    QTest::newRow("opacity not a number") << QRect() << QVariant("halb") << whole << 1.0;
}

void MainWindowClipboardTest::insertion()
{
    QFETCH(QRect, crop);
    QFETCH(QVariant, storedOpacity);
    QFETCH(QRectF, bounds);
    QFETCH(double, opacity);
    // An invalid variant stands for no stored setting, where 1.0 is expected.
    if (storedOpacity.isValid())
        QSettings().setValue(QStringLiteral("preferences/tools/image/opacity"), storedOpacity);
    WindowFixture fixture;
    QVERIFY(fixture.loadImage(QSize(1000, 500)));
    if (!crop.isNull())
        QVERIFY(fixture.document().setCrop(crop));
    // Leaves a drawing tool and then the background tool active, so the later checks prove that
    // inserting switches to selection.
    fixture.window->findChild<QAction*>(QStringLiteral("arrowTool"))->trigger();
    QAction* background = fixture.window->findChild<QAction*>(QStringLiteral("backgroundTool"));
    background->trigger();
    QVERIFY(background->isChecked());
    clipboard().setImage(filled(QSize(4000, 3000), Qt::magenta));

    fixture.action(QStringLiteral("Aus Zwischenablage einfügen"))->trigger();
    QCOMPARE(fixture.document().state().annotations.size(), 1);
    const Annotation& object = fixture.document().state().annotations.first();
    QCOMPARE(object.kind, int(AnnotationImage));
    // The object keeps its full resolution; only its bounds are scaled.
    QCOMPARE(object.image.size(), QSize(4000, 3000));
    QCOMPARE(object.opacity, opacity);
    // Thirds have no exact binary value, so the bounds are compared with a tolerance.
    QVERIFY2(qAbs(object.bounds.x() - bounds.x()) < 1e-6 && qAbs(object.bounds.y() - bounds.y()) < 1e-6
            && qAbs(object.bounds.width() - bounds.width()) < 1e-6
            && qAbs(object.bounds.height() - bounds.height()) < 1e-6,
        qPrintable(QStringLiteral("%1,%2 %3×%4")
                .arg(object.bounds.x())
                .arg(object.bounds.y())
                .arg(object.bounds.width())
                .arg(object.bounds.height())));
    QCOMPARE(fixture.canvas().currentTool(), EditorView::Select);
    QVERIFY(!background->isChecked());
    QVERIFY(fixture.canvas().selectedAnnotation());
    QCOMPARE(fixture.canvas().selectedAnnotation()->id, object.id);
    QCOMPARE(fixture.status(), QStringLiteral("Bild als bearbeitbares Objekt eingefügt."));
}

// Each size is just over one limit: 32769 is one more than the allowed width, and 8001 × 8000 =
// 64,008,000 pixels is too many although both sides are short enough.
void MainWindowClipboardTest::refusedInserts_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QString>("message");
    QTest::newRow("wider than 32768") << filled(QSize(32769, 1), Qt::red) << kRefusedInsert;
    // One bit per pixel keeps this image at about 8 MB; with 32 bits it would need 256 MB.
    QImage manyPixels(QSize(8001, 8000), QImage::Format_Mono);
    manyPixels.fill(0);
    QTest::newRow("over 64,000,000 pixels") << manyPixels << kRefusedInsert;
    // Refused silently.
    QTest::newRow("no image") << QImage() << QString();
}

void MainWindowClipboardTest::refusedInserts()
{
    QFETCH(QImage, image);
    QFETCH(QString, message);
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    // Removes any message left by loading, so that an empty status in the last row means the
    // insert said nothing.
    fixture.window->statusBar()->clearMessage();
    clipboard().setImage(image);

    fixture.action(QStringLiteral("Aus Zwischenablage einfügen"))->trigger();
    QVERIFY(fixture.document().state().annotations.isEmpty());
    QCOMPARE(fixture.status(), message);
}

void MainWindowClipboardTest::fileInsertForAReplacedDocumentIsDropped()
{
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("einfügen.png"));
    QVERIFY(filled(QSize(60, 40), Qt::blue).save(picture));
    const QString notAnImage = folder.filePath(QStringLiteral("kaputt.png"));
    // Opening for writing creates the file, and the temporary QFile closes it at once, which
    // leaves an empty file with an image's name.
    QVERIFY(QFile(notAnImage).open(QIODevice::WriteOnly));
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());
    QAction* fromFile = fixture.action(QStringLiteral("Aus Datei einfügen …"));

    // Read while the window waits, then inserted.
    fixture.prompts->files = {picture, notAnImage, picture};
    fromFile->trigger();
    QCOMPARE(fixture.prompts->fileDialogs, QStringList({QStringLiteral("Bild einfügen")}));
    // The trigger returns while the file is still being read; the object appears only after
    // settle().
    QVERIFY(fixture.window->isBusy());
    settle();
    QVERIFY(!fixture.window->isBusy());
    QCOMPARE(fixture.document().state().annotations.size(), 1);
    QCOMPARE(QSettings().value(QStringLiteral("preferences/insertImageDirectory")).toString(), folder.path());

    fromFile->trigger();
    // The folder stored by the first insert is where the second dialog starts.
    QCOMPARE(fixture.prompts->directories.last(), folder.path());
    settle();
    QCOMPARE(fixture.status(), kRefusedInsert);
    QCOMPARE(fixture.document().state().annotations.size(), 1);

    // A new document before the file is read: the image is dropped.
    fromFile->trigger();
    // Replaces the document before the event loop can deliver the image. The result then belongs
    // to a document that is gone, and must neither be added to the new one nor reported.
    QVERIFY(fixture.loadImage(QSize(200, 200)));
    fixture.window->statusBar()->clearMessage();
    settle();
    QVERIFY(!fixture.window->isBusy());
    QVERIFY(fixture.document().state().annotations.isEmpty());
    QVERIFY(fixture.status().isEmpty());
}

// Opening a pipe for reading normally blocks until someone writes to it, so the window must
// recognise it beforehand.
void MainWindowClipboardTest::namedPipeInsertIsRefusedAtOnce()
{
    QTemporaryDir folder;
    const NamedPipe pipe(folder.filePath(QStringLiteral("einfügen.png")));
    QVERIFY(pipe.isMade());
    WindowFixture fixture;
    QVERIFY(fixture.loadImage());

    fixture.prompts->files = {pipe.path()};
    fixture.action(QStringLiteral("Aus Datei einfügen …"))->trigger();
    const bool finished = QTest::qWaitFor([&] { return !fixture.window->isBusy(); }, 5000);
    // Frees a reader that is stuck on the pipe, so that the failure is reported and the test
    // doesn't hang while cleaning up.
    if (!finished)
        pipe.release();
    QVERIFY2(finished, "the insert waited for a writer");
    // Not the message for unreadable images: the file is refused for its kind, before its content
    // matters.
    QCOMPARE(fixture.status(), QStringLiteral("Die Datei ist keine gewöhnliche Datei und wird nicht geöffnet."));
    QVERIFY(fixture.document().state().annotations.isEmpty());
}

// The test class has Q_OBJECT in a .cpp file, so the generated moc code is included after it.
ORVANTHELIX_TEST_MAIN(MainWindowClipboardTest)
#include "tst_main_window_clipboard.moc"
