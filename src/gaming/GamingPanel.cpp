// GamingPanel: the widgets, the settings they show and keep, and the start.
#include "gaming/GamingPanel.h"

#include "app/AlignFormLayout.h"
#include "app/OneCombinationKeyEdit.h"
#include "app/SettingsKeys.h"
#include "gaming/BlackboxOptions.h"
#include "gaming/GamingAudioFeedback.h"
#include "gaming/GamingController.h"
#include "gaming/ReplaySession.h"
#include "gaming/SoundFilePrompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvanthelix {
namespace {

constexpr int kDialogMinimumWidth = 400;
constexpr int kDeviceContentsLength = 18;

// A label for text that may come from other programs.
QLabel* plainLabel(QWidget* parent, const QString& objectName = QString())
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The order matters: buildForm creates the fields, the labels and buttons follow, and only then
// are the controller connected and the values shown, because those steps use the widgets. The mode
// is fixed here for the panel's lifetime.
GamingPanel::GamingPanel(GamingController* controller, QWidget* parent, ReplaySession* replay, bool embedded)
    : QDialog(parent)
    , m_controller(controller)
    , m_replay(replay)
    , m_blackbox(embedded)
    , m_soundPrompt(std::make_unique<DialogSoundFilePrompt>())
{
    // QDialog turns empty window flags into Qt::Dialog, so a plain child
    // widget needs them cleared afterwards.
    if (m_blackbox)
        setWindowFlags(Qt::Widget);
    // An empty key leaves "blackbox/" or "gaming/"; without the slash it prefixes the object
    // names, as in "gamingPanel" or "blackboxStart".
    const QString prefix = settingKey(QString()).chopped(1);
    setObjectName(prefix + QStringLiteral("Panel"));
    setWindowTitle(m_blackbox ? tr("Blackbox") : tr("Gaming-Modus"));
    setModal(false);
    if (!m_blackbox)
        setMinimumWidth(kDialogMinimumWidth);

    // Has to be installed before buildForm, which fetches it through layout() and casts it to
    // QVBoxLayout.
    auto* layout = new QVBoxLayout(this);
    QLabel* introduction = plainLabel(this);
    introduction->setText(m_blackbox
            ? tr("Das Tastenkürzel speichert die letzten Minuten des aktiven Fensters im Archiv. Beim Fensterwechsel "
                 "folgt die Blackbox dem neuen Fenster.")
            : tr("Drücke im Vollbildspiel dein Tastenkürzel, um die letzten Minuten als eigenen Clip im Archiv zu "
                 "speichern. Die Aufnahme läuft dabei weiter."));
    layout->addWidget(introduction);
    buildForm();

    m_mediaHint = plainLabel(this, prefix + QStringLiteral("MediaHint"));
    m_mediaHint->hide();
    m_status = plainLabel(this, prefix + QStringLiteral("Status"));
    // The embedded page starts with an empty status, since the controller's text may belong to a
    // gaming run; connectController applies the same distinction later.
    if (!m_blackbox && controller)
        m_status->setText(controller->statusText());
    m_error = plainLabel(this, prefix + QStringLiteral("Error"));
    m_error->hide();
    layout->addWidget(m_mediaHint);
    layout->addWidget(m_status);
    layout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    m_start = new QPushButton(tr("Start"), this);
    m_start->setObjectName(prefix + QStringLiteral("Start"));
    m_stop = new QPushButton(tr("Stopp"), this);
    m_stop->setObjectName(prefix + QStringLiteral("Stop"));
    m_retry = new QPushButton(tr("Archivierung wiederholen"), this);
    m_retry->setObjectName(prefix + QStringLiteral("RetryArchive"));
    for (QPushButton* button : {m_start, m_stop, m_retry}) {
        // Embedded, Return belongs to the settings dialog, not to Start.
        button->setAutoDefault(!m_blackbox);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(m_start, &QPushButton::clicked, this, &GamingPanel::start);
    connect(m_stop, &QPushButton::clicked, this, &GamingPanel::stop);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->retryArchiving();
    });
    if (!m_blackbox) {
        auto* closeRow = new QHBoxLayout;
        auto* close = new QPushButton(tr("Schließen"), this);
        closeRow->addStretch(1);
        closeRow->addWidget(close);
        layout->addLayout(closeRow);
        // Closing just hides the dialog. It does not call stop, so a running recording is left
        // alone.
        connect(close, &QPushButton::clicked, this, &QWidget::hide);
    }
    layout->addStretch(1);
    connectController();

