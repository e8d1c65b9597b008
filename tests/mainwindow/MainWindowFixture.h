#pragma once

#include "archive/ArchiveWriterThread.h"
#include "capture/CaptureService.h"
#include "document/Document.h"
#include "editor/EditorView.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowPrompts.h"

#include <QAction>
#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>

namespace orvanthelix::test {

// A capture service whose capabilities the test sets. It records each
// request and answers it once, when the test says so; a cancel of the
// request not yet answered answers it as cancelled at once, as the real
// service does.
class ScriptedCaptureService final : public CaptureService {
    Q_OBJECT

public:
    ScriptedCaptureService()
    {
        for (int* mode : {&offered.systemPicker, &offered.windowOrRegion, &offered.region, &offered.colorPicker,
                 &offered.selectionTools})
            *mode = int(CaptureAvailability::Available);
    }

    CaptureCapabilities capabilities() const override { return offered; }
    void refreshCapabilities() override
    {
        ++refreshes;
        Q_EMIT capabilitiesChanged(offered);
    }
    void capture(const CaptureRequest& request) override { requests.append(request); }
    void cancel(const QString& requestId) override
    {
        cancels.append(requestId);
        if (!requests.isEmpty() && requests.last().id == requestId) {
            CaptureOutcome cancelled;
            cancelled.status = int(OutcomeStatus::Cancelled);
            cancelled.reason = int(OutcomeReason::None);
            answer(cancelled);
        }
    }
    bool isRecordingVideo() const override { return recordingVideo; }

    bool hasVideoPermission() const { return bool(videoPermission); }
    bool videoMayStart() const { return !videoPermission || videoPermission(); }

    // The newest request's id; empty before any.
    QString pendingId() const { return requests.isEmpty() ? QString() : requests.last().id; }
    // Answers the newest request with outcome, once; false when there is
    // nothing left to answer.
    bool answer(const CaptureOutcome& outcome)
    {
        const QString id = pendingId();
        if (id.isEmpty() || answered.contains(id))
            return false;
        answered.append(id);
        Q_EMIT completed(id, outcome);
        return true;
    }
    // The user sent the selection of the newest request to the clipboard.
    void confirmClipboard() { Q_EMIT confirmingClipboardSelection(pendingId()); }

    CaptureCapabilities offered;
    bool recordingVideo = false;
    int refreshes = 0;
    QList<CaptureRequest> requests;
    QStringList cancels;
    QStringList answered;
};

// A completed colour pick.
inline CaptureOutcome pickedColor(const QColor& color)
{
    CaptureOutcome outcome;
    outcome.status = int(OutcomeStatus::Completed);
    outcome.reason = int(OutcomeReason::None);
    outcome.color = color;
    return outcome;
}

// A completed outcome carrying an image of that size.
inline CaptureOutcome capturedImage(QSize size, int destination = int(CaptureDestination::Editor))
{
    CaptureOutcome outcome;
    outcome.status = int(OutcomeStatus::Completed);
    outcome.reason = int(OutcomeReason::None);
    outcome.image = QImage(size, QImage::Format_ARGB32);
    outcome.image.fill(QColor(40, 120, 200));
    outcome.destination = destination;
    return outcome;
}

inline void clearSettings()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}

// Answers the window's questions and dialogs from a script and records what
// was asked. Without a scripted answer a question is escaped (Cancel, or No)
// and a file dialog cancelled, so no test ever waits for a real dialog.
class ScriptedPrompts final : public MainWindowPrompts {
public:
    QMessageBox::StandardButton ask(QWidget*, const QString& title, const QString&,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton) override
    {
        questions.append(title);
        if (whileAsking)
            whileAsking();
        if (!answers.isEmpty())
            return answers.takeFirst();
        return buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
    }
    QString openFileName(QWidget*, const QString& title, const QString& directory, const QString&) override
    {
        return fileDialog(title, directory);
    }
    QString saveFileName(QWidget*, const QString& title, const QString& directory, const QString&,
        QString* selectedFilter) override
    {
        if (selectedFilter) {
            preselectedFilters.append(*selectedFilter);
            if (!chosenFilter.isEmpty())
                *selectedFilter = chosenFilter;
        }
        return fileDialog(title, directory);
    }

    QColor chooseColor(QWidget*, const QString& title, const QColor& initial, bool showAlpha) override
    {
        colorDialogs.append({title, initial, showAlpha});
        return colors.isEmpty() ? QColor() : colors.takeFirst();
    }

    void inform(QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text) override
    {
        messages.append({icon, title, text});
    }
    // Hands the prepared dialog to dialogRunner while it is "shown"; without
    // one the dialog is cancelled.
    int runDialog(QDialog& dialog) override
    {
        dialogs.append(dialog.objectName());
        return dialogRunner ? dialogRunner(dialog) : int(QDialog::Rejected);
    }

