/*
 * Shows the options before a recording starts: which sources and effects are wanted, from which
 * devices, and the buttons to record or cancel. The box keeps no options record of its own.
 * refresh() writes capabilities and choices into the controls, user actions leave as signals, and
 * collect() reads the controls back into a copy of the options given to it. Signals for the owner
 * hang on clicked and activated, which fire for user actions, while the notice hangs on toggled,
 * which also fires when refresh() changes a check mark.
 */
#include "video/recording/RecordingOptionsBox.h"

#include "video/recording/RecordingControlsPlacement.h"
#include "video/recording/RecordingOptionsStyle.h"
#include "video/recording/RecordingToolButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanthelix {
namespace {

// Dynamic property holding a control's normal help text, so that refresh can put it back after a
// note or a reason has taken its place.
const char kFeatureHelp[] = "featureHelp";

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// One entry per device, selecting deviceId; a single empty entry when none is listed.
void fillDeviceCombo(QComboBox* combo, const QList<RecordingDevice>& devices, const QString& deviceId)
{
    // Neither clearing nor filling emits activated, so a rebuilt list is not reported as a device
    // choice.
    combo->clear();
    for (const RecordingDevice& device : devices)
        combo->addItem(device.second, device.first);
    if (devices.isEmpty()) {
        combo->addItem(RecordingOptionsBox::tr("Kein Gerät verfügbar"), QString());
        return;
    }
    // A device that is gone is not found; the first entry, current since it was added to the empty
    // list, then stays selected.
    const int chosen = combo->findData(deviceId, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (chosen >= 0)
        combo->setCurrentIndex(chosen);
}

// A disabled control counts as off whatever its check mark. isEnabled is also false under a
// disabled parent, so collecting from a disabled box would report the sources as off.
bool chosen(const QAbstractButton* control)
{
    return control->isEnabled() && control->isChecked();
}

QString deviceOf(const QComboBox* combo)
{
    return combo->currentData().toString();
}

} // namespace

RecordingOptionsBox::RecordingOptionsBox(int screenWidth, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("videoOptionsBox"));
    // A QWidget subclass paints no style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(recordingOptionsStyleSheet());
    // With the width fixed, longer wrapped texts can only make the box taller.
    setFixedWidth(optionsBoxWidth(screenWidth));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    auto* title = plainLabel(tr("Bereit für die Videoaufnahme"), this);
    title->setStyleSheet(QStringLiteral("font-size:16px; font-weight:600;"));
    titleRow->addWidget(title, 1);
    QToolButton* cancel = createToolButton(this, QStringLiteral("videoCancel"), tr("Abbrechen (Esc)"), CancelIcon, false);
    cancel->setToolTip(tr("Die Videovorbereitung ohne Aufnahme verlassen (Esc)."));
    cancel->setFixedSize(32, 32);
    connect(cancel, &QToolButton::clicked, this, &RecordingOptionsBox::cancelClicked);
    titleRow->addWidget(cancel);
    layout->addLayout(titleRow);

    layout->addWidget(plainLabel(tr("Beim Öffnen im Editor aktiv"), this));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(12);
    // Rows 0 and 1 hold the features, row 2 the effects and row 3 the notice across both columns.
    m_cursor = addFeatureRow(grid, 0, 0, RecordingSource::Cursor, QStringLiteral("videoCursor"), tr("Mauszeiger"),
                             CursorIcon, tr("Den Mauszeiger in der Videoaufnahme ein- oder ausblenden."));
    m_systemAudio = addFeatureRow(grid, 0, 1, RecordingSource::SystemAudio, QStringLiteral("videoSystemAudio"),
                                  tr("Systemton"), SystemSoundIcon, tr("Systemton beim Öffnen im Editor abspielen."));
    m_webcam = addFeatureRow(grid, 1, 0, RecordingSource::Webcam, QStringLiteral("videoWebcam"), tr("Webcam"),
                             WebcamIcon, tr("Die Webcam beim Öffnen im Editor anzeigen."));
    m_microphone = addFeatureRow(grid, 1, 1, RecordingSource::Microphone, QStringLiteral("videoMicrophone"),
                                 tr("Mikrofon"), MicrophoneIcon, tr("Mikrofon beim Öffnen im Editor abspielen."));
    m_clickHighlight = addEffectBox(grid, 0, RecordingSource::ClickHighlight, QStringLiteral("videoClickHighlight"),
                                    tr("Mausklicks hervorheben"),
                                    tr("Ein Ring zeigt im Video, wo im Aufnahmebereich geklickt wurde."));
    m_shortcutOverlay = addEffectBox(grid, 1, RecordingSource::ShortcutOverlay, QStringLiteral("videoShortcutOverlay"),
                                     tr("Tastenkürzel anzeigen"),
                                     tr("Das Video zeigt Tastenkombinationen und Funktionstasten."));
    m_sourceNotice = plainLabel(QString(), this);
    m_sourceNotice->setObjectName(QStringLiteral("videoCaptureSourceNotice"));
    m_sourceNotice->setWordWrap(true);
    grid->addWidget(m_sourceNotice, 3, 0, 1, 2);
    layout->addLayout(grid);

