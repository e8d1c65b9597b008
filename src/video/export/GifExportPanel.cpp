/*
 * Lets the user choose a GIF's range, size, rate and looping, and plays a preview file it is
 * handed. The two time fields hold the range; slider, fields and setRange all change it through
 * applyRange, which keeps them in step. The preview is idle, running (m_previewRunning) or loaded
 * (the movie has a file name): a click when idle emits previewRequested, and showPreview or
 * showPreviewError takes the answer. A changed setting goes through resetPreview, which returns to
 * idle and emits previewCancelled if a preview was running or loaded.
 */
#include "video/export/GifExportPanel.h"

#include "app/AlignFormLayout.h"
#include "video/export/GifRangeSlider.h"
#include "video/export/VideoExportSettings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QMovie>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The panel is a part of the export dialog: its texts are translated in the
// dialog's context.

namespace orvanthelix {

namespace {

const QSize kPreviewBounds(310, 168);

qint64 millisecondsOf(double seconds)
{
    // Rounded, not truncated: 1.005 * 1000 comes out slightly below 1005 in binary floating point.
    return std::llround(seconds * 1000);
}

QDoubleSpinBox* addTimeField(QHBoxLayout* row, const QString& label, const char* objectName, QWidget* parent)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* field = new QDoubleSpinBox(parent);
    field->setObjectName(QLatin1String(objectName));
    field->setDecimals(3);
    field->setSuffix(QStringLiteral(" s"));
    field->setSingleStep(0.1);
    // Without keyboard tracking valueChanged waits until the entry is finished, so a half-typed
    // number does not move the range.
    field->setKeyboardTracking(false);
    auto* caption = new QLabel(label, parent);
    caption->setBuddy(field);
    column->addWidget(caption);
    column->addWidget(field);
    row->addLayout(column, 1);
    return field;
}

// The picture fitted into the preview's bounds, never enlarged.
QSize previewSize(QSize picture)
{
    // Example: 640 x 360 becomes 298 x 168, while 100 x 50 keeps its size. The last step holds the
    // sides of a very thin picture at one pixel or more.
    return picture.scaled(kPreviewBounds, Qt::KeepAspectRatio).boundedTo(picture).expandedTo(QSize(1, 1));
}

} // namespace

