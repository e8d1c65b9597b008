/*
 * Turns worker requests and replies into JSON text and back. The client writes a request and later
 * reads the reply against that same request; the worker reads the request and writes a line per
 * snapshot. Both readers parse through one helper and refuse any protocol number but the current
 * one. In a reply, a line that does not parse discards the whole answer, whereas a window or
 * region that fails its own checks is dropped alone. No state is kept between calls.
 */
#include "capture/identity/AccessibilityWorkerProtocol.h"

#include "capture/identity/AccessibleRegionKind.h"
#include "capture/identity/WebsiteHost.h"
#include "foundation/CompactJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>

namespace orvanthelix {
namespace {

// Constant-initialised: callers may build requests and replies while other
// static objects are still being set up.
constexpr QLatin1String kProtocolKey("protocol");
constexpr QLatin1String kWindowsKey("windows");
constexpr QLatin1String kIdentityKey("identity");
constexpr QLatin1String kRegionsKey("regions");
constexpr QLatin1String kWebsiteKey("website");
constexpr QLatin1String kViewportKey("viewport");

// Valid JSON whose top level is an array is refused too, and object is written only on success.
bool parseObject(const QByteArray& text, QJsonObject* object)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *object = document.object();
    return true;
}

// The regions of one window object that the client keeps.
QList<AccessibleRegion> acceptedRegions(const QJsonArray& regions, const QRect& frame)
{
    QList<AccessibleRegion> accepted;
    QSet<QString> ids;
    for (const QJsonValue& value : regions) {
        const QJsonObject region = value.toObject();
        AccessibleRegion read;
        read.id = region.value(QStringLiteral("id")).toString();
        read.bounds = rectFromJsonArray(region.value(QStringLiteral("bounds")));
        // A missing or non-numeric kind reads as -1 and fails the range test below; a default of 0
        // would turn it into Element.
        read.kind = region.value(QStringLiteral("kind")).toInt(-1);
        // A null rectangle is contained in nothing.
        if (read.id.isEmpty() || read.id.size() > kMaxWorkerRegionIdLength || ids.contains(read.id)
            || !frame.contains(read.bounds) || read.kind < int(AccessibleRegionKind::Element)
            || read.kind > int(AccessibleRegionKind::BrowserContent))
            continue;
        // Recorded only after every check has passed, so a rejected region does not use up its id:
        // a later valid one with the same id is still kept.
        ids.insert(read.id);
        accepted.append(read);
    }
    return accepted;
}

} // namespace

QByteArray accessibilityWorkerRequestJson(const AccessibilityWorkerRequest& request)
{
    QJsonArray windows;
    for (const WindowIdentity& window : request.windows)
        windows.append(windowIdentityToJson(window));
    return compactJson(QJsonObject{
        {kProtocolKey, kAccessibilityWorkerProtocol},
        {QStringLiteral("parentPid"), request.parentPid},
        {kWindowsKey, windows},
        {QStringLiteral("descendants"), request.descendants},
        {kWebsiteKey, request.website},
        {QStringLiteral("scroll"), request.scroll},
    });
}

bool readAccessibilityWorkerRequest(const QByteArray& text, AccessibilityWorkerRequest* request)
{
    QJsonObject object;
    if (text.isEmpty() || text.size() > kMaxWorkerRequestBytes || !parseObject(text, &object))
        return false;
    if (jsonIntegerOrZero(object.value(kProtocolKey)) != kAccessibilityWorkerProtocol)
        return false;
    const qint64 parentPid = jsonIntegerOrZero(object.value(QStringLiteral("parentPid")));
    // Tested on the low 32 bits: 4294967296 is refused here although it is not 0 as a 64-bit
    // number, and so is a missing or fractional value, which reads as 0.
    if (quint32(parentPid) == 0)
        return false;
    const QJsonArray windows = object.value(kWindowsKey).toArray();
    if (windows.isEmpty() || windows.size() > kMaxWorkerWindows)
        return false;

    // Starts from the defaults, so the windows appended below never mix with those already in the
    // caller's object.
    AccessibilityWorkerRequest read;
    read.parentPid = parentPid;
    for (const QJsonValue& window : windows)
        read.windows.append(windowIdentityFromJson(window.toObject()));
    // Only a JSON true sets a flag; 1 or "true" reads as false.
    read.descendants = object.value(QStringLiteral("descendants")).toBool(false);
    read.website = object.value(kWebsiteKey).toBool(false);
    read.scroll = object.value(QStringLiteral("scroll")).toBool(false);
    *request = read;
    return true;
}

