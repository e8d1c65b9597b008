// The tools panel's frame (pending presentation, commits, busy state, page
// switches), its cursor page and its background page.

#include "support/TestMain.h"

#include "ToolsPanelFixture.h"

#include "editor/BackgroundPanel.h"
#include "video/tools/VideoSettingsPages.h"
#include "video/widgets/TransientErrorLabel.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

using namespace orvanthelix;
using namespace orvanthelix::test;

// Drives a tools panel through its named child widgets and compares two states: the presentation
// the panel displays and the one stored in the timeline. A held slider or a background gesture
// only makes a pending presentation and announces it with previewChanged; release, page switch,
// busy state or an explicit commit turns it into one undo step. Direct input such as a spin box, a
// combo box or a colour choice is stored at once. Changes made on the timeline, such as undo, flow
// the other way and replace what the panel shows. Each test builds its own fixture, so nothing
// carries over between them.
class VideoToolsPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pending presentation and commits.
    void sliderDragCommitsOnceOnRelease();
    void spinBoxCommitsAtOnce();
    void undoDuringDragDropsLiveEdit();
    void pageSwitchCommitsFirst();
    void refusedCommitSaysWhy();
    // Qt Test pairs this slot with the one of the same name without _data and runs that one once
    // for each row, so both names must change together.
    void outOfRangeSectionsAreIgnored_data();
    void outOfRangeSectionsAreIgnored();
    void busyReleasesHeldSliderSilently();
    void stackFollowsCurrentPage();

    // Cursor page.
    void withoutCursorDataPointerControlsAreDisabled();
    void hiddenClickEffectKeepsOnlyTheStyle();
    void recordedPicturesDisableCursorColours();
    void standardColourOnlyForOwnColour();
    void ringFillDialogStartsTranslucent();

    // Background page.
    void backgroundChangeIsOneTimelineStep();
    void undoRestoresBackgroundControls();
    void backgroundGestureNeedsEnabledBackgroundAndValidSteps();
    void newVideoSizeGivesBlackBaseImage();
    void transparentButtonReadsBlackOnlyHere();
};

// The slider counts in percent and the model in factors, so the final 220 is stored as 2.2. The
// value passed on the way, 180, may appear in a preview but must leave no trace in the undo
// history.
void VideoToolsPanelTest::sliderDragCommitsOnceOnRelease()
{
    ToolsPanelFixture f;
    f.timeline->setCursorTrack(recordedCursor(false, false));
    // Emptying the stack after the setup lets the step counts below be absolute numbers that cover
    // the panel's edits alone.
    f.timeline->undoStack()->clear();
    auto* slider = f.find<QSlider>(QStringLiteral("videoCursorSize"));
    auto* spin = f.find<QSpinBox>(QStringLiteral("videoCursorSizeValue"));
    QVERIFY(slider && spin && slider->isEnabled());
    QSignalSpy previews(f.panel.get(), &VideoToolsPanel::previewChanged);

    // Stands for the mouse press. While the slider is down, value changes belong to one drag and
    // stay pending.
    slider->setSliderDown(true);
    slider->setValue(180);
    slider->setValue(220);
    QVERIFY(f.panel->hasPendingPresentation());
    QCOMPARE(f.panel->displayedPresentation().cursorScale, 2.2);
    QCOMPARE(spin->value(), 220);
    // The stored factor has to stay at 1.0 during the drag, otherwise undo would stop at positions
    // the user only passed through.
    QCOMPARE(f.committed().cursorScale, 1.0);
    QCOMPARE(f.steps(), 0);
    QCOMPARE(previews.count(), 2);

    // Letting go makes the slider emit sliderReleased, and this is the moment at which the pending
    // value is stored.
    slider->setSliderDown(false);
    QVERIFY(!f.panel->hasPendingPresentation());
    QCOMPARE(f.steps(), 1);
    QCOMPARE(f.lastStepText(), QStringLiteral("Videodarstellung bearbeiten"));
    QCOMPARE(f.committed().cursorScale, 2.2);
}

