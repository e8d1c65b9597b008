/*
 * Assembles a complete program instance for tests, with scripted capture, desktop, autostart and
 * recording services beside the Windows shortcut and gaming environment classes. The fixture keeps
 * a handle to each scripted service and then moves the whole set into the instance, so tests can
 * steer and inspect services they no longer own. start() launches the program and then attaches
 * scripted prompts and an event buffer to its main window. Until it has run, prompts is null and
 * recoveryOffers() must not be called.
 */
#pragma once

#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/ScriptedDesktop.h"
#include "platform/windows/WindowsGamingEnvironment.h"
#include "platform/windows/WindowsShortcuts.h"
#include "program/RunningProgram.h"

#include <QDir>
#include <QTemporaryDir>

namespace orvanthelix::test {

// A recorder that only counts how often it is asked to probe.
class CountingGamingRecorder final : public GamingRecordingService {
    Q_OBJECT

public:
    VideoRecordingCapabilities capabilities() const override { return {}; }
    // Stays Idle even after start(), which does nothing here.
    VideoRecordingState state() const override { return VideoRecordingState::Idle; }
    QRect monitorGeometry() const override { return {}; }
    QSize monitorPixelSize() const override { return {}; }
    void refreshCapabilities() override { ++probes; }
    void prepare(const GamingRecordingOptions&) override {}
    void start() override {}
    void saveClip(const QString&, const QString&) override {}
    void stop() override {}
    void shutdown() override {}

    int probes = 0;
};

class ScriptedAutostart final : public AutostartProvider {
public:
    AutostartStatus status() const override { return {enabled, true, QString()}; }
    // Always succeeds and leaves the error text untouched; the new value shows up in the next
    // status().
    bool setEnabled(bool enable, QString*) override
    {
        enabled = enable;
        return true;
    }
    bool enabled = false;
};

// A first instance over scripted services in a data directory of its own.
struct ProgramFixture {
    explicit ProgramFixture(bool panelSupported = true)
    {
        // Comes before any service is built, so none of them can pick up settings from an earlier
        // test.
        clearSettings();
        PlatformServices built;
        auto capture = std::make_unique<ScriptedCaptureService>();
        captureService = capture.get();
        built.capture = std::move(capture);
        built.shortcuts = std::make_unique<windows::WindowsShortcuts>();
        auto scriptedDesktop = std::make_unique<ScriptedDesktop>();
        scriptedDesktop->supportsPanel = panelSupported;
        desktop = scriptedDesktop.get();
        built.desktop = std::move(scriptedDesktop);
        autostart = std::make_shared<ScriptedAutostart>();
        // Shared rather than moved, so the fixture holds its own reference to the provider.
        built.autostart = autostart;
        auto recorder = std::make_unique<CountingGamingRecorder>();
        gamingRecorder = recorder.get();
        built.gamingRecorder = std::move(recorder);
        built.gamingEnvironment = std::make_unique<windows::WindowsGamingEnvironment>();
        instance = std::make_unique<ProgramInstance>(dataDirectory(), std::move(built));
    }

    QString dataDirectory() const { return folder.path(); }

    // Starts the program; its window answers through scripted prompts.
    RunningProgram& start(const StartOptions& options = {}, bool panelMode = false)
    {
        RunningProgram& program = instance->start(options, panelMode);
        auto owned = std::make_unique<ScriptedPrompts>();
        prompts = owned.get();
        // The window is available only once the instance has started, so the prompts go in
        // afterwards.
        program.mainWindow().setPrompts(std::move(owned));
        events.open(QIODevice::WriteOnly);
        program.mainWindow().setEventDevice(&events);
        return program;
    }

    // Leaves a recovery copy of an earlier session behind.
    void leaveRecoveryCopy() const
    {
        QDir(dataDirectory()).mkpath(QStringLiteral("recovery"));
        // The file is created empty, and its folder has to exist first because open() does not
        // create directories.
        QFile copy(QDir(dataDirectory()).filePath(QStringLiteral("recovery/earlier.orvanthelix")));
        QVERIFY(copy.open(QIODevice::WriteOnly));
    }

    int recoveryOffers() const { return int(prompts->questions.count(QStringLiteral("Ungesichertes Projekt gefunden"))); }

    // Declared first and therefore destroyed last, so the data directory outlives the program
    // instance using it.
    QTemporaryDir folder;
    ScriptedCaptureService* captureService = nullptr;
    ScriptedDesktop* desktop = nullptr;
    std::shared_ptr<ScriptedAutostart> autostart;
    CountingGamingRecorder* gamingRecorder = nullptr;
    std::unique_ptr<ProgramInstance> instance;
    ScriptedPrompts* prompts = nullptr;
    QBuffer events;
};

} // namespace orvanthelix::test
