#pragma once

// A gaming controller over a scripted recorder and environment, a real
// archive in a temporary root and a clip folder beside it, with one log of
// every call into the services and every signal of the controller.

#include "ScriptedGamingServices.h"

#include "archive/CaptureArchive.h"
#include "gaming/GamingController.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace orvanthelix::test {

class GamingControllerFixture {
public:
    GamingControllerFixture()
        : base(QFileInfo(folder.path()).canonicalFilePath())
        , archive(std::make_unique<CaptureArchive>(base + QStringLiteral("/archive")))
    {
        recorder.log = [this](const QString& call) { log.append(QStringLiteral("recorder ") + call); };
        environment.log = [this](const QString& call) { log.append(QStringLiteral("env ") + call); };
        makeController();
    }

    QString clipDirectory() const { return base + QStringLiteral("/gaming-clips"); }

    // A new controller over the same services, ledger and archive, as after
    // a restart of the program.
    void makeController()
    {
        controller = std::make_unique<GamingController>(&recorder, &environment, archive.get(), clipDirectory());
        GamingController* c = controller.get();
        QObject::connect(c, &GamingController::activeChanged, c,
            [this](bool on) { log.append(QStringLiteral("active %1").arg(on)); });
        QObject::connect(c, &GamingController::busyForQuitChanged, c,
            [this](bool on) { log.append(QStringLiteral("busy %1").arg(on)); });
        QObject::connect(c, &GamingController::gameActiveChanged, c,
            [this](bool on) { log.append(QStringLiteral("gameActive %1").arg(on)); });
        QObject::connect(c, &GamingController::statusChanged, c,
            [this](const QString& text) { log.append(QStringLiteral("status ") + text); });
        QObject::connect(c, &GamingController::errorOccurred, c,
            [this](const QString& text) { log.append(QStringLiteral("error ") + text); });
        QObject::connect(c, &GamingController::clipFeedbackStarted, c,
            [this](bool blackbox) { log.append(QStringLiteral("cue started %1").arg(blackbox)); });
        QObject::connect(c, &GamingController::clipFeedbackCompleted, c,
            [this](bool blackbox) { log.append(QStringLiteral("cue completed %1").arg(blackbox)); });
        QObject::connect(c, &GamingController::clipArchived, c,
            [this](const QString&) { log.append(QStringLiteral("archived")); });
    }

    // The game window lying exactly on the recorder's monitor.
    GamingWindow gameOnMonitor() const
    {
        GamingWindow game;
        game.id = QStringLiteral("9a");
        game.geometry = QRectF(recorder.monitor);
        game.pixelSize = recorder.pixelSize;
        return game;
    }

    // From idle to recording: a gaming run whose game was found, or a
    // blackbox run that was armed.
    void startRecording(bool blackbox)
    {
        GamingRecordingOptions options;
        options.blackbox = blackbox;
        options.systemAudio = true;
        controller->start(5, QStringLiteral("Shift+F8"), options);
        recorder.answerPrepared();
        Q_EMIT environment.armed(QStringLiteral("Shift+F8"));
        if (!blackbox)
            Q_EMIT environment.gameStarted(gameOnMonitor());
    }

    QTemporaryDir folder;
    QString base; // the folder's canonical path: the archive refuses links
    ScriptedRecorder recorder;
    ScriptedEnvironment environment;
    std::unique_ptr<CaptureArchive> archive;
    std::unique_ptr<GamingController> controller;
    QStringList log;
};

} // namespace orvanthelix::test
