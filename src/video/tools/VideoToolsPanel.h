#pragma once

#include "document/Document.h"
#include "video/model/VideoPresentation.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractSlider;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace orvanthelix {

class BackgroundPanel;
class TransientErrorLabel;
class VideoSettingsPages;
class VideoTimeline;
class VideoZoomPreview;

// The side panel of the video editor with its four settings pages. It writes
// the timeline's presentation itself: a change is one undo step at once, a
// drag a pending presentation that the preview shows until it is committed.
// Every change of the timeline (a commit, undo, redo, a new video) drops what
// is only pending.
class VideoToolsPanel : public QWidget {
    Q_OBJECT

public:
    // The pages; the value is the page's index in the stack.
    enum Section : int {
        Cursor = 0,
        Background = 1,
        Zoom = 2,
        Webcam = 3,
    };
    Q_ENUM(Section)

    // How long a run of wheel steps on the zoom preview waits for the next
    // step before it is committed ("commitTimer", shortened by tests).
    static constexpr int kWheelCommitDelayMs = 250;

    explicit VideoToolsPanel(VideoTimeline& timeline, QWidget* parent = nullptr);
    ~VideoToolsPanel() override;

    // Commits a pending live edit as one undo step; when the timeline refuses
    // it, previewChanged lets the preview fall back to the committed state.
    void commitPendingPresentation();
    bool hasPendingPresentation() const { return m_pendingPresentation.has_value(); }
    // The pending presentation while there is one, else the timeline's.
    const VideoPresentation& displayedPresentation() const;

    // Follows the host's busy state; entering it commits what is pending and
    // lets go of a held slider.
    void setBusy(bool busy);

    // Prepares the panel for a newly opened video of that frame size, or for
    // none (an invalid size): no zoom selection, no requested lane, no live
    // edit, no webcam until setWebcamSourceSize names one.
    void resetForVideo(QSize sourceSize);
    QSize sourceSize() const { return m_sourceSize; }
    // The frame size of the recording's camera picture; invalid for none.
    void setWebcamSourceSize(QSize size);
    QSize webcamSourceSize() const { return m_webcamSourceSize; }

    // Shows the page of that section; other values are ignored.
    void setCurrentSection(int section);
    void showWebcamSection();
    bool isZoomSectionShown() const;

    // Chooses the zoom section the Zoom page edits; a non-empty id shows the
    // Zoom page, and with seekToZoom the editor is asked to seek into it.
    void selectZoom(const QString& zoomId, bool seekToZoom = false);
    const QString& selectedZoomId() const { return m_selectedZoomId; }
    // The zoom lane the next added zoom section goes into; -1 for any.
    int requestedZoomLane() const { return m_requestedZoomLane; }
    void setRequestedZoomLane(int lane) { m_requestedZoomLane = lane; }

    // The webcam picture can be placed on the canvas: the recording has a
    // webcam stream and the Webcam page is shown.
    bool isWebcamEditable() const;
    // The output canvas and the webcam's place on it as the editor last
    // composed them (canvas pixels); no signal.
    void setWebcamCanvasGeometry(QSize canvasSize, const QRectF& webcamRect);
    QSize canvasSize() const { return m_canvasSize; }
    QRectF webcamCanvasRect() const { return m_webcamCanvasRect; }
    // The small frame of the zoom page and its timeline time (-1 for none).
    void setZoomPreviewFrame(const QImage& frame, qint64 frameMs);
    const QImage& zoomPreviewFrame() const;
    qint64 zoomPreviewFrameMs() const { return m_zoomPreviewFrameMs; }

    // Drags on the canvas: of the background while it is shown, and of the
    // webcam picture (canvas pixels). Each step is a pending presentation; the
    // finished one is committed, a cancelled one dropped.
    void beginBackgroundGesture();
    void updateBackgroundGesture(const BackgroundStyle& style, bool finished);
    void cancelBackgroundGesture();
    void beginWebcamGesture();
    void updateWebcamGesture(const QRectF& canvasRect, bool finished);
    void cancelWebcamGesture();

    // The private document the background page edits; its background is the
    // committed presentation's, its base image a black frame of the video.
    Document& backgroundDocument() { return m_backgroundDocument; }

    // The editor's playhead in timeline time. A new time ends a focus drag
    // of the zoom preview and drops its live edit.
    void setPlayhead(qint64 timelineMs);
    qint64 playheadMs() const { return m_playheadMs; }

Q_SIGNALS:
    void previewChanged();
    void seekRequested(qlonglong milliseconds);
    void zoomSelectionChanged(QString id);
    void webcamSelectionChanged();
    void webcamCenterRequested(bool horizontal);
    void zoomPreviewRequested();
    void sectionChanged(orvanthelix::VideoToolsPanel::Section section);

protected:
    void changeEvent(QEvent* event) override;

private:
    enum PercentControl : int {
        CursorScale = 0,
        ClickScale = 1,
        ZoomScale = 2,
    };
    enum ColorPart : int {
        FillColor = 0,
        OutlineColor = 1,
    };

    // Frame (VideoToolsPanel.cpp).
    void refreshPages(bool discardLiveState);
    void switchedPage(int index);
    void announceZoomSelection();
    // The one path of a control change that is not a drag: one undo step.
    void applyImmediate(const std::function<void(VideoPresentation&)>& change, const QString& label);
    // setPresentation; a refusal for an invalid presentation shows why.
    bool commitPresentation(const VideoPresentation& presentation, const QString& label);
    void showValidationMessage(const QString& message);
    void addPercentRow(QVBoxLayout* layout, QWidget* page, const QString& label, const char* objectName,
        QAbstractSlider** slider, QSpinBox** spin, int minimum, int maximum);
    QComboBox* addComboRow(QVBoxLayout* layout, QWidget* page, const QString& label, const char* objectName);
    void connectPercentRow(QAbstractSlider* slider, QSpinBox* spin, PercentControl control);
    void applyPercentValue(PercentControl control, int percent, bool live);
    void startSliderEdit(QAbstractSlider* slider);
    void clearZoomDrag();

