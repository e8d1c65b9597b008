// The webcam page: the picture-in-picture of a separately recorded camera,
// edited by its controls and by dragging the picture on the canvas.

#include "video/tools/VideoToolsPanel.h"

#include "editor/ColorSwatch.h"
#include "video/model/VideoTimeline.h"
#include "video/tools/VideoSettingsPages.h"
#include "video/tools/WebcamPlacement.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvanthelix {

// Builds the controls once and wires them; their values and enabled states come later from
// refreshWebcamPage. Controls whose signals also fire on programmatic changes test
// m_updatingControls in their handlers, because refreshWebcamPage writes to them and would
// otherwise trigger new edits. Nearly all edits end up in applyWebcamEdit, which decides between
// preview and commit.
QWidget* VideoToolsPanel::buildWebcamPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("videoWebcamSettings"));
    auto* layout = new QVBoxLayout(page);
    auto* heading = new QLabel(tr("Webcam"), page);
    heading->setProperty("role", QStringLiteral("propertyHeading"));
    layout->addWidget(heading);
    m_webcamHelpLabel = new QLabel(page);
    m_webcamHelpLabel->setObjectName(QStringLiteral("videoWebcamHelp"));
    m_webcamHelpLabel->setWordWrap(true);
    layout->addWidget(m_webcamHelpLabel);

    // One container for all the controls, so that refreshWebcamPage can disable them with a single
    // call while the help label beside it stays readable.
    m_webcamEditor = new QWidget(page);
    auto* editor = new QVBoxLayout(m_webcamEditor);
    editor->setContentsMargins(0, 0, 0, 0);
    m_webcamVisibleCheck = new QCheckBox(tr("Webcam anzeigen"), m_webcamEditor);
    m_webcamVisibleCheck->setObjectName(QStringLiteral("videoWebcamVisible"));
    editor->addWidget(m_webcamVisibleCheck);
    editor->addWidget(new QLabel(tr("Ausschnitt"), m_webcamEditor));
    m_webcamShapeCombo = new QComboBox(m_webcamEditor);
    m_webcamShapeCombo->setObjectName(QStringLiteral("videoWebcamShape"));
    // The shape value travels as item data: the handler reads it with itemData and the refresh
    // looks it up with findData, so the order of the entries carries no meaning.
    m_webcamShapeCombo->addItem(QIcon(), tr("Rechteck"), int(WebcamRectangle));
    m_webcamShapeCombo->addItem(QIcon(), tr("Quadrat"), int(WebcamSquare));
    m_webcamShapeCombo->addItem(QIcon(), tr("Kreis"), int(WebcamCircle));
    editor->addWidget(m_webcamShapeCombo);

    auto* borderRow = new QHBoxLayout;
    auto* borderLabel = new QLabel(tr("Außenrahmen"), m_webcamEditor);
    borderRow->addWidget(borderLabel, 1);
    m_webcamBorderColorButton = new QPushButton(tr("Farbe …"), m_webcamEditor);
    m_webcamBorderColorButton->setObjectName(QStringLiteral("videoWebcamBorderColor"));
    m_webcamBorderColorButton->setAccessibleName(tr("Farbe des Webcamrahmens"));
    m_webcamBorderColorButton->setToolTip(m_webcamBorderColorButton->accessibleName());
    m_webcamBorderColorButton->setIconSize(QSize(14, 14));
    borderRow->addWidget(m_webcamBorderColorButton);
    m_webcamBorderWidthSpin = new QSpinBox(m_webcamEditor);
    m_webcamBorderWidthSpin->setObjectName(QStringLiteral("videoWebcamBorderWidth"));
    m_webcamBorderWidthSpin->setRange(0, kMaxWebcamBorderWidth);
    m_webcamBorderWidthSpin->setSuffix(QStringLiteral(" px"));
    // QSpinBox shows this text in place of the number at its minimum, so a width of 0 reads "Aus"
    // and not "0 px".
    m_webcamBorderWidthSpin->setSpecialValueText(tr("Aus"));
    // With tracking off, typing 12 reports one value when the entry is finished, not first 1 and
    // then 12, and so produces one edit.
    m_webcamBorderWidthSpin->setKeyboardTracking(false);
    m_webcamBorderWidthSpin->setAccessibleName(tr("Breite des Webcamrahmens"));
    m_webcamBorderWidthSpin->setToolTip(tr("Breite des Außenrahmens in Videopixeln. 0 schaltet den Rahmen aus."));
    borderLabel->setBuddy(m_webcamBorderWidthSpin);
    borderRow->addWidget(m_webcamBorderWidthSpin);
    editor->addLayout(borderRow);

    m_webcamFullscreenCheck = new QCheckBox(tr("Webcam im Vollbild"), m_webcamEditor);
    m_webcamFullscreenCheck->setObjectName(QStringLiteral("videoWebcamFullscreen"));
    m_webcamFullscreenCheck->setToolTip(tr("Die Webcam füllt das Videobild. Beim Ausschalten werden Position, Größe "
                                           "und Ausschnitt wiederhergestellt."));
    editor->addWidget(m_webcamFullscreenCheck);
    addPercentRow(editor, m_webcamEditor, tr("Größe"), "videoWebcamSize", &m_webcamSizeSlider, &m_webcamSizeSpin, 5,
        100);
    auto* reset = new QPushButton(tr("Position zurücksetzen"), m_webcamEditor);
    reset->setObjectName(QStringLiteral("videoWebcamReset"));
    editor->addWidget(reset);
    auto* centring = new QHBoxLayout;
    for (const bool horizontal : {true, false}) {
        auto* button = new QToolButton(m_webcamEditor);
        button->setText(horizontal ? QStringLiteral("\u2194") : QStringLiteral("\u2195"));
        button->setObjectName(
            horizontal ? QStringLiteral("videoWebcamCenterHorizontal") : QStringLiteral("videoWebcamCenterVertical"));
        const QString text = horizontal ? tr("Horizontal zentrieren") : tr("Vertikal zentrieren");
        button->setToolTip(text);
        button->setAccessibleName(text);
        // The flag is captured by value because the loop variable is gone by the time of the
        // click. The page only asks for centring; the new position is not worked out here.
        connect(button, &QToolButton::clicked, this, [this, horizontal] { Q_EMIT webcamCenterRequested(horizontal); });
        centring->addWidget(button);
    }
    centring->addStretch(1);
    editor->addLayout(centring);
    layout->addWidget(m_webcamEditor);
    layout->addStretch(1);

    connect(m_webcamVisibleCheck, &QCheckBox::toggled, this, [this](bool visible) {
        if (!m_updatingControls)
            applyWebcamEdit([visible](VideoWebcamStyle& style) { style.visible = visible; }, false);
    });
    connect(m_webcamFullscreenCheck, &QCheckBox::toggled, this, [this](bool fullscreen) {
        // Only the flag: switching back shows the stored placement again.
        if (!m_updatingControls)
            applyWebcamEdit([fullscreen](VideoWebcamStyle& style) { style.fullscreen = fullscreen; }, false);
    });
    // The index is -1 when the refresh finds no entry for the stored shape; there is no item data
    // to read then.
    connect(m_webcamShapeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updatingControls || index < 0)
            return;
        const int shape = m_webcamShapeCombo->itemData(index).toInt();
        applyWebcamEdit(
            [this, shape](VideoWebcamStyle& style) {
                style.shape = shape;
                // Bounds are fractions of the size that boundsSpace selects, so the base handed
                // over has to follow the same choice. Mixing the two would give the wrong
                // proportions as soon as canvas and source differ in aspect ratio.
                const QSize base = style.boundsSpace == WebcamBoundsCanvas ? m_canvasSize : m_sourceSize;
                style.bounds = webcamBoundsForShape(style.bounds, shape, base, m_webcamSourceSize);
            },
            false);
    });
    connect(m_webcamBorderWidthSpin, &QSpinBox::valueChanged, this, [this](int width) {
        if (m_updatingControls)
            return;
        // The spin box already shows the new number at this point. Refreshing puts the stored
        // width back, so that the field does not display a value that was never applied.
        if (m_busy || !m_webcamBorderWidthSpin->isEnabled()) {
            refreshWebcamPage();
            return;
        }
        applyWebcamEdit([width](VideoWebcamStyle& style) { style.borderWidth = width; }, false);
    });
    connect(m_webcamBorderColorButton, &QPushButton::clicked, this, &VideoToolsPanel::chooseWebcamBorderColor);
    // Keeps the shape but drops the placement: the bounds are recomputed for the canvas, so the
    // space has to change with them, and the crop returns to the whole camera picture. No check of
    // m_updatingControls is needed, since clicked is not emitted by programmatic value changes.
    connect(reset, &QPushButton::clicked, this, [this] {
        applyWebcamEdit(
            [this](VideoWebcamStyle& style) {
                style.boundsSpace = WebcamBoundsCanvas;
                style.bounds = resetWebcamBounds(style.shape, m_canvasSize, m_webcamSourceSize);
                style.crop = QRectF(0, 0, 1, 1);
            },
            false);
    });

    // A drag runs in three steps: the press starts a slider edit, each value while the handle is
    // down is applied live, and the release commits the result. Dragging from 30 to 40 percent
    // thus previews many sizes but stores one.
    connect(m_webcamSizeSlider, &QAbstractSlider::sliderPressed, this, [this] { startSliderEdit(m_webcamSizeSlider); });
    // Values that arrive with the handle up, such as those from arrow keys, are finished edits.
    // With the handle down they count only while m_pressedSlider still names this slider, so a
    // drag that has lost its claim changes nothing more.
    connect(m_webcamSizeSlider, &QAbstractSlider::valueChanged, this, [this](int value) {
        if (m_updatingControls || !m_webcamSizeSlider->isEnabled()
            || (m_webcamSizeSlider->isSliderDown() && m_webcamSizeSlider != m_pressedSlider))
            return;
        applyWebcamSize(value, m_webcamSizeSlider->isSliderDown());
    });
    connect(m_webcamSizeSlider, &QAbstractSlider::sliderReleased, this, [this] {
        if (m_pressedSlider == m_webcamSizeSlider)
            commitPendingPresentation();
    });
    connect(m_webcamSizeSpin, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_updatingControls && m_webcamSizeSpin->isEnabled())
            applyWebcamSize(value, false);
    });
    return page;
}

