// The automatic clipboard: on its own, holds, stale results and late renders;
// in the window, the copy of a burst of edits, a picked value that stays and
// the copy command.

#include "support/TestMain.h"

#include "FlowHost.h"
#include "MainWindowFixture.h"

#include "document/DocumentRenderer.h"
#include "editor/BackgroundPanel.h"
#include "mainwindow/AutomaticClipboard.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QSlider>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

QClipboard& clipboard()
{
    return *QGuiApplication::clipboard();
}

// QImage's comparison treats different pixel formats as different images, and a picture may come
// back from the clipboard in another format than it was rendered in. Both sides are therefore
// brought to ARGB32 first.
bool sameImage(const QImage& actual, const QImage& expected)
{
    return actual.convertToFormat(QImage::Format_ARGB32) == expected.convertToFormat(QImage::Format_ARGB32);
}

// The window with an image whose first automatic copy is done.
bool prepare(WindowFixture& fixture, QSize size = QSize(400, 300))
{
    if (!fixture.loadImage(size))
        return false;
    QTimer* timer = fixture.timer("automaticClipboardTimer");
    // Loading the image has to have scheduled a copy by itself; firing the timer by hand then
    // saves waiting for its interval.
    if (!timer->isActive() || !fireOnce(timer))
        return false;
    const bool copied = QTest::qWaitFor([] { return !clipboard().image().isNull(); });
    settle();
    return copied;
}

// The clipboard flow over a document with an image, without a window.
struct ClipboardSetup {
    ClipboardSetup()
        : flow(host, document, nullptr, &automatic, nullptr)
    {
        QImage image(120, 80, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        document.setImage(image);
        automatic.setChecked(true);
    }
    QTimer* timer() const { return flow.findChild<QTimer*>(QStringLiteral("automaticClipboardTimer")); }

    // The flow is built from the host, the document and the check box, so it has to stay the last
    // member: members are built in this order and destroyed in reverse, which lets the flow go
    // before what it was given.
    FlowHost host;
    Document document;
    QCheckBox automatic;
    AutomaticClipboard flow;
};

} // namespace

class AutomaticClipboardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The clipboard is shared by the whole process. A picture left by the previous test would
    // satisfy a wait for the next copy, and would fail the tests that expect none.
    void init()
    {
        clearSettings();
        clipboard().clear();
    }

    void holdKeepsTheCopyAwayUntilTheDocumentChanges();
    void otherContentMakesOnlyAwaitedResultsStale();
    void renderOfAnOlderRevisionIsScheduledAgain();
    void switchingWhileBusyIsRefused();
    void copyCommandRefusedWhileBusyOrUncommitted();
    void burstOfEditsIsCopiedOnceAfterTheLast();
    void pickedColourStaysUntilTheNextEdit();
    void switchingTheCopyOffStopsIt();
    void copyCommandPutsTheFinishedImage();
    void copyCommandTakesTheBackgroundBeingDragged();
};

void AutomaticClipboardTest::holdKeepsTheCopyAwayUntilTheDocumentChanges()
{
    ClipboardSetup setup;
    setup.host.revision = 3;
    // The generation is a counter that lets a late result be recognised as stale. Taking the hold
    // adds one and releasing it adds another, so it ends at before + 2.
    const quint64 before = setup.flow.generation();
    setup.flow.holdClipboard();
    QCOMPARE(setup.flow.generation(), before + 1);
    setup.flow.scheduleAutomaticClipboard();
    QVERIFY(!setup.timer()->isActive());
    // Its timer firing anyway copies nothing over what is held.
    setup.flow.updateAutomaticClipboard();
    settle();
    QVERIFY(clipboard().image().isNull());

    // The next change of the document ends the hold.
    setup.host.revision = 4;
    // The revision has moved from 3 to 4 before the release, as it would after an edit; only then
    // does scheduling start the timer again.
    setup.flow.releaseHold();
    QCOMPARE(setup.flow.generation(), before + 2);
    setup.flow.scheduleAutomaticClipboard();
    QVERIFY(setup.timer()->isActive());

    setup.flow.stop();
    QVERIFY(!setup.timer()->isActive());
    // Once the host is closing, scheduling has no effect, so no copy can start behind the stop()
    // above.
    setup.host.closing = true;
    setup.flow.scheduleAutomaticClipboard();
    QVERIFY(!setup.timer()->isActive());
}

