// Opening files: the open dialogs, the background load, the recent-files
// menu, the offer of a recovery copy, the test card, plain images as new
// documents and the event line.

#include "mainwindow/MainWindow.h"

#include "app/SettingsKeys.h"
#include "archive/CaptureArchive.h"
#include "editor/BackgroundPanel.h"
#include "editor/EditorView.h"
#include "foundation/CompactJson.h"
#include "mainwindow/ArchiveLink.h"
#include "mainwindow/DocumentSession.h"
#include "mainwindow/PoolTask.h"

#include <QAction>
#include <QFileInfo>
#include <QFont>
#include <QJsonObject>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QStatusBar>
#include <QUndoStack>

namespace orvanthelix {
namespace {

// addRecentFile cuts the stored list down to this many entries, dropping them from its old end.
constexpr int kRecentFileLimit = 10;
// Milliseconds until the status bar clears a quick message by itself.
constexpr int kQuickStatusMs = 2400;

// Paints the card in memory, so the test picture needs no file on disk. A new QImage holds
// undefined pixels, hence the fill before anything else is drawn.
QImage drawTestCard()
{
    QImage card(800, 500, QImage::Format_RGB32);
    card.fill(QColor(QStringLiteral("#f4f7fb")));
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRect(0, 0, 800, 110), QColor(QStringLiteral("#214f8b")));

    QFont title(QStringLiteral("Sans Serif"), 28);
    title.setWeight(QFont::Bold);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(35, 15, 730, 80), Qt::AlignLeft | Qt::AlignVCenter,
        MainWindow::tr("Orvanthelix · Aufnahme-Test"));

    // Left edge and colour of each swatch. At a width of 220 they cover 40 to 260, 290 to 510 and
    // 540 to 760, which leaves gaps of 30 and a margin of 40 on both sides of the 800-pixel card.
    const QList<std::pair<int, const char*>> swatches = {{40, "#167d8d"}, {290, "#e1a126"}, {540, "#bc4d68"}};
    for (const auto& [x, colour] : swatches)
        painter.fillRect(QRect(x, 155, 220, 180), QColor(QLatin1StringView(colour)));

    painter.setFont(QFont(QStringLiteral("Sans Serif"), 18));
    painter.setPen(QColor(QStringLiteral("#20334f")));
    painter.drawText(QRect(40, 375, 720, 85), Qt::AlignLeft | Qt::AlignVCenter,
        MainWindow::tr("800 × 500 Pixel · ÄÖÜ äöü ß") + QLatin1Char('\n')
            + MainWindow::tr("Eigenes Testbild für die Systemauswahl"));
    return card;
}

} // namespace

// Runs after the actions have been created, because it connects their signals directly.
void MainWindow::connectFileActions()
{
    connect(m_openAction, &QAction::triggered, this, &MainWindow::chooseOpenFile);
    connect(m_openProjectAction, &QAction::triggered, this, &MainWindow::chooseOpenProject);
    // The lambda drops the checked flag that triggered() carries, so it cannot end up as the
    // argument of the save.
    connect(m_saveProjectAction, &QAction::triggered, this, [this] { saveEditableProject({}); });
    connect(m_saveProjectAsAction, &QAction::triggered, this, &MainWindow::saveProjectAs);
    connect(m_exportMediaAction, &QAction::triggered, this, &MainWindow::chooseExport);
    connect(m_testCardAction, &QAction::triggered, this, &MainWindow::showTestCard);
    connect(m_quitAction, &QAction::triggered, this, &MainWindow::requestQuit);
    // Videos open in the video editor, which this window does not hold yet.
    m_unofferedActions.append(m_openVideoAction);
}

// Opens the dialog in the folder stored under directoryKey and stores the folder of the chosen
// file for the next time: choosing /a/b/c.png stores /a/b. Cancelling returns an empty path and
// keeps the stored folder.
QString MainWindow::chooseFileToRead(const QString& title, QLatin1StringView directoryKey, const QString& filter)
{
    const QString path =
        m_prompts->openFileName(this, title, QSettings().value(directoryKey).toString(), filter);
    if (!path.isEmpty())
        QSettings().setValue(directoryKey, QFileInfo(path).absolutePath());
    return path;
}

void MainWindow::chooseOpenFile()
{
    if (m_busy)
        return;
    const QString path = chooseFileToRead(tr("Bild, Video oder Projekt öffnen"), settingKeys::openDirectory,
        tr("Bilder, Videos und Projekte (*.orvanthelix *.pellumbra *.png *.jpg *.jpeg *.mp4 *.mkv *.webm *.mov "
           "*.avi *.m4v);;Alle Dateien (*)"));
    if (!path.isEmpty())
        loadImage(path, false);
}

