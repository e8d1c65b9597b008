#pragma once

// What the settings dialog's tests share: a scripted autostart provider, a
// fixed list of playback devices, answered prompts, and a dialog opened over
// them with or without a replay session.

#include "gaming/GamingController.h"
#include "gaming/ReplaySession.h"
#include "mainwindow/AudioOutputSource.h"
#include "mainwindow/SettingsDialog.h"
#include "mainwindow/SettingsDialogPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace orvanthelix::test {

// An autostart entry that lives in memory. Each setEnabled is recorded and
// answered by answer (by default: done, and the entry follows).
class ScriptedAutostart final : public AutostartProvider {
public:
    AutostartStatus status() const override { return current; }
    bool setEnabled(bool enable, QString* error) override
    {
        calls.append(enable);
        if (answer)
            return answer(enable, error);
        current.enabled = enable;
        return true;
    }

    AutostartStatus current{false, true, QString()};
    QList<bool> calls;
    std::function<bool(bool, QString*)> answer;
};

class FixedAudioOutputs final : public AudioOutputSource {
public:
    explicit FixedAudioOutputs(QList<AudioOutputDevice> devices)
        : m_devices(std::move(devices))
    {
    }

    QList<AudioOutputDevice> outputs() const override { return m_devices; }
    // A device came or went.
    void change(QList<AudioOutputDevice> devices)
    {
        m_devices = std::move(devices);
        Q_EMIT outputsChanged();
    }

private:
    QList<AudioOutputDevice> m_devices;
};

class AnsweredPrompts final : public SettingsDialogPrompts {
public:
    explicit AnsweredPrompts(QString answer)
        : m_answer(std::move(answer))
    {
    }

    QString existingFolder(QWidget*, const QString& caption, const QString& startFolder) override
    {
        asked.append({caption, startFolder});
        return m_answer;
    }

    QList<QPair<QString, QString>> asked;

private:
    QString m_answer;
};

inline QList<AudioOutputDevice> twoSpeakers()
{
    return {{"speakers", QStringLiteral("Lautsprecher")}, {"headset", QStringLiteral("Kopfhörer")}};
}

inline void clearSettings()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}

// Writes the values through the real store, as an earlier run would have.
inline void storeValues(const QVariantMap& values)
{
    QSettings settings;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.sync();
}

using StoredTexts = QMap<QString, QString>;

// Every key of the store with its value as text (an INI file keeps no
// other type for booleans and numbers).
inline StoredTexts storedTexts()
{
    const QSettings settings;
    StoredTexts values;
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key).toString());
    return values;
}

// A settings dialog over scripted services. Without blackbox there is no
// replay session.
struct SettingsDialogFixture {
    explicit SettingsDialogFixture(bool blackbox = false)
        : controller(nullptr, nullptr, nullptr, clipFolder.path())
        , replay(&controller)
        , withBlackbox(blackbox)
    {
    }

    SettingsDialog& open(const WindowDecorationOption& option = {}, const QString& archiveDirectory = QString())
    {
        auto source = std::make_unique<FixedAudioOutputs>(devices);
        outputs = source.get();
        dialog = std::make_unique<SettingsDialog>(
            archiveDirectory, nullptr, provider, option, withBlackbox ? &replay : nullptr, std::move(source));
        return *dialog;
    }

    template <typename T>
    T* child(const char* name) const
    {
        T* found = dialog->findChild<T*>(QLatin1StringView(name));
        if (!found)
            qWarning("no %s", name);
        return found;
    }

    QPushButton* applyButton() const { return child<QPushButton>("settingsApply"); }
    QCheckBox* box(const char* name) const { return child<QCheckBox>(name); }
    QString message() const
    {
        auto* label = child<QLabel>("settingsMessage");
        return label->isHidden() ? QString() : label->text();
    }
    int currentRow() const { return child<QListWidget>("settingsNavigation")->currentRow(); }

    QTemporaryDir clipFolder;
    GamingController controller;
    ReplaySession replay;
    bool withBlackbox;
    std::shared_ptr<ScriptedAutostart> autostart = std::make_shared<ScriptedAutostart>();
    // What the dialog is given: the scripted entry unless a test chooses another or none.
    std::shared_ptr<AutostartProvider> provider = autostart;
    QList<AudioOutputDevice> devices = twoSpeakers();
    FixedAudioOutputs* outputs = nullptr;
    std::unique_ptr<SettingsDialog> dialog;
};

// Sets a control as a user would: a check box's state, a combo box's item
// by its data, a line edit's text, a spin box's value.
inline bool setControl(const SettingsDialogFixture& fixture, const QString& name, const QVariant& value)
{
    QWidget* control = fixture.dialog->findChild<QWidget*>(name);
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->setChecked(value.toBool());
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        const int index = combo->findData(value);
        if (index < 0)
            return false;
        combo->setCurrentIndex(index);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(value.toString());
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        spin->setValue(value.toInt());
    } else {
        return false;
    }
    return true;
}

} // namespace orvanthelix::test
