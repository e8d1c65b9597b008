/*
 * Checks that the crop bar and the canvas agree on one crop: a choice in the ratio list or a
 * number in a size box reaches the selection of the EditorView, and the size the canvas settles on
 * comes back into the boxes. Apart from the first test, which uses a bare view, the tests build a
 * CropBarFixture and switch its view to the Crop tool, which shows the bar. They then work the
 * child controls and compare what the view reports with what the bar shows. List entries are found
 * by their German text, so renaming an entry means changing the tests too.
 */
#include "support/TestMain.h"

#include "CanvasDriver.h"
#include "editor/CropControls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// A window with the crop bar above its canvas, as the editor window lays them out.
struct CropBarFixture {
    // The image is set before the bar is built, so each test starts with a picture to crop. The
    // bar stays hidden until the test picks the Crop tool.
    explicit CropBarFixture(QSize imageSize = QSize(400, 300))
        : view(document)
    {
        setWhiteImage(document, imageSize);
        auto* layout = new QVBoxLayout(&window);
        bar = new CropControls(&view, &window);
        layout->addWidget(bar);
        layout->addWidget(&view);
        window.resize(900, 700);
        window.show();
        // A QVERIFY in here would only leave the constructor and the test would run on, so the
        // result is kept for the test to check.
        exposed = QTest::qWaitForWindowExposed(&window);
        // The controls are found by object name. A name that no longer matches gives a null
        // pointer, which the tests use without a check.
        ratio = bar->findChild<QComboBox*>(QStringLiteral("cropAspectRatio"));
        width = bar->findChild<QSpinBox*>(QStringLiteral("cropWidth"));
        height = bar->findChild<QSpinBox*>(QStringLiteral("cropHeight"));
        swap = bar->findChild<QToolButton*>(QStringLiteral("cropSwapDimensions"));
    }

    // Adding the view to the layout made the window its parent, although it is a member here and
    // not on the heap. Detached, it is no longer among the children that the window deletes.
    ~CropBarFixture() { view.setParent(nullptr); }

    // Focus and key events need an active window, so the tests that type call this first. The
    // others manage with an exposed one.
    bool activate()
    {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // What the boxes show, which is not necessarily what the canvas selected. Tests compare both
    // to see that they agree.
    QSize boxes() const { return QSize(width->value(), height->value()); }

    QPushButton* button(const char* name) const { return bar->findChild<QPushButton*>(QLatin1String(name)); }

    // The order of these members matters: the view is built on the document, and members are
    // destroyed in reverse, so the document goes last.
    Document document;
    QWidget window;
    EditorView view;
    CropControls* bar = nullptr;
    QComboBox* ratio = nullptr;
    QSpinBox* width = nullptr;
    QSpinBox* height = nullptr;
    QToolButton* swap = nullptr;
    bool exposed = false;
};

} // namespace

class CropControlsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sizeAndResetOnTheCanvas();
    void theBarFollowsTheCropTool();
    void theRatioListFollowsTheCanvas();
    void aTypedWidthCountsBeforeTheCropIsApplied();
    void escapeWithTheRatioListOpenOnlyClosesIt();
    void theSizeMaximumFollowsTheImage();
    void aDisabledCanvasDisablesTheBar();
    void allControlsShareOneHeight();
    void aNarrowBarWrapsItsItemsAtTheirSizeHints();
};

void CropControlsTest::sizeAndResetOnTheCanvas()
{
    Document document;
    EditorView view(document);
    setWhiteImage(document, QSize(1920, 1080));
    // The spy comes after the image is set, so a signal from loading it is not counted.
    QSignalSpy selections(&view, &EditorView::cropSelectionChanged);
    // Both do nothing outside the Crop tool.
    view.setCropSize(QSize(800, 600));
    view.resetCropSelection();
    QCOMPARE(selections.count(), 0);
    QCOMPARE(view.currentCropSelection(), QRect());

    view.setTool(EditorView::Crop);
    view.setCropRect(QRect(1500, 900, 300, 100));
    view.setCropSize(QSize(800, 600));
    // The top-left corner stays where it fits. From (1500, 900) a size of 800 x 600 would leave
    // the picture, so it moves to x = 1920 - 800 = 1120 and y = 1080 - 600 = 480.
    QCOMPARE(view.currentCropSelection(), QRect(1120, 480, 800, 600));
    // A size with a zero side is ignored as a whole; the 600 is not taken over alone.
    view.setCropSize(QSize(0, 600));
    QCOMPARE(view.currentCropSelection(), QRect(1120, 480, 800, 600));

    view.setCropAspectRatio(2);
    // Counted after the ratio is set, which may itself report a selection. Only the two resets add
    // to it.
    const int before = selections.count();
    view.resetCropSelection();
    QCOMPARE(view.currentCropSelection(), QRect(0, 0, 1920, 1080));
    // A ratio of 0 means free, so the reset drops the 2:1 set above as well as the selection.
    QCOMPARE(view.currentCropAspectRatio(), 0.0);
    // Reported even when the whole image was selected already.
    view.resetCropSelection();
    QCOMPARE(selections.count(), before + 2);
}

