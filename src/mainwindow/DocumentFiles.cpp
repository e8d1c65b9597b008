// Opening, replacing and the recent files: the guard every replacement of the
// document passes, the open dialogs, the background load, plain images as new
// documents, the test card and the recent-files menu.

#include "mainwindow/DocumentFiles.h"

#include "app/SettingsKeys.h"
#include "archive/CaptureArchive.h"
#include "document/Document.h"
#include "mainwindow/ArchiveLink.h"
#include "mainwindow/DocumentSession.h"
#include "mainwindow/PoolTask.h"

#include <QAction>
#include <QFileInfo>
#include <QFont>
#include <QMenu>
#include <QPainter>
#include <QSettings>

namespace orvanthelix {
namespace {

constexpr int kRecentFileLimit = 10;

// Draws a card with known colours, umlauts and sizes. The swatches are 220 wide and start 250
// apart, so the last ends at 540 + 220 = 760 and leaves the same margin of 40 as on the left.
QImage drawTestCard()
{
    QImage card(800, 500, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the whole card is filled before anything is
    // painted on it.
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
        DocumentFiles::tr("Orvanthelix · Aufnahme-Test"));

    const QList<std::pair<int, const char*>> swatches = {{40, "#167d8d"}, {290, "#e1a126"}, {540, "#bc4d68"}};
    for (const auto& [x, colour] : swatches)
        painter.fillRect(QRect(x, 155, 220, 180), QColor(QLatin1StringView(colour)));

    painter.setFont(QFont(QStringLiteral("Sans Serif"), 18));
    painter.setPen(QColor(QStringLiteral("#20334f")));
    painter.drawText(QRect(40, 375, 720, 85), Qt::AlignLeft | Qt::AlignVCenter,
        DocumentFiles::tr("800 × 500 Pixel · ÄÖÜ äöü ß") + QLatin1Char('\n')
            + DocumentFiles::tr("Eigenes Testbild für die Systemauswahl"));
    return card;
}

} // namespace

DocumentFiles::DocumentFiles(Host& host, Document& document, DocumentSession& session, ArchiveLink& archiveLink,
    QMenu& recentFilesMenu, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_document(document)
    , m_session(session)
    , m_archiveLink(archiveLink)
    , m_recentFilesMenu(recentFilesMenu)
{
}

// Passes three gates in order: pending edits are committed, the archive is waited for, unsaved
// changes are offered for saving. Committing comes first so that the two later checks judge a
// settled document. Without unsaved changes the action runs at once, inside this call.
void DocumentFiles::confirmReplace(std::function<void()> action, bool archiveFirst, std::function<void()> cancelled)
{
    // Refers to the parameter itself, so it is only for use within this call; what may run later
    // keeps its own copy of cancelled.
    const auto cancel = [&cancelled] {
        if (cancelled)
            cancelled();
    };
    if (!m_host.commitPendingEdits())
        return cancel();

    // Edits of an archived image, or the entry about to be read, are written
    // before anything replaces them.
    CaptureArchive* archive = m_archiveLink.archive();
    // Waits only for a busy archive, and then only if the file to be read is an entry or the open
    // entry has unsaved changes. A clean document replaced by a plain file does not wait.
    if (archive && archive->isBusy() && (archiveFirst || (!m_archiveLink.entryId().isEmpty() && m_session.hasUnsavedChanges()))) {
        // Starts the whole check again once the archive is idle, now with archiveFirst false, so
        // it waits again only if the open entry still has unsaved changes while the archive is
        // busy.
        m_pendingReplace = [this, action = std::move(action), cancelled = std::move(cancelled)] {
            confirmReplace(action, false, cancelled);
        };
        // This flag and the busy state stay set after the return; continueReplaceAfterArchiveIdle
        // clears both.
        m_documentPromptActive = true;
        m_host.setBusy(true);
        m_host.showStatus(tr("Die bisherigen Bearbeitungen werden im Archiv gespeichert …"), 0);
        return;
    }

    if (!m_session.hasUnsavedChanges())
        return action();
    // The old value is put back at the end instead of false, so a confirmation inside another one
    // does not end the outer one's state.
    const bool promptWasActive = std::exchange(m_documentPromptActive, true);
    const auto answer = m_host.ask(tr("Änderungen speichern?"),
        tr("Das aktuelle Bild enthält ungesicherte Änderungen. Möchtest du es als bearbeitbares Projekt speichern?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Discard) {
        action();
    } else if (answer == QMessageBox::Save) {
        // A save that fails or whose dialog is cancelled cancels the replace.
        const bool wasSavingFromPrompt = std::exchange(m_savingFromPrompt, true);
        // The callback owns copies of both functions and stays valid if the save ends after this
        // call. The saving flag covers only the call itself and is put back as soon as it returns.
        saveEditableProject([action, cancelled](bool saved) {
            if (saved)
                action();
            else if (cancelled)
                cancelled();
        });
        m_savingFromPrompt = wasSavingFromPrompt;
    } else {
        cancel();
    }
    m_documentPromptActive = promptWasActive;
}

bool DocumentFiles::continueReplaceAfterArchiveIdle()
{
    if (!m_pendingReplace)
        return false;
    // The slot is emptied before the call because the replace may store a new waiting one in it;
    // clearing it afterwards would lose that. For the same reason the busy state is released
    // first: a load sets it again.
    const std::function<void()> replace = std::exchange(m_pendingReplace, {});
    m_documentPromptActive = false;
    m_host.setBusy(false);
    replace();
    return true;
}

// Cancelling leaves the stored folder alone; picking "/pics/a.png" stores "/pics".
QString DocumentFiles::chooseFileToRead(const QString& title, QLatin1StringView directoryKey, const QString& filter)
{
    const QString path = m_host.openFileName(title, QSettings().value(directoryKey).toString(), filter);
    if (!path.isEmpty())
        QSettings().setValue(directoryKey, QFileInfo(path).absolutePath());
    return path;
}

void DocumentFiles::chooseOpenFile()
{
    // Keeps the dialog from opening while busy. loadImage tests again, since work may have begun
    // while the dialog was open.
    if (m_host.isBusy())
        return;
    const QString path = chooseFileToRead(tr("Bild, Video oder Projekt öffnen"), settingKeys::openDirectory,
        tr("Bilder, Videos und Projekte (*.orvanthelix *.pellumbra *.png *.jpg *.jpeg *.mp4 *.mkv *.webm *.mov "
           "*.avi *.m4v);;Alle Dateien (*)"));
    if (!path.isEmpty())
        loadImage(path, false);
}

void DocumentFiles::chooseOpenProject()
{
    if (m_host.isBusy())
        return;
    const QString path = chooseFileToRead(
        tr("Projekt öffnen"), settingKeys::projectDirectory, tr("Orvanthelix-Projekte (*.orvanthelix *.pellumbra)"));
    if (!path.isEmpty())
        loadImage(path, false);
}

// Sorts out videos before the guard, so opening one never prompts about the image document. For
// the rest, the guard runs first, the file is read on the pool, and finishLoad takes over.
void DocumentFiles::loadImage(const QString& path, bool fromRecovery)
{
    if (m_host.isBusy())
        return;
    // A video goes to the video editor, which guards its own edits. A
    // recovery copy is always a project.
    if (!fromRecovery && isVideoFileName(path))
        return m_host.openVideo(path);
    // An entry of the archive is read once the archive has written it.
    CaptureArchive* archive = m_archiveLink.archive();
    const bool archiveFirst = archive && !archive->idForPath(path).isEmpty();
    confirmReplace(
        [this, path, fromRecovery] {
            // Set only once the replacement is confirmed, so declining it leaves the window
            // usable.
            m_host.setBusy(true);
            m_host.showStatus(tr("Datei wird geladen …"), 0);
            // The worker captures only the path, not this, which keeps window state off the pool
            // thread.
            runOnPool<LoadResult>(this, [path] { return readDocumentFile(path); },
                [this, path, fromRecovery](LoadResult result) { finishLoad(path, fromRecovery, std::move(result)); });
        },
        archiveFirst, {});
}

// Nothing of the old document is touched until reading has succeeded. Then the new state goes in
// first, and project path, modified flag and recovery session follow it, so they describe the new
// document.
void DocumentFiles::finishLoad(const QString& path, bool fromRecovery, LoadResult result)
{
    m_host.setBusy(false);
    if (!result.document) {
        m_host.showStatus(result.error, 0);
        m_host.writeEventLine({{QStringLiteral("event"), QStringLiteral("import-failed")}});
        return;
    }
    // Set aside, so the new state is never handed to the old entry.
    const QString previousEntry = m_archiveLink.takeEntry();
    if (!m_document.setState(std::move(*result.document))) {
        // A refused state leaves the old document in place, so it gets its archive entry back.
        m_archiveLink.restoreEntry(previousEntry);
        return;
    }
    m_archiveLink.adoptOpenedFile(path, fromRecovery);
    m_host.showImagePage();
    // A ".pellumbra" project, an image and a recovery copy are saved anew.
    const bool ownProject = !fromRecovery && path.endsWith(QLatin1StringView(".orvanthelix"), Qt::CaseInsensitive);
    m_session.setProjectPath(ownProject ? path : QString());
    // A recovery copy was never saved by the user and starts as modified; any other opened file
    // starts unmodified.
    m_session.setModified(fromRecovery);
    m_session.resetRecoverySession(QString());
    // A recovery copy is remembered by its path but enters neither the recent files nor the
    // automatic archive.
    if (fromRecovery) {
        m_session.setOpenedRecoveryPath(path);
    } else {
        addRecentFile(path);
        m_archiveLink.archiveImageIfAutomatic();
    }

    m_host.reapplyZoom();
    m_host.refreshActions();
    m_host.showStatus(tr("Datei geöffnet."), 0);
    const QSize size = m_document.state().baseImage.size();
    m_host.writeEventLine({{QStringLiteral("event"), QStringLiteral("import-success")},
        {QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}});
}

// Does not ask about unsaved changes, so callers must have passed confirmReplace. A null image is
// refused before the archive entry is taken, and a refused image gives the entry back. The empty
// project path makes the next save ask for a file.
bool DocumentFiles::setEditorImage(QImage image, bool modified)
{
    if (image.isNull())
        return false;
    const QString previousEntry = m_archiveLink.takeEntry();
    if (!m_document.setImage(std::move(image))) {
        m_archiveLink.restoreEntry(previousEntry);
        return false;
    }
    m_session.setProjectPath(QString());
    m_archiveLink.adoptNewImage();
    m_host.showImagePage();
    m_session.setModified(modified);
    m_session.resetRecoverySession(QString());
    m_host.reapplyZoom();
    m_host.refreshActions();
    return true;
}

void DocumentFiles::showTestCard()
{
    if (m_host.isBusy())
        return;
    confirmReplace(
        [this] {
            // Not marked as modified, so the card can be replaced without a save prompt.
            setEditorImage(drawTestCard(), false);
            m_host.showStatus(tr("Eigenes Testbild – enthält keine persönlichen Inhalte."), 0);
        },
        false, {});
}

void DocumentFiles::addRecentFile(const QString& path)
{
    QSettings settings;
    QStringList recent = settings.value(settingKeys::recentFiles).toStringList();
    // Removing before prepending moves a known path to the front: adding b to a, b, c gives b, a,
    // c.
    recent.removeAll(path);
    recent.prepend(path);
    // A loop, so a stored list that is longer than the limit by more than one is cut down too.
    while (recent.size() > kRecentFileLimit)
        recent.removeLast();
    settings.setValue(settingKeys::recentFiles, recent);
    rebuildRecentFilesMenu();
}

void DocumentFiles::forgetRecentFile(const QString& path)
{
    QSettings settings;
    QStringList recent = settings.value(settingKeys::recentFiles).toStringList();
    // An unknown path causes neither a write nor a rebuild.
    if (recent.removeAll(path) == 0)
        return;
    settings.setValue(settingKeys::recentFiles, recent);
    rebuildRecentFilesMenu();
}

// Reads the list through a QSettings of its own; Qt shares values between instances in one process
// at once, so a value just set by the callers is already seen.
void DocumentFiles::rebuildRecentFilesMenu()
{
    // Also deletes the actions the menu owns, and their connections with them.
    m_recentFilesMenu.clear();
    const QStringList recent = QSettings().value(settingKeys::recentFiles).toStringList();
    for (const QString& path : recent) {
        // The path as it is: an ampersand in it is no mnemonic.
        QAction* entry = m_recentFilesMenu.addAction(QString(path).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // Captures the path itself, not the label: "R&D.png" is labelled "R&&D.png" but must be
        // opened under its real name.
        connect(entry, &QAction::triggered, this, [this, path] { loadImage(path, false); });
    }
    m_recentFilesMenu.menuAction()->setEnabled(!recent.isEmpty());
}

} // namespace orvanthelix
