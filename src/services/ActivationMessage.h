#pragma once

#include <QByteArray>
#include <QString>

namespace orvanthelix {

// One single-instance request: a compact JSON object {"command","path"}
// followed by a line feed, one per connection. The running instance answers
// with kActivationAccepted or kActivationRefused.
struct ActivationMessage {
    QString command; // "open", "capture", "panel" or "editor"
    QString path;    // "open": the absolute path of a regular file

    QByteArray toBytes() const;
    // Reads a whole received message; anything that is not a JSON object, or
    // a member that is missing or not a string, reads as empty.
    static ActivationMessage fromBytes(const QByteArray& bytes);
};

inline constexpr char kActivationAccepted[] = "OK\n";
inline constexpr char kActivationRefused[] = "NO\n";
inline constexpr int kActivationReplySize = 3;
// The most a request may hold, line feed included.
inline constexpr int kActivationMessageLimit = 65536;

} // namespace orvanthelix