void CropControlsTest::theBarFollowsTheCropTool()
{
    CropBarFixture crop;
    QVERIFY(crop.exposed);
    QVERIFY(!crop.bar->isVisible());

    crop.view.setTool(EditorView::Crop);
    QVERIFY(crop.bar->isVisible());
    // With no crop in the document, the selection starts as the whole picture.
    QCOMPARE(crop.boxes(), QSize(400, 300));
    QCOMPARE(crop.ratio->currentText(), QStringLiteral("Frei"));

    crop.button("cropCancelButton")->click();
    QVERIFY(!crop.bar->isVisible());
    QCOMPARE(crop.view.currentTool(), EditorView::Select);
    // Cancelling leaves nothing to undo.
    QCOMPARE(crop.document.undoStack()->count(), 0);
}

void CropControlsTest::theRatioListFollowsTheCanvas()
{
    CropBarFixture crop;
    crop.view.setTool(EditorView::Crop);

    crop.ratio->setCurrentIndex(crop.ratio->findText(QStringLiteral("16:9")));
    QCOMPARE(crop.view.currentCropAspectRatio(), 16.0 / 9);
    // The full width is kept and the height follows: 400 * 9 / 16 = 225.
    QCOMPARE(crop.boxes(), QSize(400, 225));
    // "Eigenes Format" is no choice: the list returns to the canvas's ratio.
    crop.ratio->setCurrentIndex(crop.ratio->findText(QStringLiteral("Eigenes Format")));
    QCOMPARE(crop.ratio->currentText(), QStringLiteral("16:9"));
    QCOMPARE(crop.view.currentCropSelection().size(), QSize(400, 225));

    // The picture itself is 4:3, but the chosen entry stays.
    crop.ratio->setCurrentIndex(crop.ratio->findText(QStringLiteral("4:3")));
    QCOMPARE(crop.ratio->currentText(), QStringLiteral("4:3"));
    crop.swap->click();
    QCOMPARE(crop.view.currentCropAspectRatio(), 0.75);
    QCOMPARE(crop.ratio->currentText(), QStringLiteral("Eigenes Format"));
    // 3:4 at the full picture height: 300 * 0.75 = 225.
    QCOMPARE(crop.boxes(), QSize(225, 300));
    // Swapped back, the ratio is the picture's, which "Original" names first.
    crop.swap->click();
    QCOMPARE(crop.ratio->currentText(), QStringLiteral("Original"));

    crop.width->setValue(120);
    // At 4:3 the height follows the edited width: 120 * 3 / 4 = 90.
    QCOMPARE(crop.view.currentCropSelection().size(), QSize(120, 90));
    // A width the ratio cannot have in the picture shows the size the selection got.
    crop.ratio->setCurrentIndex(crop.ratio->findText(QStringLiteral("1:1")));
    crop.width->setValue(300);
    QCOMPARE(crop.boxes(), QSize(300, 300));
    // The box allows up to 400, so 350 does reach the canvas. A square of 350 does not fit a
    // height of 300, so selection and box both return to 300.
    crop.width->setValue(350);
    QCOMPARE(crop.view.currentCropSelection().size(), QSize(300, 300));
    QCOMPARE(crop.boxes(), QSize(300, 300));
    crop.button("cropResetButton")->click();
    QCOMPARE(crop.view.currentCropSelection(), QRect(0, 0, 400, 300));
    QCOMPARE(crop.ratio->currentText(), QStringLiteral("Frei"));
}

void CropControlsTest::aTypedWidthCountsBeforeTheCropIsApplied()
{
    CropBarFixture crop(QSize(1000, 800));
    QVERIFY(crop.activate());
    crop.view.setTool(EditorView::Crop);
    crop.width->setFocus();
    crop.width->selectAll();
    QTest::keyClicks(crop.width, QStringLiteral("500"));
    // Without keyboard tracking nothing counts yet.
    QCOMPARE(crop.view.currentCropSelection().width(), 1000);

    QTest::keyClick(crop.width, Qt::Key_Return);
    // One Return does two things in order: it takes over the typed 500, then applies the crop. The
    // other way round the crop would still be 1000 wide. The ratio is free, so the height stays
    // 800.
    QCOMPARE(crop.document.state().crop, QRect(0, 0, 500, 800));
    QCOMPARE(crop.document.undoStack()->count(), 1);
    QCOMPARE(crop.view.currentTool(), EditorView::Select);
    QVERIFY(!crop.bar->isVisible());
}

