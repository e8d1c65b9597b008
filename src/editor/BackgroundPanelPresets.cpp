// The background panel's named presets: listing, applying, saving and
// deleting them in the preset file.

#include "editor/BackgroundPanel.h"

#include "document/Document.h"
#include "document/PngCodec.h"
#include "editor/BackgroundPresetFile.h"
#include "editor/BackgroundPresetStyle.h"
#include "editor/BackgroundPrompts.h"

#include <QComboBox>
#include <QJsonArray>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

namespace orvanthelix {
namespace {

// Failures that listing, applying, saving and deleting have in common.
QString unreadablePresetsText()
{
    // Calls the panel's own tr() because a free function has none; the text is therefore looked up
    // in the same translation context as the rest of the panel.
    return BackgroundPanel::tr("Die gespeicherten Presets konnten nicht gelesen werden. Die Datei bleibt unverändert.");
}

QString presetsBusyText()
{
    return BackgroundPanel::tr("Die Presets werden gerade geändert. Bitte erneut versuchen.");
}

QString presetGoneText()
{
    return BackgroundPanel::tr("Dieses Preset ist nicht mehr vorhanden.");
}

} // namespace

// The box is refilled even when reading fails, so it still offers the entry for the user's own
// settings. The error comes after that.
void BackgroundPanel::reloadPresetList()
{
    QJsonArray presets;
    const bool read = readBackgroundPresets(m_presetFile, presets);
    fillPresetBox(presets);
    if (!read)
        showError(unreadablePresetsText());
}

// Operations that have just read or written the whole list refill the box from
// it rather than reading a file of up to 128 MiB once more.
void BackgroundPanel::fillPresetBox(const QJsonArray& presets)
{
    // Clearing and filling move the current index, which must not look like a choice. Afterwards
    // the first entry is current, so callers that need the right one run syncControls next.
    const QSignalBlocker blocker(m_presetBox);
    m_presetBox->clear();
    m_presetBox->addItem(tr("Eigene Einstellung"), QString(QLatin1String("")));
    for (const QJsonValue& entry : presets) {
        const QString name = entry.toObject().value(QLatin1String("name")).toString();
        m_presetBox->addItem(name, name);
    }
}

void BackgroundPanel::syncPresetBox()
{
    int index = 0;
    // A preset counts as selected only while the background still equals the style it was applied
    // or saved with. Changing the padding moves the box to entry 0, and restoring the old value
    // brings the name back. A name missing from the box gives -1, which also becomes 0.
    if (m_appliedPresetStyle && *m_appliedPresetStyle == m_document.state().background)
        index = std::max(m_presetBox->findData(m_currentPresetName), 0);
    {
        const QSignalBlocker blocker(m_presetBox);
        m_presetBox->setCurrentIndex(index);
    }
    m_removePresetButton->setEnabled(index > 0);
}

bool BackgroundPanel::applyPreset(const QString& name)
{
    // The order matters: commitPendingPreview acts on the panel, so it runs only once the two
    // plain checks have passed.
    if (editsRefused() || !hasBaseImage() || !commitPendingPreview())
        return false;
    QJsonArray presets;
    // Read again rather than trusting the box, since the file may have changed since the list was
    // filled.
    if (!readBackgroundPresets(m_presetFile, presets))
        return showError(unreadablePresetsText());

    const qsizetype entry = indexOfBackgroundPreset(presets, name);
    if (entry < 0) {
        fillPresetBox(presets);
        syncControls();
        return showError(presetGoneText());
    }
    const std::optional<BackgroundStyle> style =
        backgroundStyleFromPresetJson(presets.at(entry).toObject().value(QLatin1String("style")).toObject());
    if (!style) {
        // The user's choice has already moved the combo box to this preset, so it is set back to
        // match the unchanged background.
        syncControls();
        return showError(tr("Dieses Preset ist ungültig und wurde nicht angewendet."));
    }
    if (!setDocumentBackground(*style))
        return false;

    // Name, style and list must all be set before syncControls, which looks the name up in the box
    // and compares the style with the document.
    m_currentPresetName = name;
    m_appliedPresetStyle = style;
    fillPresetBox(presets);
    syncControls();
    showError(QString());
    return true;
}

bool BackgroundPanel::savePreset(const QString& name)
{
    if (editsRefused() || !hasBaseImage() || !commitPendingPreview())
        return false;
    // Spaces at the ends do not count towards the length, and a name of spaces alone is refused as
    // empty. Trimming leaves line breaks inside the name, hence the separate tests.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > maxBackgroundPresetNameLength || trimmed.contains(QLatin1Char('\n'))
        || trimmed.contains(QLatin1Char('\r')))
        return showError(tr("Bitte einen Preset-Namen mit 1 bis 80 Zeichen eingeben."));