// Works on a copy of the displayed presentation and lets the callback change only its webcam part.
// A live edit replaces the pending copy and announces a preview; a finished one is committed.
// Without a webcam, or with the panel disabled, nothing happens.
void VideoToolsPanel::applyWebcamEdit(const std::function<void(VideoWebcamStyle&)>& edit, bool live)
{
    if (!m_webcamSourceSize.isValid() || !isEnabled())
        return;
    // Pending work goes first, before the copy is taken, so that this edit builds on it instead of
    // competing with it.
    if (!live)
        commitPendingPresentation();
    VideoPresentation presentation = displayedPresentation();
    edit(presentation.webcam);
    if (live) {
        m_pendingPresentation = std::move(presentation);
        Q_EMIT previewChanged();
    } else {
        commitPresentation(presentation, tr("Webcam bearbeiten"));
    }
    // Brings slider and spin box back in step, and updates the controls whose enabled state
    // depends on the edited flags.
    refreshWebcamPage();
}

void VideoToolsPanel::applyWebcamSize(int percent, bool live)
{
    applyWebcamEdit(
        [percent](VideoWebcamStyle& style) { style.bounds = webcamBoundsForSize(style.bounds, percent); }, live);
}

// Opens the colour dialog without waiting for it; the choice arrives later through colorSelected.
// The dialog deletes itself on closing, so no pointer to it is kept.
void VideoToolsPanel::chooseWebcamBorderColor()
{
    if (m_busy || !m_webcamBorderColorButton->isEnabled())
        return;
    // The starting colour is read from the timeline, so pending edits have to be committed before.
    commitPendingPresentation();
    auto* dialog = new QColorDialog(m_timeline.presentation().webcam.borderColor, this);
    dialog->setObjectName(QStringLiteral("videoWebcamBorderDialog"));
    dialog->setWindowTitle(m_webcamBorderColorButton->accessibleName());
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QColorDialog::colorSelected, this, [this](const QColor& color) {
        // Checked again because open() returned long ago, and the panel may have become busy or
        // lost its webcam while the dialog was up.
        if (m_busy || !m_webcamBorderColorButton->isEnabled() || !color.isValid())
            return;
        applyWebcamEdit([color](VideoWebcamStyle& style) { style.borderColor = color; }, false);
    });
    dialog->open();
}

