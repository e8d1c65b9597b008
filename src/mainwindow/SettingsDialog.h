#pragma once

#include "app/ActionIcon.h"
#include "services/AutostartProvider.h"
#include "services/WindowDecoration.h"

#include <QDialog>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QVariantMap>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QVBoxLayout;

namespace orvanthelix {

class AudioOutputSource;
class GamingPanel;
class ReplaySession;
class SettingsDialogPrompts;

// The program's preferences: a page list on the left, the pages on the
// right, a message line and OK, Cancel and Apply. The dialog edits values
// maps keyed by the settings keys (one typed value per key, the thirteen
// "blackbox/" keys of the embedded gaming panel included) and compares what
// the controls show with what was last loaded or stored; Apply is enabled
// exactly while they differ. Storing writes only the keys that changed,
// switches the shared autostart entry when the wish to start at sign-in
// changed, and puts the entry back when the store cannot be written.
//
// Built for one opening and run modally; the store is read while it is
// built and written only by apply. User-interface thread only.
class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    // archiveDirectory: the archive root shown on the archive page (may be
    // empty). autostart may be empty, which leaves the autostart boxes off.
    // Without a replay session there is no Blackbox page. audioOutputs lists
    // the playback devices and becomes the dialog's child; null: Qt
    // Multimedia's.
    SettingsDialog(const QString& archiveDirectory, QWidget* parent, std::shared_ptr<AutostartProvider> autostart,
        const WindowDecorationOption& option, ReplaySession* replay,
        std::unique_ptr<AudioOutputSource> audioOutputs = nullptr);
    ~SettingsDialog() override;

    void setOriginStatus(const QString& text);
    void setGlobalShortcutStatus(const QString& text);
    // Shown only while the text is not empty.
    void setWindowDecorationStatus(const QString& text);
    // Who answers "Auswählen …"; Qt's folder dialog until set.
    void setPrompts(std::unique_ptr<SettingsDialogPrompts> prompts);

public Q_SLOTS:
    // Checks and stores what differs from the saved values; true when
    // nothing had to be stored or all was. Every false result leaves its
    // reason in the message line and selects the page it concerns.
    bool apply();
    // The controls (and the blackbox panel) show the defaults; nothing is stored.
    void resetToDefaults();
    // Closes only when apply succeeds.
    void accept() override;

Q_SIGNALS:
    // Values were stored; the program re-reads its preferences.
    void applied();
    void shortcutsRequested();
    void originStatusRefreshRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    QVBoxLayout* addPage(const QString& title, const QString& objectName, const QString& description, ActionIcon icon);
    QCheckBox* addCheckBox(QVBoxLayout* page, QLatin1StringView key, const char* objectName, const QString& text);
    void buildGeneralPage();
    void buildCapturePage();
    void buildEditorPage();
    void buildArchivePage(const QString& archiveDirectory);
    void buildExportPage();
    void buildAdvancedPage();
    void buildBlackboxPage(ReplaySession* replay);
    void coupleAutostartToPanel(QCheckBox* autostart);
    void openArchiveFolder();
    void chooseExportFolder();
    void refreshNavigationMetrics();

    QVariantMap defaultValues() const;
    QVariantMap storedValues() const;
    void loadValues(const QVariantMap& values);
    void trackChanges();
    // Collected afresh from the controls.
    QVariantMap currentValues() const;
    // Compares every value with the saved one.
    void updateApplyButton();
    // One control now shows value for key: only that key is compared.
    void noteShownValue(const QString& key, const QVariant& value);
    bool differsFromSaved(const QString& key, const QVariant& value) const;
    void populateAudioOutputs(const QByteArray& selected);
    void showMessage(const QString& text);
    void selectPage(int row);

    QListWidget* m_navigation = nullptr;
    QStackedWidget* m_pages = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QPushButton* m_applyButton = nullptr;

    QComboBox* m_language = nullptr;
    QComboBox* m_theme = nullptr;
    QComboBox* m_audioOutput = nullptr;
    QComboBox* m_captureDelay = nullptr;
    QComboBox* m_colorFormat = nullptr;
    QComboBox* m_exportFormat = nullptr;

    QLineEdit* m_exportDirectory = nullptr;
    QSpinBox* m_archiveStripLimit = nullptr;
    QSpinBox* m_baseStrokeWidth = nullptr;

    // The check box that edits each key.
    QMap<QString, QCheckBox*> checkBoxes;

    QLabel* m_originStatus = nullptr;
    QLabel* m_shortcutStatus = nullptr;
    QLabel* m_windowDecorationStatus = nullptr;
    QLabel* m_message = nullptr;
    QLineEdit* m_archivePath = nullptr;

    std::shared_ptr<AutostartProvider> m_autostart;
    // Taken once, while the general page is built.
    AutostartStatus m_autostartStatus;
    WindowDecorationOption m_option;
    // Null without a replay session.
    GamingPanel* blackboxPanel = nullptr;
    AudioOutputSource* m_audioOutputs; // a child of the dialog
    std::unique_ptr<SettingsDialogPrompts> m_prompts;

    // How each key's control shows its value (the blackbox panel's keys aside).
    QHash<QString, std::function<QVariant()>> m_readers;
    // The keys whose controls show another value than the saved one, kept
    // by the controls' change signals, so a change compares one value and
    // collects nothing. Apply is enabled exactly while it is not empty.
    QSet<QString> m_changedKeys;
    // As last loaded or stored: the baseline of Apply.
    QVariantMap savedValues;
    // At opening, of the keys that act only at the next start.
    QVariantMap restartValues;
    bool loading = false;
};

} // namespace orvanthelix
