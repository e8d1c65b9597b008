#pragma once

#include <QObject>

namespace orvanthelix::windows {

// The application-wide filter that gives the frameless editor window
// ("OrvanthelixEditor") its platform touches. It gives the outlined action
// buttons of the capture toolbar's cluster ("captureActionCluster", beside
// "primaryCaptureButton") a compact height once the toolbar shows them, and
// ends the toolbar with the 0 x 0 "windowsCaptureTrailingGap", once per
// toolbar. The native frame of the editor (whole window as client area,
// rounded corners, maximised state) needs nothing here: the X11 window
// manager keeps the maximised state and the work area itself. Never
// swallows an event.
class WindowPresentation : public QObject {
    Q_OBJECT

public:
    explicit WindowPresentation(QObject* parent = nullptr);
    // Leaves the application object when it was installed there.
    ~WindowPresentation() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace orvanthelix::windows
