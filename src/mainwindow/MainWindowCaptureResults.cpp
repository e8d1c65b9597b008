// Capture results: what the capture service's answer becomes (a new image
// in the editor, a finished image, colour or size on the clipboard, a text
// recognition of the chosen region, or a clear failure), each with its event
// line, and the editor put back.

#include "mainwindow/MainWindow.h"

#include "app/SettingsKeys.h"
#include "archive/CaptureArchive.h"
#include "capture/CaptureRecords.h"
#include "mainwindow/ArchiveLink.h"
#include "mainwindow/AutomaticClipboard.h"
#include "mainwindow/CaptureErrorBanner.h"
#include "mainwindow/ColorText.h"
#include "mainwindow/DocumentFiles.h"
#include "mainwindow/TextRecognitionFlow.h"

#include <QJsonObject>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QUuid>

namespace orvanthelix {
namespace {

constexpr int kFailureStatusMs = 6000;

QJsonObject eventRecord(const char* name)
{
    return {{QStringLiteral("event"), QLatin1StringView(name)}};
}

} // namespace

// Both finishers clear m_pendingCaptureRequestId, so a repeated answer to the same request is
// dropped here. The check for an empty id is needed because a cleared member would otherwise equal
// an empty requestId.
void MainWindow::handleCaptureCompleted(const QString& requestId, const CaptureOutcome& outcome)
{
    // A late answer to a cancelled or superseded request.
    if (requestId.isEmpty() || requestId != m_pendingCaptureRequestId)
        return;
    if (m_pendingCaptureMode == int(CaptureMode::Measure) || m_pendingCaptureMode == int(CaptureMode::TextRecognition))
        finishSelectionTool(outcome);
    else
        finishScreenCapture(outcome);
}

// The window is put back and the capture interface ended before the result is used, so messages
// and the replacement question come after that. A ColorPick that completes with an invalid colour
// matches neither the colour nor the image branch, even if it brings an image, and is reported as
// failed.
void MainWindow::finishScreenCapture(const CaptureOutcome& outcome)
{
    m_pendingCaptureRequestId.clear();
    const int mode = m_pendingCaptureMode;
    const bool completed = outcome.status == int(OutcomeStatus::Completed);
    const bool clipboardOnly =
        outcome.destination == int(CaptureDestination::Clipboard) && completed && !outcome.image.isNull();
    const bool colourPicked = mode == int(CaptureMode::ColorPick) && completed && outcome.color.isValid();

    // The order matters: a requested quit shows the editor whatever the result was. Parking needs
    // a saved window state; without one an image meant for the clipboard falls through to the
    // plain Show.
    if (m_quitRequested)
        restoreAfterCapture(CaptureRestore::Show);
    else if (clipboardOnly && m_savedWindowStateValid)
        restoreAfterCapture(CaptureRestore::Park);
    else if (colourPicked || outcome.status == int(OutcomeStatus::Cancelled))
        restoreAfterCapture(CaptureRestore::ShowIfShownBefore);
    else
        restoreAfterCapture(CaptureRestore::Show);
    endCaptureInterface();

    if (colourPicked) {
        m_clipboard->holdClipboard();
        const QString text = colorText(outcome.color, readSetting(QSettings(), settingKeys::colorFormat).toString());
        m_clipboard->copyText(text);
        showQuickStatus(tr("Farbe %1 in die Zwischenablage kopiert.").arg(text));
        writeEventLine(eventRecord("color-picked"));
        return;
    }
    if (completed && mode != int(CaptureMode::ColorPick) && !outcome.image.isNull()) {
        // Written before the user is asked about the current document, so this event says that the
        // capture worked, not that the editor took the image.
        writeEventLine({{QStringLiteral("event"), QStringLiteral("capture-success")},
            {QStringLiteral("width"), outcome.image.width()}, {QStringLiteral("height"), outcome.image.height()}});
        // Filed before the replacement question; the id goes to adoptCapture once the editor has
        // the image, or to noteClipboardOnlyCapture.
        const QString archiveId = m_archiveLink->archiveCapture(outcome.image, outcome.application, outcome.website);
        if (clipboardOnly) {
            // Its archive answer is shown only briefly.
            m_archiveLink->noteClipboardOnlyCapture(archiveId);
            m_clipboard->holdClipboard();
            m_clipboard->copyImage(outcome.image);
            showQuickStatus(tr("Fertiges Bild in die Zwischenablage kopiert."));
            return;
        }
        // Declining the replacement drops the capture; a filed copy stays.
        m_files->confirmReplace(
            [this, outcome, archiveId] {
                // The closure holds its own copy of outcome, because the parameter is only a
                // reference and the answer may come after this method has returned.
                applyCapturedImage(outcome.image, archiveId, outcome.message, outcome.application, outcome.website);
            },
            false, {});
        return;
    }
    if (outcome.status == int(OutcomeStatus::Cancelled)) {
        statusBar()->showMessage(mode == int(CaptureMode::ColorPick)
                ? tr("Farbauswahl abgebrochen.")
                : tr("Aufnahme abgebrochen. Das bisherige Bild bleibt erhalten."));
        writeEventLine(eventRecord("capture-cancelled"));
        return;
    }

    // Failed, or completed without a usable image or colour.
    statusBar()->showMessage(outcome.message, kFailureStatusMs);
    // Also reached by a completed outcome without its image or colour. The message may be empty,
    // hence the substitute texts.
    if (mode == int(CaptureMode::ColorPick)) {
        m_captureError->showFailure(QStringLiteral("capture"), tr("Farbauswahl fehlgeschlagen: %1")
                .arg(outcome.message.isEmpty() ? tr("Keine gültige Farbe empfangen.") : outcome.message));
    } else {
        m_captureError->showFailure(QStringLiteral("capture"), tr("Aufnahme fehlgeschlagen: %1\nDas bisherige Bild bleibt erhalten. Du kannst die Aufnahme "
                            "erneut starten.")
                .arg(outcome.message.isEmpty() ? tr("Kein gültiges Bild empfangen.") : outcome.message));
    }
    writeEventLine({{QStringLiteral("code"), outcome.reason}, {QStringLiteral("event"), QStringLiteral("capture-failed")}});
}

// Ends a measurement or a text recognition. Unlike finishScreenCapture it writes no event line
// itself and reports through the quick status. m_pendingCaptureMode is still read after
// endCaptureInterface, so that call must leave the mode as it is.
void MainWindow::finishSelectionTool(const CaptureOutcome& outcome)
{
    // The clipboard changed while the user chose: the result would replace
    // what is there now.
    const bool stale = m_selectionToolGeneration != m_clipboard->generation();
    m_pendingCaptureRequestId.clear();
    restoreAfterCapture(CaptureRestore::ShowIfShownBefore);
    endCaptureInterface();

    // Stale is tested ahead of the failure, so once the clipboard has changed a failed selection
    // ends without a message too.
    if (outcome.status == int(OutcomeStatus::Cancelled) || stale)
        return;
    if (outcome.status == int(OutcomeStatus::Failed)) {
        showQuickStatus(outcome.message.isEmpty() ? tr("Auswahl fehlgeschlagen.") : outcome.message);
        return;
    }
    const bool completed = outcome.status == int(OutcomeStatus::Completed);
    const QSize measured = outcome.measuredSize;
    // Both sides must be at least 1: 120 by 45 is copied as "120 × 45 px", while 120 by 0 drops to
    // the last message of this method.
    if (completed && m_pendingCaptureMode == int(CaptureMode::Measure) && measured.width() >= 1
        && measured.height() >= 1) {
        const QString text = tr("%1 × %2 px").arg(measured.width()).arg(measured.height());
        m_clipboard->holdClipboard();
        m_clipboard->copyText(text);
        showQuickStatus(tr("Maße %1 in die Zwischenablage kopiert.").arg(text));
        return;
    }
    if (completed && m_pendingCaptureMode == int(CaptureMode::TextRecognition) && !outcome.image.isNull()) {
        DocumentState region;
        region.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        region.baseImage = outcome.image;
        m_textRecognition->recognizeCapturedRegion(std::move(region));
        return;
    }
    showQuickStatus(tr("Die Auswahl konnte nicht ausgewertet werden."));
}

// Leaves the pending id in place, because handleCaptureCompleted still has to match the result
// against it. As with Park, a saved window state is required, and a requested quit rules parking
// out.
void MainWindow::handleClipboardConfirmation(const QString& requestId)
{
    // The editor stays out of the way: the image goes to the clipboard only.
    if (!requestId.isEmpty() && requestId == m_pendingCaptureRequestId && m_savedWindowStateValid && !m_quitRequested)
        parkEditor();
}

void MainWindow::applyCapturedImage(QImage image, const QString& archiveId, const QString& message,
    const QString& application, const QString& website)
{
    // A refused image stops here, so adoptCapture runs only once the editor has taken the capture.
    if (!m_files->setEditorImage(std::move(image), true))
        return;
    m_archiveLink->adoptCapture(archiveId, message, application, website);
    statusBar()->showMessage(message.isEmpty() ? tr("Aufnahme übernommen.")
                                               : tr("Aufnahme übernommen.") + QLatin1Char(' ') + message);
}

} // namespace orvanthelix