    // Shared by normal hints and errors, so refresh has to reset the colour as well as the text.
    m_status = plainLabel(QString(), this);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    auto* recordRow = new QHBoxLayout;
    m_record = createToolButton(this, QStringLiteral("videoRecord"), tr("Aufnahme vorbereiten · 3 Sekunden Countdown"),
                                RecordIcon, false);
    m_record->setFixedSize(62, 48);
    connect(m_record, &QToolButton::clicked, this, &RecordingOptionsBox::recordClicked);
    recordRow->addWidget(m_record);
    m_hint = plainLabel(QString(), this);
    m_hint->setWordWrap(true);
    recordRow->addWidget(m_hint, 1);
    layout->addLayout(recordRow);
}

RecordingOptionsBox::FeatureRow RecordingOptionsBox::addFeatureRow(QGridLayout* grid, int row, int column,
                                                                   RecordingSource source, const QString& name,
                                                                   const QString& caption, int iconIndex,
                                                                   const QString& help)
{
    auto* cell = new QWidget(this);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    FeatureRow feature;
    feature.button = createToolButton(cell, name, caption, iconIndex, true);
    feature.button->setProperty(kFeatureHelp, help);
    feature.button->setToolTip(help);
    layout->addWidget(feature.button);

    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    text->addWidget(plainLabel(caption, cell));
    // The cursor has no device, so its row gets a caption instead of a combo. updateFeatureRow
    // uses the combo without asking whether there is one, which is why refresh handles this row by
    // itself.
    if (source == RecordingSource::Cursor) {
        text->addWidget(plainLabel(tr("Zeiger im Video anzeigen"), cell));
    } else {
        feature.combo = new QComboBox(cell);
        feature.combo->setObjectName(name + QStringLiteral("Device"));
        feature.combo->setAccessibleName(tr("%1 – Gerät").arg(caption));
        feature.combo->setMinimumContentsLength(15);
        // Long device names would otherwise widen the combo beyond its share of the fixed-width
        // box.
        feature.combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // The lambda takes this pointer by value, since the local feature is gone when the signal
        // comes.
        QComboBox* combo = feature.combo;
        connect(combo, &QComboBox::activated, this, [this, combo, source](int index) {
            Q_EMIT deviceChosen(source, combo->itemData(index).toString());
        });
        text->addWidget(combo);
    }
    layout->addLayout(text, 1);
    grid->addWidget(cell, row, column);

    // clicked stays silent on setChecked, so refresh does not echo the options back to the owner.
    connect(feature.button, &QToolButton::clicked, this, [this, source](bool checked) {
        Q_EMIT sourceToggled(source, checked);
    });
    // Runs for changes made by code as well. Nothing may toggle a button before the constructor is
    // done, because updateSourceNotice reads the other controls and writes to the record button.
    connect(feature.button, &QToolButton::toggled, this, &RecordingOptionsBox::updateSourceNotice);
    return feature;
}

QCheckBox* RecordingOptionsBox::addEffectBox(QGridLayout* grid, int column, RecordingSource source,
                                             const QString& name, const QString& caption, const QString& tooltip)
{
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    box->setToolTip(tooltip);
    // The tooltip a capability note replaces, and comes back to without one.
    box->setProperty(kFeatureHelp, tooltip);
    grid->addWidget(box, 2, column);
    connect(box, &QCheckBox::clicked, this, [this, source](bool checked) { Q_EMIT sourceToggled(source, checked); });
    connect(box, &QCheckBox::toggled, this, &RecordingOptionsBox::updateSourceNotice);
    return box;
}