// The duration is raised to at least 1 ms, so that applyRange has room for a start below an end.
GifExportPanel::GifExportPanel(QSize composedSize, qint64 durationMs, QWidget* parent)
    : QWidget(parent)
    , m_composedSize(composedSize)
    , m_durationMs(std::max<qint64>(durationMs, 1))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* title = new QLabel(QCoreApplication::translate("orvanthelix::VideoExportDialog", "GIF-Ausschnitt"), this);
    layout->addWidget(title);
    m_slider = new GifRangeSlider(this);
    m_slider->setObjectName(QStringLiteral("videoGifRange"));
    m_slider->setAccessibleName(title->text());
    m_slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_slider->setDuration(m_durationMs);
    layout->addWidget(m_slider);

    auto* times = new QHBoxLayout;
    layout->addLayout(times);
    m_start = addTimeField(times, QCoreApplication::translate("orvanthelix::VideoExportDialog", "Beginn"),
        "videoGifStart", this);
    m_end = addTimeField(times, QCoreApplication::translate("orvanthelix::VideoExportDialog", "Ende"), "videoGifEnd",
        this);

    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    layout->addLayout(form);
    m_longEdge = new QSpinBox(this);
    m_longEdge->setObjectName(QStringLiteral("videoGifLongEdge"));
    m_longEdge->setRange(kMinGifLongEdge, kMaxGifLongEdge);
    m_longEdge->setSuffix(QStringLiteral(" px"));
    m_longEdge->setSingleStep(64);
    m_longEdge->setKeyboardTracking(false);
    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setObjectName(QStringLiteral("videoGifSize"));
    m_sizeLabel->setProperty("role", QStringLiteral("muted"));
    m_fps = new QSpinBox(this);
    m_fps->setObjectName(QStringLiteral("videoGifFps"));
    m_fps->setRange(kMinGifFps, kMaxGifFps);
    m_fps->setKeyboardTracking(false);
    form->addRow(QCoreApplication::translate("orvanthelix::VideoExportDialog", "Lange Kante"), m_longEdge);
    form->addRow(QCoreApplication::translate("orvanthelix::VideoExportDialog", "Ausgabegröße"), m_sizeLabel);
    form->addRow(QCoreApplication::translate("orvanthelix::VideoExportDialog", "Bilder pro Sekunde"), m_fps);
    alignFormLayout(form);

    m_loop = new QCheckBox(QCoreApplication::translate("orvanthelix::VideoExportDialog", "Endlosschleife"), this);
    m_loop->setObjectName(QStringLiteral("videoGifLoop"));
    layout->addWidget(m_loop);

    m_previewImage = new QLabel(this);
    m_previewImage->setObjectName(QStringLiteral("videoGifPreviewImage"));
    m_previewImage->setAccessibleName(QCoreApplication::translate("orvanthelix::VideoExportDialog", "GIF-Vorschau"));
    m_previewImage->setAlignment(Qt::AlignCenter);
    m_previewImage->setMinimumHeight(168);
    // The ignored width keeps a preview picture from widening the dialog.
    m_previewImage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_previewImage->hide();
    layout->addWidget(m_previewImage);
    m_previewStatus = new QLabel(this);
    m_previewStatus->setObjectName(QStringLiteral("videoGifPreviewStatus"));
    m_previewStatus->setTextFormat(Qt::PlainText);
    m_previewStatus->setWordWrap(true);
    m_previewStatus->hide();
    layout->addWidget(m_previewStatus);
    m_previewButton = new QPushButton(this);
    m_previewButton->setObjectName(QStringLiteral("videoGifPreview"));
    m_previewButton->setText(QCoreApplication::translate("orvanthelix::VideoExportDialog", "Vorschau erstellen"));
    // Otherwise Enter in one of the dialog's fields could press this button.
    m_previewButton->setAutoDefault(false);
    m_previewButton->hide();
    layout->addWidget(m_previewButton, 0, Qt::AlignLeft);

    m_movie = new QMovie(this);
    m_movie->setFormat("gif");
    // Frames are decoded again on every loop instead of being held in memory.
    m_movie->setCacheMode(QMovie::CacheNone);

    // Only size, rate and looping are taken from the saved settings; the range starts as the whole
    // video. The values are set before the signals are connected, and applyRange runs only now
    // because it touches the slider, the fields, the movie and the preview widgets.
    const VideoGifOptions saved = readGifExportSettings(QSettings());
    m_longEdge->setValue(saved.longEdge);
    m_fps->setValue(saved.fps);
    m_loop->setChecked(saved.loop);
    applyRange(0, m_durationMs);
    updateSizeLabel();

    m_slider->setChangeHandler([this](qint64 start, qint64 end) { applyRange(start, end); });
    connect(m_start, &QDoubleSpinBox::valueChanged, this,
        [this](double seconds) { applyRange(millisecondsOf(seconds), options().endMs); });
    connect(m_end, &QDoubleSpinBox::valueChanged, this,
        [this](double seconds) { applyRange(millisecondsOf(m_start->value()), millisecondsOf(seconds)); });
    connect(m_longEdge, &QSpinBox::valueChanged, this, [this] {
        updateSizeLabel();
        resetPreview();
    });
    connect(m_fps, &QSpinBox::valueChanged, this, &GifExportPanel::resetPreview);
    connect(m_loop, &QCheckBox::toggled, this, &GifExportPanel::resetPreview);
    connect(m_previewButton, &QPushButton::clicked, this, &GifExportPanel::previewButtonClicked);
    // A file that turns out broken while it plays ends the preview with an
    // error, unless another file was loaded meanwhile.
    connect(m_movie, &QMovie::error, this, [this] {
        // Deferred to the event loop because showPreviewError changes the file of the very movie
        // that is emitting this signal.
        const QString failed = m_movie->fileName();
        QTimer::singleShot(0, this, [this, failed] {
            if (!failed.isEmpty() && m_movie->fileName() == failed)
                showPreviewError(QString());
        });
    });
}

void GifExportPanel::setGifSelected(bool selected)
{
    m_gifSelected = selected;
}

void GifExportPanel::setRange(qint64 startMs, qint64 endMs)
{
    // An invalid range falls back to the whole video instead of being clamped: with a duration of
    // 8000 ms, 5000..3000 gives 0..8000, where applyRange alone would make it 5000..5001.
    if (startMs < 0 || startMs >= endMs || endMs > m_durationMs) {
        startMs = 0;
        endMs = m_durationMs;
    }
    applyRange(startMs, endMs);
}

void GifExportPanel::applyRange(qint64 startMs, qint64 endMs)
{
    // The start is settled first and the end follows at least 1 ms later: with a duration of 10000
    // ms, 10500..4000 gives 9999..10000.
    const qint64 start = std::clamp<qint64>(startMs, 0, m_durationMs - 1);
    const qint64 end = std::clamp<qint64>(endMs, start + 1, m_durationMs);
    {
        // Unblocked, each setter could emit valueChanged and call applyRange again while the other
        // field is still old. The limits are set first, since the old ones could cut off the new
        // values.
        const QSignalBlocker blockStart(m_start);
        const QSignalBlocker blockEnd(m_end);
        m_start->setRange(0, double(end - 1) / 1000);
        m_end->setRange(double(start + 1) / 1000, double(m_durationMs) / 1000);
        m_start->setValue(double(start) / 1000);
        m_end->setValue(double(end) / 1000);
    }
    m_slider->setRange(start, end);
    resetPreview();
}

