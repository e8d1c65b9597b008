// The clipboard and inserted images: the wiring of the clipboard's commands,
// a clipboard image pasted as a new document, and images from the clipboard
// or a file inserted as objects.

#include "mainwindow/MainWindow.h"

#include "app/SettingsKeys.h"
#include "capture/CaptureRecords.h"
#include "document/DocumentEnums.h"
#include "document/DocumentRenderer.h"
#include "document/ImageBudget.h"
#include "editor/EditorView.h"
#include "mainwindow/EditorActions.h"
#include "mainwindow/InsertedImagePlacement.h"
#include "mainwindow/PoolTask.h"
#include "mainwindow/StatusDuration.h"
#include "video/editor/VideoEditor.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QSettings>
#include <QStatusBar>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace orvanthelix {
namespace {

QClipboard* systemClipboard()
{
    return QGuiApplication::clipboard();
}

} // namespace

// m_actions, m_textRecognition and m_clipboard must exist before this runs, since the connections
// use them at once; the callback reads m_textRecognition and m_capture each time it is asked.
void MainWindow::connectClipboard()
{
    // A clipboard change while a measurement or text recognition is under
    // way makes its result stale: it would replace what the user copied.
    m_clipboard->watchSystemClipboard(
        [this] { return m_textRecognition->isDirect() || m_capture->awaitsSelectionResult(); });
    connect(m_actions->recognizeTextAction, &QAction::triggered, m_textRecognition, &TextRecognitionFlow::recognizeText);
    connect(m_actions->copyImageAction, &QAction::triggered, m_clipboard, &AutomaticClipboard::copyFinishedImage);
    connect(m_actions->pasteImageAction, &QAction::triggered, this, &MainWindow::pasteImage);
    connect(m_actions->insertClipboardImageAction, &QAction::triggered, this, &MainWindow::insertClipboardImage);
    connect(m_actions->insertImageFileAction, &QAction::triggered, this, &MainWindow::chooseInsertImage);
}

void MainWindow::pasteImage()
{
    if (m_busy)
        return;
    // Taken before the question, so what is pasted is the image found now, even if the clipboard
    // changes while the user decides.
    const QImage image = systemClipboard()->image();
    if (image.isNull()) {
        statusBar()->showMessage(tr("Die Zwischenablage enthält kein Bild."));
        return;
    }
    m_files->confirmReplace(
        [this, image] {
            if (m_files->setEditorImage(image, true))
                m_archiveLink->archiveImageIfAutomatic();
        },
        false, {});
}

void MainWindow::insertClipboardImage()
{
    // An empty clipboard gives a null image, which insertImage turns down without a message,
    // unlike pasteImage.
    insertImage(systemClipboard()->image());
}

void MainWindow::chooseInsertImage()
{
    if (!m_actions->insertImageFileAction->isEnabled() || m_busy)
        return;
    const QString path = m_files->chooseFileToRead(
        tr("Bild einfügen"), settingKeys::insertImageDirectory, tr("Bilder (*.png *.jpg *.jpeg);;Alle Dateien (*)"));
    if (path.isEmpty())
        return;

    // The image goes to the document it was chosen for: the video's
    // overlays on the video page, else the image.
    const bool video = m_modes.video;
    // Mode and id are noted after the file dialog and compared once the picture is read. If the
    // document was replaced in between, the picture is dropped without a message.
    const QString documentId = insertTarget().state().id;
    if (VideoEditor* editor = activeVideoEditor())
        editor->pause();
    setBusy(true);
    runOnPool<PictureFile>(this, [path] { return readInsertImage(path); }, [this, video, documentId](PictureFile picture) {
        // Must come before insertImage, which refuses while m_busy is set.
        setBusy(false);
        // The mode changed or the document was replaced meanwhile.
        if (m_modes.video != video || insertTarget().state().id != documentId)
            return;
        if (picture.status != PictureFile::Status::Read) {
            statusBar()->showMessage(picture.status == PictureFile::Status::NotRegularFile
                    ? notRegularFileMessage()
                    : tr("Bild nicht lesbar oder zu groß. Die aktuelle Bearbeitung bleibt erhalten."),
                kPassingStatusMs);
            return;
        }
        insertImage(std::move(picture.image));
    });
}