    if (m_blackbox) {
        // Embedded, each edit of these two fields has to reach pendingValues at once. The gaming
        // dialog has no such connections and saves both in start().
        connect(m_minutes, &QSpinBox::valueChanged, this,
            [this](int minutes) { savePreference(QStringLiteral("minutes"), minutes); });
        connect(m_shortcut, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& keys) {
            savePreference(QStringLiteral("shortcut"), keys.toString(QKeySequence::PortableText));
        });
        const QSettings settings;
        QVariantMap stored;
        for (const QLatin1StringView key : settingKeys::blackboxKeys())
            stored.insert(key, readSetting(settings, key));
        loadValues(stored);
    } else {
        // Filling the fields emits their change signals. With m_loading set, savePreference
        // ignores them; otherwise merely opening the dialog would write settings.
        m_loading = true;
        showValues();
        m_loading = false;
    }
    // showValues leaves the source rows' widgets untouched, so the gaming dialog needs this call
    // to finish its display.
    updateStatus();
}

GamingPanel::~GamingPanel() = default;

// Turns a short key into the full one: "minutes" becomes "blackbox/minutes" or "gaming/minutes".
QString GamingPanel::settingKey(const QString& key) const
{
    return (m_blackbox ? QStringLiteral("blackbox/") : QStringLiteral("gaming/")) + key;
}

// Embedded, the value comes from pendingValues, so edits that are not stored yet are seen; the
// gaming dialog reads the settings store afresh on each call.
QVariant GamingPanel::shownValue(const QString& key) const
{
    const QString full = settingKey(key);
    if (m_blackbox)
        return pendingValues.value(full, settingDefault(full));
    return readSetting(QSettings(), full);
}