    const BackgroundStyle style = m_document.state().background;
    QJsonObject object = backgroundStyleToPresetJson(style);
    if (!style.image.isNull()) {
        const QByteArray png = annotationImagePng(style.image, maxBackgroundPresetFileBytes);
        if (png.isEmpty())
            return showError(tr("Das Hintergrundbild konnte nicht im Preset gespeichert werden."));
        // JSON holds no binary data, so the PNG is stored as Base64 text, in which every 3 bytes
        // take 4 characters.
        object.insert(QStringLiteral("image"), QString::fromLatin1(png.toBase64()));
    }

    QJsonArray stored;
    // There is no default branch, so compilers that check enum switches can point out a result
    // added later.
    switch (storeBackgroundPreset(m_presetFile, trimmed, object, &stored)) {
    case PresetFileChange::Done:
        break;
    case PresetFileChange::FolderFailed:
        return showError(tr("Das Preset konnte nicht gespeichert werden."));
    case PresetFileChange::Locked:
        return showError(presetsBusyText());
    case PresetFileChange::ReadFailed:
        return showError(unreadablePresetsText());
    case PresetFileChange::LimitReached:
        return showError(tr("Es können höchstens 32 Presets gespeichert werden."));
    case PresetFileChange::NotFound:
    case PresetFileChange::WriteFailed:
        return showError(tr("Das Preset konnte nicht gespeichert werden (höchstens 128 MB insgesamt)."));
    }

    m_currentPresetName = trimmed;
    m_appliedPresetStyle = style;
    fillPresetBox(stored);
    syncControls();
    showError(QString());
    return true;
}

bool BackgroundPanel::deletePreset(const QString& name)
{
    // Needs neither an image nor a committed preview, because deleting touches the preset file and
    // not the document's background.
    if (m_interactionBlocked || name.isEmpty())
        return false;
    QJsonArray remaining;
    switch (removeBackgroundPreset(m_presetFile, name, &remaining)) {
    case PresetFileChange::Done:
        break;
    case PresetFileChange::Locked:
        return showError(presetsBusyText());
    case PresetFileChange::ReadFailed:
        return showError(unreadablePresetsText());
    case PresetFileChange::NotFound:
        return showError(presetGoneText());
    case PresetFileChange::FolderFailed:
    case PresetFileChange::LimitReached:
    case PresetFileChange::WriteFailed:
        return showError(tr("Das Preset konnte nicht gelöscht werden."));
    }

    // Only the link to the deleted preset is dropped. The background keeps its look, and the box
    // falls back to entry 0; deleting another preset leaves the current one selected.
    if (m_currentPresetName == name) {
        m_currentPresetName.clear();
        m_appliedPresetStyle.reset();
    }
    fillPresetBox(remaining);
    syncControls();
    showError(QString());
    return true;
}

void BackgroundPanel::askPresetName()
{
    if (m_interactionBlocked || !commitPendingPreview())
        return;
    // The last preset name is offered even if the background has changed since, so an edited
    // preset can be saved over itself. Cancelling gives no value and saves nothing; savePreset
    // repeats the checks after the dialog.
    const std::optional<QString> name = m_prompts->askText(this, tr("Hintergrund-Preset speichern"),
        tr("Name (bestehender Name ersetzt das Preset)"), m_currentPresetName);
    if (name)
        savePreset(*name);
}

} // namespace orvanthelix
