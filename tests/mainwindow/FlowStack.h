#pragma once

#include "FlowHost.h"
#include "MainWindowFixture.h"

#include "capture/CaptureRecords.h"
#include "mainwindow/ArchiveLink.h"
#include "mainwindow/AutomaticClipboard.h"
#include "mainwindow/CaptureErrorBanner.h"
#include "mainwindow/CaptureFlow.h"
#include "mainwindow/DocumentFiles.h"
#include "mainwindow/DocumentSession.h"
#include "mainwindow/QuitFlow.h"
#include "mainwindow/TextRecognitionFlow.h"
#include "ocr/OcrService.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

namespace orvanthelix::test {

// A plain widget in the editor window's place: its close events go to the
// quit flow, as the window's do.
class FlowWindow final : public QWidget {
public:
    std::function<void(QCloseEvent*)> onClose;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (onClose)
            onClose(event);
    }
};

// The flows wired as the editor window wires them, over a plain widget and
// a scripted capture service, without archive or desktop integration. The
// capture controls hold a window-or-region target, no delay and a 3 s one,
// and hide the window during a capture.
struct FlowStack {
    FlowStack()
        : session(host, document, data.path(), nullptr)
        , clipboard(host, document, nullptr, &automaticCopy, nullptr)
        , textRecognition(host, ocr, document, clipboard, nullptr)
        , link(host, nullptr, document, session, clipboard, banner, nullptr)
        , files(host, document, session, link, recentMenu, nullptr)
        , capture(host, window, service, nullptr, captureControls(), {clipboard, textRecognition, link, files, banner},
              nullptr)
        , quit(host, window, nullptr, {service, capture, textRecognition, files, session, clipboard}, nullptr)
    {
        window.resize(300, 200);
        window.onClose = [this](QCloseEvent* event) { quit.handleClose(event); };
    }

    QTimer* timer(QObject& flow, const char* name) const
    {
        return flow.findChild<QTimer*>(QLatin1StringView(name));
    }
    bool passTransition()
    {
        QTimer* transition = timer(capture, "captureTransition");
        return transition->isActive() && fireOnce(transition);
    }
    bool showWindow()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    FlowHost host;
    FlowWindow window;
    ScriptedCaptureService service;
    QComboBox target;
    QComboBox delay;
    QCheckBox hideDuringCapture;
    QLabel hint;
    QAction captureAction;
    QTemporaryDir data;
    Document document;
    DocumentSession session;
    QCheckBox automaticCopy;
    AutomaticClipboard clipboard;
    OcrService ocr;
    TextRecognitionFlow textRecognition;
    CaptureErrorBanner banner;
    ArchiveLink link;
    QMenu recentMenu;
    DocumentFiles files;
    CaptureFlow capture;
    QuitFlow quit;

private:
    CaptureFlow::Controls captureControls()
    {
        target.addItem(QStringLiteral("Fenster / Bereich"), int(CaptureMode::WindowOrRegion));
        for (const int seconds : {0, 3})
            delay.addItem(QString::number(seconds), seconds);
        hideDuringCapture.setChecked(true);
        return {&target, &delay, &hideDuringCapture, &hint, &captureAction};
    }
};

} // namespace orvanthelix::test
