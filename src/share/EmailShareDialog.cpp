/*
 * Exports the shared content once and then hands a copy to the mail program or saves it where the
 * user chooses. A button calls startAction(), which checks the name and starts the export job;
 * handleExported(), or startAction() itself when an export exists, goes on to compose() or save().
 * Those two work on a worker thread and return through a watcher with a request number, and a
 * result whose number is out of date is dropped. m_busy admits one operation at a time, and while
 * it is set reject() cancels instead of closing.
 */
#include "share/EmailShareDialog.h"

#include "app/AlignFormLayout.h"
#include "services/EmailComposer.h"
#include "share/EmailAttachmentSavePrompt.h"
#include "share/EmailAttachmentStore.h"
#include "share/ExportedFileCopy.h"
#include "share/ShareExportJob.h"
#include "share/ShareFileName.h"
#include "share/ShareMailto.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <utility>

namespace orvanthelix {

namespace {

using StagedAttachment = std::pair<QString, QString>; // staged path, error

// The previous copy when it still is the exported file under the same name,
// else a new one from the store.
StagedAttachment prepareEmailAttachment(const QString& exportPath, const QString& name, const QString& previous)
{
    // Opening a draft and then composing under the same name reuses one copy instead of filling
    // the store with equal entries. A changed name, a missing file or altered content leads to a
    // new copy.
    if (!previous.isEmpty()) {
        const QFileInfo staged(previous);
        if (staged.isFile() && !staged.isSymLink() && staged.fileName() == name) {
            const QString exported = sha256HexOfStagedFile(exportPath);
            // Two unreadable files would both give an empty hash and compare equal, hence the
            // check for empty.
            if (!exported.isEmpty() && exported == sha256HexOfStagedFile(previous))
                return {previous, QString()};
        }
    }
    QString error;
    // The empty store folder selects the default location.
    const QString path = stageEmailAttachment(exportPath, name, &error, QString(), QDateTime::currentDateTimeUtc());
    return {path, error};
}

} // namespace

// The composer may be null; the file can then still be staged, dragged and saved. The content must
// be in m_content before buildWidgets() asks whether it is a video.
EmailShareDialog::EmailShareDialog(ShareContent content, QWidget* parent, EmailComposer* composer)
    : QDialog(parent)
    , m_content(std::move(content))
    , m_job(new ShareExportJob(this))
    , m_composer(composer)
    , m_savePrompt(std::make_unique<DialogEmailAttachmentSavePrompt>())
{
    buildWidgets();
    connect(m_close, &QPushButton::clicked, this, &EmailShareDialog::reject);
    connect(m_compose, &QPushButton::clicked, this, [this] { startAction(Action::Compose); });
    connect(m_saveFile, &QPushButton::clicked, this, [this] { startAction(Action::SaveFile); });
    connect(m_openDraft, &QPushButton::clicked, this, [this] { startAction(Action::OpenDraft); });
    connect(m_openFolder, &QPushButton::clicked, this, &EmailShareDialog::openFolder);
    connect(m_job, &ShareExportJob::completed, this, &EmailShareDialog::handleExported);
    // m_exportPath stays empty after a failure, so the next click exports again.
    connect(m_job, &ShareExportJob::failed, this, [this](const QString& message) {
        setBusy(false);
        m_status->setText(message);
    });
    connect(m_job, &ShareExportJob::cancelled, this, [this] {
        setBusy(false);
        m_status->setText(tr("Vorbereitung abgebrochen."));
    });
    // Replaces the indefinite range set by startAction() once real percentages arrive.
    connect(m_job, &ShareExportJob::progress, this, [this](int percent) {
        m_progress->setRange(0, 100);
        m_progress->setValue(percent);
    });
    if (m_composer) {
        connect(m_composer, &EmailComposer::completed, this, &EmailShareDialog::handleComposeResult);
        connect(m_composer, &EmailComposer::capabilitiesChanged, this, &EmailShareDialog::updateWebmailMode);
    }
    // The signal reports only later changes, so the present state is read once here.
    updateWebmailMode();
}

EmailShareDialog::~EmailShareDialog()
{
    // The worker shares ownership of the flag and the temporary folder. It can finish after the
    // dialog is gone, and nothing here waits for it.
    if (m_saveCancel)
        m_saveCancel->store(true);
    // Disconnecting comes before cancelling, so that a signal raised by the cancel no longer
    // reaches a dialog being destroyed.
    m_job->disconnect(this);
    m_job->cancel();
    // The composer is passed in from outside, so it is cancelled only while this dialog's own
    // hand-over is under way.
    if (m_composing && m_composer) {
        m_composer->disconnect(this);
        m_composer->cancel();
    }
}

// Takes ownership. The prompt must not be null, as save() uses it unchecked.
void EmailShareDialog::setSavePrompt(std::unique_ptr<EmailAttachmentSavePrompt> prompt)
{
    m_savePrompt = std::move(prompt);
}

void EmailShareDialog::buildWidgets()
{
    setObjectName(QStringLiteral("emailShareDialog"));
    setWindowTitle(tr("Als E-Mail-Anhang teilen"));
    setWindowModality(Qt::WindowModal);
    resize(560, 340);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);

