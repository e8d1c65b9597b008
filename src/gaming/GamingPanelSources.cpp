// GamingPanel: the recording sources the recorder offers, and the status.
#include "gaming/GamingPanel.h"

#include "gaming/BlackboxOptions.h"
#include "gaming/GamingController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>

namespace orvanthelix {

// True only when the active run has this panel's own mode: a gaming panel does not count a
// blackbox run as its own, nor the other way round.
bool GamingPanel::runningHere() const
{
    return m_controller && m_controller->isActive() && m_controller->isBlackboxMode() == m_blackbox;
}

// Reads the run's options from the widgets. The monitor, its pixel size, the history length and
// the cursor are not set here and keep the struct's defaults.
GamingRecordingOptions GamingPanel::currentOptions() const
{
    GamingRecordingOptions options;
    options.blackbox = m_blackbox;
    options.fps = m_frameRate->currentData().toInt();
    options.maxVideoHeight = m_resolution->currentData().toInt();
    // A row names its option fields through pointers to members, so one loop serves all sources; a
    // row without a device member only has its switch.
    for (const SourceRow& row : m_sources) {
        // The box counts, not row.checked: a remembered wish that is shown as off is not recorded.
        options.*row.enabled = row.check->isChecked();
        if (row.deviceMember)
            options.*row.deviceMember = row.deviceId;
    }
    return options;
}

void GamingPanel::updateStatus()
{
    GamingController* controller = m_controller;
    if (!controller)
        return;
    const bool running = runningHere();
    if (m_blackbox) {
        if (!running)
            m_status->setText(controller->isActive() ? tr("Gaming-Modus aktiv") : tr("Blackbox aus"));
        else if (controller->isGameActive())
            m_status->setText(tr("Blackbox aktiv"));
    }

    // Offers and rows are paired by index, so m_sources must keep the order of replaySourceOffers
    // and hold at most four rows.
    const std::array<ReplaySourceOffer, 4> offers = replaySourceOffers(controller->capabilities());
    for (std::size_t i = 0; i < m_sources.size(); ++i)
        refreshSourceRow(m_sources[i], offers[i], running);

    // This has to follow the row refresh, because currentOptions reads the check boxes that were
    // just set.
    const QString message = controller->sourceError(currentOptions());
    m_mediaHint->setText(message);
    m_mediaHint->setVisible(!message.isEmpty());

    // A gaming start stays possible while the blackbox runs, the case that
    // ReplaySession::requestStart parks; a blackbox start needs an idle controller.
    m_start->setEnabled(!running && (!m_blackbox || !controller->isActive()) && controller->isAvailable()
                        && message.isEmpty());
    m_stop->setEnabled(running);
    for (QWidget* field : std::initializer_list<QWidget*>{m_minutes, m_shortcut, m_frameRate, m_resolution})
        field->setEnabled(!running);
    m_retry->setVisible(controller->hasPendingClips());
}

void GamingPanel::refreshSourceRow(SourceRow& row, const ReplaySourceOffer& offer, bool running)
{
    // Setting the box from code must not pass for a click, which sourceToggled would store as the
    // user's choice.
    const QSignalBlocker checkSignals(row.check);
    const bool usable = offer.usable();
    // A checked source that was usable once counts as chosen, so it stays visibly checked if its
    // device goes away later.
    if (usable && row.checked)
        row.explicitlySet = true;
    // With checked true, usable false and explicitlySet false the box shows off, yet row.checked
    // keeps the wish and the box comes back on once the source is usable.
    const bool shown = row.checked && (usable || row.explicitlySet);
    row.check->setChecked(shown);
    // A missing source that is still shown as checked stays enabled so that it can be switched
    // off; after that the box is disabled.
    row.check->setEnabled(!running && (usable || shown));
    const QString tip = usable ? row.check->property("featureHelp").toString()
                               : tr("Nicht verfügbar. Eine ausgewählte Quelle kann abgewählt werden.");
    row.check->setToolTip(tip);
    if (!row.device)
        return;

    QComboBox* combo = row.device;
    const QSignalBlocker comboSignals(combo);
    combo->clear();
    int selected = -1;
    // The default entry carries an empty id, which is also how the options express the default
    // device.
    if (offer.capable && offer.hasDefault) {
        combo->addItem(tr("Systemstandard"), QString());
        if (row.deviceId.isEmpty())
            selected = 0;
    }
    for (const RecordingDevice& device : offer.devices) {
        // An entry with an empty id could not be told apart from the system default.
        if (device.first.isEmpty())
            continue;
        // The count before the insertion is the index the device is about to get.
        if (selected < 0 && device.first == row.deviceId)
            selected = combo->count();
        combo->addItem(device.second, device.first);
    }
    if (selected < 0) {
        // Kept visible, so that the choice is neither lost nor silently replaced.
        const QString text = !row.deviceId.isEmpty() ? tr("Gewähltes Gerät nicht verfügbar")
            : usable                                 ? tr("Systemstandard nicht verfügbar")
                                                     : tr("Kein Gerät verfügbar");
        // The placeholder carries the stored id and is disabled, so it shows the lost choice but
        // cannot be picked.
        combo->addItem(text, row.deviceId);
        selected = combo->count() - 1;
        if (auto* model = qobject_cast<QStandardItemModel*>(combo->model()))
            model->item(selected)->setEnabled(false);
    }
    combo->setCurrentIndex(selected);
    combo->setEnabled(!running && usable);
    combo->setToolTip(tip);
}

void GamingPanel::sourceToggled(SourceRow& row, bool on)
{
    if (m_loading || runningHere())
        return;
    row.checked = on;
    row.explicitlySet = true;
    savePreference(row.key, on);
    updateStatus();
}

void GamingPanel::deviceChosen(SourceRow& row, int index)
{
    // An index below zero means that the combo box has no current entry, so there is nothing to
    // store.
    if (m_loading || runningHere() || index < 0)
        return;
    row.deviceId = row.device->itemData(index).toString();
    savePreference(row.key + QStringLiteral("Device"), row.deviceId);
    updateStatus();
}

} // namespace orvanthelix
