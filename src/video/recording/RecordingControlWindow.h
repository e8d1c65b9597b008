#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace orvanthelix {

// The small always-on-top window beside a running recording: stop and,
// where the recording offers them, pause, restart and discard, above the
// elapsed time.
class RecordingControlWindow : public QWidget {
    Q_OBJECT

public:
    RecordingControlWindow(bool withPause, bool withRestart, bool withDiscard);

    // What the controls read, here and in the tray menu; the pause control
    // reads as resume while a recording is paused.
    static QString stopText();
    static QString pauseText(bool paused);
    static QString restartText();
    static QString discardText();

    bool hasPauseButton() const;
    // The buttons work only while live; pausedLook turns pause into resume.
    void updateButtons(bool live, bool pausedLook);
    void setElapsedText(const QString& text);

Q_SIGNALS:
    void stopClicked();
    void pauseClicked();
    void restartClicked();
    void discardClicked();

private:
    QToolButton* addButton(const QString& name, const QString& text, int iconIndex);

    QWidget* m_box = nullptr;
    QToolButton* m_pause = nullptr;
    QLabel* m_elapsed = nullptr;
};

} // namespace orvanthelix