// Creates the rows and wires their signals but shows no stored values; showValues does that
// afterwards. Needs the panel's vertical layout to exist.
void GamingPanel::buildForm()
{
    const QString prefix = settingKey(QString()).chopped(1);
    auto* form = new QFormLayout;
    static_cast<QVBoxLayout*>(layout())->addLayout(form);

    m_minutes = new QSpinBox(this);
    m_minutes->setObjectName(prefix + QStringLiteral("Minutes"));
    // The spin box also clamps what showValues sets: a stored 45 is shown as 30, and loadValues
    // then records 30 in pendingValues.
    m_minutes->setRange(1, 30);
    const auto showUnit = [this](int minutes) { m_minutes->setSuffix(minutes == 1 ? tr(" Minute") : tr(" Minuten")); };
    connect(m_minutes, &QSpinBox::valueChanged, this, showUnit);
    // Called once by hand, because setting the range happened before the connection and the first
    // value would otherwise have no unit.
    showUnit(m_minutes->value());
    form->addRow(tr("Rückblick"), m_minutes);

    m_shortcut = new OneCombinationKeyEdit(this);
    m_shortcut->setObjectName(prefix + QStringLiteral("Shortcut"));
    form->addRow(tr("Clip speichern"), m_shortcut);

    m_frameRate = new QComboBox(this);
    m_frameRate->setObjectName(prefix + QStringLiteral("FrameRate"));
    // The number is kept as item data, so saving and finding a rate do not depend on the
    // translated text.
    for (const int fps : kReplayFrameRates)
        m_frameRate->addItem(tr("%1 FPS").arg(fps), fps);
    form->addRow(tr("Aufnahme-Bildrate"), m_frameRate);

    m_resolution = new QComboBox(this);
    m_resolution->setObjectName(prefix + QStringLiteral("Resolution"));
    // The data is the greatest height in pixels, with 0 for no limit.
    m_resolution->addItem(tr("Originalauflösung"), 0);
    m_resolution->addItem(tr("Bis zu 1080p"), 1080);
    m_resolution->addItem(tr("Bis zu 720p"), 720);
    form->addRow(tr("Aufnahmeauflösung"), m_resolution);
    // Connected only after the items are in place. Adding the first item to an empty box changes
    // the current index, and m_loading is not yet set here, so an earlier connection would save
    // that first item as the user's choice.
    connect(m_frameRate, &QComboBox::currentIndexChanged, this,
        [this] { savePreference(QStringLiteral("fps"), m_frameRate->currentData().toInt()); });
    connect(m_resolution, &QComboBox::currentIndexChanged, this,
        [this] { savePreference(QStringLiteral("maxVideoHeight"), m_resolution->currentData().toInt()); });

    // Label and help are matched to the offers by index, so this order has to stay the same as
    // that of replaySourceOffers: system sound, microphone, webcam, cursor.
    const struct {
        const char* label;
        const char* help;
    } sources[] = {
        {QT_TR_NOOP("Systemton"), QT_TR_NOOP("Ton des gewählten Ausgabegeräts aufnehmen.")},
        {QT_TR_NOOP("Mikrofon"), QT_TR_NOOP("Ton des gewählten Mikrofons aufnehmen.")},
        {QT_TR_NOOP("Webcam"), QT_TR_NOOP("Webcam getrennt aufnehmen und später im Editor bearbeiten.")},
        {QT_TR_NOOP("Mauszeiger"), QT_TR_NOOP("Mauszeiger sichtbar ins Video aufnehmen.")},
    };
    // Default capabilities suffice, as only the keys and the member pointers are taken from the
    // offers here.
    const std::array<ReplaySourceOffer, 4> offers = replaySourceOffers(VideoRecordingCapabilities());
    for (std::size_t i = 0; i < m_sources.size(); ++i) {
        SourceRow& row = m_sources[i];
        row.key = offers[i].key;
        row.enabled = offers[i].enabled;
        row.deviceMember = offers[i].device;
        const QString label = tr(sources[i].label);
        // Capitalises the key's first letter behind the prefix; the key must not be empty, because
        // at(0) needs a character.
        const QString name = prefix + row.key.at(0).toUpper() + row.key.mid(1);
        row.check = new QCheckBox(label, this);
        row.check->setObjectName(name);
        row.check->setProperty("featureHelp", tr(sources[i].help));
        row.check->setToolTip(tr(sources[i].help));
        // Capturing the row by reference works because m_sources is a fixed array inside the
        // panel: its elements do not move and live as long as the panel does.
        connect(row.check, &QCheckBox::toggled, this, [this, &row](bool on) { sourceToggled(row, on); });
        // A null member pointer marks a source without a device choice. Its row.device stays null,
        // which loadValues and showValues test before using a device.
        if (!row.deviceMember) {
            form->addRow(row.check);
            continue;
        }
        row.device = new QComboBox(this);
        row.device->setObjectName(name + QStringLiteral("Device"));
        row.device->setAccessibleName(label + tr(" – Gerät"));
        row.device->setMinimumContentsLength(kDeviceContentsLength);
        // The width follows the minimum contents length, not the longest entry, so a long device
        // name cannot widen the form.
        row.device->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        connect(row.device, &QComboBox::currentIndexChanged, this, [this, &row](int index) { deviceChosen(row, index); });
        form->addRow(row.check, row.device);
    }

    buildSoundRow(m_sounds[0], QStringLiteral("soundStarted"), tr("Ton bei Speicherbeginn"));
    buildSoundRow(m_sounds[1], QStringLiteral("soundCompleted"), tr("Ton bei Speicherabschluss"));
    for (SoundRow& row : m_sounds) {
        // The file button's parent is the control row that holds both buttons, and that whole row
        // goes into the form.
        QWidget* field = row.file->parentWidget();
        form->addRow(row.label, field);
    }
    QLabel* hint = plainLabel(this);
    hint->setText(tr("MP3 oder WAV, empfohlen 0,5 bis 2 Sekunden. Höchstens 5 Sekunden und 2 MiB je Datei."));
    hint->setProperty("role", QStringLiteral("muted"));
    form->addRow(hint);
    alignFormLayout(form);
}

// Fills one element of m_sounds and leaves adding it to the form to buildForm. The key
// "soundStarted" gives the object names "gamingSoundStarted", "gamingSoundStartedRow" and
// "gamingSoundStartedReset" in the gaming dialog.
void GamingPanel::buildSoundRow(SoundRow& row, const QString& key, const QString& label)
{
    const QString name = settingKey(QString()).chopped(1) + key.at(0).toUpper() + key.mid(1);
    row.key = key;
    row.label = label;
    QWidget* field = makeControlRow(this, "");
    field->setObjectName(name + QStringLiteral("Row"));
    row.file = new QPushButton(field);
    row.file->setObjectName(name);
    // Off in both modes, so that Return in the gaming dialog does not open the file choice.
    row.file->setAutoDefault(false);
    auto* reset = new QPushButton(tr("Zurücksetzen"), field);
    reset->setObjectName(name + QStringLiteral("Reset"));
    reset->setAutoDefault(false);
    field->layout()->addWidget(row.file);
    // The cast relies on makeControlRow giving the field a horizontal layout. The stretch hands
    // spare width to the file button, not to the reset button.
    static_cast<QHBoxLayout*>(field->layout())->setStretchFactor(row.file, 1);
    field->layout()->addWidget(reset);
    connect(row.file, &QPushButton::clicked, this, [this, &row] { chooseSound(row); });
    connect(reset, &QPushButton::clicked, this, [this, &row] {
        // An empty path stands for the built-in sound. The button is set separately, because
        // savePreference does not touch widgets.
        savePreference(row.key, QString());
        setSoundButton(row.file, QString());
    });
}

