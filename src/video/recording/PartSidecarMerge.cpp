/*
 * Joins the cursor sidecars of a take's parts into one JSON object. Each addPart call reads one
 * sidecar, checks it against the first part and the limits, then appends its samples and input
 * events, shifted by the running duration. That sum grows after the shift, so parts must be added
 * in playback order. mergedSidecar lays the collected values over the first part's object and
 * leaves the members unchanged.
 */
#include "video/recording/PartSidecarMerge.h"

#include "foundation/BoundedFileRead.h"
#include "video/model/CursorSidecar.h"
#include "video/model/VideoTime.h"

#include <QFileInfo>
#include <QJsonDocument>

namespace orvanthelix {
namespace {

const QString kTimeMs = QStringLiteral("timeMs");

// Appends entries to target, each taken as an object whose "timeMs" moves by offsetMs.
void appendShiftedEntries(QJsonArray& target, const QJsonArray& entries, qint64 offsetMs)
{
    // With 5000 ms already merged, an entry at 120 becomes 5120; an entry without a whole "timeMs"
    // counts as 0 and lands at 5000.
    for (const QJsonValue& entry : entries) {
        QJsonObject shifted = entry.toObject();
        shifted.insert(kTimeMs, offsetMs + shifted.value(kTimeMs).toInteger(0));
        target.append(shifted);
    }
}

} // namespace

bool PartSidecarMerge::addPart(const QString& partPath)
{
    const os::BoundedFileContents contents =
        os::readBoundedFile(cursorSidecarPath(partPath), kCursorSidecarMaxBytes, os::FinalLink::Refuse);
    if (!contents.isRead())
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(contents.data);
    if (!document.isObject())
        return false;
    const QJsonObject sidecar = document.object();

    const qint64 durationMs = sidecar.value(QStringLiteral("durationMs")).toInteger(0);
    // Comparing with the room left, instead of adding first, keeps a huge duration from
    // overflowing the sum.
    if (durationMs <= 0 || durationMs > kMaxVideoTimeMs - m_durationMs)
        return false;

    const bool first = m_base.isEmpty();
    if (first)
        m_base = sidecar;
    for (const QString& key : {QStringLiteral("sourceWidth"), QStringLiteral("sourceHeight"),
             QStringLiteral("defaultVisible")}) {
        // The first part is compared with itself here and passes.
        if (sidecar.value(key) != m_base.value(key))
            return false;
    }

    // Counted before anything is copied: a part over the limits costs no copy.
    const QJsonArray samples = sidecar.value(QStringLiteral("samples")).toArray();
    const QJsonArray inputEvents = sidecar.value(QStringLiteral("inputEvents")).toArray();
    if (samples.size() > kCursorSidecarMaxSamples - m_samples.size()
        || inputEvents.size() > kCursorSidecarMaxEvents - m_inputEvents.size())
        return false;
    appendShiftedEntries(m_samples, samples, m_durationMs);
    appendShiftedEntries(m_inputEvents, inputEvents, m_durationMs);
    m_durationMs += durationMs;

    // The padding keeps the decimals right: 12045 ms gives "12.045", where a bare remainder would
    // give "12.45".
    m_lastEntry = "file " + QFileInfo(partPath).fileName().toLatin1() + "\nduration "
        + QByteArray::number(durationMs / 1000) + '.' + QByteArray::number(durationMs % 1000).rightJustified(3, '0')
        + '\n';
    return true;
}

QJsonObject PartSidecarMerge::mergedSidecar(const QByteArray& sha256Hex) const
{
    QJsonObject merged = m_base;
    merged.insert(QStringLiteral("durationMs"), m_durationMs);
    merged.insert(QStringLiteral("sourceSha256"), QString::fromLatin1(sha256Hex));
    merged.insert(QStringLiteral("samples"), m_samples);
    merged.insert(QStringLiteral("version"), m_inputEvents.isEmpty() ? 1 : 2);
    // The base may bring its own "inputEvents", even an empty array, which must not stay in a
    // version 1 object.
    if (m_inputEvents.isEmpty())
        merged.remove(QStringLiteral("inputEvents"));
    else
        merged.insert(QStringLiteral("inputEvents"), m_inputEvents);
    return merged;
}

} // namespace orvanthelix