Document& MainWindow::insertTarget()
{
    if (VideoEditor* video = activeVideoEditor())
        return video->overlayDocument();
    return m_document;
}

// Returns true only after the target document has taken the object. A busy window, the archive
// view, a null image or nothing to insert into end it without a message; an image over the pixel
// budget is reported in the status bar.
bool MainWindow::insertImage(QImage image)
{
    VideoEditor* video = activeVideoEditor();
    if (m_busy || m_modes.archiveView || image.isNull())
        return false;
    if (video ? video->videoPath().isEmpty() || video->isEditingBusy() : m_document.state().baseImage.isNull())
        return false;
    if (!fitsPixelBudget(image.size())) {
        statusBar()->showMessage(
            tr("Bild nicht lesbar oder zu groß. Die aktuelle Bearbeitung bleibt erhalten."), kPassingStatusMs);
        return false;
    }
    if (!commitPendingEdits())
        return false;
    if (video) {
        video->pause();
        // The window's commitPendingEdits covers the canvas and the background panel; the video
        // editor has pending edits of its own, committed before its timeline and playhead are read
        // below.
        video->commitPendingEdits();
    }

    ensureUnitPixelRatio(image);
    const DocumentState& state = m_document.state();
    // A null crop means the picture is uncropped and all of it counts; otherwise the object is
    // placed by the crop.
    QRectF area;
    if (video)
        area = video->visibleVideoRect();
    else
        area = state.crop.isNull() ? QRectF(state.baseImage.rect()) : QRectF(state.crop);
    if (area.isEmpty())
        return false;
    Annotation object;
    object.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    object.kind = AnnotationImage;
    // The range is left open here so that the clamp does the limiting: a stored 1.7 becomes 1.0
    // and -0.2 becomes 0.0. The lower bound is -max because min() of a double is the smallest
    // positive normal value.
    constexpr double kAnyNumber = std::numeric_limits<double>::max();
    object.opacity =
        std::clamp(readDoubleSetting(QSettings(), settingKeys::imageOpacity, 1.0, -kAnyNumber, kAnyNumber), 0.0, 1.0);
    // Has to precede the move of image in the next line, after which its size can no longer be
    // relied on.
    object.bounds = insertedImageBounds(image.size(), area);
    object.image = std::move(image);
    if (video) {
        // The video's limits (overlay count, picture budget) are asked
        // before the canvas takes the object.
        QList<VideoOverlay> overlays = video->timeline().overlays();
        // Added to a local list only to put the question; the object itself goes in through
        // addObject below.
        overlays.append(insertedImageOverlay(
            object, video->playheadMs(), videoDurationMs(video), video->timeline().frameDurationMs()));
        QString reason;
        if (!video->timeline().canHoldOverlays(overlays, &reason)) {
            statusBar()->showMessage(reason, kPassingStatusMs);
            return false;
        }
    }
    Document& target = insertTarget();
    if (!target.addObject(object))
        return false; // the document reports why

    // Mode and tool change only after the object was accepted, so a refused insertion does not
    // switch them.
    setBackgroundMode(false);
    if (video)
        video->setTool(EditorView::Select);
    else
        m_editorView->setTool(EditorView::Select);
    // Relies on addObject appending: the last annotation is taken to be the one just inserted.
    activeCanvas()->selectInsertedAnnotation(target.state().annotations.constLast());
    m_properties->refreshPropertiesPanel();
    statusBar()->showMessage(tr("Bild als bearbeitbares Objekt eingefügt."));
    return true;
}

} // namespace orvanthelix