QByteArray accessibilityWorkerReplyLine(const AccessibleRegionSnapshot& snapshot, bool website, bool scroll)
{
    QJsonArray regions;
    for (const AccessibleRegion& region : snapshot.regions) {
        regions.append(QJsonObject{
            {QStringLiteral("id"), region.id},
            {QStringLiteral("bounds"), rectToJsonArray(region.bounds)},
            {QStringLiteral("kind"), region.kind},
        });
    }
    QJsonObject window{
        {kIdentityKey, windowIdentityToJson(snapshot.identity)},
        {kRegionsKey, regions},
    };
    if (website)
        window.insert(kWebsiteKey, snapshot.website);
    if (scroll && snapshot.identity.frame.contains(snapshot.viewport))
        window.insert(kViewportKey, rectToJsonArray(snapshot.viewport));
    // JSON escapes line breaks inside strings, so the one added here is the only raw one and the
    // reader can split on it.
    return compactJson(QJsonObject{{kProtocolKey, kAccessibilityWorkerProtocol}, {kWindowsKey, QJsonArray{window}}})
        + '\n';
}

AccessibleRegionSnapshots readAccessibilityWorkerReply(const QByteArray& output, bool complete,
                                                       const AccessibilityWorkerRequest& request)
{
    if (output.size() > kMaxWorkerReplyBytes)
        return {};
    // A cut-off last line has to go before parsing, where it would fail and empty the whole
    // answer. Empty output still splits into one empty piece, so there is something to remove.
    QList<QByteArray> lines = output.split('\n');
    // split() leaves an empty last piece after a final line feed.
    if (!output.endsWith('\n') && !complete)
        lines.removeLast();

    QJsonArray windows;
    for (const QByteArray& line : std::as_const(lines)) {
        if (line.trimmed().isEmpty())
            continue;
        QJsonObject object;
        if (!parseObject(line, &object) || object.value(kProtocolKey).toInt(0) != kAccessibilityWorkerProtocol)
            return {};
        const QJsonArray lineWindows = object.value(kWindowsKey).toArray();
        // The limit counts the windows of all lines together: 500 so far and 13 more make 513, and
        // nothing is returned.
        if (windows.size() + lineWindows.size() > kMaxWorkerWindows)
            return {};
        for (const QJsonValue& window : lineWindows)
            windows.append(window);
    }

    AccessibleRegionSnapshots snapshots;
    QSet<quint64> answered;
    for (const QJsonValue& value : std::as_const(windows)) {
        const QJsonObject window = value.toObject();
        const WindowIdentity identity = windowIdentityFromJson(window.value(kIdentityKey).toObject());
        // A window that has moved or changed its dpi since the request no longer equals the
        // requested identity. It is skipped without using up its handle, so a matching entry
        // further on still counts.
        if (!request.windows.contains(identity) || answered.contains(identity.handle))
            continue;
        // Before the region count: a window left out still answers its handle.
        answered.insert(identity.handle);
        // A missing or non-array value reads as no regions, and the window is still kept.
        const QJsonArray regions = window.value(kRegionsKey).toArray();
        if (regions.size() > kMaxWorkerRegionsPerWindow)
            continue;

        AccessibleRegionSnapshot snapshot;
        snapshot.identity = identity;
        snapshot.regions = acceptedRegions(regions, identity.frame);
        // Going through websiteHost again reduces whatever was sent to a lower-case host:
        // "Example.org/a" becomes "example.org".
        if (request.website)
            snapshot.website = websiteHost(QStringLiteral("https://") + window.value(kWebsiteKey).toString());
        const QRect viewport = rectFromJsonArray(window.value(kViewportKey));
        if (request.scroll && identity.frame.contains(viewport))
            snapshot.viewport = viewport;
        snapshots.append(snapshot);
    }
    // In the order of the worker's output, which need not be that of the request; requested
    // windows without an accepted answer are simply absent.
    return snapshots;
}

} // namespace orvanthelix
