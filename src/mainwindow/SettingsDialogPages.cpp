// SettingsDialog: the pages and their controls.
#include "mainwindow/SettingsDialog.h"

#include "app/AlignFormLayout.h"
#include "app/SettingsKeys.h"
#include "app/Translations.h"
#include "gaming/GamingController.h"
#include "gaming/GamingPanel.h"
#include "gaming/ReplaySession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvanthelix {
namespace {

// Appends a new form at the page's current end and returns it for its rows. Each call makes a
// separate form, which lets check boxes and full-width notes stand between rows. The layout starts
// without a parent; addLayout hands it to the page.
QFormLayout* addSettingsForm(QVBoxLayout* page)
{
    auto* form = new QFormLayout;
    // Fields that can grow share the full row width, and a label too long for its row puts its
    // field on the line below instead of widening the page.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setHorizontalSpacing(20);
    form->setVerticalSpacing(14);
    page->addLayout(form);
    return form;
}

// The "role" property only marks the label; no colour or font is set here. Word wrap lets a long
// note follow the page's width rather than force the page wider.
QLabel* makeMutedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setProperty("role", QStringLiteral("muted"));
    return label;
}

// A status text that other parts of the program report: plain and selectable.
QLabel* makeStatusLabel(const QString& text, const char* objectName, QWidget* parent)
{
    QLabel* label = makeMutedLabel(text, parent);
    label->setObjectName(QLatin1StringView(objectName));
    // Plain text keeps Qt from detecting rich text, so a reported message that contains angle
    // brackets is shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* makeHeading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("propertyHeading"));
    return label;
}

QComboBox* makeCombo(const char* objectName, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1StringView(objectName));
    return combo;
}

// The button's parent is the widget that the layout is installed on, so the page layout must
// already have its widget when this is called. Left alignment keeps the button at its own width
// instead of stretching it across the page.
QPushButton* makeLeftButton(QVBoxLayout* page, const char* objectName, const QString& text)
{
    auto* button = new QPushButton(text, page->parentWidget());
    button->setObjectName(QLatin1StringView(objectName));
    page->addWidget(button, 0, Qt::AlignLeft);
    return button;
}

// "settings" and the key's last section with its first letter in upper case.
QString optionObjectName(const QString& key)
{
    // For a key such as "window/useFrame" the last section is "useFrame", which gives
    // "settingsUseFrame". A key without a slash is used whole. One that ends in a slash has an
    // empty last section, so the check is needed before name[0] is touched.
    QString name = key.section(QLatin1Char('/'), -1);
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    return QStringLiteral("settings") + name;
}

} // namespace

