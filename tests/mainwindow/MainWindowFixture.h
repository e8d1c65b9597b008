#pragma once

#include "capture/CaptureService.h"
#include "document/Document.h"
#include "editor/EditorView.h"
#include "mainwindow/MainWindow.h"

#include <QAction>
#include <QImage>
#include <QSettings>
#include <QTest>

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

// The window over a scripted service, without archive, recogniser or
// desktop integration unless given.
struct WindowFixture {
    explicit WindowFixture(OcrService* ocr = nullptr, const QString& dataDirectory = QString())
        : window(std::make_unique<MainWindow>(service, nullptr, nullptr, ocr, nullptr, nullptr, dataDirectory))
    {
    }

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
