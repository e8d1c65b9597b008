// CloudShareDialog: the quick-share card, its dimming backdrop over the
// parent window and the end of a quick share.
#include "share/CloudShareDialog.h"

#include <QEvent>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanthelix {

namespace {

// Dims the parent window while the card is up; clicks pass through to the
// window below, which the window-modal card blocks anyway.
class QuickShareBackdrop : public QWidget {
public:
    // Child of the window it dims, which therefore owns it. No layout manages it, so it copies the
    // window's size here and follows later changes through the event filter.
    explicit QuickShareBackdrop(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("cloudQuickShareBackdrop"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Black at alpha 105 of 255 covers the window at about 41 percent.
        painter.fillRect(rect(), QColor(0, 0, 0, 105));
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
};

} // namespace

void CloudShareDialog::showQuickShareCard()
{
    // A second call, such as the one from finishQuickShare(), leaves the existing card alone.
    if (m_card)
        return;
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("cloudQuickShareCard"));
    m_card->setMinimumWidth(420);
    auto* layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(26, 22, 26, 20);
    layout->setSpacing(12);

    auto* heading = new QLabel(windowTitle(), m_card);
    heading->setProperty("role", QStringLiteral("propertyHeading"));
    layout->addWidget(heading);
    auto* note = new QLabel(tr("Der Freigabelink wird in die Zwischenablage kopiert."), m_card);
    note->setObjectName(QStringLiteral("cloudQuickShareNote"));
    note->setWordWrap(true);
    note->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(note);
    // Adding progress, status and cancel to this layout moves them out of their former parent, so
    // hiding m_contentWidget below does not hide them too.
    layout->addWidget(m_progress);
    // Reserves two text lines, 32 pixels at a line spacing of 16, so a status that wraps once does
    // not resize the card.
    m_status->setMinimumHeight(2 * m_status->fontMetrics().lineSpacing());
    layout->addWidget(m_status);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    m_progress->show();
    m_status->show();
    m_cancel->show();

    m_contentWidget->hide();
    this->layout()->addWidget(m_card);
    // Changing a window flag hides a visible window, and hideEvent() then removes the backdrop.
    // The backdrop is therefore made after this call, and open() shows the dialog again.
    setWindowFlag(Qt::FramelessWindowHint, true);
    adjustSize();

    if (QWidget* window = parentWidget()) {
        auto* backdrop = new QuickShareBackdrop(window);
        backdrop->show();
        backdrop->raise();
        m_backdrop = backdrop;
    }
    setWindowModality(Qt::WindowModal);
    open();
}

void CloudShareDialog::finishQuickShare()
{
    m_linkDelivered = true;
    m_progress->setRange(0, 100);
    m_progress->setValue(100);
    m_status->setText(tr("Die URL wurde in die Zwischenablage kopiert"));
    m_cancel->setEnabled(false);
    showQuickShareCard();
    // Started last, once the final text and the card are up.
    m_closeTimer.start();
}

void CloudShareDialog::removeBackdrop()
{
    // Does nothing on a second call, as the guarded pointer is null once the backdrop is gone.
    delete m_backdrop.data();
}

void CloudShareDialog::hideEvent(QHideEvent* event)
{
    // Spontaneous hides come from the window system, for example on minimising, and keep the
    // backdrop.
    if (!event->spontaneous())
        removeBackdrop();
    QDialog::hideEvent(event);
}

} // namespace orvanthelix
