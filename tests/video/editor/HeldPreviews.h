#pragma once

#include "video/editor/VideoEditor.h"

#include <QCoreApplication>
#include <QPromise>
#include <QTest>

#include <memory>
#include <vector>

// A preview task whose results the test releases itself, in any order, so
// that it can change the editor's inputs while a preview is under way.

namespace orvanthelix::test {

class HeldPreviews {
public:
    struct Run {
        PresentationPreviewInputs inputs;
        QPromise<VideoPreviewResult> promise;
        bool released = false;
    };

    void install(VideoEditor& editor)
    {
        editor.setPreviewTask([this](const PresentationPreviewInputs& inputs) {
            auto run = std::make_unique<Run>();
            run->inputs = inputs;
            run->promise.start();
            QFuture<VideoPreviewResult> future = run->promise.future();
            m_runs.push_back(std::move(run));
            return future;
        });
    }

    std::size_t count() const { return m_runs.size(); }
    Run& run(std::size_t index) { return *m_runs.at(index); }
    Run& last() { return *m_runs.back(); }

    // Renders the run's preview, hands it to the editor and returns it.
    VideoPreviewResult release(std::size_t index)
    {
        Run& held = run(index);
        const VideoPreviewResult result = renderPresentationPreview(held.inputs);
        held.promise.addResult(result);
        held.promise.finish();
        held.released = true;
        // The watcher reports through the event loop.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return result;
    }

    // Releases every held run, newest inputs included, until the editor
    // shows an exact preview of the playhead.
    bool settle(const VideoEditor& editor, int timeoutMs)
    {
        return QTest::qWaitFor(
            [&] {
                for (std::size_t i = 0; i < m_runs.size(); ++i) {
                    if (!m_runs[i]->released)
                        release(i);
                }
                return editor.isPreviewReady();
            },
            timeoutMs);
    }

    ~HeldPreviews()
    {
        for (auto& run : m_runs) {
            if (!run->released)
                run->promise.finish();
        }
    }

private:
    std::vector<std::unique_ptr<Run>> m_runs;
};

} // namespace orvanthelix::test