void MainWindow::chooseOpenProject()
{
    if (m_busy)
        return;
    const QString path = chooseFileToRead(
        tr("Projekt öffnen"), settingKeys::projectDirectory, tr("Orvanthelix-Projekte (*.orvanthelix *.pellumbra)"));
    if (!path.isEmpty())
        loadImage(path, false);
}

// First half of opening a file: it asks about the current document, then has the file read through
// runOnPool. finishLoad does the rest once the result is there. fromRecovery travels along, since
// a recovery copy is adopted differently from a file the user picked.
void MainWindow::loadImage(const QString& path, bool fromRecovery)
{
    // Tested here as well as before the dialogs: a modal dialog runs its own event loop, so other
    // work may have begun meanwhile, and the recent-files entries come here without an earlier
    // test.
    if (m_busy)
        return;
    // A video goes to the video editor, which guards its own edits; this
    // window does not hold one yet. A recovery copy is always a project.
    if (!fromRecovery && isVideoFileName(path))
        return;
    // An entry of the archive is read once the archive has written it.
    const bool archiveFirst = m_archive && !m_archive->idForPath(path).isEmpty();
    // The path is captured by value because the callbacks may run after this call has returned and
    // the caller's string is gone.
    confirmReplace(
        [this, path, fromRecovery] {
            // Set only once the load goes ahead, so a declined question does not leave the window
            // busy. finishLoad clears it again.
            setBusy(true);
            statusBar()->showMessage(tr("Datei wird geladen …"));
            // The reading lambda captures the path alone and not the window; the document is
            // changed later, in finishLoad.
            runOnPool<LoadResult>(this, [path] { return readDocumentFile(path); },
                [this, path, fromRecovery](LoadResult result) { finishLoad(path, fromRecovery, std::move(result)); });
        },
        archiveFirst, {});
}

// Second half of opening a file. Busy is cleared before anything can return early, so a failed
// load leaves the window usable. When reading failed, the document, the project path and the
// archive entry stay untouched.
void MainWindow::finishLoad(const QString& path, bool fromRecovery, LoadResult result)
{
    setBusy(false);
    if (!result.document) {
        statusBar()->showMessage(result.error);
        writeEventLine({{QStringLiteral("event"), QStringLiteral("import-failed")}});
        return;
    }
    // Set aside, so the new state is never handed to the old entry.
    const QString previousEntry = m_archiveLink->takeEntry();
    // If the document refuses the state, the old entry is linked again and the method returns
    // before it changes the project path, the modified mark or the recovery session.
    if (!m_document.setState(std::move(*result.document))) {
        m_archiveLink->restoreEntry(previousEntry);
        return;
    }
    m_archiveLink->adoptOpenedFile(path, fromRecovery);
    // A ".pellumbra" project, an image and a recovery copy are saved anew.
    const bool ownProject = !fromRecovery && path.endsWith(QLatin1StringView(".orvanthelix"), Qt::CaseInsensitive);
    // "Plan.ORVANTHELIX" keeps its path, as the suffix is compared without regard to case;
    // "photo.png" gets an empty one.
    m_session->setProjectPath(ownProject ? path : QString());
    // A recovery copy opens as modified, so it still counts as unsaved work; other files start
    // unmodified.
    m_session->setModified(fromRecovery);
    m_session->resetRecoverySession(QString());
    // A recovery copy enters neither the recent files nor, from here, the archive. Its path is
    // recorded after the reset, so that it belongs to the session just begun.
    if (fromRecovery) {
        m_session->setOpenedRecoveryPath(path);
    } else {
        addRecentFile(path);
        m_archiveLink->archiveImageIfAutomatic();
    }

    reapplyZoom();
    refreshActions();
    statusBar()->showMessage(tr("Datei geöffnet."));
    // The size of the base image itself, without crop or background.
    const QSize size = m_document.state().baseImage.size();
    writeEventLine({{QStringLiteral("event"), QStringLiteral("import-success")},
        {QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}});
}

// Turns a plain image into a new document without a project path. It follows the order of
// finishLoad: take the old entry, replace the content, then adopt the new image. It asks nothing,
// so a caller that might replace unsaved work has to confirm first, as showTestCard does.
bool MainWindow::setEditorImage(QImage image, bool modified)
{
    // Tested before the entry is taken, so there is nothing to put back.
    if (image.isNull())
        return false;
    const QString previousEntry = m_archiveLink->takeEntry();
    if (!m_document.setImage(std::move(image))) {
        m_archiveLink->restoreEntry(previousEntry);
        return false;
    }
    m_session->setProjectPath(QString());
    m_archiveLink->adoptNewImage();
    m_session->setModified(modified);
    m_session->resetRecoverySession(QString());
    reapplyZoom();
    refreshActions();
    return true;
}