    struct ColorDialog {
        QString title;
        QColor initial;
        bool showAlpha = false;
    };
    struct Message {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
    };

    QList<QMessageBox::StandardButton> answers; // taken in order
    QStringList questions;                       // titles, in order
    std::function<void()> whileAsking;           // runs while each question is open
    QStringList files;                           // taken in order by both file dialogs
    QStringList fileDialogs;                     // titles, in order
    QStringList directories;                     // start directories, in order
    QStringList preselectedFilters;
    QString chosenFilter; // empty: the preselected one stays chosen
    QList<QColor> colors;           // taken in order; none left: the dialog is cancelled
    QList<ColorDialog> colorDialogs; // in order
    QList<Message> messages;         // information and warning boxes, in order
    QStringList dialogs;             // object names of the dialogs run, in order
    std::function<int(QDialog&)> dialogRunner;

private:
    QString fileDialog(const QString& title, const QString& directory)
    {
        fileDialogs.append(title);
        directories.append(directory);
        return files.isEmpty() ? QString() : files.takeFirst();
    }
};

// The window over a scripted service and scripted prompts, without archive,
// recogniser or desktop integration unless given; its event lines go into
// a buffer.
struct WindowFixture {
    explicit WindowFixture(OcrService* ocr = nullptr, const QString& dataDirectory = QString(),
        CaptureArchive* archive = nullptr, DesktopIntegration* desktop = nullptr)
        : window(std::make_unique<MainWindow>(service, nullptr, archive, ocr, desktop, nullptr, dataDirectory))
    {
        auto owned = std::make_unique<ScriptedPrompts>();
        prompts = owned.get();
        window->setPrompts(std::move(owned));
        events.open(QIODevice::WriteOnly);
        window->setEventDevice(&events);
    }

    // The event lines written so far, one JSON text each.
    QList<QByteArray> eventLines() const
    {
        QList<QByteArray> lines = events.data().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }

    QTimer* timer(const char* name) const { return window->findChild<QTimer*>(QLatin1StringView(name)); }

    bool show() const
    {
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }
    QString status() const { return window->statusBar()->currentMessage(); }

    // Lets the transition after hiding for a capture pass at once; false when
    // none was due.
    bool passTransition() const;

    // The action with exactly this text (there is one of each).
    QAction* action(const QString& text) const
    {
        for (QAction* candidate : window->findChildren<QAction*>()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    QAction* toolAction(int tool) const
    {
        for (QAction* candidate : window->findChildren<QAction*>()) {
            bool ok = false;
            if (candidate->property("editorTool").toInt(&ok) == tool && ok)
                return candidate;
        }
        return nullptr;
    }

    Document& document() const { return window->document(); }
    EditorView& canvas() const { return *window->editorView(); }

    bool loadImage(QSize size = QSize(400, 300))
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        return document().setImage(image);
    }

    // Adds an object and returns its id.
    QString add(Annotation object) const
    {
        document().addObject(object);
        return document().state().annotations.last().id;
    }

    ScriptedCaptureService service;
    std::unique_ptr<MainWindow> window;
    ScriptedPrompts* prompts = nullptr; // owned by the window
    QBuffer events;
};

// Waits until the work of the pool and of the archive's writer thread is
// done and its results have reached their receivers on this thread,
// including work those results start in turn (the archive starts each write
// from the event loop).
inline void settle()
{
    int quietRounds = 0;
    for (int round = 0; round < 100 && quietRounds < 3; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        archiveWriterThread().waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const bool quiet = QThreadPool::globalInstance()->activeThreadCount() == 0
            && archiveWriterThread().activeThreadCount() == 0;
        quietRounds = quiet ? quietRounds + 1 : 0;
    }
}

// Lets a timer fire once now, as if its interval had passed; a repeating
// one then runs on with its interval.
inline bool fireOnce(QTimer* timer)
{
    const int interval = timer->interval();
    QSignalSpy fired(timer, &QTimer::timeout);
    timer->start(0);
    const bool ok = fired.wait(5000);
    if (timer->isSingleShot())
        timer->setInterval(interval);
    else
        timer->start(interval);
    return ok;
}

inline bool WindowFixture::passTransition() const
{
    QTimer* transition = timer("captureTransition");
    return transition->isActive() && fireOnce(transition);
}

// Records which events reach the object it watches.
class EventRecorder : public QObject {
public:
    QList<QEvent::Type> seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        seen.append(event->type());
        return false;
    }
};

inline Annotation areaOf(int kind, QRectF bounds = QRectF(20, 20, 120, 80))
{
    Annotation object;
    object.kind = kind;
    object.bounds = bounds;
    object.fill = QColor(Qt::gray);
    object.opacity = 0.6;
    return object;
}

} // namespace orvanthelix::test
