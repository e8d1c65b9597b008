// The settings dialog as it opens: its pages and controls, what it shows of
// the store (with the fallbacks of values that do not fit), the coupling of
// the autostart boxes to the capture panel box, the playback device list,
// the folder buttons, and the page list that grows with the font.

#include "support/TestMain.h"

#include "SettingsDialogFixture.h"

#include "app/ActionIcon.h"
#include "app/AlignFormLayout.h"
#include "app/Theme.h"
#include "gaming/GamingPanel.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QUrl>

using namespace orvanthelix;
using namespace orvanthelix::test;

namespace {

// The page (its scroll area's name) a control stands on.
QString pageOf(const QWidget* widget)
{
    // Climbs from the widget itself through its parents to the nearest scroll area. A null widget
    // or one outside the pages gives an empty string.
    for (const QWidget* up = widget; up; up = up->parentWidget()) {
        if (qobject_cast<const QScrollArea*>(up))
            return up->objectName();
    }
    return QString();
}

// The label of the form row that holds the control; empty outside a form.
QString rowLabelOf(const SettingsDialog& dialog, QWidget* control)
{
    // A form knows only the widget placed in its row, which may be a container around the control;
    // formFieldRow() supplies that widget. Forms without it return no label and the search goes
    // on.
    for (QFormLayout* form : dialog.findChildren<QFormLayout*>()) {
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(formFieldRow(control))))
            return label->text();
    }
    return QString();
}

// What a control offers: texts, items with their data, ranges.
QString describe(QWidget* control)
{
    // The result is one line that the table below can spell out. The casts are tried in turn, and
    // the first type that fits decides.
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return box->text();
    if (auto* button = qobject_cast<QPushButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        QStringList items;
        // Each item becomes "text=data", so a wrong stored value shows up as well as a wrong
        // caption: the theme box reads "Hell=light | Dunkel=dark". Empty data leaves the equals
        // sign at the end.
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i) + QLatin1Char('=') + combo->itemData(i).toString());
        return items.join(QStringLiteral(" | "));
    }
    // Gives "0..1024 px" for a spin box with the suffix " px" and "1..200" for one without a
    // suffix.
    if (auto* spin = qobject_cast<QSpinBox*>(control))
        return QStringLiteral("%1..%2%3").arg(spin->minimum()).arg(spin->maximum()).arg(spin->suffix());
    // Starts with the accessible name, as a line edit has no caption of its own. The read-only
    // mark and the placeholder in brackets follow only where they apply.
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        QString text = edit->accessibleName();
        if (edit->isReadOnly())
            text += QStringLiteral(" (read-only)");
        if (!edit->placeholderText().isEmpty())
            text += QStringLiteral(" [%1]").arg(edit->placeholderText());
        return text;
    }
    // Reached by other widget types and by null. The text matches no expectation, so the
    // comparison fails with a readable message.
    return QStringLiteral("(unknown control)");
}

// What a control shows: a box's state, a combo box's item, a number, a text.
QString shown(QWidget* control)
{
    // Unlike describe(), this reads the current state. Checkboxes become "on" or "off", so that
    // every control can be compared as a string.
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return box->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    // The visible text, not the item data, so a test sees what the user sees.
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    if (auto* spin = qobject_cast<QSpinBox*>(control))
        return QString::number(spin->value());
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    return QStringLiteral("(unknown control)");
}

using Shown = QList<QPair<QString, QString>>;

// Every control of the dialog's keys with what an empty store shows.
Shown defaultsShown()
{
    // Used for the empty store and for the reset, which must agree. The last entry exists only
    // with the blackbox page, so a test that walks the whole list has to open the fixture with
    // that page.
    return {
        {"settingsLanguage", "Deutsch"},
        {"settingsTheme", "Hell"},
        {"settingsPanelEnabled", "on"},
        {"settingsAutostartEnabled", "off"},
        {"settingsHideDuringCapture", "on"},
        {"settingsCaptureDelay", "Sofort"},
        {"settingsColorFormat", "HEX (#RRGGBB)"},
        {"settingsDetectApplication", "on"},
        {"settingsDetectWebsite", "on"},
        {"settingsBaseStrokeWidth", "3"},
        {"settingsAutoClipboard", "on"},
        {"settingsAudioOutputDevice", "Systemstandard"},
        {"settingsVideoAudioTrackVisible", "off"},
        {"settingsAutoArchiveImages", "on"},
        {"settingsAutoArchiveVideos", "on"},
        {"settingsArchiveExpanded", "off"},
        {"settingsArchiveStripLimit", "25"},
        {"settingsConfirmArchiveDelete", "off"},
        {"settingsExportFormat", "PNG (.png)"},
        {"settingsExportDirectory", ""},
        {"settingsBlackboxAutostart", "off"},
    };
}

// Takes the URLs the dialog asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    // The handler is found by its slot name, so "open" has to stay a slot of that name. From here
    // on "file" URLs go to it and no file manager starts.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // The registration holds for the whole process, so it is taken back before the next test.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> urls;

public Q_SLOTS:
    // Keeps the URLs in order of arrival, which lets a test check both the address and the number
    // of requests.
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace

// Most tests follow one pattern: fill the store, open the dialog through the fixture, then look up
// controls by object name. These names are therefore part of what is tested. Slots ending in _data
// supply the rows for the slot of the same name.
class SettingsDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty store before each test is what makes the defaults predictable; tests that need
    // stored values write them before opening the dialog.
    void init() { clearSettings(); }

    void anEmptyStoreShowsTheDefaultsAndOkWritesNothing();
    void pagesInNavigationOrder_data();
    void pagesInNavigationOrder();
    void controlsCarryTheirNamesTextsAndRanges_data();
    void controlsCarryTheirNamesTextsAndRanges();
    void theWindowDecorationOptionGetsARow();
    void storedValuesAreShownWithTheirFallbacks_data();
    void storedValuesAreShownWithTheirFallbacks();
    void theAutostartWishComesFromTheEntry_data();
    void theAutostartWishComesFromTheEntry();
    void switchingAutostartOnSwitchesThePanelOn_data();
    void switchingAutostartOnSwitchesThePanelOn();
    void loadingAndResettingDoNotCouple();
    void anUnavailableAutostartDisablesBothBoxes_data();
    void anUnavailableAutostartDisablesBothBoxes();
    void anUndoneChangeDisablesApplyAgain_data();
    void anUndoneChangeDisablesApplyAgain();
    void anUnpluggedOutputStaysChosen();
    void theSystemListsTheOutputsByDefault();
    void theArchiveFolderOpensOnTheDesktop();
    void theExportFolderIsChosenThroughThePrompt();
    void statusTextsAndRequests();
    void theNavigationGrowsWithTheFont_data();
    void theNavigationGrowsWithTheFont();
};