// A spin box has no held state, so one setValue is a finished edit: 250 percent becomes 2.5 with
// no pending phase. The track has clicks because the click controls depend on them.
void VideoToolsPanelTest::spinBoxCommitsAtOnce()
{
    ToolsPanelFixture f;
    f.timeline->setCursorTrack(recordedCursor(false, true));
    f.timeline->undoStack()->clear();
    auto* spin = f.find<QSpinBox>(QStringLiteral("videoClickSizeValue"));
    spin->setValue(250);
    QVERIFY(!f.panel->hasPendingPresentation());
    QCOMPARE(f.steps(), 1);
    QCOMPARE(f.committed().cursorEffects.clickScale, 2.5);
    // The paired slider has to follow the spin box, and the single step counted above shows that
    // this does not commit a second time.
    QCOMPARE(f.find<QSlider>(QStringLiteral("videoClickSize"))->value(), 250);
}

// An undo in the middle of a drag wins over the drag. The size goes from 100 to 150 as a stored
// step, then to 300 as a live value only; undo drops the 300 and takes back the 150, which leaves
// 100.
void VideoToolsPanelTest::undoDuringDragDropsLiveEdit()
{
    ToolsPanelFixture f;
    f.timeline->setCursorTrack(recordedCursor(false, false));
    f.find<QSpinBox>(QStringLiteral("videoCursorSizeValue"))->setValue(150);
    const int before = f.steps();
    auto* slider = f.find<QSlider>(QStringLiteral("videoCursorSize"));
    slider->setSliderDown(true);
    slider->setValue(300);
    QVERIFY(f.panel->hasPendingPresentation());

    f.timeline->undoStack()->undo();
    QVERIFY(!f.panel->hasPendingPresentation());
    QCOMPARE(f.panel->displayedPresentation().cursorScale, 1.0);
    QCOMPARE(slider->value(), 100);
    // The release of the interrupted drag commits nothing.
    slider->setSliderDown(false);
    // The index is compared because an undone command stays in the stack for redo and count()
    // would not change. Had the release pushed a step, the index would be back at its old value
    // instead of one below it.
    QCOMPARE(f.timeline->undoStack()->index(), before - 1);
    QCOMPARE(f.committed().cursorScale, 1.0);
}

// Leaving a page with a slider still held must not lose the value: the pending 300 percent is
// stored as 3.0 in one step, although no release has come.
void VideoToolsPanelTest::pageSwitchCommitsFirst()
{
    ToolsPanelFixture f;
    f.timeline->setCursorTrack(recordedCursor(false, false));
    f.timeline->undoStack()->clear();
    auto* slider = f.find<QSlider>(QStringLiteral("videoCursorSize"));
    slider->setSliderDown(true);
    slider->setValue(300);
    QSignalSpy sections(f.panel.get(), &VideoToolsPanel::sectionChanged);

    f.panel->setCurrentSection(VideoToolsPanel::Zoom);
    QVERIFY(!f.panel->hasPendingPresentation());
    QCOMPARE(f.committed().cursorScale, 3.0);
    QCOMPARE(f.steps(), 1);
    QCOMPARE(sections.count(), 1);
    QCOMPARE(sections.at(0).at(0).value<VideoToolsPanel::Section>(), VideoToolsPanel::Zoom);
}

// A refused commit has three effects: the pending presentation is dropped, a further preview is
// announced so that viewers can return to the stored state, and the reason is shown in the error
// label.
void VideoToolsPanelTest::refusedCommitSaysWhy()
{
    ToolsPanelFixture f;
    auto* background = f.find<BackgroundPanel>(QStringLiteral("videoBackgroundPanel"));
    auto* error = f.find<TransientErrorLabel>(QStringLiteral("videoToolsError"));
    QSignalSpy previews(f.panel.get(), &VideoToolsPanel::previewChanged);
    BackgroundStyle outOfRange;
    outOfRange.enabled = true;
    outOfRange.padding = 100000;
    // Sending the signal by hand brings the style straight to the tools panel without passing the
    // background controls. The preview accepts the padding of 100000, and only the commit checks
    // it.
    Q_EMIT background->previewRequested(outOfRange);
    QVERIFY(f.panel->hasPendingPresentation());
    QCOMPARE(previews.count(), 1);

    f.panel->commitPendingPresentation();
    QVERIFY(!f.panel->hasPendingPresentation());
    QCOMPARE(previews.count(), 2);
    QCOMPARE(f.steps(), 0);
    // The expected message is obtained by validating the same presentation here, so the test does
    // not depend on the wording, only on the label showing the validator's own reason.
    VideoPresentation refused = f.committed();
    refused.background = outOfRange;
    QString reason;
    QVERIFY(!refused.validate(f.timeline->editedDurationMs(), &reason));
    QCOMPARE(error->text(), reason);
    QVERIFY(!error->isHidden());
}

