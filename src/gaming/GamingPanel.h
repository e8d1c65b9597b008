#pragma once

#include "gaming/GamingRecordingOptions.h"
#include "video/recording/VideoRecordingRecords.h"

#include <QDialog>
#include <QPointer>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QKeySequenceEdit;
class QLabel;
class QPushButton;
class QSpinBox;

namespace orvanthelix {

class GamingController;
class ReplaySession;
class SoundFilePrompt;
struct ReplaySourceOffer;

// The settings and controls of a replay mode, in one of two places:
// - embedded (the settings dialog's Blackbox page): it shows and edits the
//   "blackbox/" settings, but keeps every edit in pendingValues and announces
//   it by preferencesChanged; the settings dialog stores them;
// - the gaming dialog (a free-standing, non-modal dialog): it shows the
//   "gaming/" settings and writes each change to the settings store at once.
// Both start and stop their mode through the replay session when one is
// given (else the controller), show the sources and devices the recorder
// offers, the controller's status and errors, and retry archiving.
class GamingPanel : public QDialog {
    Q_OBJECT

public:
    GamingPanel(GamingController* controller, QWidget* parent, ReplaySession* replay, bool embedded);
    ~GamingPanel() override;

    // Embedded: the thirteen "blackbox/" values the panel shows (full key
    // names), typed as their defaults; what the settings dialog stores.
    QVariantMap pendingValues;
    // Asked before a start from the panel once a key is chosen; false
    // abandons the start without a further message.
    std::function<bool()> beforeStart;

    // Embedded: shows values (each missing key as its default) without
    // announcing a change; the gaming dialog ignores it.
    void loadValues(const QVariantMap& values);
    QString statusText() const;
    // Replaces the file dialog of the sound choice.
    void setSoundFilePrompt(std::unique_ptr<SoundFilePrompt> prompt);

public Q_SLOTS:
    // Shows the controller's state and the sources the recorder offers now.
    void updateStatus();

Q_SIGNALS:
    // Embedded: an edit changed pendingValues.
    void preferencesChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // One recording source: its check box, its device choice (none for the
    // cursor) and what the user chose.
    struct SourceRow {
        QCheckBox* check = nullptr;
        QComboBox* device = nullptr;
        QString key;
        bool GamingRecordingOptions::*enabled = nullptr;
        QString GamingRecordingOptions::*deviceMember = nullptr;
        QString deviceId; // "" is the system default
        bool checked = false;
        // Stored, toggled by the user, or shown checked while usable: such
        // a choice stays shown where the source cannot be recorded.
        bool explicitlySet = false;
    };
    // One cue sound: its file button and the key of its path.
    struct SoundRow {
        QPushButton* file = nullptr;
        QString key;
        QString label;
    };

    // Construction (GamingPanel.cpp).
    QString settingKey(const QString& key) const;
    QVariant shownValue(const QString& key) const;
    void buildForm();
    void buildSoundRow(SoundRow& row, const QString& key, const QString& label);
    void connectController();
    void showValues();
    void savePreference(const QString& key, const QVariant& value);
    void start();
    void stop();
    void chooseSound(SoundRow& row);
    void setSoundButton(QPushButton* button, const QString& path);

    // The sources and the status (GamingPanelSources.cpp).
    bool runningHere() const;
    GamingRecordingOptions currentOptions() const;
    void refreshSourceRow(SourceRow& row, const ReplaySourceOffer& offer, bool running);
    void sourceToggled(SourceRow& row, bool on);
    void deviceChosen(SourceRow& row, int index);

    QPointer<GamingController> m_controller;
    QPointer<ReplaySession> m_replay;
    const bool m_blackbox;
    bool m_loading = false;
    std::unique_ptr<SoundFilePrompt> m_soundPrompt;

    QSpinBox* m_minutes = nullptr;
    QKeySequenceEdit* m_shortcut = nullptr;
    QComboBox* m_frameRate = nullptr;
    QComboBox* m_resolution = nullptr;
    std::array<SourceRow, 4> m_sources; // system sound, microphone, webcam, cursor
    std::array<SoundRow, 2> m_sounds;   // save started, save completed
    QLabel* m_mediaHint = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_retry = nullptr;
};

} // namespace orvanthelix
