#pragma once

#include "share/ShareContent.h"

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orvanthelix {

class EmailAttachmentSavePrompt;
class EmailComposer;
struct EmailComposeResult;
class ShareExportJob;

// "Als E-Mail-Anhang teilen": exports the current image or edited video once
// per dialog, stages the file in the e-mail attachment store under the name
// the user chose and hands the staged copy to the mail program through the
// EmailComposer, or opens an empty mail draft and lets the user drag the copy
// into a webmail draft. Also saves a copy anywhere. It never sends mail.
//
// Staging and saving run on the thread pool with copies of their paths and a
// share of the export folder; their results are matched against a request
// counter that every new task and every cancel moves on, so a late result
// changes nothing. GUI thread only.
class EmailShareDialog : public QDialog {
    Q_OBJECT

public:
    enum class Action { Compose = 0, SaveFile = 1, OpenDraft = 2 };

    static constexpr qint64 kCloudLinkAdviceBytes = 20971520;

    EmailShareDialog(ShareContent content, QWidget* parent, EmailComposer* composer);
    ~EmailShareDialog() override;

    const ShareContent& content() const { return m_content; }

    // Replaces the save-file dialog (tests answer it themselves).
    void setSavePrompt(std::unique_ptr<EmailAttachmentSavePrompt> prompt);

    // "Dateigröße: …", with the cloud-link advice from 20 MiB on.
    static QString fileSizeText(qint64 bytes);

    void reject() override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void buildWidgets();
    void startAction(Action action);
    void compose();
    void save();
    void handleAttachmentStaged(quint64 request, const QString& path, const QString& error);
    void handleComposeResult(const EmailComposeResult& result);
    void handleSaved(quint64 request, const QString& target, const QString& error);
    void handleExported(const QString& path);
    void openFolder();
    void setBusy(bool busy);
    void showIndefiniteProgress();
    void updateWebmailMode();
    QString extension() const;

    ShareContent m_content;
    ShareExportJob* m_job;
    QPointer<EmailComposer> m_composer;
    std::unique_ptr<EmailAttachmentSavePrompt> m_savePrompt;
    std::shared_ptr<QTemporaryDir> m_tempDir;
    QString m_exportPath;
    QString m_stagedPath;
    Action m_action = Action::Compose;
    bool m_busy = false;
    bool m_composing = false;
    quint64 m_requestCounter = 0;
    std::shared_ptr<std::atomic<bool>> m_saveCancel;
    QPoint m_pressPosition;

    QLineEdit* m_fileName = nullptr;
    QLabel* m_fileSize = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QLineEdit* m_attachmentPath = nullptr;
    QPushButton* m_drag = nullptr;
    QPushButton* m_openFolder = nullptr;
    QPushButton* m_saveFile = nullptr;
    QPushButton* m_openDraft = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_compose = nullptr;
};

} // namespace orvanthelix
