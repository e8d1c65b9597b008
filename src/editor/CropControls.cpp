/*
 * Builds the bar's controls and keeps them in step with the canvas. Signals from the ratio and
 * size boxes call the canvas, and syncFromView then writes the resulting selection and ratio back
 * with the boxes' signals blocked, so the round trip ends there. A separate path evens out the
 * heights: style and font events reach event or eventFilter, which queue a single
 * syncControlHeights through a zero timer. The constructor depends on its order: the control list
 * is filled before the filters and the first height pass use it, and the ratio entries exist
 * before their signal is connected.
 */
#include "editor/CropControls.h"

#include "document/ImageBudget.h"
#include "editor/CropFlowLayout.h"
#include "editor/EditorView.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

// Ratios closer than this count as the same entry.
constexpr double ratioTolerance = 1e-5;
// The data of the two entries that are not a fixed ratio.
constexpr double originalRatio = -1;
// Both markers are negative because 0 already stands for a free crop; the ratio handler passes on
// only values from 0 up.
constexpr double customRatio = -2;

// The field after a label whose buddy it is.
QWidget* labelledField(const QString& text, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* label = new QLabel(text, box);
    label->setBuddy(field);
    layout->addWidget(label);
    // Adding the field to the layout moves it from the bar to box, so the box lays it out beside
    // its label and owns it.
    layout->addWidget(field);
    return box;
}

// A typed value counts only once it is committed.
QSpinBox* sizeBox(const QString& objectName, const QString& accessibleName, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(objectName);
    box->setRange(1, maxImageSide);
    box->setSuffix(QStringLiteral(" px"));
    // With tracking on, typing 250 would request the widths 2, 25 and 250 in turn, and
    // syncFromView would rewrite the box between the digits.
    box->setKeyboardTracking(false);
    box->setFixedWidth(104);
    box->setAccessibleName(accessibleName);
    return box;
}

QPushButton* pushButton(const QString& text, const QString& objectName, const QString& toolTip, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    return button;
}

// Events after which a size hint may differ. They count for the bar and for its controls alike;
// event adds two more that matter for the bar alone.
bool isHeightSyncTrigger(QEvent::Type type)
{
    return type == QEvent::ApplicationFontChange || type == QEvent::PolishRequest || type == QEvent::FontChange
        || type == QEvent::StyleChange;
}

} // namespace