// Opening and confirming an untouched dialog must leave no trace: neither a signal, nor a settings
// file, nor a call to the autostart provider.
void SettingsDialogTest::anEmptyStoreShowsTheDefaultsAndOkWritesNothing()
{
    SettingsDialogFixture fixture(true);
    SettingsDialog& dialog = fixture.open();
    // child<QWidget>() is enough here, since shown() finds out the actual type of each control.
    for (const auto& [name, expected] : defaultsShown())
        QCOMPARE(shown(fixture.child<QWidget>(qPrintable(name))), expected);
    QVERIFY(!fixture.applyButton()->isEnabled());

    QSignalSpy applied(&dialog, &SettingsDialog::applied);
    // The dialog has to be visible first, otherwise the check that OK closed it would prove
    // nothing.
    dialog.show();
    QTest::mouseClick(fixture.child<QDialogButtonBox>("settingsButtons")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // OK accepts the dialog, but with nothing changed there is nothing to announce.
    QCOMPARE(applied.count(), 0);
    QVERIFY(fixture.child<QLabel>("settingsMessage")->isHidden());
    // Stricter than comparing values: writing a default back would create the file even though
    // every value stayed the same.
    QVERIFY(!QFile::exists(QSettings().fileName()));
    QVERIFY(fixture.autostart->calls.isEmpty());
}

void SettingsDialogTest::pagesInNavigationOrder_data()
{
    // The flag goes to the fixture and decides whether the Blackbox page and its GamingPanel are
    // expected.
    QTest::addColumn<bool>("blackbox");
    QTest::newRow("without a replay session") << false;
    QTest::newRow("with a replay session") << true;
}

// Checks the frame of the dialog first, then each navigation entry against the page at the same
// position in the stack.
void SettingsDialogTest::pagesInNavigationOrder()
{
    QFETCH(bool, blackbox);
    // What one navigation entry and its page must agree on. The texts are UTF-8 literals and are
    // converted when compared.
    struct Page {
        const char* title;
        const char* name;
        ActionIcon icon;
        const char* description;
    };
    // The order matters: the index in this list is used both as the navigation row and as the page
    // index.
    QList<Page> expected{
        {"Allgemein", "settingsGeneralPage", ActionIcon::Settings, "Sprache, Darstellung und Verhalten im Hintergrund."},
        {"Aufnahme", "settingsCapturePage", ActionIcon::Capture,
            "Verzögerung, Fensterverhalten und Herkunft deiner Aufnahmen."},
        {"Editor", "settingsEditorPage", ActionIcon::Highlight,
            "Zeichenwerkzeuge, Zwischenablage und Tastenkürzel für deine Bearbeitung."},
        {"Archiv", "settingsArchivePage", ActionIcon::Archive, "Automatische Ablage und Anzeige deiner Aufnahmen."},
        {"Export", "settingsExportPage", ActionIcon::Export, "Voreinstellungen für den Export fertiger Bilder."},
        {"Erweitert", "settingsAdvancedPage", ActionIcon::Advanced,
            "Lokale Verarbeitung, Erkennungsstatus und Standardwerte."},
    };
    // Six pages are fixed; the seventh is appended at the end, so the rows of the others stay the
    // same.
    if (blackbox)
        expected.append({"Blackbox", "settingsBlackboxPage", ActionIcon::RecentFiles, "Rückblick im aktiven Fenster"});

    SettingsDialogFixture fixture(blackbox);
    SettingsDialog& dialog = fixture.open();
    QCOMPARE(dialog.objectName(), QStringLiteral("settingsDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Einstellungen"));
    // Default and minimum size are both fixed here, so a layout that forces the dialog larger is
    // noticed.
    QCOMPARE(dialog.size(), QSize(860, 620));
    QCOMPARE(dialog.minimumSize(), QSize(680, 480));
    auto* buttons = fixture.child<QDialogButtonBox>("settingsButtons");
    QCOMPARE(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    QCOMPARE(buttons->button(QDialogButtonBox::Apply), fixture.applyButton());
    QCOMPARE(fixture.applyButton()->text(), QStringLiteral("Übernehmen"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text field
    // could then press one of them. Only the buttons of the button box may keep that role.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (!buttons->isAncestorOf(button))
            QVERIFY2(!button->autoDefault(), qPrintable(button->objectName()));
    }

    auto* navigation = fixture.child<QListWidget>("settingsNavigation");
    auto* pages = fixture.child<QStackedWidget>("settingsPages");
    QCOMPARE(navigation->accessibleName(), QStringLiteral("Einstellungsbereiche"));
    // Both counts are compared before the loop, so that item(row) and widget(row) exist for each
    // row it visits.
    QCOMPARE(navigation->count(), int(expected.size()));
    QCOMPARE(pages->count(), int(expected.size()));
    QCOMPARE(navigation->currentRow(), 0);
    for (int row = 0; row < expected.size(); ++row) {
        const Page& page = expected.at(row);
        QCOMPARE(navigation->item(row)->text(), QString::fromUtf8(page.title));
        // The entry keeps its icon's number under Qt::UserRole, which allows checking the choice
        // without comparing pixmaps.
        QCOMPARE(navigation->item(row)->data(Qt::UserRole).toInt(), int(page.icon));
        QWidget* widget = pages->widget(row);
        QCOMPARE(widget->objectName(), QLatin1StringView(page.name));
        QStringList texts;
        // Title and description are looked up among the labels of this page only, so a text that
        // landed on another page does not count.
        for (const QLabel* label : widget->findChildren<QLabel*>())
            texts.append(label->text());
        QVERIFY(texts.contains(QString::fromUtf8(page.title)));
        QVERIFY2(texts.contains(QString::fromUtf8(page.description)), page.description);
        // The list switches the pages.
        navigation->setCurrentRow(row);
        QCOMPARE(pages->currentIndex(), row);
    }

    auto* panel = dialog.findChild<GamingPanel*>();
    // The panel exists exactly when there is a replay session.
    QCOMPARE(panel != nullptr, blackbox);
    if (blackbox) {
        QCOMPARE(pageOf(panel), QStringLiteral("settingsBlackboxPage"));
        // A GamingPanel without a parent would be a window of its own; here it has to be embedded
        // in the page.
        QVERIFY(!panel->isWindow());
        // The dialog has to fill this hook of the panel; an empty one would fail here.
        QVERIFY(panel->beforeStart);
    }
}

// One row per control: object name, page, what it offers and its form label. Controls outside a
// form leave the label empty.
void SettingsDialogTest::controlsCarryTheirNamesTextsAndRanges_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("rowLabel");
    // The name also serves as the row's tag, so a failure names the control. The short page name
    // is expanded: "General" becomes "settingsGeneralPage".
    const auto row = [](const char* name, const char* page, const char* description, const char* rowLabel = "") {
        QTest::newRow(name) << QString::fromLatin1(name) << QStringLiteral("settings%1Page").arg(QLatin1StringView(page))
                            << QString::fromUtf8(description) << QString::fromUtf8(rowLabel);
    };
    row("settingsLanguage", "General", "Deutsch=de | English=en", "Sprache");
    row("settingsTheme", "General", "Hell=light | Dunkel=dark", "Darstellung");
    row("settingsPanelEnabled", "General", "Aufnahmepanel im Hintergrund verwenden");
    row("settingsAutostartEnabled", "General", "Beim Anmelden nur das Aufnahmepanel starten");
    row("settingsHideDuringCapture", "Capture", "Editor vor der Aufnahme ausblenden");
    // The data are seconds, whereas the store holds the position in this list; the two must not be
    // mixed up.
    row("settingsCaptureDelay", "Capture", "Sofort=0 | 3 Sekunden=3 | 5 Sekunden=5 | 10 Sekunden=10",
        "Aufnahmeverzögerung");
    row("settingsColorFormat", "Capture", "HEX (#RRGGBB)=hex | RGB (rgb(R, G, B))=rgb | HSL (hsl(H, S%, L%))=hsl",
        "Farbformat der Pipette");
    row("settingsDetectApplication", "Capture", "Anwendung zur Aufnahme speichern");
    row("settingsDetectWebsite", "Capture", "Website-Domain zur Aufnahme speichern");
    row("settingsBaseStrokeWidth", "Editor", "0..1024 px", "Grundlinienbreite");
    row("settingsAutoClipboard", "Editor", "Aktuelles Bild automatisch in die Zwischenablage kopieren");
    // The two devices come from the fixture. The entry for the system default carries empty data,
    // which is why nothing follows its equals sign.
    row("settingsAudioOutputDevice", "Editor", "Systemstandard= | Lautsprecher=speakers | Kopfhörer=headset",
        "Audio-Ausgabe");
    row("settingsVideoAudioTrackVisible", "Editor", "Audiospur im Videoeditor anzeigen");
    row("settingsShortcutsButton", "Editor", "Tastenkürzel einrichten …");
    row("settingsShortcutsStatus", "Editor", "Globale Tastenkürzel werden über die Systemauswahl eingerichtet.");
    row("settingsAutoArchiveImages", "Archive", "Neue Bilder und ihre Bearbeitungen automatisch archivieren");
    row("settingsAutoArchiveVideos", "Archive", "Neue Videoaufnahmen automatisch archivieren");
    row("settingsArchiveExpanded", "Archive", "Archivleiste im Editor aufgeklappt anzeigen");
    row("settingsArchiveStripLimit", "Archive", "1..200", "Dateien in der Archivleiste");
    row("settingsConfirmArchiveDelete", "Archive", "Vor dem Löschen von Archivdateien nachfragen");
    row("settingsArchivePath", "Archive", "Aktueller Archivordner (read-only)");
    row("settingsOpenArchiveFolder", "Archive", "Ordner öffnen");
    // JPEG comes first in the list although PNG is the default, so the default cannot simply be
    // the first item.
    row("settingsExportFormat", "Export", "JPEG (.jpg)=JPEG | PNG (.png)=PNG", "Standardformat");
    row("settingsExportDirectory", "Export", "Standardordner für den Bildexport [Beim Export auswählen]");
    row("settingsBrowseExportDirectory", "Export", "Auswählen …");
    row("settingsOriginStatus", "Advanced", "Der aktuelle Status wurde noch nicht geprüft.");
    row("settingsRefreshOriginStatus", "Advanced", "Erneut prüfen");
    row("settingsResetDefaults", "Advanced", "Diese Einstellungen zurücksetzen");
    row("settingsBlackboxAutostart", "Blackbox", "Blackbox bei der Anmeldung starten");
}

void SettingsDialogTest::controlsCarryTheirNamesTextsAndRanges()
{
    QFETCH(QString, name);
    QFETCH(QString, page);
    QFETCH(QString, description);
    QFETCH(QString, rowLabel);
    SettingsDialogFixture fixture(true);
    SettingsDialog& dialog = fixture.open();
    // Looks for all widgets of that name and demands exactly one: a duplicate would make every
    // lookup by name ambiguous.
    const QList<QWidget*> found = dialog.findChildren<QWidget*>(name);
    QCOMPARE(found.size(), qsizetype(1));
    QCOMPARE(pageOf(found.first()), page);
    QCOMPARE(describe(found.first()), description);
    QCOMPARE(rowLabelOf(dialog, found.first()), rowLabel);
}

// Opens the same fixture three times: with the option and an empty store, with a stored "false",
// and without the option.
void SettingsDialogTest::theWindowDecorationOptionGetsARow()
{
    SettingsDialogFixture fixture;
    // The option brings its own settings key, label and note, and all three are used below: the
    // key for storing, the texts for the row.
    const WindowDecorationOption option{QStringLiteral("window/nativeFrame"), QStringLiteral("Systemrahmen verwenden"),
        QStringLiteral("Wirkt beim nächsten Start.")};
    SettingsDialog& dialog = fixture.open(option);
    QCheckBox* box = fixture.box("settingsNativeFrame");
    QVERIFY(box);
    QCOMPARE(pageOf(box), QStringLiteral("settingsGeneralPage"));
    QCOMPARE(box->text(), option.label);
    QVERIFY(box->isChecked()); // its default
    QStringList texts;
    // The note has no object name to look for, so it is searched among all label texts.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts.append(label->text());
    QVERIFY(texts.contains(option.note));
    QVERIFY(!fixture.applyButton()->isEnabled());

    // A stored "false" is the user's choice.
    storeValues({{option.settingsKey, false}});
    // The dialog reads the store as it opens, so the new value needs a new dialog, and the box is
    // looked up again.
    fixture.open(option);
    QVERIFY(!fixture.box("settingsNativeFrame")->isChecked());

    // Without an option there is no such row.
    fixture.open();
    // Searched directly in the dialog and not through the fixture's helper, because here a missing
    // box is the expected result.
    QVERIFY(!fixture.dialog->findChild<QCheckBox*>(QStringLiteral("settingsNativeFrame")));
}

// Each row stores some values and names one control with the text it must show. Controls react
// differently to a value that does not fit: some take the default, some the nearest limit, one
// another key.
void SettingsDialogTest::storedValuesAreShownWithTheirFallbacks_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("expected");
    const QString theme = QStringLiteral("preferences/theme");
    const QString delay = QStringLiteral("captureDelayIndex");
    const QString width = QStringLiteral("preferences/baseStrokeWidth");
    const QString olderWidth = QStringLiteral("preferences/strokeWidth");
    const QString limit = QStringLiteral("preferences/archiveStripLimit");
    const QString format = QStringLiteral("preferences/exportFormat");
    const QString clipboard = QStringLiteral("preferences/autoClipboard");
    const QString language = QStringLiteral("preferences/language");
    const QString color = QStringLiteral("capture/colorFormat");

    // Theme names are case-sensitive: "Dark" is unknown and gives the light default, while "dark"
    // in the next row is accepted.
    QTest::newRow("theme in other case") << QVariantMap{{theme, "Dark"}} << "settingsTheme" << "Hell";
    QTest::newRow("theme dark") << QVariantMap{{theme, "dark"}} << "settingsTheme" << "Dunkel";
    // The list has four delays, at positions 0 to 3. Positions 7 and -1 both lead to the first
    // one, as does text that is no number.
    QTest::newRow("delay out of range") << QVariantMap{{delay, 7}} << "settingsCaptureDelay" << "Sofort";
    QTest::newRow("delay negative") << QVariantMap{{delay, -1}} << "settingsCaptureDelay" << "Sofort";
    // Position 2 in 0, 3, 5, 10 seconds is the third entry, not a delay of two seconds.
    QTest::newRow("delay 2") << QVariantMap{{delay, 2}} << "settingsCaptureDelay" << "5 Sekunden";
    QTest::newRow("delay no number") << QVariantMap{{delay, "x"}} << "settingsCaptureDelay" << "Sofort";
    // The store may hold a fraction, but the spin box shows whole pixels: 12.5 becomes 13 and 12.4
    // becomes 12.
    QTest::newRow("width rounds half up") << QVariantMap{{width, 12.5}} << "settingsBaseStrokeWidth" << "13";
    QTest::newRow("width rounds down") << QVariantMap{{width, 12.4}} << "settingsBaseStrokeWidth" << "12";
    QTest::newRow("width no number") << QVariantMap{{width, "abc"}} << "settingsBaseStrokeWidth" << "3";
    QTest::newRow("width upper end") << QVariantMap{{width, 1024}} << "settingsBaseStrokeWidth" << "1024";
    // The older key counts only while the newer one is absent or unusable; with 9 and 7 stored, a
    // later row expects 9.
    QTest::newRow("width absent, older key") << QVariantMap{{olderWidth, 7}} << "settingsBaseStrokeWidth" << "7";
    // As the editor draws: an unusable width falls back to the older key.
    QTest::newRow("width too wide, older key")
        << QVariantMap{{width, 2000}, {olderWidth, 7}} << "settingsBaseStrokeWidth" << "7";
    QTest::newRow("width wins over older key")
        << QVariantMap{{width, 9}, {olderWidth, 7}} << "settingsBaseStrokeWidth" << "9";
    // Numbers outside 1 to 200 are moved to the nearest limit, so 0 shows 1 and 500 shows 200.
    // Only a value that is no number gives the default of 25.
    QTest::newRow("strip limit 0") << QVariantMap{{limit, 0}} << "settingsArchiveStripLimit" << "1";
    QTest::newRow("strip limit 500") << QVariantMap{{limit, 500}} << "settingsArchiveStripLimit" << "200";
    QTest::newRow("strip limit no number") << QVariantMap{{limit, "abc"}} << "settingsArchiveStripLimit" << "25";
    QTest::newRow("strip limit 40") << QVariantMap{{limit, 40}} << "settingsArchiveStripLimit" << "40";
    // PNG is also the fallback, so this row alone would not prove that lower case is understood;
    // the "jpeg" row does, because it shows something other than the default.
    QTest::newRow("export png") << QVariantMap{{format, "png"}} << "settingsExportFormat" << "PNG (.png)";
    QTest::newRow("export unknown") << QVariantMap{{format, "gif"}} << "settingsExportFormat" << "PNG (.png)";
    QTest::newRow("export jpeg") << QVariantMap{{format, "jpeg"}} << "settingsExportFormat" << "JPEG (.jpg)";
    // Only the exact words or a real boolean count. The box is on by default, so "TRUE" and 0
    // leave it on and "false" is what switches it off.
    QTest::newRow("boolean TRUE keeps default")
        << QVariantMap{{clipboard, "TRUE"}} << "settingsAutoClipboard" << "on";
    QTest::newRow("boolean text false") << QVariantMap{{clipboard, "false"}} << "settingsAutoClipboard" << "off";
    QTest::newRow("boolean 0 keeps default") << QVariantMap{{clipboard, 0}} << "settingsAutoClipboard" << "on";
    // Uses a box that is off by default; with one that is on, reading "true" could not be told
    // from ignoring it.
    QTest::newRow("boolean text true")
        << QVariantMap{{QStringLiteral("preferences/confirmArchiveDelete"), "true"}} << "settingsConfirmArchiveDelete"
        << "on";
    QTest::newRow("language en") << QVariantMap{{language, "en"}} << "settingsLanguage" << "English";
    QTest::newRow("language unknown") << QVariantMap{{language, "fr"}} << "settingsLanguage" << "Deutsch";
    // Case matters here as it does for the theme: "RGB" is not taken for "rgb" and the default
    // stays.
    QTest::newRow("colour format in other case") << QVariantMap{{color, "RGB"}} << "settingsColorFormat"
                                                 << "HEX (#RRGGBB)";
    QTest::newRow("colour format hsl") << QVariantMap{{color, "hsl"}} << "settingsColorFormat"
                                       << "HSL (hsl(H, S%, L%))";
    // The path is shown as it was stored, and the dialog does not test whether the folder exists.
    QTest::newRow("export folder as stored")
        << QVariantMap{{QStringLiteral("preferences/exportDirectory"), "/gone/folder"}} << "settingsExportDirectory"
        << "/gone/folder";
    // The store holds the device's id as bytes; the control shows the name that belongs to it.
    QTest::newRow("audio output")
        << QVariantMap{{QStringLiteral("preferences/audioOutputDevice"), QByteArray("headset")}}
        << "settingsAudioOutputDevice" << "Kopfhörer";
}

void SettingsDialogTest::storedValuesAreShownWithTheirFallbacks()
{
    QFETCH(QVariantMap, stored);
    QFETCH(QString, control);
    QFETCH(QString, expected);
    storeValues(stored);
    // Taken after storing and before opening, so a write by the dialog's own loading would show up
    // as well as one by apply().
    const StoredTexts before = storedTexts();
    SettingsDialogFixture fixture;
    fixture.open();
    QCOMPARE(shown(fixture.child<QWidget>(qPrintable(control))), expected);
    // What the controls show is the baseline: nothing to apply, nothing rewritten.
    QVERIFY(!fixture.applyButton()->isEnabled());
    // Applying without a change succeeds and leaves even the unusable values in the store. A
    // fallback is only shown; it never replaces what was stored.
    QVERIFY(fixture.dialog->apply());
    QCOMPARE(storedTexts(), before);
}

// There is a single autostart entry for two wishes, so the boxes are worked out from the entry and
// two stored values together.
void SettingsDialogTest::theAutostartWishComesFromTheEntry_data()
{
    QTest::addColumn<bool>("blackboxPage");
    QTest::addColumn<bool>("entry");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("panelAutostart");
    QTest::addColumn<bool>("blackboxAutostart");
    const QString blackbox = QStringLiteral("blackbox/autostart");
    const QString requested = QStringLiteral("autostart/panelRequested");
    // Without an entry nothing starts at login, whatever the stored wishes say: both boxes stay
    // off.
    QTest::newRow("no entry") << true << false << QVariantMap{{blackbox, true}, {requested, true}} << false << false;
    // An entry with no stored wishes is taken as the panel's, which is why the panel box is on and
    // the blackbox box off.
    QTest::newRow("entry for the panel") << true << true << QVariantMap{} << true << false;
    QTest::newRow("entry for both")
        << true << true << QVariantMap{{blackbox, true}, {requested, true}} << true << true;
    // With the blackbox wish stored and none for the panel, the entry is credited to the blackbox
    // alone.
    QTest::newRow("entry for the blackbox") << true << true << QVariantMap{{blackbox, true}} << false << true;
    // A wish stored as the text "false" has to be read as false; taken as a non-empty string it
    // would switch the panel box on.
    QTest::newRow("entry for the blackbox, wish as text")
        << true << true << QVariantMap{{blackbox, true}, {requested, "false"}} << false << true;
    // Without the page there is no blackbox box to carry the entry, so it shows on the panel box,
    // even against a stored wish of false.
    QTest::newRow("without the blackbox page")
        << false << true << QVariantMap{{blackbox, true}, {requested, false}} << true << false;
}

void SettingsDialogTest::theAutostartWishComesFromTheEntry()
{
    QFETCH(bool, blackboxPage);
    QFETCH(bool, entry);
    QFETCH(QVariantMap, stored);
    QFETCH(bool, panelAutostart);
    QFETCH(bool, blackboxAutostart);
    storeValues(stored);
    SettingsDialogFixture fixture(blackboxPage);
    // The provider's state has to be set before opening, because the boxes are filled at that
    // moment.
    fixture.autostart->current.enabled = entry;
    fixture.open();
    QCOMPARE(fixture.box("settingsAutostartEnabled")->isChecked(), panelAutostart);
    // The box belongs to the optional page, and looking it up without that page would find
    // nothing.
    if (blackboxPage)
        QCOMPARE(fixture.box("settingsBlackboxAutostart")->isChecked(), blackboxAutostart);
    // Working out the boxes is part of loading, so the result is the baseline and not a change to
    // apply.
    QVERIFY(!fixture.applyButton()->isEnabled());
}

// Both autostart boxes have to pull the panel box along, so the same steps run for each.
void SettingsDialogTest::switchingAutostartOnSwitchesThePanelOn_data()
{
    QTest::addColumn<QString>("autostart");
    QTest::newRow("panel autostart") << QStringLiteral("settingsAutostartEnabled");
    QTest::newRow("blackbox autostart") << QStringLiteral("settingsBlackboxAutostart");
}

void SettingsDialogTest::switchingAutostartOnSwitchesThePanelOn()
{
    QFETCH(QString, autostart);
    // The panel box is on by default; it is stored as off so that the coupling has something to
    // switch.
    storeValues({{QStringLiteral("capturePanel/enabled"), false}});
    SettingsDialogFixture fixture(true);
    fixture.open();
    QCheckBox* panel = fixture.box("settingsPanelEnabled");
    QCheckBox* box = fixture.box(qPrintable(autostart));
    QVERIFY(!panel->isChecked());
    // click() acts like the user and emits clicked() as well as toggled(), so the coupling is
    // reached whichever of them it listens to.
    box->click();
    QVERIFY(box->isChecked());
    QVERIFY(panel->isChecked());
    // Switching off leaves the panel alone.
    box->click();
    // The coupling goes one way: autostart needs the panel, but the panel is useful without
    // autostart.
    QVERIFY(panel->isChecked());
    panel->click();
    QVERIFY(!panel->isChecked());
    QVERIFY(!box->isChecked());
}

void SettingsDialogTest::loadingAndResettingDoNotCouple()
{
    // Builds a state that clicking could not produce: autostart on with the panel off. Loading has
    // to show it as it is, or the dialog would open with a change nobody made.
    storeValues({{QStringLiteral("capturePanel/enabled"), false}, {QStringLiteral("preferences/theme"), "dark"},
        {QStringLiteral("blackbox/minutes"), 9}});
    SettingsDialogFixture fixture(true);
    fixture.autostart->current.enabled = true;
    fixture.open();
    // Loaded as stored, although the autostart box came up switched on.
    QVERIFY(fixture.box("settingsAutostartEnabled")->isChecked());
    QVERIFY(!fixture.box("settingsPanelEnabled")->isChecked());
    auto* panel = fixture.dialog->findChild<GamingPanel*>();
    // The panel embedded in the dialog loads its own values; 9 differs from the default of 5 seen
    // after the reset.
    QCOMPARE(panel->pendingValues.value(QStringLiteral("blackbox/minutes")).toInt(), 9);
    QVERIFY(!fixture.applyButton()->isEnabled());

    // Remembered before the reset, which may change the controls but not the store.
    const StoredTexts before = storedTexts();
    // Runs over all controls in one go. The expected list has the panel on and autostart off, so a
    // coupling that fired on the way would be visible.
    fixture.dialog->resetToDefaults();
    for (const auto& [name, expected] : defaultsShown())
        QCOMPARE(shown(fixture.child<QWidget>(qPrintable(name))), expected);
    // The reset reaches the embedded panel too: its pending minutes go from the stored 9 to 5.
    QCOMPARE(panel->pendingValues.value(QStringLiteral("blackbox/minutes")).toInt(), 5);
    // The shown defaults now differ from the loaded values, so they wait for Apply; until then
    // neither the store nor the autostart entry is touched.
    QVERIFY(fixture.applyButton()->isEnabled());
    QCOMPARE(fixture.message(), QString());
    QCOMPARE(storedTexts(), before);
    QVERIFY(fixture.autostart->calls.isEmpty());
}

// Tells apart a provider that reports trouble and no provider at all. In the latter case the boxes
// are disabled without a message.
void SettingsDialogTest::anUnavailableAutostartDisablesBothBoxes_data()
{
    QTest::addColumn<bool>("provider");
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("message");
    QTest::newRow("available") << true << true << QString();
    // A message alone is only a warning: the text is shown and both boxes stay usable.
    QTest::newRow("available with a warning") << true << true << QStringLiteral("Ein anderer Eintrag.");
    QTest::newRow("unavailable") << true << false << QStringLiteral("Nicht lesbar.");
    QTest::newRow("no provider") << false << false << QString();
}

void SettingsDialogTest::anUnavailableAutostartDisablesBothBoxes()
{
    QFETCH(bool, provider);
    QFETCH(bool, available);
    QFETCH(QString, message);
    SettingsDialogFixture fixture(true);
    // In order: not enabled, the availability under test, and the message for the status label.
    fixture.autostart->current = {false, available, message};
    if (!provider)
        fixture.provider.reset();
    fixture.open();
    QCOMPARE(fixture.box("settingsAutostartEnabled")->isEnabled(), available);
    QCOMPARE(fixture.box("settingsBlackboxAutostart")->isEnabled(), available);
    // Searched directly because the label is expected to be missing when there is no message.
    auto* status = fixture.dialog->findChild<QLabel*>(QStringLiteral("settingsAutostartStatus"));
    QCOMPARE(status != nullptr, !message.isEmpty());
    if (status) {
        QCOMPARE(status->text(), message);
        // Plain text keeps markup in the provider's message from being interpreted.
        QCOMPARE(status->textFormat(), Qt::PlainText);
        QCOMPARE(pageOf(status), QStringLiteral("settingsGeneralPage"));
    }
}

// One row for each kind of control. "original" is the default from an empty store, so setting it
// again has to bring back the baseline.
void SettingsDialogTest::anUndoneChangeDisablesApplyAgain_data()
{
    QTest::addColumn<QString>("control");
    // QVariant columns let rows mix booleans, numbers, strings and byte arrays. Values have to be
    // wrapped in QVariant explicitly to match the column type.
    QTest::addColumn<QVariant>("changed");
    QTest::addColumn<QVariant>("original");
    QTest::newRow("check box") << "settingsAutoClipboard" << QVariant(false) << QVariant(true);
    QTest::newRow("combo box") << "settingsTheme" << QVariant("dark") << QVariant("light");
    // Given as item data, so 10 means ten seconds and not the tenth entry.
    QTest::newRow("delay") << "settingsCaptureDelay" << QVariant(10) << QVariant(0);
    QTest::newRow("audio output") << "settingsAudioOutputDevice" << QVariant(QByteArray("headset"))
                                  << QVariant(QByteArray());
    QTest::newRow("spin box") << "settingsArchiveStripLimit" << QVariant(7) << QVariant(25);
    // 0 is a valid width at the lower end of the range, and it has to count as a change from 3.
    QTest::newRow("width") << "settingsBaseStrokeWidth" << QVariant(0) << QVariant(3);
    QTest::newRow("folder") << "settingsExportDirectory" << QVariant("/tmp") << QVariant("");
    QTest::newRow("folder of blanks") << "settingsExportDirectory" << QVariant("   ") << QVariant("");
}

void SettingsDialogTest::anUndoneChangeDisablesApplyAgain()
{
    QFETCH(QString, control);
    QFETCH(QVariant, changed);
    QFETCH(QVariant, original);
    SettingsDialogFixture fixture;
    fixture.open();
    QVERIFY(setControl(fixture, control, changed));
    // Blanks alone are no folder: the trimmed value has not changed.
    const bool blanks = changed.toString().trimmed().isEmpty() && changed.typeId() == QMetaType::QString;
    // False only for the row of blanks: "/tmp" is a change, three spaces are not.
    QCOMPARE(fixture.applyButton()->isEnabled(), !blanks);
    // Apply compares the current values with the loaded ones. A mere "something was edited" flag
    // would leave the button enabled here.
    QVERIFY(setControl(fixture, control, original));
    QVERIFY(!fixture.applyButton()->isEnabled());
}

// The choice is kept by device id. When the device is missing, a disabled placeholder entry
// carries the id, so neither the display nor a later apply loses it.
void SettingsDialogTest::anUnpluggedOutputStaysChosen()
{
    // The fixture offers only speakers and headset, so this id has no matching device when the
    // dialog opens.
    storeValues({{QStringLiteral("preferences/audioOutputDevice"), QByteArray("usb-dac")}});
    SettingsDialogFixture fixture;
    fixture.open();
    auto* combo = fixture.child<QComboBox>("settingsAudioOutputDevice");
    // The combo box itself cannot say whether an item is enabled; its standard model can.
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    // Run twice, before and after the device list changes. A failed check leaves only the lambda,
    // so the test goes on but is still marked as failed.
    const auto checkUnavailable = [&] {
        QCOMPARE(combo->currentText(), QStringLiteral("Gewähltes Gerät nicht verfügbar"));
        QCOMPARE(combo->currentData().toByteArray(), QByteArray("usb-dac"));
        QVERIFY(!model->item(combo->currentIndex())->isEnabled());
        QVERIFY(!fixture.applyButton()->isEnabled());
    };
    checkUnavailable();
    // System default, the two devices and the placeholder. When the headset goes, three entries
    // remain.
    QCOMPARE(combo->count(), 4);

    fixture.outputs->change({{"speakers", QStringLiteral("Lautsprecher")}});
    checkUnavailable();
    QCOMPARE(combo->count(), 3);

    // Plugged in again, it is a device like any other.
    fixture.outputs->change({{"speakers", QStringLiteral("Lautsprecher")}, {"usb-dac", QStringLiteral("USB-Wandler")}});
    // The real entry takes over the selection from the placeholder. The count stays at three
    // because the placeholder leaves as the device comes.
    QCOMPARE(combo->currentText(), QStringLiteral("USB-Wandler"));
    QVERIFY(model->item(combo->currentIndex())->isEnabled());
    QCOMPARE(combo->count(), 3);
    // The id is the stored one throughout, so the list may change as it likes without creating a
    // change to apply.
    QVERIFY(!fixture.applyButton()->isEnabled());

    // A choice the user made survives a device that goes.
    combo->setCurrentIndex(1);
    // Entry 1 is the speakers, which differs from the stored device.
    QVERIFY(fixture.applyButton()->isEnabled());
    fixture.outputs->change({{"usb-dac", QStringLiteral("USB-Wandler")}});
    // The speakers are gone from the list, yet the id the user picked stays current. Falling back
    // to the stored device would silently undo the choice.
    QCOMPARE(combo->currentData().toByteArray(), QByteArray("speakers"));
    QVERIFY(fixture.applyButton()->isEnabled());
}

void SettingsDialogTest::theSystemListsTheOutputsByDefault()
{
    // Built without the fixture, whose fixed device list would hide what is tested here: a dialog
    // given no list of its own asks Qt Multimedia.
    SettingsDialog dialog(QString(), nullptr, nullptr, {}, nullptr);
    QVERIFY(dialog.findChild<QMediaDevices*>(QStringLiteral("settingsMediaDevices")));
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("settingsAudioOutputDevice"));
    QCOMPARE(combo->itemText(0), QStringLiteral("Systemstandard"));
    // The number depends on the machine, so it is derived from the same source: the system default
    // plus each output present. Without any audio device that is one entry.
    QCOMPARE(combo->count(), 1 + int(QMediaDevices::audioOutputs().size()));
}

