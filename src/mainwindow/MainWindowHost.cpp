// The window's documents and its answers to its flows: the public entries
// for files and recovery copies, the file commands' wiring, and the status
// texts, questions, event lines and pending canvas edits the flows ask for.

#include "mainwindow/MainWindow.h"

#include "editor/BackgroundPanel.h"
#include "editor/EditorView.h"
#include "foundation/CompactJson.h"
#include "mainwindow/EditorActions.h"

#include <QAction>
#include <QStatusBar>

namespace orvanthelix {
namespace {

constexpr int kQuickStatusMs = 2400;

} // namespace

void MainWindow::loadImage(const QString& path, bool fromRecovery)
{
    m_files->loadImage(path, fromRecovery);
}

void MainWindow::showTestCard()
{
    m_files->showTestCard();
}

void MainWindow::saveProjectTo(const QString& path, std::function<void(bool)> done)
{
    m_files->saveProjectTo(path, std::move(done));
}

QString MainWindow::recoveryFilePath() const
{
    return m_session->recoveryFilePath();
}

void MainWindow::offerRecoveryCopy()
{
    const QString newest = m_session->newestRecoveryCopy();
    if (newest.isEmpty())
        return;
    m_capture->restoreAfterCapture(CaptureFlow::Restore::Show);
    const auto answer = m_prompts->ask(this, tr("Ungesichertes Projekt gefunden"),
        tr("Eine frühere Sitzung hat eine lokale Wiederherstellungskopie hinterlassen. Möchtest du die neueste "
           "Kopie öffnen?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        loadImage(newest, true);
}

void MainWindow::connectFileActions()
{
    connect(m_actions->openAction, &QAction::triggered, m_files, &DocumentFiles::chooseOpenFile);
    connect(m_actions->openProjectAction, &QAction::triggered, m_files, &DocumentFiles::chooseOpenProject);
    connect(m_actions->saveProjectAction, &QAction::triggered, m_files, [this] { m_files->saveEditableProject({}); });
    connect(m_actions->saveProjectAsAction, &QAction::triggered, m_files, &DocumentFiles::saveProjectAs);
    connect(m_actions->exportMediaAction, &QAction::triggered, m_files, &DocumentFiles::chooseExport);
    connect(m_actions->testCardAction, &QAction::triggered, m_files, &DocumentFiles::showTestCard);
    connect(m_actions->quitAction, &QAction::triggered, this, &MainWindow::requestQuit);
}

void MainWindow::reapplyZoom()
{
    m_editorView->setZoomPreference(m_editorView->currentZoomMode(), m_editorView->currentZoomFactor());
}

void MainWindow::showQuickStatus(const QString& message)
{
    statusBar()->showMessage(message, kQuickStatusMs);
    Q_EMIT quickToolMessage(message);
}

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

void MainWindow::setEventDevice(QIODevice* device)
{
    m_eventDevice = device;
}

void MainWindow::writeEventLine(const QJsonObject& record)
{
    writeJsonLine(m_eventDevice ? *m_eventDevice : standardOutputDevice(), record);
}

QString MainWindow::openFileName(const QString& title, const QString& directory, const QString& filter)
{
    return m_prompts->openFileName(this, title, directory, filter);
}

QString MainWindow::saveFileName(
    const QString& title, const QString& directory, const QString& filter, QString* selectedFilter)
{
    return m_prompts->saveFileName(this, title, directory, filter, selectedFilter);
}

bool MainWindow::isConfirmingReplace() const
{
    return m_files->isConfirmingReplace();
}

QColor MainWindow::chooseColor(const QString& title, const QColor& initial, bool showAlpha)
{
    return m_prompts->chooseColor(this, title, initial, showAlpha);
}

void MainWindow::inform(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    m_prompts->inform(this, icon, title, text);
}

int MainWindow::runDialog(QDialog& dialog)
{
    return m_prompts->runDialog(dialog);
}

void MainWindow::forgetRecentFile(const QString& path)
{
    m_files->forgetRecentFile(path);
}

// Open canvas editors and a background preview still being dragged hold
// working copies; a document action must see them as undo steps first. A
// blocked panel has already dropped its preview: nothing is left to commit,
// and refusing would stop a close that waits for the running work.
bool MainWindow::commitPendingEdits()
{
    return activeCanvas()->commitPendingEdits()
        && (!m_backgroundPanel || m_backgroundPanel->isInteractionBlocked()
            || m_backgroundPanel->commitPendingPreview());
}

} // namespace orvanthelix