// Writes the displayed style into the controls with m_updatingControls set, so their handlers
// ignore the changes. The former value of the flag is restored at the end, not plain false, which
// keeps an outer refresh protected when this one runs inside it.
void VideoToolsPanel::refreshWebcamPage()
{
    const bool wasUpdating = m_updatingControls;
    m_updatingControls = true;
    const VideoWebcamStyle& style = displayedPresentation().webcam;
    const bool hasWebcam = m_webcamSourceSize.isValid();
    m_webcamHelpLabel->setText(hasWebcam
            ? tr("Webcam über das Video und den Hintergrund verschieben oder an den Ecken vergrößern. Ein Ausschnitt "
                 "schneidet die Kamera mittig zu.")
            : tr("Dieses Video enthält keine getrennte Webcamspur. Eine bereits eingebrannte Webcam lässt sich nicht "
                 "nachträglich verschieben."));
    m_webcamEditor->setEnabled(hasWebcam);
    m_webcamVisibleCheck->setChecked(style.visible);
    m_webcamFullscreenCheck->setChecked(style.fullscreen);
    m_webcamFullscreenCheck->setEnabled(hasWebcam && style.visible);
    m_webcamShapeCombo->setCurrentIndex(m_webcamShapeCombo->findData(style.shape));
    // Shape and size have no effect while the webcam fills the picture, so they need a visible
    // webcam outside fullscreen. The fullscreen box itself stays enabled there, as it is the way
    // back.
    const bool placed = hasWebcam && style.visible && !style.fullscreen;
    m_webcamShapeCombo->setEnabled(placed);
    m_webcamBorderWidthSpin->setValue(style.borderWidth);
    setSwatchIcon(m_webcamBorderColorButton, style.borderColor);
    m_webcamBorderWidthSpin->setEnabled(hasWebcam && style.visible);
    m_webcamBorderColorButton->setEnabled(hasWebcam && style.visible);
    // The size is the width as a share of its space: 0.254 shows as 25. Rounding affects only the
    // display, because the stored bounds are not written back here.
    const int percent = int(std::lround(style.bounds.width() * 100));
    m_webcamSizeSlider->setValue(percent);
    m_webcamSizeSpin->setValue(percent);
    m_webcamSizeSlider->setEnabled(placed);
    m_webcamSizeSpin->setEnabled(placed);
    m_updatingControls = wasUpdating;
}