void SettingsDialogTest::theArchiveFolderOpensOnTheDesktop()
{
    QTemporaryDir root;
    const QString archive = root.filePath(QStringLiteral("archive"));
    // The folder has to exist before the dialog opens, since the button is enabled only for an
    // existing one.
    QVERIFY(QDir().mkpath(archive));
    // Has to be in place before the first click, otherwise the real desktop would be asked to open
    // the folder.
    UrlCatcher desktop;
    SettingsDialogFixture fixture;
    fixture.open({}, archive);
    auto* open = fixture.child<QPushButton>("settingsOpenArchiveFolder");
    QCOMPARE(fixture.child<QLineEdit>("settingsArchivePath")->text(), archive);
    QVERIFY(open->isEnabled());
    open->click();
    // Compares the whole list, so exactly one request with the local file URL is allowed.
    QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(archive)});
    QCOMPARE(fixture.message(), QString());

    // Gone since the dialog opened: nothing is asked of the desktop.
    QVERIFY(QDir(archive).removeRecursively());
    // The button was enabled at opening and stays so; the folder is therefore checked again at the
    // click, and the failure becomes a message.
    open->click();
    QCOMPARE(desktop.urls.size(), qsizetype(1));
    QCOMPARE(fixture.message(), QStringLiteral("Der Archivordner konnte nicht geöffnet werden."));
    // A message in the dialog is not a change of settings.
    QVERIFY(!fixture.applyButton()->isEnabled());

    // None and a missing one cannot be opened.
    fixture.open();
    QCOMPARE(fixture.child<QLineEdit>("settingsArchivePath")->text(), QString());
    // No archive path at all disables the button, just as a path whose folder is missing does
    // below.
    QVERIFY(!fixture.child<QPushButton>("settingsOpenArchiveFolder")->isEnabled());
    fixture.open({}, archive);
    QVERIFY(!fixture.child<QPushButton>("settingsOpenArchiveFolder")->isEnabled());
}

