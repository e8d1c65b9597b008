/*
 * Turns one request into reply lines, a window at a time. The request is read and parsed in full
 * before a WorkerRun exists, so a refused one opens no session. For each window the run walks the
 * element tree, repeats the walk while a browser page seems to be loading, adds the website and
 * viewport if asked for, and writes the line. A single context, with its session and budget, is
 * shared by all windows, so a slow window leaves less time for those after it.
 */
#include "worker/WorkerRequest.h"

#include "capture/identity/AccessibilityWorkerProtocol.h"
#include "platform/windows/probe/WindowIdentity.h"
#include "worker/ElementTreeWalk.h"
#include "worker/PageProbe.h"
#include "worker/WorkerContext.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <QIODevice>

#include <optional>

namespace orvanthelix::windows {
namespace {

constexpr int kExitDone = 0;
constexpr int kExitRefused = 2;

// A browser that shows its address bar but no page yet is walked again
// this often, after this pause.
constexpr int kPageRetries = 2;
constexpr int kPageRetryPauseMs = 75;

// The whole input when it ends within the request limit; nothing when it
// is longer, empty or unreadable.
std::optional<QByteArray> readRequestText(QIODevice& input)
{
    if (!input.isReadable())
        return std::nullopt;
    // One byte more than the limit, so that an input that is too long shows itself by filling the
    // buffer, without being read to its end.
    QByteArray text(kMaxWorkerRequestBytes + 1, Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < text.size()) {
        // A read may deliver only part of what was asked for, hence the loop.
        const qint64 read = input.read(text.data() + filled, text.size() - filled);
        if (read <= 0)
            break; // the end, or a read past it
        filled += read;
    }
    if (filled == 0 || filled > kMaxWorkerRequestBytes)
        return std::nullopt;
    text.truncate(filled);
    return text;
}

bool writeLine(QIODevice& output, const QByteArray& line)
{
    if (output.write(line) != line.size())
        return false;
    // Only file devices are flushed here; for another kind of device the full write is enough.
    auto* file = qobject_cast<QFileDevice*>(&output);
    return !file || file->flush();
}

class WorkerRun {
public:
    WorkerRun(const AccessibilityWorkerRequest& request, QIODevice& output)
        : m_request(request)
        , m_output(output)
    {
    }

    int run()
    {
        if (!m_context.session() || !m_context.checkTimeBudget())
            return kExitDone;
        for (const WindowIdentity& identity : m_request.windows) {
            if (!m_context.checkTimeBudget())
                return kExitDone;
            if (!isAnswerable(identity))
                continue;
            const std::optional<AccessibleRegionSnapshot> snapshot = answer(identity);
            if (m_spent)
                return kExitDone;
            // Compared once more just before writing, since the walk and the probe take time in
            // which the handle may come to name another window.
            if (!snapshot || windowIdentity(identity.handle) != identity)
                continue; // the window changed or went meanwhile
            const QByteArray line = accessibilityWorkerReplyLine(*snapshot, m_request.website, m_request.scroll);
            // Counted before writing, so the line that would pass the limit is not written at all.
            m_written += line.size();
            if (m_written > kMaxWorkerReplyBytes || !writeLine(m_output, line))
                return kExitRefused;
        }
        return kExitDone;
    }

private:
    bool isAnswerable(const WindowIdentity& identity) const
    {
        return isValidWindowIdentity(identity) && identity.pid != quint32(m_request.parentPid)
               && identity.pid != quint32(QCoreApplication::applicationPid());
    }

    // Checks the budget; false (and the run ends) once it is spent.
    bool inBudget()
    {
        m_spent = m_spent || !m_context.checkTimeBudget();
        return !m_spent;
    }

    // The window's answer; nothing when it is not to be answered.
    std::optional<AccessibleRegionSnapshot> answer(const WindowIdentity& identity)
    {
        std::optional<QList<AccessibleRegion>> regions = walkElementTree(m_context, identity, m_request.descendants);
        // At most three walks with two pauses of 75 ms between them, all paid from the budget. If
        // the page is still not ready after that, the regions of the last walk are answered.
        for (int retry = 0; regions && m_context.pageNotReady && retry < kPageRetries; ++retry) {
            if (!inBudget())
                return std::nullopt;
            m_context.pause(kPageRetryPauseMs);
            if (!inBudget())
                return std::nullopt;
            regions = walkElementTree(m_context, identity, m_request.descendants);
        }
        // The run has already made sure of a session, so a walk without a result means the budget
        // ran out.
        if (!regions) {
            m_spent = true;
            return std::nullopt;
        }
        AccessibleRegionSnapshot snapshot{identity, *regions, QString(), QRect()};
        if (m_request.website || m_request.scroll) {
            if (!inBudget())
                return std::nullopt;
            const PageProbe page = probeWebsiteAndViewport(windowIdText(identity.handle), m_request.website);
            // The probe keeps its own time limits, so both the budget and the window have to be
            // checked again after it.
            if (!inBudget() || windowIdentity(identity.handle) != identity)
                return std::nullopt;
            snapshot.website = page.website;
            snapshot.viewport = page.viewport;
        }
        return snapshot;
    }

    const AccessibilityWorkerRequest& m_request;
    QIODevice& m_output;
    // Created with the run, which starts the budget only after the request has been read.
    WorkerContext m_context;
    qsizetype m_written = 0;
    bool m_spent = false; // the budget ran out
};

} // namespace

int processWorkerRequest(QIODevice& input, QIODevice& output)
{
    const std::optional<QByteArray> text = readRequestText(input);
    AccessibilityWorkerRequest request;
    if (!text || !readAccessibilityWorkerRequest(*text, &request) || !output.isWritable())
        return kExitRefused;
    return WorkerRun(request, output).run();
}

} // namespace orvanthelix::windows