void VideoToolsPanelTest::outOfRangeSectionsAreIgnored_data()
{
    // The column name and type have to match the QFETCH in the test function, which looks the
    // value up by name at run time.
    QTest::addColumn<int>("section");
    QTest::newRow("beyond the last page") << 4;
    QTest::newRow("none") << -1;
}

void VideoToolsPanelTest::outOfRangeSectionsAreIgnored()
{
    QFETCH(int, section);
    ToolsPanelFixture f;
    f.panel->setCurrentSection(VideoToolsPanel::Webcam);
    // The spy starts after the move to Webcam, so that switch is not counted and a single signal
    // from the ignored request would fail the test.
    QSignalSpy sections(f.panel.get(), &VideoToolsPanel::sectionChanged);
    f.panel->setCurrentSection(section);
    QCOMPARE(f.find<VideoSettingsPages>(QStringLiteral("videoToolsSections"))->currentIndex(),
        int(VideoToolsPanel::Webcam));
    QCOMPARE(sections.count(), 0);
}

// Going busy ends a drag by storing its value, here 250 percent as 2.5, and then locks the
// controls until the busy state is lifted.
void VideoToolsPanelTest::busyReleasesHeldSliderSilently()
{
    ToolsPanelFixture f;
    f.timeline->setCursorTrack(recordedCursor(false, false));
    auto* slider = f.find<QSlider>(QStringLiteral("videoCursorSize"));
    slider->setSliderDown(true);
    slider->setValue(250);
    QSignalSpy released(slider, &QSlider::sliderReleased);

    f.panel->setBusy(true);
    QVERIFY(!slider->isSliderDown());
    // A normal release would emit sliderReleased. Its absence shows that the commit comes from
    // setBusy itself and not from the handler of the release.
    QCOMPARE(released.count(), 0);
    QVERIFY(!f.panel->hasPendingPresentation());
    QCOMPARE(f.committed().cursorScale, 2.5);
    QVERIFY(f.find<BackgroundPanel>(QStringLiteral("videoBackgroundPanel"))->isInteractionBlocked());
    // While busy the controls change nothing.
    f.find<QSpinBox>(QStringLiteral("videoCursorSizeValue"))->setValue(400);
    // A setValue from code also works on a disabled spin box, so an unchanged 2.5 shows that the
    // panel drops the value and does not rely on the disabled look alone.
    QCOMPARE(f.committed().cursorScale, 2.5);
    f.panel->setBusy(false);
    QVERIFY(!f.find<BackgroundPanel>(QStringLiteral("videoBackgroundPanel"))->isInteractionBlocked());
}

// A plain QStackedWidget reports the largest hint of its pages, which would leave empty space
// below a short page. Here both hints have to be those of the current page.
void VideoToolsPanelTest::stackFollowsCurrentPage()
{
    ToolsPanelFixture f;
    auto* pages = f.find<VideoSettingsPages>(QStringLiteral("videoToolsSections"));
    for (const int section : {int(VideoToolsPanel::Cursor), int(VideoToolsPanel::Webcam)}) {
        f.panel->setCurrentSection(section);
        QCOMPARE(pages->sizeHint(), pages->currentWidget()->sizeHint());
        QCOMPARE(pages->minimumSizeHint(), pages->currentWidget()->minimumSizeHint());
    }
    // The two pages must differ in height for the loop to prove anything; with equal pages, the
    // largest hint and the current one would be the same.
    QVERIFY(pages->widget(VideoToolsPanel::Cursor)->sizeHint().height()
        != pages->widget(VideoToolsPanel::Webcam)->sizeHint().height());
}

