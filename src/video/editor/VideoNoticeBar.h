#pragma once

#include "video/editor/NoticeKind.h"

#include <QLabel>
#include <QTimer>

namespace orvanthelix {

// The bar above the video editor's preview that shows one message at a time,
// with the kind of operation that put it there. It hides itself a while
// after the last message, and tells when a message it showed goes away.
class VideoNoticeBar : public QLabel {
    Q_OBJECT

public:
    static constexpr int kDisplayDuration = 6000;

    explicit VideoNoticeBar(QWidget* parent = nullptr);

    NoticeKind kind() const { return m_kind; }

    // Replaces whatever is shown and (re)starts the display time.
    void showNotice(const QString& text, NoticeKind kind);
    // Hides the shown notice, whatever its kind.
    void clearNotice();
    // Hides the notice only when it is of that kind.
    void clearNoticeOfKind(NoticeKind kind);

Q_SIGNALS:
    // A shown message was hidden, or replaced by a different one.
    void noticeCleared(QString text);

private:
    NoticeKind m_kind = NoticeKind::None;
    QTimer m_hideTimer;
};

} // namespace orvanthelix
