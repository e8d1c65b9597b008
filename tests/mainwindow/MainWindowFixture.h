#pragma once

#include "capture/CaptureService.h"
#include "document/Document.h"
#include "editor/EditorView.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowPrompts.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <memory>

namespace orvanthelix::test {

// A capture service whose capabilities the test sets; it starts no capture.
class ScriptedCaptureService final : public CaptureService {
    Q_OBJECT

public:
    ScriptedCaptureService()
    {
        offered.systemPicker = int(CaptureAvailability::Available);
        offered.windowOrRegion = int(CaptureAvailability::Available);
        offered.region = int(CaptureAvailability::Available);
    }

    CaptureCapabilities capabilities() const override { return offered; }
    void refreshCapabilities() override
    {
        ++refreshes;
        Q_EMIT capabilitiesChanged(offered);
    }
    void capture(const CaptureRequest&) override {}
    void cancel(const QString&) override {}
    bool isRecordingVideo() const override { return false; }

    bool hasVideoPermission() const { return bool(videoPermission); }
    bool videoMayStart() const { return !videoPermission || videoPermission(); }

    CaptureCapabilities offered;
    int refreshes = 0;
};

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

    struct ColorDialog {
        QString title;
        QColor initial;
        bool showAlpha = false;
    };

    QList<QMessageBox::StandardButton> answers; // taken in order
    QStringList questions;                       // titles, in order
    QStringList files;                           // taken in order by both file dialogs
    QStringList fileDialogs;                     // titles, in order
    QStringList directories;                     // start directories, in order
    QStringList preselectedFilters;
    QString chosenFilter; // empty: the preselected one stays chosen
    QList<QColor> colors;           // taken in order; none left: the dialog is cancelled
    QList<ColorDialog> colorDialogs; // in order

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
    explicit WindowFixture(
        OcrService* ocr = nullptr, const QString& dataDirectory = QString(), CaptureArchive* archive = nullptr)
        : window(std::make_unique<MainWindow>(service, nullptr, archive, ocr, nullptr, nullptr, dataDirectory))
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

// Waits until the pool's work is done and its results have reached their
// receivers on this thread, including work those results start in turn (the
// archive starts each write from the event loop).
inline void settle()
{
    int quietRounds = 0;
    for (int round = 0; round < 100 && quietRounds < 3; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        quietRounds = QThreadPool::globalInstance()->activeThreadCount() == 0 ? quietRounds + 1 : 0;
    }
}

// Lets a repeating timer fire once now, as if its interval had passed, and
// starts it again with its interval.
inline bool fireOnce(QTimer* timer)
{
    const int interval = timer->interval();
    QSignalSpy fired(timer, &QTimer::timeout);
    timer->start(0);
    const bool ok = fired.wait(5000);
    timer->start(interval);
    return ok;
}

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