void CropControlsTest::escapeWithTheRatioListOpenOnlyClosesIt()
{
    CropBarFixture crop;
    QVERIFY(crop.activate());
    crop.view.setTool(EditorView::Crop);
    crop.ratio->setFocus();
    crop.ratio->showPopup();
    QTRY_VERIFY(crop.ratio->view()->isVisible());

    // The key goes to whatever holds the focus, which changes once the list is open. Sent straight
    // to the combo box, it could pass the popup by.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!crop.ratio->view()->isVisible());
    QVERIFY(crop.view.isCropSelectionActive());

    // With the list closed, the same key now ends the crop, without an undo step.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!crop.view.isCropSelectionActive());
    QCOMPARE(crop.document.undoStack()->count(), 0);
}

void CropControlsTest::theSizeMaximumFollowsTheImage()
{
    CropBarFixture crop;
    crop.view.setTool(EditorView::Crop);
    QCOMPARE(crop.width->maximum(), 400);
    QCOMPARE(crop.height->maximum(), 300);
    crop.width->setValue(1000);
    // The spin box cuts 1000 down to its own maximum before the canvas hears of it.
    QCOMPARE(crop.width->value(), 400);

    setWhiteImage(crop.document, QSize(1000, 800));
    // The Crop tool is chosen again for the new picture before the limits are read.
    crop.view.setTool(EditorView::Crop);
    QCOMPARE(crop.width->maximum(), 1000);
    QCOMPARE(crop.height->maximum(), 800);
}

void CropControlsTest::aDisabledCanvasDisablesTheBar()
{
    CropBarFixture crop;
    crop.view.setTool(EditorView::Crop);
    crop.view.setEnabled(false);
    QVERIFY(!crop.bar->isEnabled());
    // A disabled bar applies nothing.
    crop.button("cropApplyButton")->click();
    // Applying would have ended the selection, so an active one shows that the click had no
    // effect.
    QVERIFY(crop.view.isCropSelectionActive());
    crop.view.setEnabled(true);
    QVERIFY(crop.bar->isEnabled());
}

void CropControlsTest::allControlsShareOneHeight()
{
    CropBarFixture crop;
    crop.view.setTool(EditorView::Crop);
    // The swap button is the measure: it has to be square, and the other controls are compared
    // with its height.
    const int side = crop.swap->height();
    QTRY_COMPARE(crop.swap->width(), side);
    for (QWidget* control : {static_cast<QWidget*>(crop.ratio), static_cast<QWidget*>(crop.width),
             static_cast<QWidget*>(crop.height), static_cast<QWidget*>(crop.button("cropApplyButton"))})
        QCOMPARE(control->height(), side);
}

void CropControlsTest::aNarrowBarWrapsItsItemsAtTheirSizeHints()
{
    CropBarFixture crop;
    crop.view.setTool(EditorView::Crop);
    QLayout* flow = crop.bar->layout();
    const QSize oneRow = flow->sizeHint();

    // Lays the items out at the given width and counts the different top edges as rows, which
    // works as long as the items of a row start at the same height. An item not at its size hint
    // gives -1, which fails both the check for one row and the check for two or more.
    const auto rowsAt = [&](int width) {
        flow->setGeometry(QRect(0, 0, width, flow->heightForWidth(width)));
        QList<int> tops;
        for (int i = 0; i < flow->count(); ++i) {
            QLayoutItem* item = flow->itemAt(i);
            if (item->geometry().size() != item->sizeHint())
                return -1;
            if (!tops.contains(item->geometry().top()))
                tops << item->geometry().top();
        }
        return int(tops.size());
    };
    QCOMPARE(rowsAt(oneRow.width()), 1);
    QCOMPARE(flow->heightForWidth(oneRow.width()), oneRow.height());
    // Half the width of a single row cannot hold all items, so they have to wrap.
    const int narrow = oneRow.width() / 2;
    QVERIFY(rowsAt(narrow) >= 2);
    QVERIFY(flow->heightForWidth(narrow) > oneRow.height());
    // right() is the last column inside the item, so it may be at most narrow - 1.
    for (int i = 0; i < flow->count(); ++i)
        QVERIFY(flow->itemAt(i)->geometry().right() < narrow);
    // QLayout asks for null at an index out of range; Qt walks layouts by calling itemAt until it
    // gets null.
    QCOMPARE(flow->itemAt(flow->count()), nullptr);
    QCOMPARE(flow->takeAt(-1), nullptr);
}

ORVANTHELIX_TEST_MAIN(CropControlsTest)
#include "tst_crop_controls.moc"
