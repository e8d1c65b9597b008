// SettingsDialog: storing what the user changed.
#include "mainwindow/SettingsDialog.h"

#include "app/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>

namespace orvanthelix {
namespace {

// The page rows that apply's refusals select.
constexpr int kGeneralRow = 0;
constexpr int kExportRow = 4;

// One entry serves the capture panel and the blackbox: it must exist while
// either is wanted.
bool autostartWanted(const QVariantMap& values)
{
    return values.value(settingKeys::autostartEnabled).toBool()
           || values.value(settingKeys::blackboxAutostart).toBool();
}

} // namespace

bool SettingsDialog::apply()
{
    using namespace settingKeys;
    const QVariantMap current = currentValues();
    if (current == savedValues)
        return true;

    if (blackboxPanel && current.value(blackboxShortcut).toString().isEmpty()) {
        showMessage(tr("Bitte eine Taste oder Tastenkombination wählen."));
        selectPage(m_navigation->count() - 1);
        return false;
    }

    // An unchanged folder passes even when it has gone since; a new one
    // must be an existing absolute folder.
    const QString folder = current.value(exportDirectory).toString();
    if (!folder.isEmpty() && folder != savedValues.value(exportDirectory).toString()
        && (QDir::isRelativePath(folder) || !QFileInfo(folder).isDir())) {
        showMessage(tr("Bitte einen vorhandenen, vollständigen Pfad als Exportordner wählen."));
        selectPage(kExportRow);
        m_exportDirectory->setFocus(Qt::OtherFocusReason);
        return false;
    }

    const bool wasWanted = autostartWanted(savedValues);
    const bool wanted = autostartWanted(current);
    const bool autostartChanged = wanted != wasWanted;
    if (autostartChanged) {
        QString error;
        if (!m_autostart || !m_autostart->setEnabled(wanted, &error)) {
            showMessage(error);
            selectPage(kGeneralRow);
            return false;
        }
    }

    // The same store a default QSettings addresses, read afresh.
    const QSettings defaults;
    QSettings settings(defaults.fileName(), defaults.format());
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        // The autostart entry is that value's only record.
        if (it.key() == autostartEnabled)
            continue;
        const auto saved = savedValues.constFind(it.key());
        if (saved == savedValues.cend() || saved.value() != it.value())
            settings.setValue(it.key(), it.value());
    }
    if (blackboxPanel
        && (current.value(blackboxAutostart) != savedValues.value(blackboxAutostart)
            || current.value(autostartEnabled) != savedValues.value(autostartEnabled)))
        settings.setValue(autostartPanelRequested, current.value(autostartEnabled).toBool());
    settings.sync();

    if (settings.status() != QSettings::NoError) {
        // Nothing counts as stored: the entry goes back to what the saved
        // values ask for, and the next apply tries every change again.
        QString error;
        if (autostartChanged && !m_autostart->setEnabled(wasWanted, &error)) {
            showMessage(tr("Die Einstellungen konnten nicht gespeichert werden. Auch die Autostarteinstellung "
                           "konnte nicht zurückgesetzt werden: %1")
                            .arg(error));
            return false;
        }
        showMessage(tr("Die Einstellungen konnten nicht gespeichert werden. Bitte Schreibrechte und Speicherplatz "
                       "prüfen."));
        return false;
    }

    savedValues = current;
    bool restartNeeded = false;
    for (auto it = restartValues.cbegin(); it != restartValues.cend(); ++it)
        restartNeeded = restartNeeded || current.value(it.key()) != it.value();
    showMessage(restartNeeded
            ? tr("Einstellungen übernommen. Sprache und Fensterdarstellung werden beim nächsten Start übernommen.")
            : tr("Einstellungen übernommen."));
    updateApplyButton();
    Q_EMIT applied();
    return true;
}

void SettingsDialog::accept()
{
    if (apply())
        QDialog::accept();
}

void SettingsDialog::resetToDefaults()
{
    loadValues(defaultValues());
}

} // namespace orvanthelix
