#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

class QScreen;
class QWidget;

namespace orvanthelix {

// The control window of a manual scrolling capture. It shows nothing yet:
// manual scrolling is not offered, so no window is ever built; its owner
// installs the presenter the control window will be shown with.
class ManualScrollPanel : public QObject {
    Q_OBJECT

public:
    // Shows a window on a screen at geometry (global logical), taking the
    // focus when activate is set; an empty text on success.
    using Presenter = std::function<QString(QWidget* window, QScreen* screen, const QRect& geometry, bool activate)>;

    explicit ManualScrollPanel(QObject* parent = nullptr);
    ~ManualScrollPanel() override;

    void setPanelPresenter(Presenter presenter);
    // Hides and deletes the control window and its decorations.
    void dismiss();

private:
    Presenter m_panelPresenter;
};

} // namespace orvanthelix
