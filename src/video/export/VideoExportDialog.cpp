/*
 * Lets the user choose between an MP4 panel and a GIF panel and turns the controls into option
 * values. Changes to the resolution, quality or sound control run updateEstimate, which reads them
 * back through exportOptions. A change of the format list runs formatChanged, which swaps the
 * panels. setGifAvailable decides whether the format can be chosen at all, and isGifSelected takes
 * that state into account for the swap and the saving. Both buttons end in done, where the GIF
 * preview is reset and an accepted choice is stored.
 */
#include "video/export/VideoExportDialog.h"

#include "app/AlignFormLayout.h"
#include "video/export/GifExportPanel.h"
#include "video/export/VideoExportSettings.h"
#include "video/recording/WheelSafeSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <array>

namespace orvanthelix {

namespace {

// These strings are the item data of the format list, not shown text. saveSettings stores the
// current one and setGifAvailable looks a stored one up with findData, so after a change of
// spelling an older saved choice may not be found.
const QString kMp4Format = QStringLiteral("mp4");
const QString kGifFormat = QStringLiteral("gif");
// The preset heights of the resolution list, largest first.
constexpr std::array<int, 5> kPresetHeights{2160, 1440, 1080, 720, 480};

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("QFrame { color: palette(mid); }"));
    return line;
}

QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("muted"));
    return label;
}

// Counts a megabyte as 1,000,000 bytes and shows one decimal below ten of them: in a German locale
// 5,200,000 becomes "5,2" and 30,000,000 becomes "30". The limit is tested on the unrounded bytes,
// so 9,960,000 still gives "10,0".
QString megabytes(qint64 bytes, const QLocale& locale)
{
    return locale.toString(double(bytes) / 1000000, 'f', bytes < 10000000 ? 1 : 0);
}

} // namespace

VideoExportDialog::VideoExportDialog(QSize composedSize, qint64 durationMs, double fps, bool hasAudio,
    QWidget* parent)
    : QDialog(parent)
    , m_composedSize(composedSize)
    , m_durationMs(durationMs)
    , m_fps(fps)
    , m_hasAudio(hasAudio)
{
    setObjectName(QStringLiteral("videoExportDialog"));
    setWindowTitle(tr("Video exportieren"));
    setModal(true);
    setMinimumWidth(340);
    resize(390, 390);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 22);
    layout->setSpacing(14);

    m_formatRow = new QWidget(this);
    auto* formatForm = new QFormLayout(m_formatRow);
    formatForm->setContentsMargins(0, 0, 0, 0);
    m_format = new QComboBox(m_formatRow);
    m_format->setObjectName(QStringLiteral("videoExportFormat"));
    m_format->addItem(tr("MP4-Video"), kMp4Format);
    m_format->addItem(tr("Animiertes GIF"), kGifFormat);
    formatForm->addRow(tr("Format"), m_format);
    alignFormLayout(formatForm);
    m_formatRow->hide();
    layout->addWidget(m_formatRow);

    m_mp4Panel = buildMp4Panel();
    layout->addWidget(m_mp4Panel);
    m_gifPanel = buildGifPanel();
    m_gifPanel->hide();
    layout->addWidget(m_gifPanel);

    layout->addSpacing(8);
    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("videoExportButtons"));
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    auto* cancel = new QPushButton(tr("Abbrechen"), buttons);
    cancel->setObjectName(QStringLiteral("videoExportCancel"));
    auto* confirm = new QPushButton(tr("Exportieren"), buttons);
    confirm->setObjectName(QStringLiteral("videoExportConfirm"));
    confirm->setDefault(true);
    buttonRow->addWidget(cancel);
    buttonRow->addStretch(1);
    buttonRow->addWidget(confirm);
    layout->addWidget(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);

    // Connected only now because the first addItem on an empty list already changes the current
    // index, and formatChanged would then use panels that do not exist yet.
    connect(m_format, &QComboBox::currentIndexChanged, this, &VideoExportDialog::formatChanged);
    updateEstimate();
    // Comes last, as choosing the saved format may run formatChanged, which needs both panels and
    // the connection above. With a duration of 0 the format row stays hidden and MP4 stays chosen.
    setGifAvailable(true);
}

