#pragma once

// A video capture panel on the scripted two-screen desktop, with a presenter
// that shows what it is given and records each call, a permission and tray
// availability the test sets, and a spy on every request, connected as the
// owner would connect them (so the control window offers every button).

#include "support/DesktopFixture.h"

#include "video/recording/VideoCapturePanel.h"

#include <QMetaObject>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <memory>

namespace orvanthelix::test {

struct PresentCall {
    QString window; // its object name
    QScreen* screen = nullptr;
    QRect geometry;
    bool activate = false;
};

inline QScreen* screenA()
{
    return QGuiApplication::screens().at(0);
}

inline QScreen* screenB()
{
    return QGuiApplication::screens().at(1);
}

// Everything a recording can offer, two devices of each kind.
inline VideoRecordingCapabilities fullCapabilities()
{
    VideoRecordingCapabilities capabilities;
    capabilities.available = true;
    capabilities.cursor = true;
    capabilities.webcam = true;
    capabilities.systemAudio = true;
    capabilities.microphone = true;
    capabilities.separateCursor = true;
    capabilities.clickHighlight = true;
    capabilities.shortcutOverlay = true;
    capabilities.cameras = {{QStringLiteral("/dev/video0"), QStringLiteral("Kamera A")},
                            {QStringLiteral("/dev/video2"), QStringLiteral("Kamera B")}};
    capabilities.systemAudioDevices = {{QStringLiteral("default"), QStringLiteral("Standard")},
                                       {QStringLiteral("hdmi.monitor"), QStringLiteral("HDMI")}};
    capabilities.microphones = {{QStringLiteral("mic-usb"), QStringLiteral("USB-Mikrofon")},
                                {QStringLiteral("mic-jack"), QStringLiteral("Klinke")}};
    return capabilities;
}

// A region on screen A with room above it for the control window and below
// it for the options box.
inline const QRect kRegionOnA(400, 100, 800, 300);

class PanelFixture {
public:
    PanelFixture()
        : desktop(installFakeDesktop())
        , panel(std::make_unique<VideoCapturePanel>())
        , prepared(panel.get(), &VideoCapturePanel::prepareRequested)
        , countdownFinished(panel.get(), &VideoCapturePanel::countdownFinished)
        , stops(panel.get(), &VideoCapturePanel::stopRequested)
        , pauses(panel.get(), &VideoCapturePanel::pauseRequested)
        , resumes(panel.get(), &VideoCapturePanel::resumeRequested)
        , restarts(panel.get(), &VideoCapturePanel::restartRequested)
        , discards(panel.get(), &VideoCapturePanel::discardRequested)
        , cancels(panel.get(), &VideoCapturePanel::cancelRequested)
        , failures(panel.get(), &VideoCapturePanel::presentationFailed)
    {
        QSettings().clear();
        panel->setPresenter([this](QWidget* window, QScreen* screen, const QRect& geometry, bool activate) {
            calls.append({window->objectName(), screen, geometry, activate});
            if (!failingScreens.contains(screen) && !failingWindows.contains(window->objectName())) {
                window->setGeometry(geometry);
                window->show();
                return QString();
            }
            return QStringLiteral("nicht gezeigt");
        });
        panel->setStartPermission([this] { return permitted; });
        panel->setTrayAvailability([this] { return trayAvailable; });
        panel->setCapabilities(fullCapabilities());
    }

    ~PanelFixture()
    {
        panel.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QSettings().clear();
    }

    QTimer* timer(const char* name) const { return panel->findChild<QTimer*>(QLatin1String(name)); }

    // One tick of a timer, as if it had run out.
    void fire(const char* name) const { QVERIFY(QMetaObject::invokeMethod(timer(name), "timeout")); }

    QWidget* surface() const { return topLevel("videoCaptureSurface"); }
    QWidget* controls() const { return topLevel("videoRecordingControls"); }

    // The live top-level window of that name; windows the panel dismissed
    // are deleted first.
    static QWidget* topLevel(const char* name)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String(name))
                return widget;
        }
        return nullptr;
    }

    template <typename T = QWidget>
    T* child(const char* name) const
    {
        QWidget* parent = surface();
        return parent ? parent->findChild<T*>(QLatin1String(name)) : nullptr;
    }

    void show(const QRect& region = kRegionOnA) { panel->showOptions(QRectF(region), region.size(), false, {}); }

    // Through the options and the countdown into a running recording; the
    // phase it ends in is checked.
    void startRecording(const QRect& region = kRegionOnA,
                        VideoCapturePanel::Phase expected = VideoCapturePanel::Recording)
    {
        show(region);
        panel->confirmOptions();
        QCOMPARE(panel->phase(), VideoCapturePanel::Preparing);
        runCountdown(expected);
    }

    // From Preparing (or Restarting) through the countdown until the recording runs.
    void runCountdown(VideoCapturePanel::Phase expected = VideoCapturePanel::Recording)
    {
        if (panel->phase() == VideoCapturePanel::Restarting)
            panel->onRestartPrepared();
        else
            panel->onPrepared();
        QCOMPARE(panel->phase(), VideoCapturePanel::Countdown);
        desktop->advanceClock(3000);
        fire("videoControlTimer");
        QCOMPARE(panel->phase(), VideoCapturePanel::Starting);
        fire("videoCountdownStartDelay");
        QCOMPARE(panel->phase(), VideoCapturePanel::Starting);
        panel->onRecordingStarted();
        QCOMPARE(panel->phase(), expected);
    }

    std::shared_ptr<os::FakeDesktop> desktop;
    std::unique_ptr<VideoCapturePanel> panel;
    QSignalSpy prepared;
    QSignalSpy countdownFinished;
    QSignalSpy stops;
    QSignalSpy pauses;
    QSignalSpy resumes;
    QSignalSpy restarts;
    QSignalSpy discards;
    QSignalSpy cancels;
    QSignalSpy failures;
    QList<PresentCall> calls;
    QList<QScreen*> failingScreens;
    QStringList failingWindows;
    bool permitted = true;
    bool trayAvailable = false;
};

} // namespace orvanthelix::test
