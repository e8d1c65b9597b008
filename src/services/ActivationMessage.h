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

// Why a request was refused. The running instance sends it as one more line
// after kActivationRefused ("NO\nmissing\n"), so a sender that reads only
// the three bytes of the reply still sees a refusal.
enum class ActivationRefusal {
    None,           // accepted
    Unanswered,     // no instance answered, or not in time
    Unexplained,    // refused without a reason this program knows
    UnknownCommand, // not one of the four commands
    Busy,           // a capture, a dialog or another opening is under way
    EmptyPath,
    RelativePath,
    Missing,        // nothing there, or a folder on the way is missing
    LinkLoop,       // symbolic links that lead round in a circle
    Folder,
    NotRegularFile, // a named pipe, device or socket
    Unreadable,     // there, but this user may not read it
};
// The reason line, line feed included; empty for None, Unanswered and Unexplained.
QByteArray activationRefusalLine(ActivationRefusal refusal);
// Reads the line after kActivationRefused (with or without its line feed).
ActivationRefusal activationRefusalFromLine(const QByteArray& line);
// The longest reason line there is, line feed included.
inline constexpr int kActivationRefusalLineLimit = 32;

// What a sender learns of its request.
struct ActivationReply {
    ActivationRefusal refusal = ActivationRefusal::Unanswered;

    bool accepted() const { return refusal == ActivationRefusal::None; }
    explicit operator bool() const { return accepted(); }
};
// The most a request may hold, line feed included.
inline constexpr int kActivationMessageLimit = 65536;

} // namespace orvanthelix
