#pragma once

// A capture service on the scripted two-screen desktop of DesktopFixture.h
// (A at 100 %, B at 150 % to its right), its overlay and accessibility client
// found among its children, the overlay driven with the mouse, and every
// answer kept.

#include "capture/OverlayFixture.h"
#include "support/DesktopFixture.h"

#include "platform/windows/WindowsCaptureService.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QUuid>

#include <memory>

namespace orvanthelix::test {

inline constexpr QRgb kBackgroundA = 0xffc03030; // what monitor A shows where no window is
inline constexpr QRgb kBackgroundB = 0xff3040c0;

inline CaptureOutcome outcomeOf(const QSignalSpy& completed, qsizetype index = 0)
{
    return completed.at(index).at(1).value<CaptureOutcome>();
}

// How a request ended; a difference fails the running test.
inline void compareEnd(const CaptureOutcome& outcome, OutcomeStatus status, OutcomeReason reason,
                       const QString& message = QString())
{
    QCOMPARE(outcome.status, int(status));
    QCOMPARE(outcome.reason, int(reason));
    QCOMPARE(outcome.message, message);
}

struct CaptureServiceHarness {
    CaptureServiceHarness()
        : CaptureServiceHarness(nullptr)
    {
    }
    // With recorder under the service's recording in place of the screen
    // recorder; none: the screen recorder.
    explicit CaptureServiceHarness(std::unique_ptr<VideoRecordingService> recorder)
        : desktop(installTwoMonitorDesktop())
        , service(recorder ? std::make_unique<windows::WindowsCaptureService>(std::move(recorder))
                           : std::make_unique<windows::WindowsCaptureService>())
        , overlay(*service->findChild<CaptureSelectionOverlay*>())
        , accessibility(*service->findChild<windows::ElementAccessibilityService*>())
        , pointer(overlay)
        , completed(service.get(), &CaptureService::completed)
        , resolved(&accessibility, &windows::ElementAccessibilityService::resolved)
    {
        diagnostics.open(QIODevice::WriteOnly);
        overlay.setDiagnosticsDevice(&diagnostics);
    }

    static std::shared_ptr<os::FakeDesktop> installTwoMonitorDesktop()
    {
        auto desktop = installFakeDesktop();
        QList<os::FakeMonitor> monitors = twoMonitors();
        monitors[0].background = QColor::fromRgb(kBackgroundA);
        monitors[1].background = QColor::fromRgb(kBackgroundB);
        desktop->setMonitors(monitors);
        return desktop;
    }

    // A request of that mode with a new id.
    static CaptureRequest request(CaptureMode mode, bool detectApplication = true)
    {
        CaptureRequest request;
        request.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        request.mode = int(mode);
        request.detectApplication = detectApplication;
        return request;
    }

    // Asks for a capture, returning its id.
    QString capture(const CaptureRequest& asked)
    {
        service->capture(asked);
        return asked.id;
    }
    QString capture(CaptureMode mode, bool detectApplication = true)
    {
        return capture(request(mode, detectApplication));
    }

    // Asks for a capture and waits until its overlay is on every screen.
    bool captureWithOverlay(const CaptureRequest& asked)
    {
        capture(asked);
        return QTest::qWaitFor([this] { return overlay.isActive() && overlay.state().surfacesExposed; });
    }
    bool captureWithOverlay(CaptureMode mode, bool detectApplication = true)
    {
        return captureWithOverlay(request(mode, detectApplication));
    }

    // The surface that shows a global point, as a widget for key clicks.
    QWidget* surfaceAt(const QPointF& global) const { return pointer.at(global).first; }

    std::shared_ptr<os::FakeDesktop> desktop;
    QBuffer diagnostics; // the overlay's, outliving it
    std::unique_ptr<windows::WindowsCaptureService> service;
    CaptureSelectionOverlay& overlay;
    windows::ElementAccessibilityService& accessibility;
    OverlayPointer pointer;
    QSignalSpy completed;
    QSignalSpy resolved; // every answer of the accessibility client
};

} // namespace orvanthelix::test
