// SettingsDialog: loading the store into the controls, collecting the values
// they show, and the Apply button that compares the two.
#include "mainwindow/SettingsDialog.h"

#include "app/SettingsKeys.h"
#include "gaming/BlackboxOptions.h"
#include "gaming/GamingPanel.h"
#include "mainwindow/AudioOutputChoices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>

namespace orvanthelix {
namespace {

// The item whose data is exactly value (letter case included), else the first.
void selectData(QComboBox* combo, const QVariant& value)
{
    combo->setCurrentIndex(std::max(combo->findData(value), 0));
}

// A whole number in minimum..maximum, else fallback.
int intWithin(const QVariant& value, int minimum, int maximum, int fallback)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok && number >= minimum && number <= maximum ? number : fallback;
}

} // namespace

QVariantMap SettingsDialog::defaultValues() const
{
    QVariantMap values = settingDefaults(settingKeys::dialogKeys());
    if (blackboxPanel) {
        values.insert(blackboxSettingDefaults());
        values.insert(settingKeys::blackboxAutostart, settingDefault(settingKeys::blackboxAutostart));
    }
    if (!m_option.settingsKey.isEmpty())
        values.insert(m_option.settingsKey, windowDecorationOptionDefault);
    return values;
}

QVariantMap SettingsDialog::storedValues() const
{
    using namespace settingKeys;
    const QSettings settings;
    QVariantMap values = defaultValues();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QVariant stored = settings.value(it.key(), it.value());
        it.value() = it.value().typeId() == QMetaType::Bool ? QVariant(toleratedBool(stored, it.value().toBool()))
                                                            : stored;
    }
    // Through the readers the program uses, so the dialog shows what it acts on.
    values.insert(baseStrokeWidth, readBaseStrokeWidth(settings));
    values.insert(archiveStripLimit, readArchiveStripLimit(settings));
    values.insert(exportFormat, values.value(exportFormat).toString().toUpper());

    values.insert(autostartEnabled, m_autostartStatus.enabled);
    if (blackboxPanel) {
        // One entry serves both: while it stands for the blackbox, only the
        // remembered wish says whether the panel was asked for as well.
        if (!m_autostartStatus.enabled)
            values.insert(blackboxAutostart, false);
        else if (values.value(blackboxAutostart).toBool())
            values.insert(autostartEnabled, toleratedBool(settings.value(autostartPanelRequested), false));
    }
    return values;
}

void SettingsDialog::loadValues(const QVariantMap& values)
{
    using namespace settingKeys;
    loading = true;
    if (blackboxPanel)
        blackboxPanel->loadValues(values);
    for (auto it = checkBoxes.cbegin(); it != checkBoxes.cend(); ++it)
        it.value()->setChecked(values.value(it.key()).toBool());
    selectData(m_language, values.value(language));
    selectData(m_theme, values.value(theme));
    selectData(m_colorFormat, values.value(colorFormat));
    selectData(m_exportFormat, values.value(exportFormat));
    populateAudioOutputs(values.value(audioOutputDevice).toByteArray());
    m_captureDelay->setCurrentIndex(intWithin(values.value(captureDelayIndex), 0, m_captureDelay->count() - 1, 0));
    m_exportDirectory->setText(values.value(exportDirectory).toString());
    m_archiveStripLimit->setValue(intWithin(values.value(archiveStripLimit), kMinimumArchiveStripLimit,
        kMaximumArchiveStripLimit, settingDefault(archiveStripLimit).toInt()));

    bool isNumber = false;
    const double width = values.value(baseStrokeWidth).toDouble(&isNumber);
    const bool usable = isNumber && std::isfinite(width) && width >= 0 && width <= kMaximumBaseStrokeWidth;
    // Half up: 12.5 shows 13.
    m_baseStrokeWidth->setValue(usable ? int(width + 0.5) : settingDefault(baseStrokeWidth).toInt());
    loading = false;
    updateApplyButton();
}

QVariantMap SettingsDialog::currentValues() const
{
    using namespace settingKeys;
    QVariantMap values = blackboxPanel ? blackboxPanel->pendingValues : QVariantMap();
    for (auto it = checkBoxes.cbegin(); it != checkBoxes.cend(); ++it)
        values.insert(it.key(), it.value()->isChecked());
    values.insert(language, m_language->currentData());
    values.insert(theme, m_theme->currentData());
    values.insert(colorFormat, m_colorFormat->currentData());
    values.insert(exportFormat, m_exportFormat->currentData());
    values.insert(audioOutputDevice, m_audioOutput->currentData().toByteArray());
    values.insert(captureDelayIndex, m_captureDelay->currentIndex());
    values.insert(exportDirectory, m_exportDirectory->text().trimmed());
    values.insert(archiveStripLimit, m_archiveStripLimit->value());
    values.insert(baseStrokeWidth, m_baseStrokeWidth->value());
    return values;
}

void SettingsDialog::updateApplyButton()
{
    if (loading || !m_buttons)
        return;
    if (QPushButton* applyButton = m_buttons->button(QDialogButtonBox::Apply))
        applyButton->setEnabled(currentValues() != savedValues);
}

void SettingsDialog::populateAudioOutputs(const QByteArray& selected)
{
    // The rebuild keeps the value, so it is no change of the user's.
    const QSignalBlocker blocker(m_audioOutput);
    m_audioOutput->clear();
    const AudioOutputChoices choices = audioOutputChoices(m_audioOutputs->outputs(), selected);
    auto* model = qobject_cast<QStandardItemModel*>(m_audioOutput->model());
    for (const AudioOutputChoice& choice : choices.items) {
        m_audioOutput->addItem(choice.text, choice.identifier);
        if (!choice.selectable && model)
            model->item(m_audioOutput->count() - 1)->setEnabled(false);
    }
    m_audioOutput->setCurrentIndex(choices.selected);
}

} // namespace orvanthelix
