#pragma once

#include "share/ShareMethod.h"

#include <QObject>
#include <QPointer>

class QDialog;
class QWidget;

namespace orvanthelix {

class AutomaticClipboard;
class CredentialStore;
class Document;
class EmailComposer;
struct ShareContent;
class VideoEditor;

// The editor window's share menu: opens the one share dialog for a copy of
// the current image, or on the video page for the video's current edit (a
// cloud link as the quick-share card, the cloud share settings, an e-mail
// attachment or a Gmail draft) with the program's
// credential store and e-mail composer. While the dialog lives nothing else
// is shared; a link it delivers stays on the clipboard until the document
// changes. The dialog deletes itself when closed; the flow's end deletes one
// still open, with its connections cut first.
class ShareFlow : public QObject {
    Q_OBJECT

public:
    // What sharing asks of the window.
    class Host {
    public:
        virtual bool isBusy() const = 0;
        virtual bool isVideoMode() const = 0;
        virtual bool isArchiveViewActive() const = 0;
        // The video page's editor in video mode, else null.
        virtual VideoEditor* activeVideoEditor() const = 0;
        virtual bool commitPendingEdits() = 0;
        virtual void cancelTextRecognition() = 0;
        virtual void showStatus(const QString& message, int timeoutMs) = 0;
        virtual void refreshActions() = 0;

    protected:
        ~Host() = default;
    };

    static constexpr int kLinkCopiedStatusMs = 4500;
    static constexpr int kQuickShareFailedStatusMs = 12000;

    ShareFlow(Host& host, QWidget& window, const Document& document, AutomaticClipboard& clipboard, QObject* parent);
    ~ShareFlow() override;

    // Both may be null and may go away at any time.
    void setCredentialStore(CredentialStore* store);
    void setEmailComposer(EmailComposer* composer);

    // Opens the dialog for method, unless the window is busy or shows the
    // archive, a share dialog is open already, the pending edits cannot be
    // committed, or there is nothing to share: no image, or in video mode no
    // video or one the editor is busy with.
    void share(ShareMethod method);
    bool isDialogOpen() const { return !m_dialog.isNull(); }
    QDialog* dialog() const { return m_dialog; }
    // Deletes an open dialog without letting any of its signals through.
    void closeDialog();

private:
    // What the dialog gets; false when there is nothing to share.
    bool takeContent(ShareContent& content);
    QDialog* createDialog(ShareMethod method, const ShareContent& content);
    void keepLink(bool quickShare);

    Host& m_host;
    QWidget& m_window;
    const Document& m_document;
    AutomaticClipboard& m_clipboard;
    QPointer<CredentialStore> m_store;
    QPointer<EmailComposer> m_composer;
    QPointer<QDialog> m_dialog;
};

} // namespace orvanthelix
