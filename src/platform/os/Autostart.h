#pragma once

#include <QByteArray>

#include <optional>

namespace orvanthelix::os {

// The entry as read from the system.
struct AutostartEntryRead {
    bool readable = false;            // false: it exists but could not be read
    std::optional<QByteArray> entry;  // its text; nothing when there is none
};

// The per-user entry that starts the program with the desktop session. The
// backend keeps its text; what the text says is the caller's business.
class Autostart {
public:
    virtual ~Autostart() = default;

    virtual AutostartEntryRead readEntry() const = 0;
    // Replaces the entry as a whole (never half-written), creating what it
    // lies in; false when that fails.
    virtual bool writeEntry(const QByteArray& entry) = 0;
    // Removes the entry; an absent one is no error.
    virtual bool removeEntry() = 0;
};

} // namespace orvanthelix::os
