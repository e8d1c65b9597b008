#pragma once

#include "capture/identity/AccessibleRegionSnapshot.h"
#include "capture/identity/WindowIdentity.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace orvanthelix {

// The exchange with the accessibility worker: one compact JSON request on its
// standard input, then one JSON line per answered window on its standard
// output. Both sides build and read it here, so the limits below are the
// same on either side.

inline constexpr int kAccessibilityWorkerProtocol = 1;
inline constexpr qsizetype kMaxWorkerRequestBytes = 0x20000; // 131,072
inline constexpr qsizetype kMaxWorkerReplyBytes = 0x80000;   // 524,288, all lines together
inline constexpr qsizetype kMaxWorkerWindows = 512;          // per request and per reply
inline constexpr qsizetype kMaxWorkerRegionsPerWindow = 258; // 256 elements, a web page, a browser content
inline constexpr qsizetype kMaxWorkerRegionIdLength = 2048;

// What the worker is asked.
struct AccessibilityWorkerRequest {
    qint64 parentPid = 0;          // the asking process; its windows are not answered
    QList<WindowIdentity> windows; // in the caller's order
    bool descendants = false;      // element regions too, not only the web page and browser content
    bool website = false;          // the host of the page shown
    bool scroll = false;           // the scroll viewport
};

// The request as compact JSON text: {"protocol": 1, "parentPid", "windows": [identity
// objects], "descendants", "website", "scroll"}. The caller keeps it within
// kMaxWorkerRequestBytes.
QByteArray accessibilityWorkerRequestJson(const AccessibilityWorkerRequest& request);

// The worker's reading of its whole standard input: false (and request
// untouched) unless the text is 1..kMaxWorkerRequestBytes bytes of one JSON
// object with "protocol" 1, a "parentPid" whose low 32 bits are not 0 and
// 1..512 "windows"; missing flags read as false. A window entry that is not a
// valid identity object is kept as the all-zero identity, which matches no
// window.
bool readAccessibilityWorkerRequest(const QByteArray& text, AccessibilityWorkerRequest* request);

// One reply line for one window: {"protocol": 1, "windows": [{"identity", "regions",
// "website" when asked for, "viewport" when asked for and inside the frame}]}
// as compact JSON and a line feed.
QByteArray accessibilityWorkerReplyLine(const AccessibleRegionSnapshot& snapshot, bool website, bool scroll);

// The client's reading of everything a worker wrote: complete tells that the
// worker ended normally with code 0 and was not stopped, so an unterminated
// last line counts; otherwise it is dropped. Any line that is not a protocol
// 1 object, more than kMaxWorkerReplyBytes in all or more than 512 windows
// empty the whole answer. Only windows equal in every field to a requested
// identity count, the first for each handle; a window with more than 258
// regions is left out, and so are regions with an empty, repeated or
// over-long id, bounds outside the frame or an unknown kind. The website
// and viewport are read only when the request asked for them.
AccessibleRegionSnapshots readAccessibilityWorkerReply(const QByteArray& output, bool complete,
                                                       const AccessibilityWorkerRequest& request);

} // namespace orvanthelix
