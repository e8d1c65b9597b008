/*
 * Builds the small floating window that controls a running recording: a row of buttons above the
 * elapsed time. The constructor decides which buttons exist besides stop, and each click is passed
 * on as a signal of the window, so the recording itself is handled elsewhere. The owner reports
 * state back through updateButtons and setElapsedText; the window neither keeps time nor changes
 * the pause look by itself.
 */
#include "video/recording/RecordingControlWindow.h"

#include "video/recording/RecordingElapsedText.h"
#include "video/recording/RecordingOptionsStyle.h"
#include "video/recording/RecordingToolButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanthelix {
namespace {

constexpr int kButtonSide = 38;
constexpr int kIconSide = 26;

} // namespace

RecordingControlWindow::RecordingControlWindow(bool withPause, bool withRestart, bool withDiscard)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("videoRecordingControls"));
    setWindowTitle(tr("Orvanthelix – Aufnahme läuft"));
    // Closing this window must not count as closing the application's last window, which would end
    // the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Showing the window leaves the keyboard focus where it is, so the program being recorded
    // stays active.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The window itself stays transparent; the visible surface is the styled box inside it.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Ties the window to the size its layout asks for: it follows content changes and cannot be
    // resized by hand.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("videoRecordingBox"));
    m_box->setAttribute(Qt::WA_StyledBackground);
    m_box->setStyleSheet(recordingOptionsStyleSheet());
    outer->addWidget(m_box);
    auto* layout = new QVBoxLayout(m_box);
    layout->setContentsMargins(6, 6, 6, 5);
    layout->setSpacing(4);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    layout->addLayout(buttons);

    QToolButton* stop = addButton(QStringLiteral("videoStop"), stopText(), StopIcon);
    buttons->addWidget(stop);
    connect(stop, &QToolButton::clicked, this, &RecordingControlWindow::stopClicked);
    // m_pause is assigned in this branch alone, and hasPauseButton and updateButtons test it for
    // null to learn whether the button exists.
    if (withPause) {
        m_pause = addButton(QStringLiteral("videoPause"), pauseText(false), PauseIcon);
        buttons->addWidget(m_pause);
        connect(m_pause, &QToolButton::clicked, this, &RecordingControlWindow::pauseClicked);
    }
    if (withRestart) {
        QToolButton* restart = addButton(QStringLiteral("videoRestart"), restartText(), RestartIcon);
        buttons->addWidget(restart);
        connect(restart, &QToolButton::clicked, this, &RecordingControlWindow::restartClicked);
    }
    if (withDiscard) {
        QToolButton* discard = addButton(QStringLiteral("videoDiscard"), discardText(), DiscardIcon);
        buttons->addWidget(discard);
        connect(discard, &QToolButton::clicked, this, &RecordingControlWindow::discardClicked);
    }

    m_elapsed = new QLabel(recordingElapsedText(0), m_box);
    m_elapsed->setObjectName(QStringLiteral("videoElapsed"));
    m_elapsed->setAccessibleName(tr("Aufnahmedauer"));
    m_elapsed->setAlignment(Qt::AlignCenter);
    m_elapsed->setTextFormat(Qt::PlainText);
    layout->addWidget(m_elapsed);

    // The style sheet has to be applied before measuring, since its fonts and padding affect the
    // size. That way the window has its final size before it is first shown, and a caller can
    // position it.
    ensurePolished();
    adjustSize();
}

QString RecordingControlWindow::stopText()
{
    return tr("Aufnahme beenden");
}

// The text names what a click will do, not the present state: a paused recording offers to
// continue.
QString RecordingControlWindow::pauseText(bool paused)
{
    return paused ? tr("Aufnahme fortsetzen") : tr("Aufnahme pausieren");
}

QString RecordingControlWindow::restartText()
{
    return tr("Neu anfangen");
}

QString RecordingControlWindow::discardText()
{
    return tr("Aufnahme verwerfen");
}

QToolButton* RecordingControlWindow::addButton(const QString& name, const QString& text, int iconIndex)
{
    QToolButton* button = createToolButton(m_box, name, text, iconIndex, false);
    button->setFixedSize(kButtonSide, kButtonSide);
    button->setIconSize(QSize(kIconSide, kIconSide));
    return button;
}

bool RecordingControlWindow::hasPauseButton() const
{
    return m_pause != nullptr;
}

void RecordingControlWindow::updateButtons(bool live, bool pausedLook)
{
    // Finds the buttons through their parent box, so optional ones need no list of their own. When
    // live is false, stop is disabled too.
    for (QToolButton* button : m_box->findChildren<QToolButton*>())
        button->setEnabled(live);
    if (!m_pause)
        return;
    // Tooltip, accessible name and icon change together, so that the button describes the same
    // action to every user.
    const QString text = pauseText(pausedLook);
    m_pause->setToolTip(text);
    m_pause->setAccessibleName(text);
    m_pause->setIcon(controlIcon(pausedLook ? ResumeIcon : PauseIcon));
}

void RecordingControlWindow::setElapsedText(const QString& text)
{
    m_elapsed->setText(text);
}

} // namespace orvanthelix
