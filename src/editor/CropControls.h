#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QSpinBox;
class QToolButton;

namespace orvanthelix {

class EditorView;

// The crop bar of a canvas: the aspect ratio, the size of the selection in
// pixels, a swap of width and height, and reset, cancel and apply. It keeps
// no crop state of its own: every control calls the canvas's crop operations
// and every change of the canvas is mirrored back. Shown exactly while the
// canvas crops; its items wrap into rows when the window is narrow.
class CropControls : public QWidget {
    Q_OBJECT

public:
    // The canvas is not owned and must outlive the bar.
    explicit CropControls(EditorView* view, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    double ratioForIndex(int index) const;
    void syncFromView();
    void scheduleHeightSync();
    // Gives every control the height of the tallest and makes the swap button square.
    void syncControlHeights();

    EditorView* view;
    QComboBox* ratioBox;
    QSpinBox* widthBox;
    QSpinBox* heightBox;
    QToolButton* swapButton;
    QList<QWidget*> controls;
    bool heightSyncPending = false;
    bool heightSyncRunning = false;
};

} // namespace orvanthelix
