#pragma once

#include <QLabel>
#include <QTimer>

namespace orvanthelix {

// A label for short error texts: shown while it has a message, and emptied
// (and so hidden) a while after the last message arrived. Texts are always
// shown as plain text.
class TransientErrorLabel : public QLabel {
    Q_OBJECT

public:
    static constexpr int DefaultDisplayDuration = 6000;

    explicit TransientErrorLabel(QWidget* parent = nullptr);

    // A non-empty message shows the label and (re)starts the display time; an
    // empty one hides it at once.
    void showMessage(const QString& message);

    int displayDuration() const { return m_hideTimer.interval(); }
    void setDisplayDuration(int milliseconds);
    // Milliseconds until the message goes, or -1 when none is pending.
    int remainingDisplayTime() const { return m_hideTimer.remainingTime(); }

private:
    QTimer m_hideTimer;
};

} // namespace orvanthelix
