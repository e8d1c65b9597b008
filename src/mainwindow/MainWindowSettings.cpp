// The settings, the about box and the help menu: the window following what
// the settings dialog stored, and the commands of "Einstellungen …" and the
// help menu.

#include "mainwindow/MainWindow.h"

#include "app/SettingsKeys.h"
#include "app/Theme.h"
#include "archive/views/CaptureArchiveStrip.h"
#include "editor/EditorView.h"
#include "mainwindow/AboutBox.h"
#include "mainwindow/EditorActions.h"
#include "video/editor/VideoEditor.h"
#include "mainwindow/StoredCheckBox.h"

#include <QAction>
#include <QCheckBox>
#include <QSettings>
#include <QToolButton>

namespace orvanthelix {

void MainWindow::connectSettingsAndHelp()
{
    connect(m_actions->settingsAction, &QAction::triggered, m_settings, &SettingsFlow::openSettings);
    connect(m_actions->checkForUpdatesAction, &QAction::triggered, m_updates, &UpdateFlow::openUpdateDialog);
    connect(m_actions->aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::setReplaySession(ReplaySession* replay)
{
    m_settings->setReplaySession(replay);
}

void MainWindow::setUpdateSource(QNetworkAccessManager* network, const UpdateSource& source)
{
    m_updates->setUpdateSource(network, source);
}

void MainWindow::applySettings()
{
    const QSettings settings;
    // Switched on, the shown image is filed now.
    m_archiveLink->setAutoArchiveImages(readBoolSetting(settings, settingKeys::autoArchiveImages));
    m_video->setAutoArchiveVideos(readBoolSetting(settings, settingKeys::autoArchiveVideos));

    const bool dark = darkThemeSelected(settings);
    applyTheme(dark, m_themeAppliedHandler);
    m_editorView->setBackgroundBrush(themeColors(dark).deepBackground);
    if (VideoEditor* editor = m_video->editor())
        editor->reloadPreferences();
    m_properties->refreshPropertiesPanel();

    // Stored already: the boxes only show it.
    restoreStoredCheck(m_properties->hideDuringCaptureCheck(), settingKeys::hideDuringCapture);
    // Its own handler runs, so switching it on copies the shown image.
    m_properties->autoClipboardCheck()->setChecked(readBoolSetting(settings, settingKeys::autoClipboard));
    m_capture->followStoredCaptureDelay();

    if (auto* archiveButton = findChild<QToolButton*>(QStringLiteral("archiveButton")))
        archiveButton->setChecked(readBoolSetting(settings, settingKeys::archiveExpanded));
    // A folded strip rebuilds itself when it is shown again.
    if (auto* strip = findChild<CaptureArchiveStrip*>(); strip && !strip->isHidden())
        strip->reload();

    refreshActions();
    Q_EMIT settingsChanged();
    update();
}

void MainWindow::showAbout()
{
    (new AboutBox(this))->open();
}

} // namespace orvanthelix
