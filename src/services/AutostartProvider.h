#pragma once

#include <QString>

namespace orvanthelix {

// The start-with-the-desktop entry as the provider finds it.
struct AutostartStatus {
    bool enabled = false;   // the entry exists and starts exactly this program with its panel
    bool available = false; // the entry could be read
    QString message;        // empty, or a warning that the entry belongs to another copy
};

// Lets the program start with the desktop session, showing its capture
// panel. Shared through std::shared_ptr by start-up, the main window and the
// settings dialog; nothing is cached, so each call sees outside changes.
class AutostartProvider {
public:
    virtual ~AutostartProvider() = default;

    virtual AutostartStatus status() const = 0;
    // False with the reason in *error (when given) on failure.
    virtual bool setEnabled(bool enable, QString* error) = 0;
};

} // namespace orvanthelix