// The track has one click and no pointer samples, which separates the two groups of controls:
// those for the pointer need samples, those for clicks need only input events.
void VideoToolsPanelTest::withoutCursorDataPointerControlsAreDisabled()
{
    ToolsPanelFixture f;
    VideoCursorTrack clicksOnly;
    clicksOnly.sourceSize = QSize(640, 360);
    clicksOnly.inputEvents.append({1000, QPointF(10, 10), 1, 0, 0});
    QVERIFY(f.timeline->setCursorTrack(clicksOnly));
    for (const char* name : {"videoCursorVisible", "videoCursorShape", "videoCursorSize", "videoCursorSizeValue",
             "videoCursorFillColor", "videoCursorOutlineColor"})
        QVERIFY2(!f.find<QWidget>(QString::fromLatin1(name))->isEnabled(), name);
    QCOMPARE(f.find<QLabel>(QStringLiteral("videoCursorHelp"))->text(),
        QStringLiteral("Dieses Video enthält keine getrennten Cursordaten. Ein fest aufgenommener Zeiger kann "
                       "nachträglich nicht verändert werden."));
    // The click controls follow the recorded clicks alone.
    for (const char* name : {"videoClickStyle", "videoClickSize", "videoClickFillColor"})
        QVERIFY2(f.find<QWidget>(QString::fromLatin1(name))->isEnabled(), name);
}

// With the effect hidden, size and colours have nothing to act on and are disabled. The style box
// has to stay enabled, since it is the way back to a visible effect.
void VideoToolsPanelTest::hiddenClickEffectKeepsOnlyTheStyle()
{
    ToolsPanelFixture f;
    f.timeline->setCursorTrack(recordedCursor(false, true));
    auto* style = f.find<QComboBox>(QStringLiteral("videoClickStyle"));
    // Looking the entry up by its enum value keeps the test independent of the order and the
    // labels in the box. An unknown value would give index -1 and clear the selection.
    style->setCurrentIndex(style->findData(int(ClickHidden)));
    QCOMPARE(f.committed().cursorEffects.clickStyle, int(ClickHidden));
    QCOMPARE(f.lastStepText(), QStringLiteral("Klickeffekt ändern"));
    QVERIFY(style->isEnabled());
    for (const char* name : {"videoClickSize", "videoClickSizeValue", "videoClickFillColor", "videoClickOutlineColor"})
        QVERIFY2(!f.find<QWidget>(QString::fromLatin1(name))->isEnabled(), name);
}

// Samples that carry a picture lock the colours only while the standard shape is chosen. Switching
// to the hand unlocks both colour buttons with the same track still loaded.
void VideoToolsPanelTest::recordedPicturesDisableCursorColours()
{
    ToolsPanelFixture f;
    f.timeline->setCursorTrack(recordedCursor(true, false));
    auto* fill = f.find<QToolButton>(QStringLiteral("videoCursorFillColor"));
    QVERIFY(!fill->isEnabled());
    QCOMPARE(f.find<QLabel>(QStringLiteral("videoCursorHelp"))->text(),
        QStringLiteral("Aufgezeichnete Cursorbilder behalten im Standardmodus ihre Farben. Andere Cursorformen sind "
                       "einfärbbar."));
    auto* shape = f.find<QComboBox>(QStringLiteral("videoCursorShape"));
    shape->setCurrentIndex(shape->findData(int(CursorShapeHand)));
    QCOMPARE(f.committed().cursorEffects.shape, int(CursorShapeHand));
    QCOMPARE(f.lastStepText(), QStringLiteral("Cursorform ändern"));
    QVERIFY(fill->isEnabled());
    QVERIFY(f.find<QToolButton>(QStringLiteral("videoCursorOutlineColor"))->isEnabled());
}

