/*
 * Shows one notice at a time and hides it when its time is up. The timer and clearNoticeOfKind
 * both end in clearNotice, and m_kind tells whether there is anything to clear.
 */
#include "video/editor/VideoNoticeBar.h"

namespace orvanthelix {

VideoNoticeBar::VideoNoticeBar(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("videoNotice"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    hide();
    m_hideTimer.setParent(this);
    m_hideTimer.setObjectName(QStringLiteral("videoNoticeTimer"));
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kDisplayDuration);
    connect(&m_hideTimer, &QTimer::timeout, this, &VideoNoticeBar::clearNotice);
}

void VideoNoticeBar::showNotice(const QString& text, NoticeKind kind)
{
    // Replacing "A" by "B" reports "A" as cleared; showing "A" again only restarts its time.
    if (m_kind != NoticeKind::None && text != this->text())
        Q_EMIT noticeCleared(this->text());
    m_kind = kind;
    setText(text);
    show();
    m_hideTimer.start();
}

void VideoNoticeBar::clearNotice()
{
    if (m_kind == NoticeKind::None)
        return;
    m_kind = NoticeKind::None;
    m_hideTimer.stop();
    // Copied before the label is emptied, and reported last, so that a listener may show a new
    // notice at once.
    const QString shown = text();
    hide();
    clear();
    Q_EMIT noticeCleared(shown);
}

void VideoNoticeBar::clearNoticeOfKind(NoticeKind kind)
{
    if (m_kind == kind)
        clearNotice();
}

} // namespace orvanthelix
