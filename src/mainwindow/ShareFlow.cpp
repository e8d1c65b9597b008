/*
 * Takes a share request from the window to an open dialog and tidies up when that dialog goes.
 * share() checks the window's state, has takeContent() gather the image or video edit and
 * createDialog() build the dialog, then keeps it in m_dialog, which blocks a second one. A
 * delivered link runs through keepLink(). A dialog that goes by itself clears the guard and
 * refreshes the window's actions, whereas closeDialog() cuts that connection first, so no refresh
 * follows.
 */
#include "mainwindow/ShareFlow.h"

#include "document/Document.h"
#include "mainwindow/AutomaticClipboard.h"
#include "services/CredentialStore.h"
#include "services/EmailComposer.h"
#include "share/CloudShareDialog.h"
#include "share/EmailShareDialog.h"
#include "share/GmailShareDialog.h"
#include "share/ShareContent.h"
#include "video/editor/VideoEditor.h"

#include <QWidget>

namespace orvanthelix {

ShareFlow::ShareFlow(
    Host& host, QWidget& window, const Document& document, AutomaticClipboard& clipboard, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_window(window)
    , m_document(document)
    , m_clipboard(clipboard)
{
}

ShareFlow::~ShareFlow()
{
    closeDialog();
}

void ShareFlow::setCredentialStore(CredentialStore* store)
{
    m_store = store;
}

void ShareFlow::setEmailComposer(EmailComposer* composer)
{
    m_composer = composer;
}

void ShareFlow::share(ShareMethod method)
{
    // The commit stands last because it changes state: a request refused for another reason leaves
    // the pending edits alone.
    if (m_host.isBusy() || m_host.isArchiveViewActive() || m_dialog || !m_host.commitPendingEdits())
        return;
    ShareContent content;
    if (!takeContent(content))
        return;
    QDialog* dialog = createDialog(method, content);
    m_dialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A widget says destroyed before its QObject part ends, so the guard
    // still holds it here.
    connect(dialog, &QObject::destroyed, this, [this] {
        // The guard is emptied first, so that isDialogOpen() is already false while the host
        // refreshes its actions.
        m_dialog.clear();
        m_host.refreshActions();
    });
    // The quick-share card shows itself (or turns into the full dialog).
    if (method != ShareMethod::CloudLink)
        dialog->open();
    m_host.refreshActions();
}

bool ShareFlow::takeContent(ShareContent& content)
{
    if (!m_host.isVideoMode()) {
        content.document = m_document.state();
        // An empty document has a null base image, and then no dialog is built.
        return !content.document.baseImage.isNull();
    }
    VideoEditor* editor = m_host.activeVideoEditor();
    if (!editor || editor->isEditingBusy())
        return false;
    // The dialog shares the edit as it stands now, not a moving picture.
    editor->pause();
    // Pending edits go in before the source and timeline are read below, or the shared video would
    // lack them.
    editor->commitPendingEdits();
    const VideoExportSource source = editor->exportSource();
    if (source.sourcePath.isEmpty())
        return false;
    content.videoPath = source.sourcePath;
    content.media = source.info;
    content.segments = source.segments;
    content.mediaTracks = source.tracks;
    const VideoTimeline& timeline = editor->timeline();
    content.overlays = timeline.overlays();
    content.presentation = timeline.presentation();
    content.cursorTrack = timeline.cursorTrack();
    return true;
}

QDialog* ShareFlow::createDialog(ShareMethod method, const ShareContent& content)
{
    switch (method) {
    case ShareMethod::EmailAttachment:
        return new EmailShareDialog(content, &m_window, m_composer);
    case ShareMethod::GmailDraft:
        return new GmailShareDialog(content, m_store, &m_window);
    case ShareMethod::CloudLink:
    case ShareMethod::CloudSettings:
        break;
    }
    // Both cloud methods share one dialog class; the link method starts it as the quick-share
    // card, the settings method as the full dialog.
    const bool quickShare = method == ShareMethod::CloudLink;
    auto* cloud = new CloudShareDialog(content, m_store, &m_window, nullptr, QString(),
        quickShare ? CloudShareDialog::QuickShare : CloudShareDialog::Dialog);
    cloud->setClipboardWriter([this](const QString& text) { m_clipboard.copyText(text); });
    // A card without a stored account turns into the full dialog meanwhile.
    connect(cloud, &CloudShareDialog::linkReady, this,
        [this, cloud] { keepLink(cloud->mode() == CloudShareDialog::QuickShare); });
    connect(cloud, &CloudShareDialog::quickShareFailed, this,
        [this](const QString& message) { m_host.showStatus(message, kQuickShareFailedStatusMs); });
    return cloud;
}

void ShareFlow::keepLink(bool quickShare)
{
    // The link is on the clipboard: a late recognised text must not replace
    // it, nor the automatic copy of the unchanged image.
    m_host.cancelTextRecognition();
    m_clipboard.holdClipboard();
    if (quickShare)
        m_host.showStatus(QString(), 0);
    else
        m_host.showStatus(tr("Freigabelink in die Zwischenablage kopiert."), kLinkCopiedStatusMs);
}

void ShareFlow::closeDialog()
{
    if (!m_dialog)
        return;
    QDialog* dialog = m_dialog;
    // A raw pointer keeps the dialog for the delete, since the guard is cleared beforehand. With
    // the connections to the flow and the window cut, the deletion runs no destroyed handler that
    // would call the host.
    m_dialog.clear();
    disconnect(dialog, nullptr, this, nullptr);
    disconnect(dialog, nullptr, &m_window, nullptr);
    delete dialog;
}

} // namespace orvanthelix