CropControls::CropControls(EditorView* view, QWidget* parent)
    : QWidget(parent)
    , view(view)
{
    setObjectName(QStringLiteral("cropControls"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* flow = new CropFlowLayout(this);
    flow->setContentsMargins(8, 8, 8, 8);
    flow->setSpacing(8);

    ratioBox = new QComboBox(this);
    ratioBox->setObjectName(QStringLiteral("cropAspectRatio"));
    ratioBox->setAccessibleName(tr("Seitenverhältnis"));
    // The data of an entry is width / height, 0 for a free crop: 16:9 gives about 1.778 and 9:16
    // gives 0.5625.
    ratioBox->addItem(tr("Frei"), 0.0);
    ratioBox->addItem(tr("Original"), originalRatio);
    ratioBox->addItem(QStringLiteral("1:1"), 1.0);
    ratioBox->addItem(QStringLiteral("4:3"), 4.0 / 3);
    ratioBox->addItem(QStringLiteral("3:2"), 1.5);
    ratioBox->addItem(QStringLiteral("16:9"), 16.0 / 9);
    ratioBox->addItem(QStringLiteral("9:16"), 0.5625);
    // Has to stay the last entry: syncFromView falls back to count() - 1 and leaves that index out
    // of its search.
    ratioBox->addItem(tr("Eigenes Format"), customRatio);

    widthBox = sizeBox(QStringLiteral("cropWidth"), tr("Breite des Zuschnitts"), this);
    heightBox = sizeBox(QStringLiteral("cropHeight"), tr("Höhe des Zuschnitts"), this);

    swapButton = new QToolButton(this);
    swapButton->setObjectName(QStringLiteral("cropSwapDimensions"));
    swapButton->setText(QString(QChar(0x2194)));
    swapButton->setAccessibleName(tr("Breite und Höhe tauschen"));
    swapButton->setToolTip(tr("Breite und Höhe tauschen"));
    swapButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    QPushButton* resetButton = pushButton(tr("Original zurücksetzen"), QStringLiteral("cropResetButton"),
        tr("Den Auswahlrahmen wieder auf das vollständige Originalbild setzen."), this);
    QPushButton* cancelButton =
        pushButton(tr("Abbrechen"), QStringLiteral("cropCancelButton"), tr("Zuschnitt verwerfen (Esc)"), this);
    QPushButton* applyButton =
        pushButton(tr("Zuschneiden"), QStringLiteral("cropApplyButton"), tr("Zuschnitt übernehmen (Enter)"), this);
    applyButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1685f8; color: white; border: 1px solid #1685f8; border-radius: 6px; "
        "padding: 6px 12px; }QPushButton:hover { background: #0872db; }QPushButton:disabled { background: "
        "palette(button); color: #7a7f88; }"));

    flow->addWidget(labelledField(tr("Format"), ratioBox, this));
    flow->addWidget(labelledField(tr("Breite"), widthBox, this));
    flow->addWidget(labelledField(tr("Höhe"), heightBox, this));
    flow->addWidget(swapButton);
    flow->addWidget(resetButton);
    flow->addWidget(cancelButton);
    flow->addWidget(applyButton);

    // The boxes made by labelledField are not in the list; the common height applies to the
    // controls inside them.
    controls = {ratioBox, widthBox, heightBox, swapButton, resetButton, cancelButton, applyButton};
    for (QWidget* control : std::as_const(controls))
        control->installEventFilter(this);
    // Installed after the list's own filter, so it sees the keys first.
    ratioBox->view()->installEventFilter(this);
    // Called directly rather than through the timer, so the heights already match when
    // syncFromView at the end of the constructor shows the bar.
    syncControlHeights();

    connect(ratioBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // "Eigenes Format" gives -2, so choosing it sets no ratio. "Original" goes the same way
        // while the image has no height, because it then stays at -1.
        const double ratio = ratioForIndex(index);
        if (ratio >= 0)
            this->view->setCropAspectRatio(ratio);
        else
            syncFromView(); // back to the entry of the canvas's ratio
    });
    // A size the selection cannot take leaves it unchanged and silent: the
    // boxes show the size it has, not the one typed.
    connect(widthBox, &QSpinBox::valueChanged, this, [this](int width) {
        // The other side comes from the canvas's selection, so a change in this box asks for a new
        // width and nothing else.
        this->view->setCropSize(QSize(width, this->view->currentCropSelection().height()));
        syncFromView();
    });
    connect(heightBox, &QSpinBox::valueChanged, this, [this](int height) {
        this->view->setCropSize(QSize(this->view->currentCropSelection().width(), height));
        syncFromView();
    });
    connect(swapButton, &QToolButton::clicked, this, [this] {
        // Size and ratio are both read before the first setter runs, so the swap works from the
        // selection as it was even if the new ratio resizes it. 400 x 300 at 4:3 becomes the ratio
        // 0.75 and then 300 x 400.
        const QSize swapped = this->view->currentCropSelection().size().transposed();
        const double ratio = this->view->currentCropAspectRatio();
        // A free crop has the ratio 0, which must not be inverted; there only the size is swapped.
        if (ratio > 0)
            this->view->setCropAspectRatio(1 / ratio);
        this->view->setCropSize(swapped);
        syncFromView();
    });
    connect(resetButton, &QPushButton::clicked, this, [this] {
        this->view->resetCropSelection();
        this->view->setFocus(Qt::OtherFocusReason);
    });
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        this->view->cancelCrop();
        this->view->setFocus(Qt::OtherFocusReason);
    });
    connect(applyButton, &QPushButton::clicked, this, &CropControls::apply);

    // Only while the focus is in the bar; the canvas handles its own keys.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            QAbstractItemView* list = ratioBox->view();
            // With the list closed the key applies the crop. With it open the key only picks the
            // entry, and it takes a second press to crop.
            if (!list->isVisible()) {
                apply();
                return;
            }
            // In the open ratio list the key chooses the current entry.
            if (list->currentIndex().isValid())
                ratioBox->setCurrentIndex(list->currentIndex().row());
            ratioBox->hidePopup();
        });
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (ratioBox->view()->isVisible()) {
            ratioBox->hidePopup();
            return;
        }
        this->view->cancelCrop();
        this->view->setFocus(Qt::OtherFocusReason);
    });

    // Changes made on the canvas itself, such as a new selection or the end of cropping, reach the
    // boxes and the bar's visibility this way.
    connect(view, &EditorView::cropSelectionChanged, this, &CropControls::syncFromView);
    connect(view, &EditorView::cropModeChanged, this, &CropControls::syncFromView);
    view->installEventFilter(this);
    // The canvas sends no signal for a state it already has, so the first visibility and values
    // are fetched here.
    syncFromView();
}

bool CropControls::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    const QEvent::Type type = event->type();
    // A height pass can itself cause another LayoutRequest. That does not go on forever: the next
    // pass finds every height in place and changes nothing.
    if (type == QEvent::Show || type == QEvent::LayoutRequest || isHeightSyncTrigger(type))
        scheduleHeightSync();
    return result;
}

// Serves three kinds of watched object: the ratio list for Escape, the canvas for its enabled
// state and the controls for style and font changes. No branch swallows an event; each one goes on
// to the base class.
bool CropControls::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && watched == ratioBox->view()) {
        // Qt closes the open list while it offers Escape to the shortcuts, so
        // the bar's Escape would find the list closed and cancel cropping. The
        // open list keeps the key: it closes, and cropping goes on.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && ratioBox->view()->isVisible())
            key->accept();
    } else if (watched == view && event->type() == QEvent::EnabledChange)
        setEnabled(view->isEnabled());
    else if (isHeightSyncTrigger(event->type()) && controls.contains(qobject_cast<QWidget*>(watched)))
        scheduleHeightSync();
    return QWidget::eventFilter(watched, event);
}