// Has to run before buildBlackboxPage and storedValues, because the autostart status that both of
// them use is fetched here.
void SettingsDialog::buildGeneralPage()
{
    QVBoxLayout* page = addPage(tr("Allgemein"), QStringLiteral("settingsGeneralPage"),
        tr("Sprache, Darstellung und Verhalten im Hintergrund."), ActionIcon::Settings);
    QWidget* content = page->parentWidget();

    // The item data, not the visible name, is the setting's value: selectData looks up the code
    // and the reader in trackChanges returns it. The same split holds for theme, colour format and
    // export format, so translating a label leaves the stored value alone.
    m_language = makeCombo("settingsLanguage", content);
    for (const LanguageInfo& language : languageCatalogue())
        m_language->addItem(language.nativeName, language.code);
    addSettingsForm(page)->addRow(tr("Sprache"), m_language);
    page->addWidget(makeMutedLabel(tr("Die Sprache wird beim nächsten Start übernommen."), content));

    m_theme = makeCombo("settingsTheme", content);
    m_theme->addItem(tr("Hell"), QStringLiteral("light"));
    m_theme->addItem(tr("Dunkel"), QStringLiteral("dark"));
    addSettingsForm(page)->addRow(tr("Darstellung"), m_theme);

    // An empty key means that there is no such option, and defaultValues then leaves it out as
    // well. Otherwise the box must be entered in checkBoxes under its key: loadValues sets and
    // trackChanges watches just the boxes found there.
    if (!m_option.settingsKey.isEmpty()) {
        auto* box = new QCheckBox(m_option.label, content);
        box->setObjectName(optionObjectName(m_option.settingsKey));
        page->addWidget(box);
        checkBoxes.insert(m_option.settingsKey, box);
        if (!m_option.note.isEmpty())
            page->addWidget(makeMutedLabel(m_option.note, content));
    }

    // Created empty and hidden, which takes no room in the layout but keeps this place on the page
    // for a later status text.
    m_windowDecorationStatus = makeStatusLabel(QString(), "settingsWindowDecorationStatus", content);
    m_windowDecorationStatus->hide();
    page->addWidget(m_windowDecorationStatus);

    addCheckBox(page, settingKeys::capturePanelEnabled, "settingsPanelEnabled",
        tr("Aufnahmepanel im Hintergrund verwenden"));
    page->addWidget(makeMutedLabel(tr("Mit aktivem Aufnahmepanel blendet Schließen den Editor aus. Über Datei → "
                                      "Beenden wird Orvanthelix vollständig beendet."),
        content));

    // The status is fetched once and kept for the dialog's other uses: the availability of both
    // autostart boxes and the enabled state in storedValues. Without a provider m_autostartStatus
    // keeps the value it already has.
    if (m_autostart)
        m_autostartStatus = m_autostart->status();
    QCheckBox* autostart = addCheckBox(page, settingKeys::autostartEnabled, "settingsAutostartEnabled",
        tr("Beim Anmelden nur das Aufnahmepanel starten"));
    // When autostart is not available the box still shows its loaded state, but the user cannot
    // toggle it.
    autostart->setEnabled(m_autostartStatus.available);
    coupleAutostartToPanel(autostart);
    page->addWidget(makeMutedLabel(
        tr("Beim Anmelden wird das Aufnahmepanel aktiviert. Das Editorfenster bleibt geschlossen."), content));
    // The label exists only if the provider had something to say, so there is no empty line
    // otherwise.
    if (!m_autostartStatus.message.isEmpty())
        page->addWidget(makeStatusLabel(m_autostartStatus.message, "settingsAutostartStatus", content));
    // The stretch takes up the spare height and so keeps the controls together at the top; the
    // other pages end the same way.
    page->addStretch(1);
}

void SettingsDialog::buildCapturePage()
{
    QVBoxLayout* page = addPage(tr("Aufnahme"), QStringLiteral("settingsCapturePage"),
        tr("Verzögerung, Fensterverhalten und Herkunft deiner Aufnahmen."), ActionIcon::Capture);
    QWidget* content = page->parentWidget();

    addCheckBox(page, settingKeys::hideDuringCapture, "settingsHideDuringCapture",
        tr("Editor vor der Aufnahme ausblenden"));

    QFormLayout* form = addSettingsForm(page);
    m_captureDelay = makeCombo("settingsCaptureDelay", content);
    // The setting is the item's position, not its seconds: loadValues restores an index and the
    // reader returns currentIndex(). A stored 2 therefore means 5 seconds, and inserting or
    // reordering entries would change what stored values select. The seconds are attached as item
    // data as well.
    for (const int seconds : {0, 3, 5, 10})
        m_captureDelay->addItem(seconds == 0 ? tr("Sofort") : tr("%1 Sekunden").arg(seconds), seconds);
    form->addRow(tr("Aufnahmeverzögerung"), m_captureDelay);
    m_colorFormat = makeCombo("settingsColorFormat", content);
    // The short lower-case words are the stored values. If a value matches none of them,
    // selectData falls back to the first item, HEX.
    m_colorFormat->addItem(tr("HEX (#RRGGBB)"), QStringLiteral("hex"));
    m_colorFormat->addItem(tr("RGB (rgb(R, G, B))"), QStringLiteral("rgb"));
    m_colorFormat->addItem(tr("HSL (hsl(H, S%, L%))"), QStringLiteral("hsl"));
    form->addRow(tr("Farbformat der Pipette"), m_colorFormat);
    page->addWidget(makeMutedLabel(
        tr("Die Pipette im Aufnahmepanel kopiert die gewählte Farbe in diesem Format in die Zwischenablage."),
        content));

    page->addSpacing(10);
    page->addWidget(makeHeading(tr("Aufnahmequelle"), content));
    addCheckBox(page, settingKeys::detectApplication, "settingsDetectApplication",
        tr("Anwendung zur Aufnahme speichern"));
    addCheckBox(page, settingKeys::detectWebsite, "settingsDetectWebsite", tr("Website-Domain zur Aufnahme speichern"));
    page->addWidget(makeMutedLabel(tr("Die Website-Erkennung benötigt eine vom Browser bereitgestellte "
                                      "Zugriffsschnittstelle. Es wird nur die Domain gespeichert, ohne URL-Pfad, "
                                      "Suchparameter oder Seiteninhalt."),
        content));
    page->addStretch(1);
}

