// SettingsDialog: loading the store into the controls, collecting the values
// they show, and the Apply button that compares the two.
#include "mainwindow/SettingsDialog.h"

#include "app/SettingsKeys.h"
#include "gaming/BlackboxOptions.h"
#include "gaming/GamingPanel.h"
#include "mainwindow/AudioOutputChoices.h"
#include "mainwindow/AudioOutputSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvanthelix {
namespace {

// The item whose data is exactly value (letter case included), else the first.
void selectData(QComboBox* combo, const QVariant& value)
{
    // findData gives -1 when nothing matches; max turns that into 0, so the box is not left
    // without a selection.
    combo->setCurrentIndex(std::max(combo->findData(value), 0));
}

// A whole number in minimum..maximum, else fallback.
int intWithin(const QVariant& value, int minimum, int maximum, int fallback)
{
    bool ok = false;
    // Text such as "3" converts, while "abc" or a missing value clears ok. An out-of-range number
    // is replaced, not clamped: 9 within 0..3 with fallback 0 gives 0.
    const int number = value.toInt(&ok);
    return ok && number >= minimum && number <= maximum ? number : fallback;
}

} // namespace

// The keys collected here also decide what storedValues reads. Blackbox keys join only when that
// page exists, and the decoration key only when the option is offered.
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
        // The default's type decides the conversion. A store may hand back a bool as text, so bool
        // settings go through toleratedBool with the default as fallback; other values keep the
        // type in which they were read.
        it.value() = it.value().typeId() == QMetaType::Bool ? QVariant(toleratedBool(stored, it.value().toBool()))
                                                            : stored;
    }
    // Through the readers the program uses, so the dialog shows what it acts on.
    values.insert(baseStrokeWidth, readBaseStrokeWidth(settings));
    values.insert(archiveStripLimit, readArchiveStripLimit(settings));
    values.insert(exportFormat, readExportFormat(settings));

    // The entry's real state, as fetched by the General page, wins over whatever the store says.
    values.insert(autostartEnabled, m_autostartStatus.enabled);
    // With the entry enabled, blackboxAutostart true and no remembered panel wish, the blackbox
    // box is ticked and the panel box is not. With the entry disabled both are off.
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
    // Setting the controls fires their change signals. The flag makes noteShownValue ignore them,
    // and it must be cleared before the final updateApplyButton, which would otherwise return at
    // once.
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
    // With the four delays the valid indexes are 0 to 3; a stored 7 selects index 0, no delay.
    m_captureDelay->setCurrentIndex(intWithin(values.value(captureDelayIndex), 0, m_captureDelay->count() - 1, 0));
    m_exportDirectory->setText(values.value(exportDirectory).toString());
    m_archiveStripLimit->setValue(intWithin(values.value(archiveStripLimit), kMinimumArchiveStripLimit,
        kMaximumArchiveStripLimit, settingDefault(archiveStripLimit).toInt()));

    bool isNumber = false;
    const double width = values.value(baseStrokeWidth).toDouble(&isNumber);
    // The range test has to come before the cast, because converting NaN or a far too large double
    // to int is undefined.
    const bool usable = isNumber && std::isfinite(width) && width >= 0 && width <= kMaxStrokeWidth;
    // Half up: 12.5 shows 13.
    m_baseStrokeWidth->setValue(usable ? int(width + 0.5) : settingDefault(baseStrokeWidth).toInt());
    loading = false;
    updateApplyButton();
}