// An invalid QColor in the model means that no own colour is set. The reset action is enabled only
// while there is one, and it goes back by storing an invalid colour again.
void VideoToolsPanelTest::standardColourOnlyForOwnColour()
{
    ToolsPanelFixture f;
    f.timeline->setCursorTrack(recordedCursor(false, false));
    auto* outline = f.find<QToolButton>(QStringLiteral("videoCursorOutlineColor"));
    QAction* reset = outline->menu()->findChild<QAction*>(QStringLiteral("videoCursorOutlineColorReset"));
    QVERIFY(reset);
    QVERIFY(outline->isEnabled());
    QVERIFY(!reset->isEnabled());
    // The swatch is kept as an image before the edit, so the end of the test can check that the
    // reset also restores the button's look and not just the model.
    const QImage defaultSwatch = outline->icon().pixmap(14, 14).toImage();

    // The click has to return while the dialog is open, since the lines below operate it. A dialog
    // run with exec() would block here.
    outline->click();
    auto* dialog = f.panel->findChild<QColorDialog*>(QStringLiteral("videoEffectColorDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Randfarbe des Cursors"));
    // accept() reports the dialog's current colour, so the colour has to be set before it.
    dialog->setCurrentColor(QColor(10, 200, 30));
    dialog->accept();
    QCOMPARE(f.committed().cursorEffects.cursorColors.outline, QColor(10, 200, 30));
    QCOMPARE(f.lastStepText(), QStringLiteral("Farbe ändern"));
    QVERIFY(reset->isEnabled());

    reset->trigger();
    QVERIFY(!f.committed().cursorEffects.cursorColors.outline.isValid());
    QVERIFY(!reset->isEnabled());
    QCOMPARE(outline->icon().pixmap(14, 14).toImage(), defaultSwatch);
}

// With no fill colour of its own, a ring offers its outline colour as a start, made translucent
// with alpha 96 of 255, about 38 percent. The dialog therefore needs the alpha channel option, or
// the user could not change that part.
void VideoToolsPanelTest::ringFillDialogStartsTranslucent()
{
    ToolsPanelFixture f;
    f.timeline->setCursorTrack(recordedCursor(false, true));
    auto* fill = f.find<QToolButton>(QStringLiteral("videoClickFillColor"));
    fill->click();
    auto* dialog = f.panel->findChild<QColorDialog*>(QStringLiteral("videoEffectColorDialog"));
    QVERIFY(dialog);
    QVERIFY(dialog->testOption(QColorDialog::ShowAlphaChannel));
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QColor expected = defaultClickColors(ClickRing, 1).outline;
    expected.setAlpha(96);
    QCOMPARE(dialog->currentColor(), expected);
    // A new video closes it without a colour.
    QSignalSpy selected(dialog, &QColorDialog::colorSelected);
    // The dialog pointer is read again directly after this call, without a return to the event
    // loop, so a deferred delete could not have run in between.
    f.panel->resetForVideo(QSize(640, 360));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(selected.count(), 0);
}

// The background panel works on a document of its own, which only mirrors the video's background.
// The edit has to end up as one step on the timeline while the document's own undo stack stays
// empty.
void VideoToolsPanelTest::backgroundChangeIsOneTimelineStep()
{
    ToolsPanelFixture f;
    auto* background = f.find<BackgroundPanel>(QStringLiteral("videoBackgroundPanel"));
    Document& document = f.panel->backgroundDocument();
    QCOMPARE(document.objectName(), QStringLiteral("videoBackgroundDocument"));
    background->applyStyleChange([](BackgroundStyle& style) {
        style.enabled = true;
        style.padding = 40;
    });
    QCOMPARE(f.steps(), 1);
    QCOMPARE(f.lastStepText(), QStringLiteral("Videohintergrund bearbeiten"));
    QVERIFY(f.committed().background.enabled);
    QCOMPARE(f.committed().background.padding, 40);
    // Processing events lets any queued refresh of the controls run. The steps are counted again
    // afterwards, because a refresh that wrote its values back would add a second step.
    QCoreApplication::processEvents();
    QCOMPARE(f.find<QSpinBox>(QStringLiteral("backgroundPaddingValue"))->value(), 40);
    QCOMPARE(f.steps(), 1);
    // The video's history is the timeline's alone.
    QCOMPARE(document.undoStack()->count(), 0);
    QVERIFY(document.undoStack()->isClean());
    QCOMPARE(document.state().background, f.committed().background);
}