void GifExportPanel::updateSizeLabel()
{
    const QSize size = gifFrameSize(m_composedSize, m_longEdge->value());
    m_sizeLabel->setText(size.isEmpty()
            ? QCoreApplication::translate("orvanthelix::VideoExportDialog", "Nicht verfügbar")
            : QCoreApplication::translate("orvanthelix::VideoExportDialog", "%1 × %2 px")
                  .arg(size.width())
                  .arg(size.height()));
}

VideoGifOptions GifExportPanel::options() const
{
    VideoGifOptions options;
    // The range is read back from the fields, whose three decimals stand for whole milliseconds.
    options.startMs = millisecondsOf(m_start->value());
    options.endMs = millisecondsOf(m_end->value());
    options.longEdge = m_longEdge->value();
    options.fps = m_fps->value();
    options.loop = m_loop->isChecked();
    return options;
}

void GifExportPanel::setPreviewAvailable(bool available)
{
    // Hiding the button takes away the way to stop a running preview, so the preview is cancelled
    // first.
    if (!available)
        resetPreview();
    m_previewAvailable = available;
    m_previewButton->setVisible(available);
}

void GifExportPanel::previewButtonClicked()
{
    if (!m_previewAvailable || !m_gifSelected)
        return;
    // The button's job depends on the state: cancel a running preview, replay a loaded one, or
    // else request a new one.
    if (m_previewRunning) {
        resetPreview();
        return;
    }
    if (!m_movie->fileName().isEmpty()) {
        m_movie->stop(); // the next start plays from the first frame
        m_movie->start();
        return;
    }
    // Set before the signal: a receiver that answers at once through showPreview would otherwise
    // be turned away.
    m_previewRunning = true;
    m_previewButton->setText(QCoreApplication::translate("orvanthelix::VideoExportDialog", "Vorschau abbrechen"));
    m_previewStatus->setText(
        QCoreApplication::translate("orvanthelix::VideoExportDialog", "GIF-Vorschau wird erstellt …"));
    m_previewStatus->show();
    Q_EMIT previewRequested(options());
}

void GifExportPanel::showPreview(const QString& path)
{
    // Drops a result that arrives while no preview is awaited, as after a cancel.
    if (!m_previewRunning || !m_gifSelected)
        return;
    const QSize picture = QImageReader(path, "gif").size();
    if (picture.isEmpty()) {
        showPreviewError(QString());
        return;
    }
    m_previewRunning = false;
    m_previewStatus->hide();
    m_previewButton->setText(QCoreApplication::translate("orvanthelix::VideoExportDialog", "Vorschau wiedergeben"));
    // From here on the file name marks the preview as loaded; previewButtonClicked and
    // resetPreview test it.
    m_movie->setFileName(path);
    m_movie->setScaledSize(previewSize(picture));
    m_previewImage->setMovie(m_movie);
    m_previewImage->show();
    m_movie->start();
    relayoutWindow();
}

void GifExportPanel::showPreviewError(const QString& message)
{
    if (!m_previewRunning && m_movie->fileName().isEmpty())
        return;
    // resetPreview clears the status text, so the message has to be set after it.
    resetPreview();
    m_previewStatus->setText(message.isEmpty() ? QCoreApplication::translate("orvanthelix::VideoExportDialog",
                                                     "GIF-Vorschau konnte nicht geöffnet werden.")
                                               : message);
    m_previewStatus->show();
}

void GifExportPanel::resetPreview()
{
    // Has to be taken before the lines below clear both marks of an active preview.
    const bool active = m_previewRunning || !m_movie->fileName().isEmpty();
    m_previewRunning = false;
    m_movie->stop();
    m_previewImage->clear();
    m_previewImage->hide();
    m_movie->setFileName(QString());
    m_previewButton->setText(QCoreApplication::translate("orvanthelix::VideoExportDialog", "Vorschau erstellen"));
    m_previewStatus->clear();
    m_previewStatus->hide();
    // Emitted last, when the panel is idle again, and only if there was something to cancel; the
    // constructor's applyRange therefore emits nothing.
    if (active)
        Q_EMIT previewCancelled();
}

void GifExportPanel::relayoutWindow()
{
    QWidget* dialog = window();
    // The layout is activated first so that adjustSize works with size hints that include the
    // picture just shown.
    if (dialog->layout())
        dialog->layout()->activate();
    dialog->adjustSize();
}

} // namespace orvanthelix