void SettingsDialogTest::theExportFolderIsChosenThroughThePrompt()
{
    SettingsDialogFixture fixture;
    fixture.open();
    auto* edit = fixture.child<QLineEdit>("settingsExportDirectory");
    auto* browse = fixture.child<QPushButton>("settingsBrowseExportDirectory");
    // Typed into the field and not stored, which shows that the prompt starts from the current
    // text.
    edit->setText(QStringLiteral("/srv/start"));

    auto cancelled = std::make_unique<AnsweredPrompts>(QString());
    // The dialog takes ownership of the prompts, so a plain pointer is kept to read what was
    // asked. It is not used after the second setPrompts().
    AnsweredPrompts* asked = cancelled.get();
    fixture.dialog->setPrompts(std::move(cancelled));
    browse->click();
    QCOMPARE(asked->asked.size(), qsizetype(1));
    QCOMPARE(asked->asked.first().first, QStringLiteral("Exportordner auswählen"));
    QCOMPARE(asked->asked.first().second, QStringLiteral("/srv/start"));
    // An empty answer means the prompt was cancelled, and the typed folder stays.
    QCOMPARE(edit->text(), QStringLiteral("/srv/start"));

    // A new set of prompts replaces the first one, this time answering with a folder.
    fixture.dialog->setPrompts(std::make_unique<AnsweredPrompts>(QStringLiteral("/srv/exports")));
    browse->click();
    QCOMPARE(edit->text(), QStringLiteral("/srv/exports"));
    QVERIFY(fixture.applyButton()->isEnabled());
}