bool VideoToolsPanel::isWebcamEditable() const
{
    return m_webcamSourceSize.isValid() && m_pages->currentIndex() == Webcam;
}

// An invalid size stands for a video without a separate webcam. The page is refreshed before the
// signal, so receivers find the controls up to date.
void VideoToolsPanel::setWebcamSourceSize(QSize size)
{
    m_webcamSourceSize = size;
    refreshWebcamPage();
    Q_EMIT webcamSelectionChanged();
}

void VideoToolsPanel::setWebcamCanvasGeometry(QSize canvasSize, const QRectF& webcamRect)
{
    m_canvasSize = canvasSize;
    m_webcamCanvasRect = webcamRect;
}

// Commits earlier pending work first, so that a later cancel discards only what this gesture has
// changed.
void VideoToolsPanel::beginWebcamGesture()
{
    commitPendingPresentation();
    m_webcamGestureActive = m_webcamSourceSize.isValid() && isEnabled();
}

// Takes the dragged rectangle in canvas pixels and stores it as fractions. On a canvas of 1920 by
// 1080, a rectangle at 480, 270 sized 960 by 540 becomes 0.25, 0.25, 0.5, 0.5.
void VideoToolsPanel::updateWebcamGesture(const QRectF& canvasRect, bool finished)
{
    if (!m_webcamGestureActive || !m_webcamSourceSize.isValid() || !m_canvasSize.isValid())
        return;
    const double width = m_canvasSize.width();
    const double height = m_canvasSize.height();
    const QRectF normalised(
        canvasRect.x() / width, canvasRect.y() / height, canvasRect.width() / width, canvasRect.height() / height);
    // Division can push an edge past the border by a tiny rounding error. Such a rectangle is
    // accepted and trimmed to the unit square below; one that lies further outside is ignored, not
    // clamped.
    constexpr double kSlack = 1e-6;
    if (normalised.isEmpty() || !QRectF(-kSlack, -kSlack, 1 + 2 * kSlack, 1 + 2 * kSlack).contains(normalised))
        return;
    VideoPresentation presentation = displayedPresentation();
    presentation.webcam.boundsSpace = WebcamBoundsCanvas;
    presentation.webcam.bounds = normalised.intersected(QRectF(0, 0, 1, 1));
    m_pendingPresentation = std::move(presentation);
    if (finished)
        commitPendingPresentation();
    else
        Q_EMIT previewChanged();
    refreshWebcamPage();
}

// Does nothing without an active gesture, so a stray cancel cannot throw away a pending slider
// edit. The pending copy is dropped before the refresh, which would otherwise show it again.
void VideoToolsPanel::cancelWebcamGesture()
{
    if (!m_webcamGestureActive)
        return;
    m_webcamGestureActive = false;
    m_pendingPresentation.reset();
    refreshWebcamPage();
    Q_EMIT previewChanged();
}

} // namespace orvanthelix