void RecordingOptionsBox::refresh(const VideoRecordingCapabilities& capabilities,
                                  const VideoRecordingOptions& options, bool recordAllowed)
{
    // Set before the controls change, since a toggle below already runs updateSourceNotice, which
    // reads it.
    m_separateCursor = capabilities.separateCursor;

    QToolButton* cursor = m_cursor.button;
    cursor->setEnabled(capabilities.cursor);
    // An unavailable cursor shows as off even if the options ask for it.
    cursor->setChecked(capabilities.cursor && options.cursor);
    if (!capabilities.cursor)
        cursor->setToolTip(tr("Der Mauszeiger kann in dieser Sitzung nicht aufgenommen werden."));
    else if (capabilities.separateCursor)
        cursor->setToolTip(cursor->property(kFeatureHelp).toString());
    else
        cursor->setToolTip(tr("Das System kann den Mauszeiger nur direkt ins Videobild aufnehmen."));

    // A note takes the tooltip's place even while the effect is available, so it can explain
    // limits as well as a refusal.
    const auto updateEffect = [](QCheckBox* box, bool capability, bool chosenOn, const QString& note) {
        box->setToolTip(note.isEmpty() ? box->property(kFeatureHelp).toString() : note);
        box->setEnabled(capability);
        box->setChecked(capability && chosenOn);
    };
    updateEffect(m_clickHighlight, capabilities.clickHighlight, options.clickHighlight,
                 capabilities.clickHighlightNote);
    updateEffect(m_shortcutOverlay, capabilities.shortcutOverlay, options.shortcutOverlay,
                 capabilities.shortcutOverlayNote);

    updateFeatureRow(m_webcam, capabilities.webcam, capabilities.cameras, options.webcam, options.webcamDevice);
    updateFeatureRow(m_systemAudio, capabilities.systemAudio, capabilities.systemAudioDevices, options.systemAudio,
                     options.systemAudioDevice);
    updateFeatureRow(m_microphone, capabilities.microphone, capabilities.microphones, options.microphone,
                     options.microphoneDevice);
    // Needed despite the toggled connections: enabling or disabling a control, or a new
    // m_separateCursor, can change the notice without a toggle.
    updateSourceNotice();

    // recordAllowed lets the caller hold the button back even though recording itself is possible.
    m_record->setEnabled(capabilities.available && recordAllowed);
    m_status->setStyleSheet(QString());
    m_status->setText(capabilities.available
                          ? tr("Nach der Systemfreigabe startet der Countdown in der Mitte des Aufnahmebereichs.")
                          : capabilities.description);
    // A 640 × 360 region without a pixel size reads as 640 × 360; with a pixel size of 1280 × 720
    // that size is shown instead.
    const QSize size = options.pixelSize.isEmpty() ? options.region.size() : options.pixelSize;
    m_hint->setText(tr("%1 × %2 Pixel · 3 Sekunden Countdown\nBeenden über Orvanthelix im Infobereich oder das "
                       "Kürzel „Editor zeigen“.")
                        .arg(size.width())
                        .arg(size.height()));
}

void RecordingOptionsBox::updateFeatureRow(const FeatureRow& row, bool capability,
                                           const QList<RecordingDevice>& devices, bool chosenOn,
                                           const QString& deviceId)
{
    // A capability without a listed device is treated as missing, because the combo would hold
    // just its placeholder.
    const bool usable = capability && !devices.isEmpty();
    row.button->setEnabled(usable);
    row.button->setChecked(usable && chosenOn);
    // Rebuilt on each refresh, so the selection comes from deviceId and not from what the combo
    // showed before.
    fillDeviceCombo(row.combo, devices, deviceId);
    row.combo->setEnabled(usable);
    row.button->setToolTip(usable ? row.button->property(kFeatureHelp).toString()
                                  : tr("%1 – nicht verfügbar").arg(row.button->accessibleName()));
}

void RecordingOptionsBox::updateSourceNotice()
{
    // The screen is named without a condition, as the box has no control for it.
    QStringList names{tr("Bildschirm")};
    // With a separate track the cursor is always recorded; the choice only
    // decides whether the editor shows it.
    if (m_separateCursor || m_cursor.button->isChecked())
        names.append(tr("Mauszeiger"));
    // Pointers to the common button base let tool buttons and check boxes go through chosen()
    // alike; the order here is the order in the sentence.
    const std::pair<const QAbstractButton*, QString> sources[] = {
        {m_webcam.button, tr("Webcam")},           {m_systemAudio.button, tr("Systemton")},
        {m_microphone.button, tr("Mikrofon")},     {m_clickHighlight, tr("Mausklicks")},
        {m_shortcutOverlay, tr("Tastenkürzel")},
    };
    for (const auto& [control, name] : sources) {
        if (chosen(control))
            names.append(name);
    }
    const QString notice = tr("Aufgenommen werden: %1. Die Auswahl oben bestimmt, welche Quellen und Effekte beim "
                              "Öffnen im Editor aktiv sind.")
                               .arg(names.join(QStringLiteral(", ")));
    m_sourceNotice->setText(notice);
    // Lets assistive technology read out what will be recorded on the button that starts it.
    m_record->setAccessibleDescription(notice);
}

VideoRecordingOptions RecordingOptionsBox::collect(const VideoRecordingOptions& base) const
{
    // Starting from a copy keeps what the box does not edit, such as region and pixelSize.
    VideoRecordingOptions options = base;
    options.cursor = chosen(m_cursor.button);
    options.clickHighlight = chosen(m_clickHighlight);
    options.shortcutOverlay = chosen(m_shortcutOverlay);
    options.webcam = chosen(m_webcam.button);
    options.systemAudio = chosen(m_systemAudio.button);
    options.microphone = chosen(m_microphone.button);
    // Device ids are taken even for sources that are off, so a selection survives switching its
    // source off.
    options.webcamDevice = deviceOf(m_webcam.combo);
    options.systemAudioDevice = deviceOf(m_systemAudio.combo);
    options.microphoneDevice = deviceOf(m_microphone.combo);
    return options;
}

// The message holds until the next refresh writes the normal status; the record button is left as
// it is.
void RecordingOptionsBox::showStatusError(const QString& message)
{
    m_status->setText(message);
    m_status->setStyleSheet(QStringLiteral("color:#ffbe7b;"));
}

} // namespace orvanthelix
