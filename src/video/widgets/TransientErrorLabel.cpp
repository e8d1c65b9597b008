/*
 * Timing out and clearing by hand take the same path: the timer calls showMessage() with an empty
 * text.
 */
#include "video/widgets/TransientErrorLabel.h"

namespace orvanthelix {

TransientErrorLabel::TransientErrorLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    hide();
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(DefaultDisplayDuration);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] { showMessage(QString()); });
}

void TransientErrorLabel::showMessage(const QString& message)
{
    setText(message);
    setVisible(!message.isEmpty());
    if (message.isEmpty())
        m_hideTimer.stop();
    else
        m_hideTimer.start();
}

void TransientErrorLabel::setDisplayDuration(int milliseconds)
{
    // While a message is showing, the new duration counts from this call, because QTimer restarts
    // an active timer.
    m_hideTimer.setInterval(milliseconds);
}

} // namespace orvanthelix
