#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

class QScreen;
class QWidget;

namespace orvanthelix {

// The recording options, countdown and controls around a screen video. It
// shows nothing yet: no recording is offered, so it never leaves its idle
// phase; its owner installs the callbacks it will present and ask with.
class VideoCapturePanel : public QObject {
    Q_OBJECT

public:
    // Shows a window of the panel on a screen at geometry (global logical),
    // taking the focus when activate is set; an empty text on success.
    using Presenter = std::function<QString(QWidget* window, QScreen* screen, const QRect& geometry, bool activate)>;

    explicit VideoCapturePanel(QObject* parent = nullptr);
    ~VideoCapturePanel() override;

    void setPresenter(Presenter presenter);
    // Asked before a recording starts; none installed means yes.
    void setStartPermission(std::function<bool()> permission);
    // Hides everything and returns to the idle phase.
    void reset();

private:
    Presenter m_presenter;
    std::function<bool()> m_permission;
};

} // namespace orvanthelix
