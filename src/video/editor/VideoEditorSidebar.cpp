// The sidebar: the properties page, the tools panel and the export row, in
// the dock of a standalone editor or in the host's side column.

#include "video/editor/VideoEditor.h"

#include "app/AlignFormLayout.h"
#include "video/recording/WheelSafeSlider.h"
#include "video/tools/VideoToolsPanel.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvanthelix {
namespace {

// A negative spacing leaves the style's own spacing in place, as the gain and zoom forms do with
// -1, while 5 packs the rows of time fields closely. The group's layout takes over the form, so
// the caller only adds rows.
QFormLayout* addForm(QVBoxLayout* group, int spacing)
{
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        form->setSpacing(spacing);
    group->addLayout(form);
    return form;
}

} // namespace

// Builds from the outside in: the sidebar and its scroll area first, then the column inside it,
// and last the dock around it. m_sidebar has to exist before buildPropertiesPage runs, because
// createTimeSpinBox uses it as the parent of its fields.
void VideoEditor::buildSidebar()
{
    m_sidebar = new QWidget(this);
    m_sidebar->setObjectName(QStringLiteral("videoSidebar"));
    m_sidebar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* sidebarLayout = new QVBoxLayout(m_sidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(m_sidebar);
    scroll->setObjectName(QStringLiteral("videoSidebarScroll"));
    scroll->setWidgetResizable(true);
    // With a resizable widget the contents follow the width of the viewport, so only vertical
    // scrolling is offered and long labels have to wrap.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    sidebarLayout->addWidget(scroll);

    auto* contents = new QWidget(scroll);
    contents->setObjectName(QStringLiteral("videoSidebarContents"));
    // The layout is installed on contents here, before it is handed on, because
    // buildPropertiesPage finds its parent widget through contents->parentWidget().
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setContentsMargins(20, 20, 20, 20);
    contentsLayout->setSpacing(20);
    buildPropertiesPage(contentsLayout);

    m_toolsPanel = new VideoToolsPanel(m_timeline, contents);
    contentsLayout->addWidget(m_toolsPanel);

    auto* exportRow = new QHBoxLayout;
    m_exportProgress = new QProgressBar(contents);
    m_exportProgress->setObjectName(QStringLiteral("videoExportProgress"));
    m_exportProgress->setRange(0, 100);
    // Hidden widgets take no room in a layout, so the bar and the cancel button leave the row
    // empty until they are shown.
    m_exportProgress->hide();
    exportRow->addWidget(m_exportProgress);
    m_cancelExportButton = new QPushButton(tr("Export abbrechen"), contents);
    m_cancelExportButton->setObjectName(QStringLiteral("videoCancelExport"));
    m_cancelExportButton->hide();
    exportRow->addWidget(m_cancelExportButton);
    contentsLayout->addLayout(exportRow);
    // The stretch takes the height left over, which keeps the page, the tools and the export row
    // together at the top of a tall window.
    contentsLayout->addStretch(1);
    // Handed over once its layout is in place, since a scroll area does not show a widget that
    // gets its layout later. The scroll area owns contents from here on.
    scroll->setWidget(contents);

    m_propertiesDock = new QDockWidget(tr("Videoeigenschaften"), this);
    m_propertiesDock->setObjectName(QStringLiteral("videoPropertiesDock"));
    // Without features the dock can be neither closed, moved nor floated by the user.
    m_propertiesDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // The dock becomes the parent of m_sidebar, which was created as a child of the editor.
    m_propertiesDock->setWidget(m_sidebar);
    addDockWidget(Qt::RightDockWidgetArea, m_propertiesDock);
}

// The groups appear in the order in which they are created here, because addPropertyGroup appends
// to the layout of m_propertiesPage. That widget and its layout therefore have to be set up before
// the first group.
void VideoEditor::buildPropertiesPage(QVBoxLayout* contents)
{
    m_propertiesPage = new QWidget(contents->parentWidget());
    m_propertiesPage->setObjectName(QStringLiteral("videoPropertiesPage"));
    auto* page = new QVBoxLayout(m_propertiesPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(20);
    page->setAlignment(Qt::AlignTop);
    contents->addWidget(m_propertiesPage);

    QVBoxLayout* info = addPropertyGroup(QStringLiteral("videoInfoControls"), tr("Video"));
    m_sourceDetailsLabel = new QLabel(tr("Video öffnen oder eine Aufnahme beenden."), m_propertiesPage);
    m_sourceDetailsLabel->setObjectName(QStringLiteral("videoSourceDetails"));
    m_sourceDetailsLabel->setWordWrap(true);
    info->addWidget(m_sourceDetailsLabel);

    QVBoxLayout* sources = addPropertyGroup(QStringLiteral("videoRecordingSources"), tr("Quellen und Effekte"));
    // addPropertyGroup hands back only the layout; its parent widget is the whole group with the
    // heading, kept so that the group can be addressed as one.
    m_recordingSourcesGroup = sources->parentWidget();
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    // The keys are fixed identifiers that end up in the object names and in m_sourceCheckBoxes, so
    // they must stay the same in every language; only the second part is translated.
    const std::pair<const char*, QString> recordedSources[] = {
        {"cursor", tr("Mauszeiger")},
        {"webcam", tr("Webcam")},
        {"systemAudio", tr("Systemton")},
        {"microphone", tr("Mikrofon")},
        {"clickHighlight", tr("Mausklicks")},
        {"shortcutOverlay", tr("Tastenkürzel")},
    };
    int index = 0;
    for (const auto& [key, text] : recordedSources) {
        auto* box = new QCheckBox(text, m_recordingSourcesGroup);
        box->setObjectName(QStringLiteral("videoRecordedSource_") + QLatin1String(key));
        // Fills two columns row by row: index 3, the microphone, lands in row 1, column 1.
        grid->addWidget(box, index / 2, index % 2);
        m_sourceCheckBoxes.insert(QString::fromLatin1(key), box);
        ++index;
    }
    sources->addLayout(grid);

    QVBoxLayout* clip = addPropertyGroup(QStringLiteral("videoClipControls"), tr("Clip"));
    m_clipGroup = clip->parentWidget();
    QFormLayout* clipForm = addForm(clip, 5);
    m_clipInSpin = createTimeSpinBox("videoClipIn");
    m_clipOutSpin = createTimeSpinBox("videoClipOut");
    clipForm->addRow(tr("Clip-Anfang"), m_clipInSpin);
    clipForm->addRow(tr("Clip-Ende"), m_clipOutSpin);
    alignFormLayout(clipForm);

    QVBoxLayout* audioClip = addPropertyGroup(QStringLiteral("videoAudioClipControls"), tr("Audioabschnitt"));
    m_audioClipGroup = audioClip->parentWidget();
    QFormLayout* audioForm = addForm(audioClip, -1);
    m_clipGainSpin = new QDoubleSpinBox(m_audioClipGroup);
    m_clipGainSpin->setObjectName(QStringLiteral("videoClipGain"));
    m_clipGainSpin->setDecimals(0);
    m_clipGainSpin->setRange(0, 400);
    m_clipGainSpin->setSuffix(QStringLiteral(" %"));
    // Without keyboard tracking, typing 150 reports one value when the entry is finished instead
    // of 1, 15 and 150 in turn.
    m_clipGainSpin->setKeyboardTracking(false);
    audioForm->addRow(tr("Lautstärke"), m_clipGainSpin);
    alignFormLayout(audioForm);

    // Put together by hand rather than by addPropertyGroup, because the heading label itself is
    // kept in m_overlayHeading. Margins, spacing and heading role repeat those of the other groups
    // and have to change along with them.
    m_overlayControls = new QWidget(m_propertiesPage);
    m_overlayControls->setObjectName(QStringLiteral("videoOverlayControls"));
    auto* overlay = new QVBoxLayout(m_overlayControls);
    overlay->setContentsMargins(0, 0, 0, 0);
    overlay->setSpacing(10);
    overlay->setAlignment(Qt::AlignTop);
    m_overlayHeading = new QLabel(tr("Einblendung auswählen"), m_overlayControls);
    m_overlayHeading->setObjectName(QStringLiteral("videoOverlayHeading"));
    m_overlayHeading->setProperty("role", QStringLiteral("propertyHeading"));
    m_overlayHeading->setWordWrap(true);
    overlay->addWidget(m_overlayHeading);
    QFormLayout* overlayForm = addForm(overlay, 5);
    m_overlayInSpin = createTimeSpinBox("videoOverlayIn");
    m_overlayOutSpin = createTimeSpinBox("videoOverlayOut");
    m_overlayFadeInSpin = createTimeSpinBox("videoOverlayFadeIn");
    m_overlayFadeOutSpin = createTimeSpinBox("videoOverlayFadeOut");
    overlayForm->addRow(tr("Beginn"), m_overlayInSpin);
    overlayForm->addRow(tr("Ende"), m_overlayOutSpin);
    overlayForm->addRow(tr("Einblenden"), m_overlayFadeInSpin);
    overlayForm->addRow(tr("Ausblenden"), m_overlayFadeOutSpin);
    // Added to the page explicitly, which addPropertyGroup does for the other groups; this call
    // sets its place between the audio clip and the track zoom.
    page->addWidget(m_overlayControls);
    alignFormLayout(overlayForm);

    QVBoxLayout* trackZoom = addPropertyGroup(QStringLiteral("videoTrackZoomControls"), tr("Zeitstrahl"));
    m_trackZoomGroup = trackZoom->parentWidget();
    QFormLayout* trackZoomForm = addForm(trackZoom, -1);
    m_trackZoomSlider = new WheelSafeSlider(Qt::Horizontal, m_trackZoomGroup);
    m_trackZoomSlider->setObjectName(QStringLiteral("videoTrackZoom"));
    // arrangeTracks multiplies the viewport's width by this value: at 1 the timeline fits the
    // view, at 20 it is twenty views wide.
    m_trackZoomSlider->setRange(1, 20);
    m_trackZoomSlider->setValue(1);
    trackZoomForm->addRow(tr("Spur-Zoom"), m_trackZoomSlider);
    alignFormLayout(trackZoomForm);

    m_sidebarHelpLabel = new QLabel(
        tr("S: teilen · Abschnitt zum Verschieben ziehen") + QLatin1Char('\n') + tr("Zum Springen in die Zeitskala klicken"),
        m_propertiesPage);
    m_sidebarHelpLabel->setObjectName(QStringLiteral("videoSidebarHelp"));
    m_sidebarHelpLabel->setProperty("role", QStringLiteral("muted"));
    m_sidebarHelpLabel->setWordWrap(true);
    page->addWidget(m_sidebarHelpLabel);
}

// Returns the layout to be filled below the heading; callers that need the group widget take its
// parentWidget(). The heading's object name is derived from the group's, so videoClipControls gets
// videoClipControlsHeading.
QVBoxLayout* VideoEditor::addPropertyGroup(const QString& objectName, const QString& heading)
{
    auto* group = new QWidget(m_propertiesPage);
    group->setObjectName(objectName);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->setAlignment(Qt::AlignTop);
    auto* label = new QLabel(heading, group);
    label->setObjectName(objectName + QStringLiteral("Heading"));
    // The role is a dynamic property that style sheets can select on, so headings share one look
    // without being named one by one.
    label->setProperty("role", QStringLiteral("propertyHeading"));
    layout->addWidget(label);
    m_propertiesPage->layout()->addWidget(group);
    return layout;
}

// The fields count in seconds while the timeline works in milliseconds. They start as children of
// the sidebar and move to the form's widget once added to a row.
QDoubleSpinBox* VideoEditor::createTimeSpinBox(const char* objectName)
{
    auto* spin = new QDoubleSpinBox(m_sidebar);
    spin->setObjectName(QString::fromLatin1(objectName));
    // Three decimals resolve single milliseconds: 1.234 s is 1234 ms.
    spin->setDecimals(3);
    spin->setSuffix(QStringLiteral(" s"));
    spin->setMaximumWidth(130);
    return spin;
}

} // namespace orvanthelix