QString MainWindow::recoveryFilePath() const
{
    return m_session->recoveryFilePath();
}

// Does nothing when no copy is found. Yes sends the newest copy through loadImage as a recovery;
// No only ends the method, which deletes nothing itself.
void MainWindow::offerRecoveryCopy()
{
    const QString newest = m_session->newestRecoveryCopy();
    if (newest.isEmpty())
        return;
    restoreAfterCapture(CaptureRestore::Show);
    const auto answer = m_prompts->ask(this, tr("Ungesichertes Projekt gefunden"),
        tr("Eine frühere Sitzung hat eine lokale Wiederherstellungskopie hinterlassen. Möchtest du die neueste "
           "Kopie öffnen?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        loadImage(newest, true);
}

// The card is drawn inside the callback, so only when the replacement goes ahead, and it is
// adopted as unmodified.
void MainWindow::showTestCard()
{
    if (m_busy)
        return;
    confirmReplace(
        [this] {
            setEditorImage(drawTestCard(), false);
            statusBar()->showMessage(tr("Eigenes Testbild – enthält keine persönlichen Inhalte."));
        },
        false, {});
}

// Moves the path to the front: with A, B, C stored, opening B gives B, A, C. Removing it first
// keeps it from appearing twice. Paths are compared as plain text, so two spellings of one file
// are two entries.
void MainWindow::addRecentFile(const QString& path)
{
    QSettings settings;
    QStringList recent = settings.value(settingKeys::recentFiles).toStringList();
    recent.removeAll(path);
    recent.prepend(path);
    // A loop, so that a stored list far above the limit is trimmed in one go.
    while (recent.size() > kRecentFileLimit)
        recent.removeLast();
    settings.setValue(settingKeys::recentFiles, recent);
    rebuildRecentFilesMenu();
}

// A path that is not listed leaves both the settings and the menu as they are.
void MainWindow::forgetRecentFile(const QString& path)
{
    QSettings settings;
    QStringList recent = settings.value(settingKeys::recentFiles).toStringList();
    if (recent.removeAll(path) == 0)
        return;
    settings.setValue(settingKeys::recentFiles, recent);
    rebuildRecentFilesMenu();
}

// Builds the menu from the settings alone, so the list has to be stored before this is called.
void MainWindow::rebuildRecentFilesMenu()
{
    m_recentFilesMenu->clear();
    const QStringList recent = QSettings().value(settingKeys::recentFiles).toStringList();
    for (const QString& path : recent) {
        // The path as it is: an ampersand in it is no mnemonic.
        QAction* entry = m_recentFilesMenu->addAction(QString(path).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // Captures the path itself and not the entry's text, in which "a&b.png" has become
        // "a&&b.png".
        connect(entry, &QAction::triggered, this, [this, path] { loadImage(path, false); });
    }
    m_recentFilesMenu->menuAction()->setEnabled(!recent.isEmpty());
}

// Hands the view its own current mode and factor, so the zoom choice carries over to a new
// document.
void MainWindow::reapplyZoom()
{
    m_editorView->setZoomPreference(m_editorView->currentZoomMode(), m_editorView->currentZoomFactor());
}

void MainWindow::showQuickStatus(const QString& message)
{
    statusBar()->showMessage(message, kQuickStatusMs);
    Q_EMIT quickToolMessage(message);
}

// With a timeout of 0 the message stays until another one replaces it.
void MainWindow::showStatus(const QString& message, int timeoutMs)
{
    statusBar()->showMessage(message, timeoutMs);
}

QMessageBox::StandardButton MainWindow::ask(const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return m_prompts->ask(this, title, text, buttons, defaultButton);
}

void MainWindow::cancelTextRecognition()
{
    m_textRecognition->cancelTextRecognition();
}

// A null device sends the event lines back to standard output.
void MainWindow::setEventDevice(QIODevice* device)
{
    m_eventDevice = device;
}

void MainWindow::writeEventLine(const QJsonObject& record)
{
    writeJsonLine(m_eventDevice ? *m_eventDevice : standardOutputDevice(), record);
}

// Open canvas editors and a background preview still being dragged hold
// working copies; a document action must see them as undo steps first. A
// blocked panel has already dropped its preview: nothing is left to commit,
// and refusing would stop a close that waits for the running work.
bool MainWindow::commitPendingEdits()
{
    // The canvas goes first; if it refuses, the panel is not asked. A missing panel counts as
    // committed.
    return activeCanvas()->commitPendingEdits()
        && (!m_backgroundPanel || m_backgroundPanel->isInteractionBlocked()
            || m_backgroundPanel->commitPendingPreview());
}

} // namespace orvanthelix
