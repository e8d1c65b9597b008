/*
 * Implements the recording and environment interfaces without a device or a desktop. The recorder
 * walks its state from Idle through Preparing, Prepared, Recording and Finishing back to Idle, and
 * changes it before it emits the signal that answers a call. With answerInside set, that answer
 * reaches the caller while its own call is still running; otherwise the test calls answerPrepared
 * or finish, or emits armed itself.
 */
#pragma once

// A recorder and an environment for the gaming controller's tests: they
// note every call, and answer when the test says so, or inside the call.

#include "gaming/GamingEnvironment.h"
#include "gaming/GamingRecordingService.h"

#include <QStringList>

#include <functional>

namespace orvanthelix::test {

class ScriptedRecorder final : public GamingRecordingService {
public:
    ScriptedRecorder()
    {
        caps.available = true;
        caps.cursor = true;
        caps.systemAudio = true;
        caps.defaultSystemAudio = true;
        caps.description = QStringLiteral("Kein Aufnahmegerät."); // shown while not available
        monitor = QRect(0, 0, 1920, 1080);
        pixelSize = QSize(1920, 1080);
    }

    // The getters hand out the public fields and log nothing, so a test can change an answer
    // between two calls without touching the log.
    VideoRecordingCapabilities capabilities() const override { return caps; }
    VideoRecordingState state() const override { return current; }
    QRect monitorGeometry() const override { return monitor; }
    QSize monitorPixelSize() const override { return pixelSize; }
    void refreshCapabilities() override { log(QStringLiteral("refresh")); }

    void prepare(const GamingRecordingOptions& options) override
    {
        log(QStringLiteral("prepare"));
        // Stored before the state changes, so that a slot run by stateChanged already finds the
        // options here.
        preparedWith.append(options);
        setState(VideoRecordingState::Preparing);
        if (answerInside)
            answerPrepared();
    }
    // Answers within the call whatever answerInside says.
    void start() override
    {
        log(QStringLiteral("start"));
        setState(VideoRecordingState::Recording);
        Q_EMIT recordingStarted();
    }
    void saveClip(const QString& requestId, const QString& targetPath) override
    {
        log(QStringLiteral("saveClip"));
        // The request is noted before the hook runs. Nothing is emitted here: a clip gets a result
        // only from the hook or the test.
        clipRequests.append({requestId, targetPath});
        if (onSaveClip)
            onSaveClip(requestId, targetPath);
    }
    void stop() override
    {
        log(QStringLiteral("stop"));
        setState(VideoRecordingState::Finishing);
        if (answerInside)
            finish(0);
    }
    void shutdown() override { log(QStringLiteral("shutdown")); }

    // The answers.
    void answerPrepared()
    {
        setState(VideoRecordingState::Prepared);
        Q_EMIT prepared();
    }
    void finish(int status, const QString& message = QString())
    {
        // Idle comes before completed, so a receiver that asks for the state, or prepares again at
        // once, meets an idle recorder.
        setState(VideoRecordingState::Idle);
        VideoRecordingOutcome outcome;
        outcome.status = status;
        outcome.message = message;
        Q_EMIT completed(outcome);
    }
    void setState(VideoRecordingState state)
    {
        // Setting the same state twice emits nothing: finish on an idle recorder sends completed
        // but no stateChanged.
        if (current == state)
            return;
        current = state;
        Q_EMIT stateChanged(state);
    }

    VideoRecordingCapabilities caps;
    VideoRecordingState current = VideoRecordingState::Idle;
    QRect monitor;
    QSize pixelSize;
    bool answerInside = false; // prepare and stop answer before they return
    std::function<void(const QString& id, const QString& path)> onSaveClip;
    QList<GamingRecordingOptions> preparedWith;
    QList<QPair<QString, QString>> clipRequests;
    // An empty function object would throw when called, so the default is one that does nothing.
    std::function<void(const QString&)> log = [](const QString&) {};
};

class ScriptedEnvironment final : public GamingEnvironment {
public:
    bool isSupported() const override { return supported; }
    QString description() const override { return QStringLiteral("Kein Spieldesktop."); }
    void arm(const QString& trigger) override
    {
        log(QStringLiteral("arm ") + trigger);
        if (answerInside)
            Q_EMIT armed(trigger);
    }
    void armHotkey(const QString& trigger) override
    {
        log(QStringLiteral("armHotkey ") + trigger);
        if (answerInside)
            Q_EMIT armed(trigger);
    }
    void disarm() override { log(QStringLiteral("disarm")); }
    void poll(bool captureActive) override { log(QStringLiteral("poll %1").arg(captureActive)); }
    bool confirmActiveGame() override
    {
        log(QStringLiteral("confirm"));
        return confirms;
    }

    bool supported = true;
    bool confirms = true;
    bool answerInside = false; // arming answers before it returns
    std::function<void(const QString&)> log = [](const QString&) {};
};

} // namespace orvanthelix::test