// A panel without a controller stays usable for editing settings; it just receives no status or
// errors.
void GamingPanel::connectController()
{
    GamingController* controller = m_controller;
    if (!controller)
        return;
    // The message stays visible until the next start or a successful sound choice hides it.
    connect(controller, &GamingController::errorOccurred, this, [this](const QString& message) {
        m_error->setText(message);
        m_error->show();
    });
    connect(controller, &GamingController::statusChanged, this, [this](const QString& message) {
        // The embedded page takes over the text only while its own mode runs, but the update below
        // follows in either case, since buttons and sources may depend on the new state.
        if (!m_blackbox || runningHere())
            m_status->setText(message);
        updateStatus();
    });
    connect(controller, &GamingController::activeChanged, this, &GamingPanel::updateStatus);
    // The pending clips change when archiving ends.
    connect(controller, &GamingController::busyForQuitChanged, this, &GamingPanel::updateStatus);
    // A game reported during a Blackbox run leaves the gaming dialog open, as that run was not
    // started for it.
    connect(controller, &GamingController::gameActiveChanged, this, [this](bool active) {
        // The game has the screen now; the dialog would only be in its way.
        if (!m_blackbox && active && m_controller && !m_controller->isBlackboxMode())
            hide();
        updateStatus();
    });
}

// Works in three steps: fill pendingValues from the given values or the defaults, show them, then
// write back what the widgets made of them. m_loading stays set throughout, so preferencesChanged
// is not emitted.
void GamingPanel::loadValues(const QVariantMap& values)
{
    if (!m_blackbox)
        return;
    m_loading = true;
    const QVariantMap defaults = blackboxSettingDefaults();
    pendingValues.clear();
    // Walking the defaults gives each known key an entry and drops unknown keys in the given map.
    // This has to precede showValues, which reads pendingValues through shownValue.
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        pendingValues.insert(it.key(), values.value(it.key(), it.value()));
    showValues();

    // From here on the map holds what the panel shows, typed as the
    // defaults, so that an edit back to a loaded value is no change.
    pendingValues.insert(settingKey(QStringLiteral("minutes")), m_minutes->value());
    pendingValues.insert(
        settingKey(QStringLiteral("shortcut")), m_shortcut->keySequence().toString(QKeySequence::PortableText));
    pendingValues.insert(settingKey(QStringLiteral("fps")), m_frameRate->currentData().toInt());
    pendingValues.insert(settingKey(QStringLiteral("maxVideoHeight")), m_resolution->currentData().toInt());
    for (const SourceRow& row : m_sources) {
        pendingValues.insert(settingKey(row.key), row.checked);
        if (row.device)
            pendingValues.insert(settingKey(row.key + QStringLiteral("Device")), row.deviceId);
    }
    // The button shows no more than the file name, so the full path is taken from the map and not
    // from the widget.
    for (const SoundRow& row : m_sounds)
        pendingValues.insert(settingKey(row.key), shownValue(row.key).toString());
    m_loading = false;
    updateStatus();
}

// Writes to the widgets for minutes, shortcut, rate, resolution and sounds, but for the sources
// sets only the row state. Callers must set m_loading before and call updateStatus after; the
// constructor and loadValues both do.
void GamingPanel::showValues()
{
    // Selects the entry whose data equals the stored number. A value that is no number or not in
    // the list falls back to the default: a stored height of 900 matches none of 0, 1080 and 720,
    // so the default is selected.
    const auto selectData = [this](QComboBox* combo, const QString& key) {
        const QString full = settingKey(key);
        bool ok = false;
        const int stored = shownValue(key).toInt(&ok);
        int index = ok ? combo->findData(stored) : -1;
        if (index < 0)
            index = combo->findData(settingDefault(full).toInt());
        combo->setCurrentIndex(index);
    };

    bool ok = false;
    const int minutes = shownValue(QStringLiteral("minutes")).toInt(&ok);
    // Only text that is no number leads to the default; a number out of range is clamped by the
    // spin box instead.
    m_minutes->setValue(ok ? minutes : settingDefault(settingKey(QStringLiteral("minutes"))).toInt());
    m_shortcut->setKeySequence(
        QKeySequence::fromString(shownValue(QStringLiteral("shortcut")).toString(), QKeySequence::PortableText));
    selectData(m_frameRate, QStringLiteral("fps"));
    selectData(m_resolution, QStringLiteral("maxVideoHeight"));

    const QSettings settings;
    for (SourceRow& row : m_sources) {
        const QString full = settingKey(row.key);
        row.checked = toleratedBool(shownValue(row.key), settingDefault(full).toBool());
        // Asks the settings store itself, even when embedded: pendingValues has an entry for each
        // key, so it could not tell a stored choice from a default.
        row.explicitlySet = settings.contains(full);
        row.deviceId = row.device ? shownValue(row.key + QStringLiteral("Device")).toString() : QString();
    }
    for (const SoundRow& row : m_sounds)
        setSoundButton(row.file, shownValue(row.key).toString());
}

