#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QtGlobal>

namespace orvanthelix {

// A top-level window as read at one moment. A stored identity is compared
// field by field with a fresh one: any difference means the window is no
// longer the one that was chosen. The all-zero identity stands for a window
// that does not exist or may not be captured.
struct WindowIdentity {
    quint64 handle = 0;
    quint32 pid = 0;
    quint32 tid = 0;
    int dpi = 0;
    QRect frame;  // visible frame, physical virtual-screen pixels
    QRect client; // client area, physical screen pixels

    friend bool operator==(const WindowIdentity&, const WindowIdentity&) = default;
};

// Capture code names a window by its handle as lower-case hexadecimal text
// without prefix or leading zeros.
QString windowIdText(quint64 handle);

// handle, pid and tid non-zero; dpi 48..768; frame and client not empty; the
// frame at most 32768 on each side and 0x4000000 pixels in all.
bool isValidWindowIdentity(const WindowIdentity& identity);

// {"handle": lower-case hex text, "pid", "tid", "dpi", "frame", "client"}: the
// form shared with the accessibility worker.
QJsonObject windowIdentityToJson(const WindowIdentity& identity);

// Reads that form back; anything malformed, and any identity that is not
// valid, gives the all-zero identity.
WindowIdentity windowIdentityFromJson(const QJsonObject& object);

// A JSON integer as 64 bits; a missing, fractional or out-of-range value
// reads as 0.
qint64 jsonIntegerOrZero(const QJsonValue& value);

// [x, y, width, height].
QJsonArray rectToJsonArray(const QRect& rect);

// Exactly four integral numbers of magnitude at most 1,000,000 with width and
// height 1..32768; otherwise a null QRect.
QRect rectFromJsonArray(const QJsonValue& value);

} // namespace orvanthelix