    auto* intro = new QLabel(m_content.isVideo()
            ? tr("Dein fertiges Video wird mit allen Bearbeitungen als MP4 vorbereitet.")
            : tr("Dein fertiges Bild wird mit allen sichtbaren Bearbeitungen als PNG vorbereitet."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("emailFileName"));
    // The same limit as in the store, so a typed name cannot fail there for its length.
    m_fileName->setMaxLength(kMaxAttachmentFileNameLength);
    m_fileName->setText(proposedShareFileName(m_content.isVideo()));
    form->addRow(tr("Dateiname"), m_fileName);
    alignFormLayout(form);
    layout->addLayout(form);

    m_fileSize = new QLabel(this);
    m_fileSize->setObjectName(QStringLiteral("emailFileSize"));
    m_fileSize->setWordWrap(true);
    layout->addWidget(m_fileSize);

    auto* note = new QLabel(tr("Empfänger und Nachricht ergänzt du im E-Mail-Programm. Gesendet wird erst dort. "
                               "Prüfe vor dem Senden, ob der Anhang übernommen wurde."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);

    m_progress = new QProgressBar(this);
    m_progress->hide();
    layout->addWidget(m_progress);

    m_status = new QLabel(tr("Für Webmail kannst du die Datei speichern und anschließend selbst anhängen."), this);
    m_status->setObjectName(QStringLiteral("emailStatus"));
    // Status texts include file paths and messages from other classes; plain text keeps Qt from
    // reading any of them as markup.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    m_attachmentPath = new QLineEdit(this);
    m_attachmentPath->setObjectName(QStringLiteral("emailAttachmentPath"));
    m_attachmentPath->setReadOnly(true);
    m_attachmentPath->hide();
    layout->addWidget(m_attachmentPath);

    auto* stagedRow = new QHBoxLayout;
    m_drag = new QPushButton(tr("Datei in die E-Mail ziehen"), this);
    m_drag->setObjectName(QStringLiteral("emailDragAttachment"));
    m_drag->setToolTip(tr("Gedrückt halten und in den geöffneten Gmail- oder Webmail-Entwurf ziehen."));
    // The button has no drag support of its own; eventFilter() watches its mouse events and starts
    // the drag.
    m_drag->installEventFilter(this);
    m_drag->hide();
    m_openFolder = new QPushButton(tr("Ordner öffnen"), this);
    m_openFolder->setObjectName(QStringLiteral("emailOpenFolder"));
    m_openFolder->hide();
    stagedRow->addWidget(m_drag);
    stagedRow->addWidget(m_openFolder);
    layout->addLayout(stagedRow);

    auto* otherRow = new QHBoxLayout;
    m_saveFile = new QPushButton(tr("Datei speichern …"), this);
    m_saveFile->setObjectName(QStringLiteral("emailSaveFile"));
    m_openDraft = new QPushButton(tr("E-Mail ohne Anhang öffnen"), this);
    m_openDraft->setObjectName(QStringLiteral("emailOpenDraft"));
    otherRow->addWidget(m_saveFile);
    otherRow->addWidget(m_openDraft);
    layout->addLayout(otherRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_close = new QPushButton(tr("Schließen"), this);
    m_close->setObjectName(QStringLiteral("emailClose"));
    m_compose = new QPushButton(tr("E-Mail mit Anhang öffnen"), this);
    m_compose->setObjectName(QStringLiteral("emailCompose"));
    m_compose->setDefault(true);
    buttons->addWidget(m_close);
    buttons->addWidget(m_compose);
    layout->addLayout(buttons);
}

QString EmailShareDialog::extension() const
{
    return shareFileExtension(m_content.isVideo());
}

// The close button is missing from the list on purpose: it stays enabled and becomes the cancel
// button, with reject() choosing between the two by m_busy.
void EmailShareDialog::setBusy(bool busy)
{
    m_busy = busy;
    for (QWidget* control : {static_cast<QWidget*>(m_fileName), static_cast<QWidget*>(m_compose),
             static_cast<QWidget*>(m_saveFile), static_cast<QWidget*>(m_openDraft), static_cast<QWidget*>(m_drag),
             static_cast<QWidget*>(m_openFolder)})
        control->setEnabled(!busy);
    m_progress->setVisible(busy);
    m_close->setText(busy ? tr("Abbrechen") : tr("Schließen"));
}

void EmailShareDialog::showIndefiniteProgress()
{
    // Minimum and maximum both zero make QProgressBar show activity without a percentage.
    m_progress->setRange(0, 0);
}

void EmailShareDialog::startAction(Action action)
{
    if (m_busy)
        return;
    const QString name = m_fileName->text().trimmed();
    if (!isValidShareFileName(name, extension())) {
        m_status->setText(tr("Bitte einen Dateinamen ohne Pfad mit der Endung %1 eingeben.").arg(extension()));
        return;
    }
    // The trimmed name is written back because compose() and save() read it from the field again.
    m_fileName->setText(name);
    // Remembered across the export, after which handleExported() and handleAttachmentStaged()
    // branch on it.
    m_action = action;

    // The export has a fixed name of its own, so a changed file name needs no second export; the
    // new name is applied when the file is staged or saved.
    if (!m_exportPath.isEmpty()) {
        if (action == Action::SaveFile)
            save();
        else
            compose();
        return;
    }
    // Shared ownership lets workers keep the folder while they read from it; QTemporaryDir deletes
    // it with the last owner.
    m_tempDir = std::make_shared<QTemporaryDir>();
    if (!m_tempDir->isValid()) {
        m_tempDir.reset();
        m_status->setText(tr("Die Datei zum Teilen konnte nicht vorbereitet werden."));
        return;
    }
    setBusy(true);
    showIndefiniteProgress();
    m_status->setText(tr("Die fertige Aufnahme wird vorbereitet …"));
    // When the job refuses to start, the busy state has to be undone here.
    if (!m_job->start(m_content, m_tempDir->filePath(QStringLiteral("attachment") + extension()), m_tempDir)) {
        setBusy(false);
        m_status->setText(tr("Die Datei zum Teilen konnte nicht vorbereitet werden."));
    }
}

void EmailShareDialog::handleExported(const QString& path)
{
    m_exportPath = path;
    m_fileSize->setText(fileSizeText(QFileInfo(path).size()));
    // Cleared before going on, so the dialog is usable again if the user cancels the save prompt.
    // compose() and save() set it anew when their work starts.
    setBusy(false);
    if (m_action == Action::SaveFile)
        save();
    else
        compose();
}

QString EmailShareDialog::fileSizeText(qint64 bytes)
{
    // Uses binary units: 26214400 bytes appear as 25.00 MiB in an English locale.
    QString text = tr("Dateigröße: %1").arg(QLocale().formattedDataSize(bytes, 2, QLocale::DataSizeIecFormat));
    if (bytes >= kCloudLinkAdviceBytes)
        text += tr(" – Für große Dateien empfehlen wir einen Cloud-Link. Das Anhanglimit hängt vom "
                   "E-Mail-Anbieter ab.");
    return text;
}

void EmailShareDialog::compose()
{
    setBusy(true);
    showIndefiniteProgress();
    m_status->setText(tr("Datei zum Anhängen wird vorbereitet …"));
    // Identifies this run. If staging runs as request 3 and the user cancels, reject() raises the
    // counter to 4 and the result for 3 is ignored.
    const quint64 request = ++m_requestCounter;
    auto* watcher = new QFutureWatcher<StagedAttachment>(this);
    // Connected before setFuture(), so even a very quick worker's finish is noticed.
    connect(watcher, &QFutureWatcher<StagedAttachment>::finished, this, [this, watcher, request] {
        // Deleted later because this code runs inside the watcher's own signal.
        watcher->deleteLater();
        const StagedAttachment result = watcher->result();
        handleAttachmentStaged(request, result.first, result.second);
    });
    // The worker gets copies and never touches the dialog. The folder capture is not used in the
    // body; it keeps the temporary folder with the export alive until the worker is done.
    watcher->setFuture(QtConcurrent::run(
        [exportPath = m_exportPath, name = m_fileName->text(), previous = m_stagedPath, folder = m_tempDir] {
            return prepareEmailAttachment(exportPath, name, previous);
        }));
}

void EmailShareDialog::handleAttachmentStaged(quint64 request, const QString& path, const QString& error)
{
    if (request != m_requestCounter)
        return;
    // A failure stores the empty path too, which turns off dragging and opening the folder until a
    // later staging succeeds.
    m_stagedPath = path;
    if (path.isEmpty()) {
        setBusy(false);
        m_status->setText(error);
        return;
    }
    m_attachmentPath->setText(QDir::toNativeSeparators(path));
    m_attachmentPath->show();
    m_drag->setProperty("attachmentUrl", QUrl::fromLocalFile(path));
    m_drag->show();
    m_openFolder->show();

    const QString subject = tr("Aufnahme aus Orvanthelix");
    if (m_action == Action::OpenDraft) {
        setBusy(false);
        // A mailto link carries no attachment here, so the texts ask the user to add the staged
        // file by hand.
        m_status->setText(QDesktopServices::openUrl(mailtoUrl(subject, QString()))
                ? tr("E-Mail-Entwurf angefordert. Ziehe die vorbereitete Datei in die Nachricht oder füge sie über "
                     "die Büroklammer hinzu. Der Anhang wird nicht automatisch übernommen.")
                : tr("Öffne dein Webmail und ziehe die vorbereitete Datei in den Entwurf oder füge sie über die "
                     "Büroklammer hinzu."));
        return;
    }
    if (!m_composer) {
        setBusy(false);
        m_status->setText(tr("Anhänge können hier nicht direkt übergeben werden. Ziehe die vorbereitete Datei in "
                             "den Entwurf oder speichere sie zum manuellen Anhängen."));
        return;
    }
    // Asked again at this point, since the capabilities can change after the buttons were
    // labelled.
    if (m_composer->isWebmailHandler()) {
        setBusy(false);
        m_status->setText(tr("Datei vorbereitet. Öffne den Webmail-Entwurf und ziehe die Datei hinein oder füge sie "
                             "über die Büroklammer hinzu. Der Anhang wird nicht automatisch übernommen."));
        return;
    }
    // Set before the call, because handleComposeResult() drops results while it is false and one
    // could arrive during compose(). A refused call takes it back.
    m_composing = true;
    if (!m_composer->compose(m_stagedPath, subject, QString())) {
        m_composing = false;
        setBusy(false);
        m_status->setText(tr("Es läuft bereits eine E-Mail-Übergabe. Bitte später erneut versuchen."));
    }
}

void EmailShareDialog::handleComposeResult(const EmailComposeResult& result)
{
    // Drops results that arrive after reject() gave up the hand-over, or that belong to no
    // hand-over of this dialog.
    if (!m_composing)
        return;
    m_composing = false;
    setBusy(false);
    // Status 0 means the draft was requested, 1 that it was cancelled. Other values are failures,
    // shown with the composer's message or, when that is empty, with advice to attach by hand.
    if (result.status == 0)
        m_status->setText(tr("E-Mail-Entwurf angefordert. Bitte den Anhang im E-Mail-Programm prüfen. Die lokale "
                             "Anhangkopie bleibt nach dem Schließen erhalten und wird frühestens nach sieben Tagen "
                             "bei weiterer Nutzung bereinigt."));
    else if (result.status == 1)
        m_status->setText(tr("E-Mail-Übergabe abgebrochen."));
    else
        m_status->setText(result.message.isEmpty()
                ? tr("Bitte die Datei speichern und im E-Mail-Programm oder Webmail selbst anhängen.")
                : result.message);
}

void EmailShareDialog::save()
{
    const QString proposed = QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                                 .filePath(m_fileName->text());
    const QString target = m_savePrompt->chooseTarget(this, tr("Anhang speichern"), proposed,
        m_content.isVideo() ? tr("MP4-Video (*.mp4)") : tr("PNG-Bild (*.png)"));
    // An empty target means the user cancelled. Nothing has been marked busy yet, so the dialog
    // simply stays as it was.
    if (target.isEmpty())
        return;
    setBusy(true);
    showIndefiniteProgress();
    m_status->setText(tr("Die fertige Aufnahme wird vorbereitet …"));
    // Each save gets a new flag. A cancelled worker may still be running and must go on seeing its
    // own flag as true.
    m_saveCancel = std::make_shared<std::atomic<bool>>(false);
    const quint64 request = ++m_requestCounter;
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, request, target] {
        watcher->deleteLater();
        handleSaved(request, target, watcher->result());
    });
    // Holds the flag and the temporary folder by shared pointer, so both outlast the dialog if it
    // closes during the copy.
    watcher->setFuture(
        QtConcurrent::run([source = m_exportPath, target, cancel = m_saveCancel, folder = m_tempDir] {
            return copyExportedFile(source, target, *cancel);
        }));
}

void EmailShareDialog::handleSaved(quint64 request, const QString& target, const QString& error)
{
    // A cancelled save has already had its status set by reject(), so its late result must not
    // replace it.
    if (request != m_requestCounter)
        return;
    m_saveCancel.reset();
    setBusy(false);
    // An empty error text means the copy succeeded.
    m_status->setText(error.isEmpty()
            ? tr("Datei gespeichert: %1\nBitte im E-Mail-Programm oder Webmail als Anhang hinzufügen.")
                  .arg(QDir::toNativeSeparators(target))
            : error);
}

// Also reached through Escape and the window's close button, which QDialog sends here. While busy
// it takes back the running operation and leaves the dialog open; a second call then closes it.
void EmailShareDialog::reject()
{
    if (!m_busy) {
        QDialog::reject();
        return;
    }
    // The busy state is not cleared here; the job's cancelled signal does that.
    if (m_job->isRunning()) {
        m_job->cancel();
        return;
    }
    if (m_composing) {
        if (m_composer)
            m_composer->cancel();
        m_composing = false;
        setBusy(false);
        m_status->setText(tr("E-Mail-Übergabe abgebrochen."));
        return;
    }
    // What remains is a worker that stages or saves. A save can be stopped through its flag;
    // staging has none, so it runs to its end.
    if (m_saveCancel)
        m_saveCancel->store(true);
    // Makes the worker's result out of date, so its handler returns without touching the dialog.
    ++m_requestCounter;
    setBusy(false);
    m_status->setText(tr("E-Mail-Übergabe abgebrochen."));
}

bool EmailShareDialog::eventFilter(QObject* object, QEvent* event)
{
    // Without a staged file, or during an operation, the button's events pass through untouched.
    if (object != m_drag || m_busy || m_stagedPath.isEmpty())
        return QDialog::eventFilter(object, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // Only recorded: the press still goes on to the button, which handles it as usual.
        if (press->button() == Qt::LeftButton)
            m_pressPosition = press->position().toPoint();
    } else if (event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        // A small movement still counts as a click. With a drag distance of 10, moving from (20,
        // 10) to (26, 14) adds up to 6 + 4 = 10 and starts the drag.
        if ((move->buttons() & Qt::LeftButton)
            && (move->position().toPoint() - m_pressPosition).manhattanLength()
                >= QApplication::startDragDistance()) {
            // exec() runs an event loop in which the drag object can be deleted, so a guarded
            // pointer tells whether it still exists afterwards.
            QPointer<QDrag> drag = new QDrag(this);
            auto* mime = new QMimeData;
            mime->setUrls({QUrl::fromLocalFile(m_stagedPath)});
            drag->setMimeData(mime);
            // The drag takes over the mouse release, so without this the button would stay drawn
            // as pressed.
            m_drag->setDown(false);
            // Offers copying only, so the drop target is not invited to move the file out of the
            // store.
            drag->exec(Qt::CopyAction);
            if (drag)
                drag->deleteLater();
            return true;
        }
    }
    return QDialog::eventFilter(object, event);
}

void EmailShareDialog::openFolder()
{
    // Opens the entry folder that holds the staged copy, not the store above it.
    if (!m_stagedPath.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_stagedPath).absolutePath()));
}

void EmailShareDialog::updateWebmailMode()
{
    if (!m_composer || !m_composer->isWebmailHandler())
        return;
    m_compose->setText(tr("Datei für Webmail vorbereiten"));
    m_openDraft->setText(tr("Webmail-Entwurf öffnen"));
    // A running operation keeps its own status text; only the button labels change then.
    if (!m_busy)
        m_status->setText(tr("Gmail und anderes Webmail übernehmen Anhänge nicht automatisch. Bereite die Datei "
                             "vor und ziehe sie anschließend in den Entwurf oder wähle sie über die Büroklammer aus."));
}

} // namespace orvanthelix
