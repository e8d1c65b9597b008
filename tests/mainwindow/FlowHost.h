/*
 * Stands in for the window behind eleven flows at once by implementing each flow's Host interface
 * in one object. Where several interfaces declare the same function, a single override answers
 * them all, so flows sharing a host see the same state. Queries return public fields, while most
 * requests only add to a counter or list. A few requests also change the state that later queries
 * report, such as busy and video mode. Scripted answers are used up from the front, so their order
 * must match the order in which the flows ask.
 */
#pragma once

#include "mainwindow/ArchiveLink.h"
#include "mainwindow/ArchiveWorkingCopies.h"
#include "mainwindow/AutomaticClipboard.h"
#include "mainwindow/CaptureFlow.h"
#include "mainwindow/DocumentFiles.h"
#include "mainwindow/DocumentSession.h"
#include "mainwindow/QuitFlow.h"
#include "mainwindow/ShareFlow.h"
#include "mainwindow/TextRecognitionFlow.h"
#include "mainwindow/ToolProperties.h"
#include "mainwindow/VideoSession.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMessageBox>
#include <QStringList>

#include <functional>

namespace orvanthelix::test {

// A window as the flows see it, for testing a flow without the window: the
// state a flow asks for is set by the test, and what a flow asks the window
// to do is recorded. Questions and dialogs are answered from scripts; without
// a scripted answer a question is escaped (Cancel, or No) and a dialog
// cancelled.
class FlowHost final : public AutomaticClipboard::Host,
                       public ArchiveLink::Host,
                       public ArchiveWorkingCopies::Host,
                       public CaptureFlow::Host,
                       public DocumentFiles::Host,
                       public DocumentSession::Host,
                       public QuitFlow::Host,
                       public ShareFlow::Host,
                       public TextRecognitionFlow::Host,
                       public ToolProperties::Host,
                       public VideoSession::Host {
public:
    // Set by the test.
    bool busy = false;
    bool closing = false;
    bool quitRequested = false;
    bool confirmingReplace = false;
    bool imagePageShown = true;
    bool gamingActive = false;
    bool gamingHolds = false;
    bool panelOperational = false;
    bool shareDialogOpen = false;
    bool editingBlocked = false;
    bool archiveViewActive = false;
    bool recordingsFiled = false;
    bool videoMode = false;
    // Not owned. Flows get it from activeVideoEditor() only while videoMode is true.
    VideoEditor* videoEditor = nullptr;
    int videoSection = -1;
    bool backgroundMode = false;
    bool settingsRestored = true;
    int revision = 0;
    // False refuses the commit of pending edits.
    bool commitSucceeds = true;
    QList<QMessageBox::StandardButton> answers;
    // One queue for open and save dialogs alike, so a test that meets both lists the paths in the
    // order the dialogs come.
    QStringList files;
    QList<QColor> colors;

    // Recorded.
    QList<bool> busyCalls;
    int refreshes = 0;
    int textRecognitionCancels = 0;
    int zoomReapplied = 0;
    int imagePageRequests = 0;
    QStringList openedVideos;
    int videoExports = 0;
    int videoEditorCloses = 0;
    // Set by the test, not recorded: true makes closeVideoEditor() answer false.
    bool videoEditorRefuses = false;
    int videoEditorShownAgain = 0;
    QList<bool> videoModeCalls;
    QStringList clearedStatuses;
    QStringList recentFiles;
    int windowStateSaves = 0;
    int sidePanelUpdates = 0;
    QStringList statuses;
    QList<int> statusTimeouts; // one per status, in order
    QStringList quickStatuses;
    QStringList questions;
    QList<QJsonObject> eventLines;
    QStringList forgottenRecentFiles;
    // The video page the capture flow sees, and what it handed over.
    VideoEditor* shownEditor = nullptr;
    // Also set by the test: the answer openRecordedVideo() gives. The handover is recorded
    // whichever it is.
    bool recordedVideoTaken = true;
    QList<QStringList> recordedVideos; // path, application, website

    bool isBusy() const override { return busy; }
    void setBusy(bool on) override
    {
        // The flag follows the call so that isBusy() agrees with it afterwards, while the list
        // keeps repeats: on, on, off leaves busy false and three entries.
        busy = on;
        busyCalls.append(on);
    }
    bool isClosing() const override { return closing; }
    bool isQuitRequested() const override { return quitRequested; }
    bool isConfirmingReplace() const override { return confirmingReplace; }
    bool showsImagePage() const override { return imagePageShown; }
    bool gamingHoldsScreen() const override { return gamingHolds; }
    bool isGamingActive() const override { return gamingActive; }
    bool isCapturePanelOperational() const override { return panelOperational; }
    bool isShareDialogOpen() const override { return shareDialogOpen; }
    bool isEditingBlocked() const override { return editingBlocked; }
    bool isArchiveViewActive() const override { return archiveViewActive; }
    bool isVideoMode() const override { return videoMode; }
    int videoToolSection() const override { return videoSection; }
    bool isBackgroundMode() const override { return backgroundMode; }
    // Changes the state without recording the call, so a test can check the resulting mode but not
    // how often it was set.
    void setBackgroundMode(bool on) override { backgroundMode = on; }
    void updateSidePanels() override { ++sidePanelUpdates; }
    bool areSettingsRestored() const override { return settingsRestored; }
    // An editor set by the test stays hidden from the flows until video mode is on, and is hidden
    // again once setVideoMode(false) is called.
    VideoEditor* activeVideoEditor() const override { return videoMode ? videoEditor : nullptr; }
    int documentRevision() const override { return revision; }
    bool commitPendingEdits() override { return commitSucceeds; }
    void cancelTextRecognition() override { ++textRecognitionCancels; }
    void refreshActions() override { ++refreshes; }
    void reapplyZoom() override { ++zoomReapplied; }
    void showImagePage() override { ++imagePageRequests; }
    void setVideoMode(bool video) override
    {
        // Only calls made through this function reach videoModeCalls; a test that sets videoMode
        // directly leaves the list untouched.
        videoMode = video;
        videoModeCalls.append(video);
    }
    void clearStatus(const QString& message) override { clearedStatuses.append(message); }
    void addRecentFile(const QString& path) override { recentFiles.append(path); }
    void openVideo(const QString& path) override { openedVideos.append(path); }
    bool exportVideo() override
    {
        // The export is only counted and reported as successful; there is no script for a failure.
        ++videoExports;
        return true;
    }
    bool closeVideoEditor() override
    {
        // Counts attempts, refused ones included. Neither videoMode nor videoEditor changes here,
        // so a flow still sees the editor after a successful close unless it also leaves video
        // mode.
        ++videoEditorCloses;
        return !videoEditorRefuses;
    }
    void showVideoEditorAgain() override { ++videoEditorShownAgain; }
    // Independent of videoMode and videoEditor, unlike activeVideoEditor(); a test that needs both
    // sets both.
    VideoEditor* shownVideoEditor() const override { return shownEditor; }
    bool openRecordedVideo(const QString& path, const QString& application, const QString& website) override
    {
        recordedVideos.append({path, application, website});
        return recordedVideoTaken;
    }
    bool filesRecordedVideos() const override { return recordingsFiled; }
    // Leaves no record but the flag, which stays true until the test resets it.
    void showArchiveView() override { archiveViewActive = true; }
    void saveWindowState() override { ++windowStateSaves; }
    void showStatus(const QString& message, int timeoutMs) override
    {
        statuses.append(message);
        statusTimeouts.append(timeoutMs);
    }
    void showQuickStatus(const QString& message) override { quickStatuses.append(message); }
    void writeEventLine(const QJsonObject& record) override { eventLines.append(record); }
    void forgetRecentFile(const QString& path) override { forgottenRecentFiles.append(path); }
    // Only the title is kept; the text and the default button are ignored.
    QMessageBox::StandardButton ask(const QString& title, const QString&, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton) override
    {
        questions.append(title);
        // A scripted answer is returned without checking that its button was offered.
        if (!answers.isEmpty())
            return answers.takeFirst();
        // With Save, Discard and Cancel offered the result is Cancel; with Yes and No it is No. No
        // is also the result when neither Cancel nor No was offered.
        return buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return takeFile(); }
    // The filter argument is left untouched, so the caller keeps the one it preselected.
    QString saveFileName(const QString&, const QString&, const QString&, QString*) override { return takeFile(); }
    QColor chooseColor(const QString&, const QColor&, bool) override
    {
        // An invalid colour stands for a cancelled dialog, as with QColorDialog.
        return colors.isEmpty() ? QColor() : colors.takeFirst();
    }

    // Still returns a message after clearStatus(), which records the request but removes nothing
    // from statuses.
    QString lastStatus() const { return statuses.isEmpty() ? QString() : statuses.last(); }

private:
    QString takeFile() { return files.isEmpty() ? QString() : files.takeFirst(); }
};

} // namespace orvanthelix::test