void SettingsDialogTest::statusTextsAndRequests()
{
    SettingsDialogFixture fixture;
    SettingsDialog& dialog = fixture.open();
    dialog.show();
    auto* decoration = fixture.child<QLabel>("settingsWindowDecorationStatus");
    // isHidden() tells whether the label itself was hidden; an empty status must not take up a row
    // on the page.
    QVERIFY(decoration->isHidden());
    // The tags have to appear literally, as the next lines check with the unchanged text and the
    // plain text format.
    dialog.setWindowDecorationStatus(QStringLiteral("<b>Eigener Rahmen</b>"));
    QVERIFY(!decoration->isHidden());
    QCOMPARE(decoration->text(), QStringLiteral("<b>Eigener Rahmen</b>"));
    QCOMPARE(decoration->textFormat(), Qt::PlainText);
    // An empty text hides the label again, so the status can be withdrawn while the dialog is
    // open.
    dialog.setWindowDecorationStatus(QString());
    QVERIFY(decoration->isHidden());

    dialog.setOriginStatus(QStringLiteral("Erkennung aktiv."));
    QCOMPARE(fixture.child<QLabel>("settingsOriginStatus")->text(), QStringLiteral("Erkennung aktiv."));
    dialog.setGlobalShortcutStatus(QStringLiteral("Globale Tastenkürzel sind aktiv."));
    QCOMPARE(fixture.child<QLabel>("settingsShortcutsStatus")->text(), QStringLiteral("Globale Tastenkürzel sind aktiv."));

    // The dialog does neither job itself: the buttons only emit a request, and the answer comes
    // back through the status setters used above.
    QSignalSpy shortcuts(&dialog, &SettingsDialog::shortcutsRequested);
    QSignalSpy origin(&dialog, &SettingsDialog::originStatusRefreshRequested);
    fixture.child<QPushButton>("settingsShortcutsButton")->click();
    fixture.child<QPushButton>("settingsRefreshOriginStatus")->click();
    QCOMPARE(shortcuts.count(), 1);
    QCOMPARE(origin.count(), 1);
    // Status texts and requests are not settings, so none of this may enable Apply.
    QVERIFY(!fixture.applyButton()->isEnabled());
}

