// SettingsDialog: the window, its page list and the helpers of its pages.
#include "mainwindow/SettingsDialog.h"

#include "app/AlignFormLayout.h"
#include "app/SettingsKeys.h"
#include "mainwindow/AudioOutputSource.h"
#include "mainwindow/SettingsDialogPrompts.h"
#include "mainwindow/SettingsNavigationDelegate.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanthelix {
namespace {

// Lower bound for the page list, so short titles or a small font do not make it too narrow.
constexpr int kMinimumNavigationWidth = 176;

} // namespace

// The order of the steps matters: the list, stack and buttons come first, then the pages that fill
// them, then the passes over all finished pages, and the baseline once the controls hold their
// values.
SettingsDialog::SettingsDialog(const QString& archiveDirectory, QWidget* parent,
    std::shared_ptr<AutostartProvider> autostart, const WindowDecorationOption& option, ReplaySession* replay,
    std::unique_ptr<AudioOutputSource> audioOutputs)
    : QDialog(parent)
    , m_autostart(std::move(autostart))
    , m_option(option)
    , m_audioOutputs(audioOutputs ? audioOutputs.release() : new MediaDevicesAudioOutputs)
    , m_prompts(std::make_unique<DialogSettingsDialogPrompts>())
{
    // release() gave up the unique_ptr's ownership, so from here the dialog deletes the object as
    // its parent.
    m_audioOutputs->setParent(this);

    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(tr("Einstellungen"));
    resize(860, 620);
    setMinimumSize(680, 480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(16);

    auto* heading = new QLabel(tr("Orvanthelix Einstellungen"), this);
    heading->setProperty("role", QStringLiteral("propertyHeading"));
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() + 4);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    layout->addWidget(heading);

    auto* body = new QHBoxLayout;
    body->setSpacing(22);
    m_navigation = new QListWidget(this);
    m_navigation->setObjectName(QStringLiteral("settingsNavigation"));
    m_navigation->setAccessibleName(tr("Einstellungsbereiche"));
    m_navigation->setFrameShape(QFrame::NoFrame);
    m_navigation->setSpacing(3);
    m_navigation->setUniformItemSizes(true);
    m_navigation->setItemDelegate(new SettingsNavigationDelegate(m_navigation));
    m_navigation->setMouseTracking(true);
    m_navigation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_navigation->setStyleSheet(QStringLiteral("QListWidget#settingsNavigation { background: transparent; outline: 0; }"));
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("settingsPages"));
    body->addWidget(m_navigation);
    body->addWidget(m_pages, 1);
    layout->addLayout(body, 1);
    // List row and stack index are the same number. This holds because addPage adds one entry and
    // one page together.
    connect(m_navigation, &QListWidget::currentRowChanged, m_pages, &QStackedWidget::setCurrentIndex);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("settingsMessage"));
    // Messages can carry error texts from elsewhere; plain text keeps them from being read as
    // markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);

    m_buttons = new QDialogButtonBox(this);
    m_buttons->setObjectName(QStringLiteral("settingsButtons"));
    m_buttons->addButton(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_buttons->addButton(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
    m_applyButton = m_buttons->addButton(QDialogButtonBox::Apply);
    m_applyButton->setText(tr("Übernehmen"));
    m_applyButton->setObjectName(QStringLiteral("settingsApply"));
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
    connect(m_applyButton, &QPushButton::clicked, this, [this] { apply(); });

    // The order of these calls fixes the row numbers. apply selects row 0 for the general page,
    // row 4 for the export page and the last row for the blackbox, so a page inserted or moved
    // here must be matched there.
    buildGeneralPage();
    buildCapturePage();
    buildEditorPage();
    buildArchivePage(archiveDirectory);
    buildExportPage();
    buildAdvancedPage();
    if (replay)
        buildBlackboxPage(replay);
    // Push buttons in a dialog are auto-default, so Enter could press one on a page instead of OK.
    // This runs after the pages are built to reach all their buttons.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (!m_buttons->isAncestorOf(button))
            button->setAutoDefault(false);
    }
    trackChanges();

    // The baseline is what the controls show after their fallbacks.
    loadValues(storedValues());
    // Read back from the controls, not from the store: otherwise a fallback would look like a
    // change the user never made.
    savedValues = currentValues();
    // Not updated by apply, so the restart notice compares with the values at opening. Changing
    // the language from A to B and applying shows it; changing back to A and applying does not.
    restartValues.insert(settingKeys::language, savedValues.value(settingKeys::language));
    if (!m_option.settingsKey.isEmpty())
        restartValues.insert(m_option.settingsKey, savedValues.value(m_option.settingsKey));
    updateApplyButton();

    for (QFormLayout* form : findChildren<QFormLayout*>())
        alignFormLayout(form);
    // Needs every page title in the list, as the width follows the widest entry.
    refreshNavigationMetrics();
    m_navigation->setCurrentRow(0);
}

// Defined here, where SettingsDialogPrompts is complete; the header only declares it, and the
// unique_ptr member needs the full type to delete it.
SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::setOriginStatus(const QString& text)
{
    m_originStatus->setText(text);
}

void SettingsDialog::setGlobalShortcutStatus(const QString& text)
{
    m_shortcutStatus->setText(text);
}