void AutomaticClipboardTest::otherContentMakesOnlyAwaitedResultsStale()
{
    ClipboardSetup setup;
    bool awaited = false;
    // The predicate is asked at each change, and the flag is captured by reference, so the test
    // can switch it without registering again. The generation is compared right after setText(),
    // which means that the change is noticed before the call returns.
    setup.flow.watchSystemClipboard([&awaited] { return awaited; });
    const quint64 before = setup.flow.generation();
    clipboard().setText(QStringLiteral("nebenbei"));
    QCOMPARE(setup.flow.generation(), before);
    awaited = true;
    clipboard().setText(QStringLiteral("während einer Messung"));
    QCOMPARE(setup.flow.generation(), before + 1);
}

void AutomaticClipboardTest::renderOfAnOlderRevisionIsScheduledAgain()
{
    ClipboardSetup setup;
    setup.host.revision = 1;
    // This starts a render for revision 1. The host is at revision 2 when the result arrives, so
    // the picture is dropped and the timer runs again rather than leaving the clipboard without a
    // copy.
    setup.flow.updateAutomaticClipboard();
    // The document changes while its render runs.
    setup.host.revision = 2;
    settle();
    QVERIFY(clipboard().image().isNull());
    QVERIFY(setup.timer()->isActive());

    // This time the revision stays at 2 until the render is done, so the result is accepted.
    QVERIFY(fireOnce(setup.timer()));
    QVERIFY(QTest::qWaitFor([] { return !clipboard().image().isNull(); }));
    QVERIFY(sameImage(clipboard().image(), renderDocument(setup.document.state())));
}

void AutomaticClipboardTest::switchingWhileBusyIsRefused()
{
    ClipboardSetup setup;
    QSettings().setValue(QStringLiteral("preferences/autoClipboard"), true);
    setup.flow.restoreSetting();
    QVERIFY(setup.automatic.isChecked());

    setup.host.busy = true;
    // The refusal happens inside setChecked(): the box is checked again when the call returns, and
    // the stored preference still says true.
    setup.automatic.setChecked(false);
    QVERIFY(setup.automatic.isChecked());
    QCOMPARE(QSettings().value(QStringLiteral("preferences/autoClipboard")).toBool(), true);

    setup.host.busy = false;
    setup.automatic.setChecked(false);
    QCOMPARE(QSettings().value(QStringLiteral("preferences/autoClipboard")).toBool(), false);
}

void AutomaticClipboardTest::copyCommandRefusedWhileBusyOrUncommitted()
{
    ClipboardSetup setup;
    setup.host.busy = true;
    setup.flow.copyFinishedImage();
    setup.host.busy = false;
    setup.host.commitSucceeds = false;
    setup.flow.copyFinishedImage();
    QVERIFY(clipboard().image().isNull());
    // A refused copy stops before it touches anything else, so a running text recognition is not
    // cancelled. The successful copy below cancels it once.
    QCOMPARE(setup.host.textRecognitionCancels, 0);

    setup.host.commitSucceeds = true;
    setup.flow.copyFinishedImage();
    QVERIFY(sameImage(clipboard().image(), renderDocument(setup.document.state())));
    QCOMPARE(setup.host.textRecognitionCancels, 1);
    QCOMPARE(setup.host.lastStatus(), QStringLiteral("Fertiges Bild in die Zwischenablage kopiert."));
}

void AutomaticClipboardTest::burstOfEditsIsCopiedOnceAfterTheLast()
{
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    QTimer* timer = fixture.timer("automaticClipboardTimer");
    // The real interval is checked before the test lengthens it.
    QCOMPARE(timer->interval(), 180);
    QVERIFY(timer->isSingleShot());
    // Longer here, so that the pauses between the edits stay well inside it.
    timer->setInterval(400);
    QSignalSpy fired(timer, &QTimer::timeout);
    QSignalSpy copies(&clipboard(), &QClipboard::dataChanged);

    for (int edit = 0; edit < 5; ++edit) {
        // The rectangles are 25 wide and start 30 apart, at 10, 40, 70, 100 and 130, so they do
        // not overlap and stay inside the 400 x 300 image.
        fixture.add(areaOf(AnnotationRectangle, QRectF(10 + 30 * edit, 20, 25, 25)));
        QVERIFY(timer->isActive());
        QTest::qWait(20);
    }
    // The five pauses of 20 ms add up to about 100 ms, well short of the 400 ms interval, so
    // nothing may have been copied yet.
    QVERIFY(copies.isEmpty());
    QVERIFY(copies.wait(5000));
    settle();
    // The extra wait gives a second copy the chance to show up before the counts are compared with
    // one.
    QTest::qWait(50);
    QCOMPARE(fired.size(), 1);
    QCOMPARE(copies.size(), 1);
    QVERIFY(sameImage(clipboard().image(), renderDocument(fixture.document().state())));
}