// Gives the controls their starting values before connecting them. updateEstimate reads all of
// them and writes to m_qualityText and m_estimate, so a signal during the build would meet null
// pointers; the constructor calls it once afterwards.
QWidget* VideoExportDialog::buildMp4Panel()
{
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    layout->addLayout(form);
    m_resolution = new QComboBox(panel);
    m_resolution->setObjectName(QStringLiteral("videoExportResolution"));
    auto* resolutionLabel = new QLabel(tr("Auflösung"), panel);
    resolutionLabel->setBuddy(m_resolution);
    form->addRow(resolutionLabel, m_resolution);
    alignFormLayout(form);
    addResolutionItems();

    layout->addWidget(separator(panel));
    auto* qualityRow = new QHBoxLayout;
    auto* qualityLabel = new QLabel(tr("Qualität"), panel);
    m_qualityText = mutedLabel(QString(), panel);
    m_qualityText->setObjectName(QStringLiteral("videoExportQualityText"));
    qualityRow->addWidget(qualityLabel, 1);
    qualityRow->addWidget(m_qualityText);
    layout->addLayout(qualityRow);
    m_quality = new WheelSafeSlider(Qt::Horizontal, panel);
    m_quality->setObjectName(QStringLiteral("videoExportQuality"));
    // The slider value is also the index into the five quality names in updateEstimate, so this
    // range has to stay within 0 to 4.
    m_quality->setRange(kMinExportQuality, kMaxExportQuality);
    m_quality->setTickInterval(1);
    m_quality->setTickPosition(QSlider::TicksBelow);
    m_quality->setValue(VideoExportOptions().quality);
    m_quality->setAccessibleName(qualityLabel->text());
    qualityLabel->setBuddy(m_quality);
    layout->addWidget(m_quality);

    layout->addWidget(separator(panel));
    auto* audioRow = new QHBoxLayout;
    audioRow->addWidget(new QLabel(tr("Audio"), panel), 1);
    m_audio = new QCheckBox(panel);
    m_audio->setObjectName(QStringLiteral("videoExportAudio"));
    m_audio->setAccessibleName(tr("Ton exportieren"));
    m_audio->setToolTip(tr("Ton exportieren"));
    m_audio->setEnabled(m_hasAudio);
    m_audio->setChecked(m_hasAudio);
    audioRow->addWidget(m_audio);
    layout->addLayout(audioRow);
    if (!m_hasAudio) {
        auto* hint = mutedLabel(tr("Dieses Video enthält keinen Ton."), panel);
        hint->setObjectName(QStringLiteral("videoExportAudioHint"));
        hint->setWordWrap(true);
        layout->addWidget(hint);
    }

    layout->addWidget(separator(panel));
    auto* estimateRow = new QHBoxLayout;
    estimateRow->addWidget(mutedLabel(tr("Geschätzte Dateigröße"), panel), 1);
    m_estimate = new QLabel(panel);
    m_estimate->setObjectName(QStringLiteral("videoExportEstimate"));
    m_estimate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_estimate->setToolTip(tr("Ungefähre Bandbreite für H.264. Bildinhalt, Bewegung und Komprimierung beeinflussen "
                              "die Größe; die tatsächliche Datei kann deutlich abweichen."));
    estimateRow->addWidget(m_estimate);
    layout->addLayout(estimateRow);

    connect(m_resolution, &QComboBox::currentIndexChanged, this, &VideoExportDialog::updateEstimate);
    connect(m_quality, &QSlider::valueChanged, this, &VideoExportDialog::updateEstimate);
    connect(m_audio, &QCheckBox::toggled, this, &VideoExportDialog::updateEstimate);
    return panel;
}

// The first entry carries an empty QSize, and the presets carry the size to ask for rather than
// the size that results; exportOptions hands that data on as the resolution. The labels show the
// result of exportOutputSize, so the text and the data of an entry can differ.
void VideoExportDialog::addResolutionItems()
{
    const QSize original = exportOutputSize(m_composedSize, VideoExportOptions());
    m_resolution->addItem(tr("Original (%1 × %2)").arg(original.width()).arg(original.height()), QSize());
    QList<QSize> listed{original};
    const bool portrait = original.width() < original.height();
    for (const int preset : kPresetHeights) {
        // Multiplying before dividing keeps the ratio in integers: 480 gives 7680 / 9 = 853, while
        // 16 / 9 taken first would be 1 and give a square. A portrait video gets the pair swapped,
        // 480 × 853; a square one counts as landscape.
        const QSize landscape(preset * 16 / 9, preset);
        VideoExportOptions options;
        options.resolution = portrait ? landscape.transposed() : landscape;
        const QSize output = exportOutputSize(m_composedSize, options);
        // A preset at or above the video's own size gives a size already listed.
        if (output.isEmpty() || listed.contains(output))
            continue;
        listed.append(output);
        m_resolution->addItem(tr("%1p (%2 × %3)").arg(preset).arg(output.width()).arg(output.height()),
            options.resolution);
    }
}