// Needs the finished pages, since it walks checkBoxes and uses the control pointers. It is meant
// for a single call: a second one would connect each signal again.
void SettingsDialog::trackChanges()
{
    using namespace settingKeys;
    // Registers one control twice over: its reader goes into m_readers for currentValues, and its
    // signal reports the new value to noteShownValue. The key and reader are captured by copy
    // because they outlive this call.
    const auto track = [this](const QString& key, auto* control, auto changed, std::function<QVariant()> read) {
        m_readers.insert(key, read);
        connect(control, changed, this, [this, key, read] { noteShownValue(key, read()); });
    };
    for (auto it = checkBoxes.cbegin(); it != checkBoxes.cend(); ++it) {
        QCheckBox* box = it.value();
        track(it.key(), box, &QCheckBox::toggled, [box] { return QVariant(box->isChecked()); });
    }
    // The init-capture copies the control's pointer into the reader; the pair it comes from is
    // gone after the loop.
    for (const auto& [key, combo] : {std::pair{language, m_language}, std::pair{theme, m_theme},
             std::pair{colorFormat, m_colorFormat}, std::pair{exportFormat, m_exportFormat}}) {
        track(key, combo, &QComboBox::currentIndexChanged, [combo = combo] { return combo->currentData(); });
    }
    track(audioOutputDevice, m_audioOutput, &QComboBox::currentIndexChanged,
        [combo = m_audioOutput] { return QVariant(combo->currentData().toByteArray()); });
    // The choice survives a device that comes or goes.
    connect(m_audioOutputs, &AudioOutputSource::outputsChanged, this,
        [this] { populateAudioOutputs(m_audioOutput->currentData().toByteArray()); });
    track(captureDelayIndex, m_captureDelay, &QComboBox::currentIndexChanged,
        [combo = m_captureDelay] { return QVariant(combo->currentIndex()); });
    // Spaces at either end do not count as a change.
    track(exportDirectory, m_exportDirectory, &QLineEdit::textChanged,
        [edit = m_exportDirectory] { return QVariant(edit->text().trimmed()); });
    for (const auto& [key, spin] :
        {std::pair{archiveStripLimit, m_archiveStripLimit}, std::pair{baseStrokeWidth, m_baseStrokeWidth}}) {
        track(key, spin, &QSpinBox::valueChanged, [spin = spin] { return QVariant(spin->value()); });
    }
    if (blackboxPanel) {
        // The panel's settings have no readers here, so its pending values are compared one by one
        // whenever it reports a change.
        connect(blackboxPanel, &GamingPanel::preferencesChanged, this, [this] {
            const QVariantMap& pending = blackboxPanel->pendingValues;
            for (auto it = pending.cbegin(); it != pending.cend(); ++it)
                noteShownValue(it.key(), it.value());
        });
    }
}

// Starts from the panel's pending values; where a reader has the same key, the control's value
// replaces the panel's.
QVariantMap SettingsDialog::currentValues() const
{
    QVariantMap values = blackboxPanel ? blackboxPanel->pendingValues : QVariantMap();
    for (auto it = m_readers.cbegin(); it != m_readers.cend(); ++it)
        values.insert(it.key(), it.value()());
    return values;
}

bool SettingsDialog::differsFromSaved(const QString& key, const QVariant& value) const
{
    // A key missing from the saved values counts as different. That test comes first because the
    // end iterator must not be dereferenced.
    const auto saved = savedValues.constFind(key);
    return saved == savedValues.cend() || saved.value() != value;
}

// Rebuilds the set of changed keys from scratch, in both directions: shown values that differ,
// then saved keys that are no longer shown. noteShownValue does the same for a single key.
void SettingsDialog::updateApplyButton()
{
    if (loading || !m_applyButton)
        return;
    m_changedKeys.clear();
    const QVariantMap current = currentValues();
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        if (differsFromSaved(it.key(), it.value()))
            m_changedKeys.insert(it.key());
    }
    for (auto it = savedValues.cbegin(); it != savedValues.cend(); ++it) {
        if (!current.contains(it.key()))
            m_changedKeys.insert(it.key());
    }
    m_applyButton->setEnabled(!m_changedKeys.isEmpty());
}

void SettingsDialog::noteShownValue(const QString& key, const QVariant& value)
{
    if (loading || !m_applyButton)
        return;
    // Going back to the saved value removes the key, so ticking a box and unticking it disables
    // Apply again if nothing else changed.
    if (differsFromSaved(key, value))
        m_changedKeys.insert(key);
    else
        m_changedKeys.remove(key);
    m_applyButton->setEnabled(!m_changedKeys.isEmpty());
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
        // The entry stays visible but the user cannot pick it; setCurrentIndex below can still
        // select it.
        if (!choice.selectable && model)
            model->item(m_audioOutput->count() - 1)->setEnabled(false);
    }
    m_audioOutput->setCurrentIndex(choices.selected);
    // The blocker holds back the combo's own signal until the end of the function, so the
    // resulting value has to be reported by hand.
    noteShownValue(settingKeys::audioOutputDevice, QVariant(m_audioOutput->currentData().toByteArray()));
}

} // namespace orvanthelix