void SettingsDialogTest::theNavigationGrowsWithTheFont_data()
{
    QTest::addColumn<bool>("themed");
    // Run with and without the style sheet, because a style sheet can change the item sizes and
    // padding the width is worked out from.
    QTest::newRow("plain") << false;
    QTest::newRow("with the theme's style sheet") << true;
}

void SettingsDialogTest::theNavigationGrowsWithTheFont()
{
    QFETCH(bool, themed);
    if (themed)
        applyTheme(false);
    // Clears the application-wide style sheet when the test ends, also when a failed check returns
    // early. Otherwise the theme would leak into later tests.
    const auto unstyled = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    SettingsDialogFixture fixture(true);
    SettingsDialog& dialog = fixture.open();
    auto* navigation = fixture.child<QListWidget>("settingsNavigation");
    // Kept for comparison with the width after the font change.
    const int width = navigation->width();
    // 176 pixels is the lower limit for the list, and 20 the one for its icons; both are checked
    // with the default font.
    QVERIFY2(width >= 176, qPrintable(QString::number(width)));
    QVERIFY(navigation->iconSize().width() >= 20);
    QCOMPARE(navigation->iconSize().width(), navigation->iconSize().height());
    // Every title fits beside its icon.
    for (int row = 0; row < navigation->count(); ++row)
        QVERIFY(navigation->sizeHintForIndex(navigation->model()->index(row, 0)).width() <= width);

    QFont large = dialog.font();
    large.setPointSize(30);
    // Changes the font of a dialog that is already open, so the list has to adapt at that moment
    // and not just when it is built.
    dialog.setFont(large);
    // Read after the change: the height of the list's new font is the expected side of its square
    // icons.
    const int side = navigation->fontMetrics().height();
    // Makes sure the font is taller than the smallest icon, otherwise the next check could pass
    // without any growth.
    QVERIFY(side > 20);
    QCOMPARE(navigation->iconSize(), QSize(side, side));
    // A wider list alone is not enough, so the loop below compares each title's size hint with the
    // new width.
    QVERIFY2(navigation->width() > width, qPrintable(QString::number(navigation->width())));
    for (int row = 0; row < navigation->count(); ++row)
        QVERIFY(navigation->sizeHintForIndex(navigation->model()->index(row, 0)).width() <= navigation->width());
}

// The moc file that follows covers both Q_OBJECT classes declared above, UrlCatcher as well as the
// test.
ORVANTHELIX_TEST_MAIN(SettingsDialogTest)
#include "tst_settings_dialog.moc"