GifExportPanel* VideoExportDialog::buildGifPanel()
{
    auto* panel = new GifExportPanel(m_composedSize, m_durationMs, this);
    connect(panel, &GifExportPanel::previewRequested, this, &VideoExportDialog::gifPreviewRequested);
    connect(panel, &GifExportPanel::previewCancelled, this, &VideoExportDialog::gifPreviewCancelled);
    return panel;
}

void VideoExportDialog::updateEstimate()
{
    static const std::array<const char*, 5> names{QT_TR_NOOP("Niedrig"), QT_TR_NOOP("Mittel"), QT_TR_NOOP("Gut"),
        QT_TR_NOOP("Hoch"), QT_TR_NOOP("Sehr hoch")};
    m_qualityText->setText(tr(names.at(std::size_t(m_quality->value()))));
    m_estimate->setText(estimateText(
        estimateExportSize(m_composedSize, m_durationMs, m_fps, m_hasAudio, exportOptions()), locale()));
}

QString VideoExportDialog::estimateText(std::pair<qint64, qint64> estimate, const QLocale& locale)
{
    if (estimate.second <= 0)
        return tr("Nicht verfügbar");
    return tr("ca. %1–%2 MB").arg(megabytes(estimate.first, locale), megabytes(estimate.second, locale));
}

// Reads the saved format only when GIF changes from unavailable to available, so a repeated call
// with true keeps what the user has chosen meanwhile. m_gifAvailable is set before the list is
// touched because a changed index runs formatChanged at once, and isGifSelected reads the flag
// there.
void VideoExportDialog::setGifAvailable(bool allowed)
{
    const bool wasAvailable = m_gifAvailable;
    m_gifAvailable = allowed && m_durationMs > 0;
    m_formatRow->setVisible(m_gifAvailable);
    if (!m_gifAvailable) {
        // Index 0 is MP4. Leaving GIF this way runs formatChanged, which resets the preview and
        // brings the MP4 panel back.
        m_format->setCurrentIndex(0);
    } else if (!wasAvailable) {
        const int saved = m_format->findData(readVideoExportFormat(QSettings()));
        m_format->setCurrentIndex(saved > 0 ? saved : 0);
    }
}

void VideoExportDialog::formatChanged()
{
    const bool gif = isGifSelected();
    if (!gif)
        m_gifPanel->resetPreview();
    m_gifPanel->setGifSelected(gif);
    m_mp4Panel->setVisible(!gif);
    m_gifPanel->setVisible(gif);
    // Recalculates the layout at once after the panels changed places, so that adjustSize fits the
    // dialog to the panel now shown.
    layout()->activate();
    adjustSize();
}

void VideoExportDialog::setGifPreviewAvailable(bool available)
{
    m_gifPanel->setPreviewAvailable(available);
}

void VideoExportDialog::setGifRange(qint64 startMs, qint64 endMs)
{
    m_gifPanel->setRange(startMs, endMs);
}

void VideoExportDialog::showGifPreview(const QString& path)
{
    m_gifPanel->showPreview(path);
}

void VideoExportDialog::showGifPreviewError(const QString& message)
{
    m_gifPanel->showPreviewError(message);
}

bool VideoExportDialog::isGifSelected() const
{
    return m_gifAvailable && m_format->currentData().toString() == kGifFormat;
}

VideoExportOptions VideoExportDialog::exportOptions() const
{
    VideoExportOptions options;
    options.resolution = m_resolution->currentData().toSize();
    options.quality = m_quality->value();
    options.audio = m_hasAudio && m_audio->isChecked();
    return options;
}

VideoGifOptions VideoExportDialog::gifOptions() const
{
    return m_gifPanel->options();
}

// Accepting, rejecting and closing the window all arrive here. Settings are written before the
// base call, which emits accepted and finished, so their receivers already find the new values.
void VideoExportDialog::done(int result)
{
    m_gifPanel->resetPreview();
    if (result == QDialog::Accepted)
        saveSettings();
    QDialog::done(result);
}

// Leaves the stored format alone while GIF is unavailable; the MP4 forced by setGifAvailable would
// otherwise replace a remembered GIF. The GIF values are stored when GIF is the chosen format, and
// the MP4 options are not stored here.
void VideoExportDialog::saveSettings() const
{
    QSettings settings;
    if (m_gifAvailable)
        writeVideoExportFormat(settings, m_format->currentData().toString());
    if (isGifSelected())
        writeGifExportSettings(settings, gifOptions());
}

} // namespace orvanthelix