void SettingsDialog::buildEditorPage()
{
    QVBoxLayout* page = addPage(tr("Editor"), QStringLiteral("settingsEditorPage"),
        tr("Zeichenwerkzeuge, Zwischenablage und Tastenkürzel für deine Bearbeitung."), ActionIcon::Highlight);
    QWidget* content = page->parentWidget();

    m_baseStrokeWidth = new QSpinBox(content);
    m_baseStrokeWidth->setObjectName(QStringLiteral("settingsBaseStrokeWidth"));
    // Whole pixels from 0 to kMaxStrokeWidth. loadValues checks a stored width against the same
    // limit and rounds a fraction before it reaches this box.
    m_baseStrokeWidth->setRange(0, kMaxStrokeWidth);
    m_baseStrokeWidth->setSuffix(tr(" px"));
    addSettingsForm(page)->addRow(tr("Grundlinienbreite"), m_baseStrokeWidth);
    page->addWidget(makeMutedLabel(tr("Gilt für Werkzeuge ohne eigene Linienbreite. Änderungen im Editor werden "
                                      "zusammen mit der Deckkraft für jedes Werkzeug getrennt gespeichert."),
        content));

    addCheckBox(page, settingKeys::autoClipboard, "settingsAutoClipboard",
        tr("Aktuelles Bild automatisch in die Zwischenablage kopieren"));
    page->addWidget(makeMutedLabel(tr("Nach einer Bildänderung wird die sichtbare Komposition kopiert. Ein kopiertes "
                                      "OCR-Ergebnis bleibt bis zur nächsten Änderung erhalten."),
        content));

    // The list stays empty here; populateAudioOutputs fills it when values are loaded and again
    // whenever the outputs change.
    m_audioOutput = makeCombo("settingsAudioOutputDevice", content);
    // The width hint comes from the 16 characters set below, not from the longest entry, so a long
    // device name cannot widen the dialog.
    m_audioOutput->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_audioOutput->setMinimumContentsLength(16);
    m_audioOutput->setToolTip(tr("Wiedergabegerät für die Videovorschau."));
    addSettingsForm(page)->addRow(tr("Audio-Ausgabe"), m_audioOutput);

    addCheckBox(page, settingKeys::videoAudioTrackVisible, "settingsVideoAudioTrackVisible",
        tr("Audiospur im Videoeditor anzeigen"));
    page->addWidget(makeMutedLabel(tr("Zeigt die Wellenform unter dem Filmstreifen. Das Audiospur-Symbol im "
                                      "Videoeditor schaltet dieselbe Einstellung um."),
        content));

    page->addSpacing(14);
    QPushButton* shortcuts = makeLeftButton(page, "settingsShortcutsButton", tr("Tastenkürzel einrichten …"));
    // The click is passed on as the dialog's own signal, because the shortcut actions belong to
    // the editor window. SettingsFlow connects the signal and triggers the matching action there.
    connect(shortcuts, &QPushButton::clicked, this, &SettingsDialog::shortcutsRequested);
    m_shortcutStatus = makeStatusLabel(
        tr("Globale Tastenkürzel werden über die Systemauswahl eingerichtet."), "settingsShortcutsStatus", content);
    page->addWidget(m_shortcutStatus);
    page->addStretch(1);
}