// The common way out for edits. The gaming dialog writes to the store at once; the embedded page
// changes pendingValues and announces it. Calls during loading are dropped.
void GamingPanel::savePreference(const QString& key, const QVariant& value)
{
    if (m_loading)
        return;
    const QString full = settingKey(key);
    if (!m_blackbox) {
        QSettings().setValue(full, value);
        return;
    }
    // An unchanged value emits nothing, so start() can save minutes and shortcut again without
    // marking the settings as edited.
    if (pendingValues.value(full) == value)
        return;
    pendingValues.insert(full, value);
    Q_EMIT preferencesChanged();
}

// Checks the shortcut first, then asks beforeStart, and saves only after both agree, so an
// abandoned start changes neither settings nor the error shown.
void GamingPanel::start()
{
    const QString shortcut = m_shortcut->keySequence().toString(QKeySequence::PortableText);
    if (shortcut.isEmpty()) {
        m_status->setText(tr("Bitte eine Taste oder Tastenkombination wählen."));
        return;
    }
    // An unset callback counts as consent.
    if (beforeStart && !beforeStart())
        return;
    const int minutes = m_minutes->value();
    // For the gaming dialog this is where minutes and shortcut get stored; embedded, pendingValues
    // already holds them.
    savePreference(QStringLiteral("minutes"), minutes);
    savePreference(QStringLiteral("shortcut"), shortcut);
    m_error->clear();
    m_error->hide();
    // The session takes precedence over the controller. Both are QPointers that become null when
    // their object is deleted, and with neither left nothing is started.
    if (m_replay)
        m_replay->requestStart(minutes, shortcut, currentOptions());
    else if (m_controller)
        m_controller->start(minutes, shortcut, currentOptions());
}

void GamingPanel::stop()
{
    if (m_replay)
        m_replay->stop(m_blackbox);
    else if (m_controller)
        m_controller->stop();
}

// The file is tested before anything is saved, so a cancelled prompt or a rejected file leaves the
// earlier choice in force. The test runs ffprobe synchronously and can hold up the interface for a
// few seconds.
void GamingPanel::chooseSound(SoundRow& row)
{
    const QString path = m_soundPrompt->chooseSoundFile(
        this, tr("Speicherton auswählen"), tr("Audiodateien (*.mp3 *.wav *.MP3 *.WAV)"));
    if (path.isEmpty())
        return;
    if (!GamingAudioFeedback::isPlayableCueFile(path)) {
        m_error->setText(tr("Bitte eine lesbare MP3- oder WAV-Datei mit höchstens 5 Sekunden und 2 MiB wählen."));
        m_error->show();
        return;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    savePreference(row.key, absolute);
    setSoundButton(row.file, absolute);
    m_error->hide();
}

// Shows the file name, with the full path as tooltip: "/sounds/ding.wav" reads "ding.wav". An
// empty path shows the standard announcement and clears the tooltip.
void GamingPanel::setSoundButton(QPushButton* button, const QString& path)
{
    button->setText(path.isEmpty() ? tr("Standardansage") : QFileInfo(path).fileName());
    button->setToolTip(path);
}

void GamingPanel::setSoundFilePrompt(std::unique_ptr<SoundFilePrompt> prompt)
{
    // A null prompt is ignored, so m_soundPrompt stays set from construction on; chooseSound uses
    // it without a check.
    if (prompt)
        m_soundPrompt = std::move(prompt);
}

QString GamingPanel::statusText() const
{
    return m_status->text();
}

// The controller is asked to refresh at each showing, as things may have changed while the panel
// was hidden. The update also runs without a controller.
void GamingPanel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_controller)
        m_controller->refresh();
    updateStatus();
}

void GamingPanel::keyPressEvent(QKeyEvent* event)
{
    // Embedded, Escape and Return are the settings dialog's: a QDialog would
    // hide the page or press one of its buttons.
    if (m_blackbox) {
        // QWidget's handler leaves such a key unaccepted, so the event travels on to the parent
        // widget.
        QWidget::keyPressEvent(event);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace orvanthelix