    // Cursor page (VideoToolsPanelCursor.cpp).
    QWidget* buildCursorPage();
    void addEffectColorRow(QVBoxLayout* layout, QWidget* page, bool click, QToolButton* buttons[2]);
    void chooseEffectColor(bool click, ColorPart part);
    void applyEffectColor(bool click, ColorPart part, const QColor& color);
    void refreshCursorPage();
    void updateEffectColorButton(bool enabled, QToolButton* button, const QColor& color, const QColor& defaultColor);

    // Background page (VideoToolsPanelBackground.cpp).
    void buildBackgroundPage();
    void commitBackgroundDocument();
    void syncBackgroundDocument(bool forceRebuild);
    void startBackgroundPreview(const BackgroundStyle& style);
    void finishBackgroundPreview();

    // Zoom page (VideoToolsPanelZoom.cpp).
    QWidget* buildZoomPage();
    void refreshZoomList();
    void refreshZoomPage();
    void updateAddZoomButton();
    void zoomRowChanged(int row);
    void seekIntoZoom(const VideoZoom& zoom);
    void addZoom();
    void removeZoom();
    void applyZoomScaleToAll();
    void commitZoomFields();
    void startZoomFocusGesture();
    void moveZoomFocus(QPointF center, bool finished);
    void cancelZoomFocusGesture();
    void stepZoomScale(int percentagePoints, bool finished);

    // Webcam page (VideoToolsPanelWebcam.cpp).
    QWidget* buildWebcamPage();
    void applyWebcamEdit(const std::function<void(VideoWebcamStyle&)>& edit, bool live);
    void applyWebcamSize(int percent, bool live);
    void chooseWebcamBorderColor();
    void refreshWebcamPage();

    VideoTimeline& m_timeline;
    VideoSettingsPages* m_pages = nullptr;
    TransientErrorLabel* m_errorLabel = nullptr;
    QTimer* m_commitTimer = nullptr;
    bool m_wheelEditPending = false;
    Document m_backgroundDocument;
    BackgroundPanel* m_backgroundPanel = nullptr;
    QSize m_sourceSize;
    QSize m_webcamSourceSize;
    QSize m_canvasSize;
    QRectF m_webcamCanvasRect;
    bool m_webcamGestureActive = false;
    bool m_backgroundGestureActive = false;
    bool m_zoomFocusGestureActive = false;
    qint64 m_playheadMs = 0;
    qint64 m_zoomPreviewFrameMs = -1;
    bool m_updatingControls = false;
    bool m_applyingBackground = false;
    bool m_backgroundPreviewActive = false;
    bool m_busy = false;
    QAbstractSlider* m_pressedSlider = nullptr;
    std::optional<VideoPresentation> m_pendingPresentation;
    QString m_selectedZoomId;
    int m_requestedZoomLane = -1;
    QString m_announcedZoomId;
    QList<VideoZoom> m_listedZooms;

    // Cursor page.
    QCheckBox* m_cursorVisibleCheck = nullptr;
    QComboBox* m_cursorShapeCombo = nullptr;
    QToolButton* m_cursorColorButtons[2] = {};
    QAbstractSlider* m_cursorSizeSlider = nullptr;
    QSpinBox* m_cursorSizeSpin = nullptr;
    QLabel* m_cursorHelpLabel = nullptr;
    QComboBox* m_clickStyleCombo = nullptr;
    QToolButton* m_clickColorButtons[2] = {};
    QAbstractSlider* m_clickSizeSlider = nullptr;
    QSpinBox* m_clickSizeSpin = nullptr;
    QLabel* m_noClicksLabel = nullptr;

    // Zoom page.
    QPushButton* m_addZoomButton = nullptr;
    QPushButton* m_removeZoomButton = nullptr;
    QListWidget* m_zoomList = nullptr;
    QWidget* m_zoomEditor = nullptr;
    QAbstractSlider* m_zoomScaleSlider = nullptr;
    QSpinBox* m_zoomScaleSpin = nullptr;
    QPushButton* m_applyScaleToAllButton = nullptr;
    QPushButton* m_followCursorButton = nullptr;
    QPushButton* m_manualButton = nullptr;
    VideoZoomPreview* m_zoomPreview = nullptr;
    QDoubleSpinBox* m_zoomInSpin = nullptr;
    QDoubleSpinBox* m_zoomOutSpin = nullptr;
    QDoubleSpinBox* m_zoomTransitionSpin = nullptr;

    // Webcam page.
    QLabel* m_webcamHelpLabel = nullptr;
    QWidget* m_webcamEditor = nullptr;
    QCheckBox* m_webcamVisibleCheck = nullptr;
    QComboBox* m_webcamShapeCombo = nullptr;
    QPushButton* m_webcamBorderColorButton = nullptr;
    QSpinBox* m_webcamBorderWidthSpin = nullptr;
    QCheckBox* m_webcamFullscreenCheck = nullptr;
    QAbstractSlider* m_webcamSizeSlider = nullptr;
    QSpinBox* m_webcamSizeSpin = nullptr;
};

} // namespace orvanthelix
