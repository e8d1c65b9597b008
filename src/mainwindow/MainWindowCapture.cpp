// Capture controls: the availability hint of the chosen capture target and
// the stored delay choice.

#include "mainwindow/MainWindow.h"

#include "app/SettingsKeys.h"
#include "capture/CaptureRecords.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QSignalBlocker>

namespace orvanthelix {

void MainWindow::updateCaptureHints(const CaptureCapabilities& capabilities)
{
    const int mode = m_captureTargetCombo->currentData().toInt();
    int availability = capabilities.systemPicker;
    if (mode == int(CaptureMode::WindowOrRegion))
        availability = capabilities.windowOrRegion;
    else if (mode == int(CaptureMode::Region))
        availability = capabilities.region;
    const bool available = availability == int(CaptureAvailability::Available);
    m_captureAction->setEnabled(available && (!m_busy || m_editorStaysVisible));

    if (!available)
        m_hintLabel->setText(capabilities.description);
    else if (mode == int(CaptureMode::WindowOrRegion))
        m_hintLabel->setText(tr("Klicken: Fenster wählen · Ziehen: Bereich wählen · Aufnahme im Auswahlpanel bestätigen."));
    else if (mode == int(CaptureMode::Region))
        m_hintLabel->setText(tr("Bereich aufziehen, Rahmen anpassen und Aufnahme im Auswahlpanel bestätigen. Esc bricht ab."));
    else
        m_hintLabel->setText(tr("Die Systemauswahl bestimmt die verfügbaren Aufnahmeziele."));
}

int MainWindow::storedCaptureDelayIndex() const
{
    bool ok = false;
    const int stored = QSettings().value(settingKeys::captureDelayIndex).toInt(&ok);
    return ok && stored >= 0 && stored < m_captureDelayCombo->count() ? stored : 0;
}

void MainWindow::storeCaptureDelay(int index)
{
    if (!m_busy) {
        QSettings().setValue(settingKeys::captureDelayIndex, index);
        return;
    }
    const QSignalBlocker blocker(m_captureDelayCombo);
    m_captureDelayCombo->setCurrentIndex(storedCaptureDelayIndex());
}

} // namespace orvanthelix
