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

    const QString documentId = m_document.state().id;
    setBusy(true);
    runOnPool<PictureFile>(this, [path] { return readInsertImage(path); }, [this, documentId](PictureFile picture) {
        setBusy(false);
        // The document it was chosen for has been replaced.
        if (m_document.state().id != documentId)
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

bool MainWindow::insertImage(QImage image)
{
    if (m_busy || image.isNull() || m_document.state().baseImage.isNull())
        return false;
    if (!fitsPixelBudget(image.size())) {
        statusBar()->showMessage(
            tr("Bild nicht lesbar oder zu groß. Die aktuelle Bearbeitung bleibt erhalten."), kPassingStatusMs);
        return false;
    }
    if (!commitPendingEdits())
        return false;

    ensureUnitPixelRatio(image);
    const DocumentState& state = m_document.state();
    const QRectF area = state.crop.isNull() ? QRectF(state.baseImage.rect()) : QRectF(state.crop);
    if (area.isEmpty())
        return false;
    Annotation object;
    object.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    object.kind = AnnotationImage;
    constexpr double kAnyNumber = std::numeric_limits<double>::max();
    object.opacity =
        std::clamp(readDoubleSetting(QSettings(), settingKeys::imageOpacity, 1.0, -kAnyNumber, kAnyNumber), 0.0, 1.0);
    object.bounds = insertedImageBounds(image.size(), area);
    object.image = std::move(image);
    if (!m_document.addObject(object))
        return false; // the document reports why

    setBackgroundMode(false);
    m_editorView->setTool(EditorView::Select);
    m_editorView->selectInsertedAnnotation(m_document.state().annotations.constLast());
    m_properties->refreshPropertiesPanel();
    statusBar()->showMessage(tr("Bild als bearbeitbares Objekt eingefügt."));
    return true;
}

} // namespace orvanthelix