// The folder is shown here but cannot be edited: the path field is read-only and has no reader in
// trackChanges, so it never counts as a change. An empty archiveDirectory leaves the field blank
// and the button disabled.
void SettingsDialog::buildArchivePage(const QString& archiveDirectory)
{
    QVBoxLayout* page = addPage(tr("Archiv"), QStringLiteral("settingsArchivePage"),
        tr("Automatische Ablage und Anzeige deiner Aufnahmen."), ActionIcon::Archive);
    QWidget* content = page->parentWidget();

    addCheckBox(page, settingKeys::autoArchiveImages, "settingsAutoArchiveImages",
        tr("Neue Bilder und ihre Bearbeitungen automatisch archivieren"));
    addCheckBox(page, settingKeys::autoArchiveVideos, "settingsAutoArchiveVideos",
        tr("Neue Videoaufnahmen automatisch archivieren"));
    addCheckBox(page, settingKeys::archiveExpanded, "settingsArchiveExpanded",
        tr("Archivleiste im Editor aufgeklappt anzeigen"));

    m_archiveStripLimit = new QSpinBox(content);
    m_archiveStripLimit->setObjectName(QStringLiteral("settingsArchiveStripLimit"));
    // loadValues tests against the same two limits first. A value outside them becomes the default
    // there, whereas the spin box alone would clamp it to the nearer limit.
    m_archiveStripLimit->setRange(kMinimumArchiveStripLimit, kMaximumArchiveStripLimit);
    addSettingsForm(page)->addRow(tr("Dateien in der Archivleiste"), m_archiveStripLimit);

    addCheckBox(page, settingKeys::confirmArchiveDelete, "settingsConfirmArchiveDelete",
        tr("Vor dem Löschen von Archivdateien nachfragen"));

    page->addSpacing(12);
    page->addWidget(new QLabel(tr("Archivordner"), content));
    QWidget* row = makeControlRow(content, "settingsArchiveFolderControls");
    // A relative directory is made absolute so that the user sees the full path; an empty one
    // stays empty.
    const QString archivePath = archiveDirectory.isEmpty() ? QString() : QFileInfo(archiveDirectory).absoluteFilePath();
    m_archivePath = new QLineEdit(archivePath, row);
    m_archivePath->setObjectName(QStringLiteral("settingsArchivePath"));
    m_archivePath->setAccessibleName(tr("Aktueller Archivordner"));
    m_archivePath->setReadOnly(true);
    auto* open = new QPushButton(tr("Ordner öffnen"), row);
    open->setObjectName(QStringLiteral("settingsOpenArchiveFolder"));
    // Tested while the page is built: a path that does not exist at that moment, or that names a
    // file, leaves the button disabled.
    open->setEnabled(!archivePath.isEmpty() && QFileInfo(archivePath).isDir());
    connect(open, &QPushButton::clicked, this, &SettingsDialog::openArchiveFolder);
    // The cast is unchecked and relies on makeControlRow giving the row a QHBoxLayout. If that
    // helper changes its layout type, this line and its twin on the export page must change too.
    auto* rowLayout = static_cast<QHBoxLayout*>(row->layout());
    rowLayout->addWidget(m_archivePath, 1);
    rowLayout->addWidget(open);
    page->addWidget(row);
    page->addStretch(1);
}

void SettingsDialog::buildExportPage()
{
    QVBoxLayout* page = addPage(tr("Export"), QStringLiteral("settingsExportPage"),
        tr("Voreinstellungen für den Export fertiger Bilder."), ActionIcon::Export);
    QWidget* content = page->parentWidget();

    m_exportFormat = makeCombo("settingsExportFormat", content);
    // These values are matched with letter case. A "png" handed to selectData would find nothing
    // and select the first item, JPEG.
    m_exportFormat->addItem(tr("JPEG (.jpg)"), QStringLiteral("JPEG"));
    m_exportFormat->addItem(tr("PNG (.png)"), QStringLiteral("PNG"));
    addSettingsForm(page)->addRow(tr("Standardformat"), m_exportFormat);

    page->addWidget(new QLabel(tr("Exportordner"), content));
    QWidget* row = makeControlRow(content, "settingsExportFolderControls");
    // Unlike the archive path this field can be typed into, and its reader trims spaces at both
    // ends. Empty is a valid value, for which the placeholder is shown.
    m_exportDirectory = new QLineEdit(row);
    m_exportDirectory->setObjectName(QStringLiteral("settingsExportDirectory"));
    m_exportDirectory->setPlaceholderText(tr("Beim Export auswählen"));
    m_exportDirectory->setAccessibleName(tr("Standardordner für den Bildexport"));
    auto* browse = new QPushButton(tr("Auswählen …"), row);
    browse->setObjectName(QStringLiteral("settingsBrowseExportDirectory"));
    connect(browse, &QPushButton::clicked, this, &SettingsDialog::chooseExportFolder);
    auto* rowLayout = static_cast<QHBoxLayout*>(row->layout());
    rowLayout->addWidget(m_exportDirectory, 1);
    rowLayout->addWidget(browse);
    page->addWidget(row);
    page->addWidget(
        makeMutedLabel(tr("Format und Zielordner lassen sich bei jedem Export erneut auswählen."), content));
    page->addStretch(1);
}