void AutomaticClipboardTest::pickedColourStaysUntilTheNextEdit()
{
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    fixture.window->startColorPickCapture();
    QVERIFY(fixture.passTransition());
    QVERIFY(fixture.service.answer(pickedColor(Qt::red)));
    QCOMPARE(clipboard().text(), QStringLiteral("#FF0000"));

    // Even when its timer fires, the automatic copy leaves the colour.
    QTimer* timer = fixture.timer("automaticClipboardTimer");
    QVERIFY(fireOnce(timer));
    settle();
    QCOMPARE(clipboard().text(), QStringLiteral("#FF0000"));

    // An edit ends the hold that the picked colour took, so the timer starts again and the
    // finished image replaces the text.
    fixture.add(areaOf(AnnotationRectangle));
    QVERIFY(timer->isActive());
    QVERIFY(fireOnce(timer));
    QVERIFY(QTest::qWaitFor([] { return !clipboard().image().isNull(); }));
    QVERIFY(sameImage(clipboard().image(), renderDocument(fixture.document().state())));
}

void AutomaticClipboardTest::switchingTheCopyOffStopsIt()
{
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    auto* box = fixture.window->findChild<QCheckBox*>(QStringLiteral("autoClipboard"));
    QTimer* timer = fixture.timer("automaticClipboardTimer");
    fixture.add(areaOf(AnnotationRectangle));
    QVERIFY(timer->isActive());

    // Switching off stops the copy that the edit above had already scheduled, stores the choice
    // and keeps later edits from starting the timer.
    box->setChecked(false);
    QVERIFY(!timer->isActive());
    QCOMPARE(QSettings().value(QStringLiteral("preferences/autoClipboard")).toBool(), false);
    fixture.add(areaOf(AnnotationEllipse));
    QVERIFY(!timer->isActive());

    // Switching on schedules a copy at once, without waiting for another edit.
    box->setChecked(true);
    QVERIFY(timer->isActive());
}

void AutomaticClipboardTest::copyCommandPutsTheFinishedImage()
{
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    fixture.add(areaOf(AnnotationRectangle));
    // The text displaces the picture that prepare() left, so the image found below has to be a new
    // one.
    clipboard().setText(QStringLiteral("vorher"));

    fixture.action(QStringLiteral("Bild kopieren"))->trigger();
    QVERIFY(sameImage(clipboard().image(), renderDocument(fixture.document().state())));
    QCOMPARE(fixture.status(), QStringLiteral("Fertiges Bild in die Zwischenablage kopiert."));
}

void AutomaticClipboardTest::copyCommandTakesTheBackgroundBeingDragged()
{
    WindowFixture fixture;
    QVERIFY(prepare(fixture));
    BackgroundStyle style = fixture.document().state().background;
    style.enabled = true;
    // The background has to be enabled first, because the padding slider can only be used then.
    QVERIFY(fixture.document().setBackground(style));
    fixture.window->findChild<QAction*>(QStringLiteral("backgroundTool"))->trigger();
    auto* padding = fixture.window->findChild<BackgroundPanel*>()->findChild<QSlider*>(
        QStringLiteral("backgroundPadding"));
    QVERIFY(padding && padding->isEnabled());
    const int dragged = padding->value() + 10;
    // With the slider held down the new value is still a drag in progress and not yet in the
    // document. The copy command has to commit it first; otherwise the picture would show the old
    // padding.
    padding->setSliderDown(true);
    padding->setValue(dragged);
    QVERIFY(fixture.document().state().background.padding != dragged);

    fixture.action(QStringLiteral("Bild kopieren"))->trigger();
    QCOMPARE(fixture.document().state().background.padding, dragged);
    QVERIFY(sameImage(clipboard().image(), renderDocument(fixture.document().state())));
}

ORVANTHELIX_TEST_MAIN(AutomaticClipboardTest)
#include "tst_automatic_clipboard.moc"