void SettingsDialog::setWindowDecorationStatus(const QString& text)
{
    m_windowDecorationStatus->setText(text);
    m_windowDecorationStatus->setVisible(!text.isEmpty());
}

void SettingsDialog::setPrompts(std::unique_ptr<SettingsDialogPrompts> prompts)
{
    // A null argument keeps the present prompts, so chooseExportFolder can use m_prompts without a
    // check.
    if (prompts)
        m_prompts = std::move(prompts);
}

void SettingsDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    const QEvent::Type type = event->type();
    if (type != QEvent::FontChange && type != QEvent::ApplicationFontChange && type != QEvent::StyleChange)
        return;
    // Qt passes a font on to a child with a style sheet of its own only when
    // the parent is styled by a style sheet too, so the page list follows
    // the dialog's font itself.
    if (type != QEvent::StyleChange && m_navigation)
        m_navigation->setFont(font());
    // Comes after setFont because the icon size is taken from the list's own font. A style change
    // gets here too, since the scroll bar width belongs to the style.
    refreshNavigationMetrics();
}

// Adds the list entry and its scrollable page, and returns the layout that the page's builder
// fills below the title and description.
QVBoxLayout* SettingsDialog::addPage(
    const QString& title, const QString& objectName, const QString& description, ActionIcon icon)
{
    auto* item = new QListWidgetItem(actionIcon(icon, QPalette::Text, m_navigation), title, m_navigation);
    item->setData(Qt::UserRole, int(icon));

    auto* scroll = new QScrollArea(m_pages);
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the scroll area. With the horizontal bar off, long texts
    // then wrap instead of running out of reach.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* page = new QVBoxLayout(content);
    page->setContentsMargins(2, 2, 12, 8);
    page->setSpacing(14);
    auto* heading = new QLabel(title, content);
    heading->setProperty("role", QStringLiteral("propertyHeading"));
    page->addWidget(heading);
    auto* summary = new QLabel(description, content);
    summary->setProperty("role", QStringLiteral("muted"));
    summary->setWordWrap(true);
    page->addWidget(summary);
    page->addSpacing(4);
    // The layout must be on the content widget before it is handed over; QScrollArea does not show
    // a widget whose layout is added later.
    scroll->setWidget(content);
    m_pages->addWidget(scroll);
    return page;
}

// Also registers the box under its key in checkBoxes, where coupleAutostartToPanel looks it up. A
// second box for the same key would replace the first there.
QCheckBox* SettingsDialog::addCheckBox(
    QVBoxLayout* page, QLatin1StringView key, const char* objectName, const QString& text)
{
    auto* box = new QCheckBox(text, page->parentWidget());
    box->setObjectName(QLatin1StringView(objectName));
    page->addWidget(box);
    checkBoxes.insert(key, box);
    return box;
}

void SettingsDialog::coupleAutostartToPanel(QCheckBox* autostart)
{
    // Starting at sign-in shows the capture panel, so it must be in use.
    connect(autostart, &QCheckBox::toggled, this, [this](bool on) {
        // While values are being loaded the panel box keeps its own loaded value. Unticking
        // autostart leaves the panel as it is.
        if (on && !loading)
            checkBoxes.value(settingKeys::capturePanelEnabled)->setChecked(true);
    });
}

void SettingsDialog::openArchiveFolder()
{
    const QString path = m_archivePath->text();
    // The folder test comes first, so a missing folder or a plain file is reported without asking
    // the desktop to open it.
    if (!QFileInfo(path).isDir() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        showMessage(tr("Der Archivordner konnte nicht geöffnet werden."));
}

void SettingsDialog::chooseExportFolder()
{
    // An empty answer leaves the field alone. A chosen folder only changes the control; apply
    // checks and stores it.
    const QString chosen = m_prompts->existingFolder(this, tr("Exportordner auswählen"), m_exportDirectory->text());
    if (!chosen.isEmpty())
        m_exportDirectory->setText(chosen);
}

void SettingsDialog::refreshNavigationMetrics()
{
    // A change event, such as the one for the window title, can arrive before the constructor has
    // created the list.
    if (!m_navigation)
        return;
    const int side = SettingsNavigationDelegate::iconSide(m_navigation->fontMetrics());
    m_navigation->setIconSize(QSize(side, side));
    // Laid out again between setting the icon size and measuring, so the width below counts the
    // new icons.
    m_navigation->doItemsLayout();
    // Room for a vertical scroll bar is always included. With spacing 3, a bar of 14 and a widest
    // entry of 150 the sum is 170, so the minimum of 176 applies; an entry of 180 gives 200.
    const int width = 2 * m_navigation->spacing() + m_navigation->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                      + m_navigation->sizeHintForColumn(0);
    m_navigation->setFixedWidth(std::max(width, kMinimumNavigationWidth));
}

void SettingsDialog::showMessage(const QString& text)
{
    m_message->setText(text);
    m_message->show();
}

void SettingsDialog::selectPage(int row)
{
    // Goes through the list, whose signal switches the stack; setting the stack directly would
    // leave the wrong entry highlighted.
    m_navigation->setCurrentRow(row);
}

} // namespace orvanthelix
