// The palette-dependent looks: painted icons, the canvas background and the
// colours of the notice bar, refreshed on every palette or style change.

#include "video/editor/VideoEditor.h"

#include "app/Theme.h"
#include "editor/EditorView.h"
#include "video/editor/TransportIcons.h"
#include "video/editor/VideoNoticeBar.h"
#include "video/widgets/VideoFilmstrip.h"
#include "video/widgets/VideoOverlayTrack.h"

#include <QAction>
#include <QAudioOutput>
#include <QEvent>
#include <QPushButton>
#include <QToolButton>

namespace orvanthelix {

// A new style can change the icons' shapes without touching the palette, so both events lead to a
// refresh.
void VideoEditor::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyEditorTheme();
}

// The icons are made for one palette and have to be created again when it changes. The method can
// run as often as needed, since it only replaces looks and reads the state they depend on.
void VideoEditor::applyEditorTheme()
{
    // Palette changes arrive while the constructor still builds the window.
    if (!m_annotationView || !m_player)
        return;
    const QPalette& colours = palette();
    m_captureFrameAction->setIcon(transportIcon(QStyle::SP_DialogSaveButton, colours));
    m_saveToArchiveAction->setIcon(transportIcon(QStyle::SP_DriveFDIcon, colours));
    m_audioTrackToggle->setIcon(audioTrackToggleIcon(colours));

    // A window colour below half lightness counts as dark: #202020 has about 0.13 and is dark,
    // #f0f0f0 has about 0.94 and is light.
    const bool dark = colours.color(QPalette::Window).lightnessF() < 0.5;
    m_annotationView->setBackgroundBrush(
        dark ? workspaceBackground(colours) : colours.color(QPalette::AlternateBase));
    m_noticeBar->setStyleSheet(dark
            ? QStringLiteral("QLabel { background: #582e24; color: #fff0e8; padding: 9px; border-radius: 5px; }")
            : QStringLiteral("QLabel { background: #fff0e8; color: #803d20; padding: 9px; border-radius: 5px; }"));

    // By name, so that buttons other facets add are repainted as well.
    const std::pair<const char*, QStyle::StandardPixmap> buttons[] = {
        {"videoPreviousBoundary", QStyle::SP_MediaSeekBackward},
        {"videoNextBoundary", QStyle::SP_MediaSeekForward},
        {"videoPrevious", QStyle::SP_MediaSkipBackward},
        {"videoNext", QStyle::SP_MediaSkipForward},
        {"videoPlay", isPlaying() ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay},
        {"videoMute", m_audioOutput->isMuted() ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume},
    };
    for (const auto& [name, kind] : buttons) {
        // A name without a button is skipped. Play and mute take their icon from the current
        // state, so a theme change during playback keeps the pause icon.
        if (auto* button = findChild<QPushButton*>(QString::fromLatin1(name)))
            button->setIcon(transportIcon(kind, colours));
    }
    // These two get no new icon or style here, only a repaint.
    m_filmstrip->update();
    m_overlayTrack->update();
}

// The icon shows the state while the tip names what a click will do: when muted, the crossed-out
// speaker comes with the offer to switch the sound on. The tip doubles as the accessible name, as
// the button has no text here.
void VideoEditor::showMuted(bool muted)
{
    m_muteButton->setIcon(transportIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume, palette()));
    const QString tip = muted ? tr("Ton der Videovorschau einschalten") : tr("Vorschau stummschalten");
    m_muteButton->setToolTip(tip);
    m_muteButton->setAccessibleName(tip);
}

} // namespace orvanthelix