void VideoToolsPanelTest::undoRestoresBackgroundControls()
{
    ToolsPanelFixture f;
    auto* background = f.find<BackgroundPanel>(QStringLiteral("videoBackgroundPanel"));
    background->applyStyleChange([](BackgroundStyle& style) {
        style.enabled = true;
        style.padding = 40;
    });
    // Events are processed before the undo too, so that a refresh still queued from the edit
    // cannot be mistaken for the one that follows the undo.
    QCoreApplication::processEvents();
    f.timeline->undoStack()->undo();
    QCoreApplication::processEvents();
    QCOMPARE(f.find<QSpinBox>(QStringLiteral("backgroundPaddingValue"))->value(), BackgroundStyle().padding);
    QVERIFY(!f.committed().background.enabled);
}

// Two conditions guard a background gesture: the stored background must be enabled when it begins,
// and each step must be valid. The offset is previewed at 20 and ends at 30, which makes one undo
// step.
void VideoToolsPanelTest::backgroundGestureNeedsEnabledBackgroundAndValidSteps()
{
    ToolsPanelFixture f;
    BackgroundStyle moved;
    moved.enabled = true;
    moved.offsetX = 20;
    f.panel->beginBackgroundGesture();
    // The style passed in is enabled, but the stored one is not, and the stored one decides. The
    // update has no gesture to belong to and is dropped.
    f.panel->updateBackgroundGesture(moved, false);
    QVERIFY(!f.panel->hasPendingPresentation());

    f.commit([](VideoPresentation& p) { p.background.enabled = true; });
    // Taken after the setup edit, because that edit adds a step of its own.
    const int before = f.steps();
    f.panel->beginBackgroundGesture();
    f.panel->updateBackgroundGesture(moved, false);
    QVERIFY(f.panel->hasPendingPresentation());
    BackgroundStyle invalid = moved;
    invalid.padding = 100000;
    // Unlike a style from previewRequested, which stays pending until its commit is refused, an
    // invalid gesture step is skipped at once and the last valid one stays on display.
    f.panel->updateBackgroundGesture(invalid, false);
    QCOMPARE(f.panel->displayedPresentation().background, moved);
    moved.offsetX = 30;
    // The second argument marks the last step of the gesture, which stores the result.
    f.panel->updateBackgroundGesture(moved, true);
    QVERIFY(!f.panel->hasPendingPresentation());
    QCOMPARE(f.steps(), before + 1);
    QCOMPARE(f.lastStepText(), QStringLiteral("Videodarstellung bearbeiten"));
    QCOMPARE(f.committed().background.offsetX, 30);
}

// The background document needs a base image of the video's size, and each resetForVideo replaces
// it. The pixel at (160, 100) is the centre of the 320 x 200 image. A default QSize is invalid and
// leaves a null image.
void VideoToolsPanelTest::newVideoSizeGivesBlackBaseImage()
{
    ToolsPanelFixture f;
    QCOMPARE(f.panel->backgroundDocument().state().baseImage.size(), QSize(640, 360));
    f.panel->resetForVideo(QSize(320, 200));
    const QImage base = f.panel->backgroundDocument().state().baseImage;
    QCOMPARE(base.size(), QSize(320, 200));
    QCOMPARE(base.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(base.pixelColor(160, 100), QColor(Qt::black));
    f.panel->resetForVideo(QSize());
    QVERIFY(f.panel->backgroundDocument().state().baseImage.isNull());
}

void VideoToolsPanelTest::transparentButtonReadsBlackOnlyHere()
{
    ToolsPanelFixture f;
    auto* button = f.find<QAbstractButton>(QStringLiteral("backgroundTransparent"));
    QCOMPARE(button->text(), QStringLiteral("Schwarz"));
    QCOMPARE(button->toolTip(), QStringLiteral("Transparente Bereiche erscheinen im MP4 schwarz."));
    // A second panel over its own document shows that the other wording belongs to the tools
    // panel's instance and not to BackgroundPanel in general. The document is declared first so
    // that it outlives the panel built on it.
    Document document;
    BackgroundPanel imageEditorPanel(document);
    QVERIFY(imageEditorPanel.findChild<QAbstractButton*>(QStringLiteral("backgroundTransparent"))->text()
        != QStringLiteral("Schwarz"));
}

// The moc include after this line has to stay below the class, because the generated code defines
// members of a class that is declared only in this source file.
ORVANTHELIX_TEST_MAIN(VideoToolsPanelTest)
#include "tst_video_tools_panel.moc"
