// Capture results: what the capture service's answer becomes (a new image
// in the editor, a screen recording on the video page, a finished image,
// colour or size on the clipboard, a text
// recognition of the chosen region, or a clear failure), each with its event
// line, and the editor put back.

#include "mainwindow/CaptureFlow.h"

#include "app/SettingsKeys.h"
#include "capture/CaptureRecords.h"
#include "mainwindow/ArchiveLink.h"
#include "mainwindow/AutomaticClipboard.h"
#include "mainwindow/CaptureErrorBanner.h"
#include "mainwindow/ColorText.h"
#include "mainwindow/DocumentFiles.h"
#include "mainwindow/StatusDuration.h"
#include "mainwindow/TextRecognitionFlow.h"

#include <QImage>
#include <QSettings>
#include <QUuid>

namespace orvanthelix {
namespace {

// For events that carry nothing but their name; those with sizes or a code build their record in
// place.
QJsonObject eventRecord(const char* name)
{
    return {{QStringLiteral("event"), QLatin1StringView(name)}};
}

} // namespace

void CaptureFlow::handleCaptureCompleted(const QString& requestId, const CaptureOutcome& outcome)
{
    // A late answer to a cancelled or superseded request.
    if (requestId.isEmpty() || requestId != m_pendingRequestId)
        return;
    // Measuring and text recognition use the screen only to choose a region. Their path never
    // calls confirmReplace, so the open document needs no save prompt.
    if (m_pendingMode == int(CaptureMode::Measure) || m_pendingMode == int(CaptureMode::TextRecognition))
        finishSelectionTool(outcome);
    else
        finishScreenCapture(outcome);
}

// Settles the window first and then tries the outcomes in a fixed order: video, colour, image,
// cancelled, and whatever is left counts as a failure. The order matters, since each branch
// returns and the last one relies on the others having ruled themselves out.
void CaptureFlow::finishScreenCapture(const CaptureOutcome& outcome)
{
    // Cleared before anything else, so a second answer with the same id is dropped by the check in
    // handleCaptureCompleted.
    m_pendingRequestId.clear();
    const int mode = m_pendingMode;
    const bool completed = outcome.status == int(OutcomeStatus::Completed);
    // Needs a completed outcome with an image; a failed capture meant for the clipboard therefore
    // brings the editor back with its error instead of parking it.
    const bool clipboardOnly =
        outcome.destination == int(CaptureDestination::Clipboard) && completed && !outcome.image.isNull();
    const bool colourPicked = mode == int(CaptureMode::ColorPick) && completed && outcome.color.isValid();

    // A requested quit outranks the rest: the window is shown even for a clipboard capture.
    // Parking also needs a valid saved window state, otherwise such a capture ends in the last
    // branch and shows the editor.
    if (m_host.isQuitRequested())
        restoreAfterCapture(Restore::Show);
    else if (clipboardOnly && m_savedWindowStateValid)
        restoreAfterCapture(Restore::Park);
    else if (colourPicked || outcome.status == int(OutcomeStatus::Cancelled))
        restoreAfterCapture(Restore::ShowIfShownBefore);
    else
        restoreAfterCapture(Restore::Show);
    endCaptureInterface();

    // Tested before the image, so a completed outcome that has a video path is handled as a
    // recording even if it also carries an image.
    if (completed && !outcome.videoPath.isEmpty()) {
        finishScreenVideo(outcome);
        return;
    }
    if (colourPicked) {
        m_with.clipboard.holdClipboard();
        const QString text = colorText(outcome.color, readSetting(QSettings(), settingKeys::colorFormat).toString());
        m_with.clipboard.copyText(text);
        m_host.showQuickStatus(tr("Farbe %1 in die Zwischenablage kopiert.").arg(text));
        m_host.writeEventLine(eventRecord("color-picked"));
        return;
    }
    // A colour pick is kept out here: one that completed without a valid colour must end as a
    // failed pick below, not put an image into the editor.
    if (completed && mode != int(CaptureMode::ColorPick) && !outcome.image.isNull()) {
        m_host.writeEventLine({{QStringLiteral("event"), QStringLiteral("capture-success")},
            {QStringLiteral("width"), outcome.image.width()}, {QStringLiteral("height"), outcome.image.height()}});
        // Filed before the replacement is confirmed, because the id is needed by both ways on: the
        // clipboard note and the later adoption by the editor.
        const QString archiveId = m_with.archiveLink.archiveCapture(outcome.image, outcome.application, outcome.website);
        if (clipboardOnly) {
            // Its archive answer is shown only briefly.
            m_with.archiveLink.noteClipboardOnlyCapture(archiveId);
            m_with.clipboard.holdClipboard();
            m_with.clipboard.copyImage(outcome.image);
            m_host.showQuickStatus(tr("Fertiges Bild in die Zwischenablage kopiert."));
            return;
        }
        // Declining the replacement drops the capture; a filed copy stays.
        m_with.files.confirmReplace(
            [this, outcome, archiveId] {
                // Works on captured copies, since confirmReplace may hold this action until the
                // archive is idle, when the outcome reference of this call is long gone.
                applyCapturedImage(outcome.image, archiveId, outcome.message, outcome.application, outcome.website);
            },
            false, {});
        return;
    }
    if (outcome.status == int(OutcomeStatus::Cancelled)) {
        m_host.showStatus(mode == int(CaptureMode::ColorPick)
                ? tr("Farbauswahl abgebrochen.")
                : tr("Aufnahme abgebrochen. Das bisherige Bild bleibt erhalten."), 0);
        m_host.writeEventLine(eventRecord("capture-cancelled"));
        return;
    }

    // Failed, or completed without a usable image or colour.
    m_host.showStatus(outcome.message, kPassingStatusMs);
    if (mode == int(CaptureMode::ColorPick)) {
        // An empty message is replaced by a text of its own, so the banner then reads "Farbauswahl
        // fehlgeschlagen: Keine gültige Farbe empfangen." rather than ending at the colon.
        m_with.banner.showFailure(QStringLiteral("capture"), tr("Farbauswahl fehlgeschlagen: %1")
                .arg(outcome.message.isEmpty() ? tr("Keine gültige Farbe empfangen.") : outcome.message));
    } else {
        m_with.banner.showFailure(QStringLiteral("capture"), tr("Aufnahme fehlgeschlagen: %1\nDas bisherige Bild bleibt erhalten. Du kannst die Aufnahme "
                            "erneut starten.")
                .arg(outcome.message.isEmpty() ? tr("Kein gültiges Bild empfangen.") : outcome.message));
    }
    // Written for failed colour picks too; only the reason code is passed on, not the message
    // shown to the user.
    m_host.writeEventLine({{QStringLiteral("code"), outcome.reason}, {QStringLiteral("event"), QStringLiteral("capture-failed")}});
}

// Asks the host to open the recording first; only when that is refused does filesRecordedVideos
// decide which message tells where the video went. The success event is written in all three
// cases, as the recording itself worked.
void CaptureFlow::finishScreenVideo(const CaptureOutcome& outcome)
{
    if (m_host.openRecordedVideo(outcome.videoPath, outcome.application, outcome.website)) {
        m_host.showStatus(tr("Video aufgenommen; der Filmstreifen-Editor wird geöffnet …"), 0);
    } else if (m_host.filesRecordedVideos()) {
        m_host.showStatus(
            tr("Video aufgenommen und zur Archivspeicherung vorgemerkt. Das bisherige Video bleibt geöffnet."), 0);
    } else {
        // The file stays where the recording put it.
        m_host.showStatus(tr("Video aufgenommen: %1. Das bisherige Video bleibt geöffnet.").arg(outcome.videoPath), 0);
    }
    m_host.writeEventLine(eventRecord("video-capture-success"));
}

// Ends a measurement or text recognition. The window is restored before any early return, so a
// stale or cancelled selection still brings the editor back; no event line is written on this
// path.
void CaptureFlow::finishSelectionTool(const CaptureOutcome& outcome)
{
    // The clipboard changed while the user chose: the result would replace
    // what is there now.
    const bool stale = m_selectionToolGeneration != m_with.clipboard.generation();
    m_pendingRequestId.clear();
    restoreAfterCapture(Restore::ShowIfShownBefore);
    endCaptureInterface();

    // Staleness is tested before failure, so once the clipboard has changed, an error message is
    // dropped along with the result.
    if (outcome.status == int(OutcomeStatus::Cancelled) || stale)
        return;
    if (outcome.status == int(OutcomeStatus::Failed)) {
        m_host.showQuickStatus(outcome.message.isEmpty() ? tr("Auswahl fehlgeschlagen.") : outcome.message);
        return;
    }
    const bool completed = outcome.status == int(OutcomeStatus::Completed);
    const QSize measured = outcome.measuredSize;
    // Both sides must be at least one pixel: a selection of 0 × 40 copies nothing and falls
    // through to the closing message, while 320 × 200 puts "320 × 200 px" on the clipboard.
    if (completed && m_pendingMode == int(CaptureMode::Measure) && measured.width() >= 1
        && measured.height() >= 1) {
        const QString text = tr("%1 × %2 px").arg(measured.width()).arg(measured.height());
        m_with.clipboard.holdClipboard();
        m_with.clipboard.copyText(text);
        m_host.showQuickStatus(tr("Maße %1 in die Zwischenablage kopiert.").arg(text));
        return;
    }
    if (completed && m_pendingMode == int(CaptureMode::TextRecognition) && !outcome.image.isNull()) {
        // The region travels as a document of its own with a fresh id, built without reading or
        // changing the one in the editor.
        DocumentState region;
        region.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        region.baseImage = outcome.image;
        m_with.textRecognition.recognizeCapturedRegion(std::move(region));
        return;
    }
    // Reached by a completed selection without a usable size or image, and by a status that is
    // none of the three tested above.
    m_host.showQuickStatus(tr("Die Auswahl konnte nicht ausgewertet werden."));
}

// Only compares the pending id and leaves it set, so the outcome that follows still matches in
// handleCaptureCompleted. The conditions on the saved window state and on quitting mirror those
// for parking in finishScreenCapture.
void CaptureFlow::handleClipboardConfirmation(const QString& requestId)
{
    // The editor stays out of the way: the image goes to the clipboard only.
    if (!requestId.isEmpty() && requestId == m_pendingRequestId && m_savedWindowStateValid && !m_host.isQuitRequested())
        parkEditor();
}

// Runs as the confirmed action of finishScreenCapture. The archive id is adopted only after
// setEditorImage succeeded, because that call itself takes away the previous entry and starts a
// new image; adopting earlier would be undone. The capture starts out as modified, so replacing it
// later asks for saving.
void CaptureFlow::applyCapturedImage(QImage image, const QString& archiveId, const QString& message,
    const QString& application, const QString& website)
{
    if (!m_with.files.setEditorImage(std::move(image), true))
        return;
    m_with.archiveLink.adoptCapture(archiveId, message, application, website);
    m_host.showStatus(message.isEmpty() ? tr("Aufnahme übernommen.")
                                               : tr("Aufnahme übernommen.") + QLatin1Char(' ') + message, 0);
}

} // namespace orvanthelix