// Shared by the button and the Enter keys. interpretText commits text still being edited and emits
// valueChanged at once, so the size handlers have run before applyCrop is called.
void CropControls::apply()
{
    if (!isEnabled() || !view->isCropSelectionActive())
        return;
    // A typed size counts first; it may resize the selection.
    widthBox->interpretText();
    heightBox->interpretText();
    view->applyCrop();
    // syncFromView hides the bar once cropping ends, so the focus is handed to the canvas instead
    // of staying in a hidden control.
    view->setFocus(Qt::OtherFocusReason);
}

// Resolves "Original" to the image's own ratio, 1.5 for 1200 x 800. A negative result means there
// is no ratio to set. An index of -1 has no data and gives 0.
double CropControls::ratioForIndex(int index) const
{
    const double ratio = ratioBox->itemData(index).toDouble();
    const QSize image = view->imageSize();
    if (ratio == originalRatio && image.height() > 0)
        return double(image.width()) / image.height();
    return ratio;
}

void CropControls::syncFromView()
{
    const bool cropping = view->isCropSelectionActive();
    setVisible(cropping);
    setEnabled(view->isEnabled());
    if (!cropping)
        return;
    // The blockers must come before setMaximum, not just before setValue: a lower maximum can cut
    // the current value and emit valueChanged, which would resize the selection in the middle of
    // the mirroring.
    const QSignalBlocker widthBlocker(widthBox);
    const QSignalBlocker heightBlocker(heightBox);
    const QSignalBlocker ratioBlocker(ratioBox);
    const QSize image = view->imageSize();
    // The limits are set before the values, or the maximum of a smaller earlier image would cut
    // the new size. At least 1 keeps the range valid for an empty image, as the minimum is 1.
    widthBox->setMaximum(std::max(1, image.width()));
    heightBox->setMaximum(std::max(1, image.height()));
    const QRect selection = view->currentCropSelection();
    widthBox->setValue(selection.width());
    heightBox->setValue(selection.height());

    const double ratio = view->currentCropAspectRatio();
    // An entry that already fits is kept. On a 1200 x 800 image "Original" and 3:2 both give 1.5,
    // and without this test a chosen 3:2 would jump to "Original", which comes first.
    if (std::abs(ratioForIndex(ratioBox->currentIndex()) - ratio) <= ratioTolerance)
        return;
    // The first entry of that ratio, else "Eigenes Format".
    int match = ratioBox->count() - 1;
    // Swapping 4:3 leaves 0.75, which has no entry of its own; unless the image itself has that
    // ratio, the search ends at the last entry.
    for (int i = 0; i < ratioBox->count() - 1; ++i) {
        if (std::abs(ratioForIndex(i) - ratio) <= ratioTolerance) {
            match = i;
            break;
        }
    }
    ratioBox->setCurrentIndex(match);
}

void CropControls::scheduleHeightSync()
{
    // heightSyncRunning matters as much as the pending flag: polishing and resizing the controls
    // can send the very events that lead here, and each pass would queue another.
    if (heightSyncPending || heightSyncRunning)
        return;
    // A burst of style and font events gives one synchronisation.
    heightSyncPending = true;
    // The callback runs from the event loop after the current event; with this as its context it
    // is dropped if the bar is destroyed first.
    QTimer::singleShot(0, this, [this] {
        heightSyncPending = false;
        syncControlHeights();
    });
}

void CropControls::syncControlHeights()
{
    if (heightSyncRunning)
        return;
    const QScopedValueRollback<bool> running(heightSyncRunning, true);
    int height = 0;
    for (QWidget* control : std::as_const(controls)) {
        // Fonts and style sheets take effect at polishing, so the hints of a control not yet shown
        // could be wrong without it.
        control->ensurePolished();
        // Hints of 24, 26 and 30 give 30 for all. The hints do not include the height fixed by an
        // earlier pass, so the common height can shrink again after a change to a smaller font.
        height = std::max({height, control->sizeHint().height(), control->minimumSizeHint().height()});
    }
    if (height <= 0)
        return;
    bool changed = false;
    for (QWidget* control : std::as_const(controls)) {
        // Only controls that differ are touched, so a pass without changes requests no new layout.
        if (control->minimumHeight() != height || control->maximumHeight() != height) {
            control->setFixedHeight(height);
            changed = true;
        }
    }
    if (swapButton->minimumWidth() != height || swapButton->maximumWidth() != height) {
        swapButton->setFixedWidth(height);
        changed = true;
    }
    if (changed) {
        layout()->invalidate();
        updateGeometry();
    }
}

} // namespace orvanthelix