void SettingsDialog::buildAdvancedPage()
{
    QVBoxLayout* page = addPage(tr("Erweitert"), QStringLiteral("settingsAdvancedPage"),
        tr("Lokale Verarbeitung, Erkennungsstatus und Standardwerte."), ActionIcon::Advanced);
    QWidget* content = page->parentWidget();

    page->addWidget(makeMutedLabel(tr("Aufnahmen, Bearbeitungen und OCR werden lokal verarbeitet. Orvanthelix lädt "
                                      "diese Inhalte nicht in eine Cloud hoch."),
        content));
    page->addSpacing(12);
    page->addWidget(makeHeading(tr("Herkunftserkennung"), content));
    // A starting text for the time before any status arrives. SettingsFlow links the desktop's
    // status signal to the dialog and asks for a refresh just before the dialog runs.
    m_originStatus
        = makeStatusLabel(tr("Der aktuelle Status wurde noch nicht geprüft."), "settingsOriginStatus", content);
    page->addWidget(m_originStatus);
    QPushButton* refresh = makeLeftButton(page, "settingsRefreshOriginStatus", tr("Erneut prüfen"));
    // The button merely emits the request. SettingsFlow connects it when there is a desktop
    // integration; without one the click changes nothing there.
    connect(refresh, &QPushButton::clicked, this, &SettingsDialog::originStatusRefreshRequested);

    page->addSpacing(16);
    QPushButton* reset = makeLeftButton(page, "settingsResetDefaults", tr("Diese Einstellungen zurücksetzen"));
    connect(reset, &QPushButton::clicked, this, &SettingsDialog::resetToDefaults);
    page->addWidget(makeMutedLabel(tr("Setzt die Optionen dieses Dialogs auf ihre Standardwerte. Anschließend mit "
                                      "Übernehmen oder OK speichern."),
        content));
    page->addStretch(1);
}

// replay must not be null, since its controller is fetched at once. Setting blackboxPanel also
// tells defaultValues, storedValues, loadValues, trackChanges and currentValues to include the
// blackbox settings.
void SettingsDialog::buildBlackboxPage(ReplaySession* replay)
{
    QVBoxLayout* page = addPage(tr("Blackbox"), QStringLiteral("settingsBlackboxPage"),
        tr("Rückblick im aktiven Fenster"), ActionIcon::RecentFiles);

    QCheckBox* autostart = addCheckBox(page, settingKeys::blackboxAutostart, "settingsBlackboxAutostart",
        tr("Blackbox bei der Anmeldung starten"));
    // Uses the status fetched by buildGeneralPage. One autostart entry serves this box and the one
    // for the capture panel, so both are available or unavailable together.
    autostart->setEnabled(m_autostartStatus.available);
    coupleAutostartToPanel(autostart);

    blackboxPanel = new GamingPanel(replay->controller(), this, replay, true);
    // Qt::Widget makes the panel an embedded child of the page rather than a window of its own.
    blackboxPanel->setWindowFlags(Qt::Widget);
    page->addWidget(blackboxPanel);
    // Gives the panel a callback that runs the dialog's apply() and returns its result, so that
    // the panel can have the shown values applied before it starts.
    blackboxPanel->beforeStart = [this] { return apply(); };
    page->addStretch(1);
}

} // namespace orvanthelix
