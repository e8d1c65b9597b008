#pragma once

#include "services/AutostartProvider.h"

#include <QByteArray>
#include <QString>

namespace orvanthelix::os {
class Autostart;
}

namespace orvanthelix::windows {

// Starting with the desktop session as the capture panel, through the
// session's autostart entry. The entry counts as this program's when its
// Exec line is exactly this program's path, quoted, followed by " --panel";
// an entry of another copy is never changed, nor one that cannot be read.
class WindowsAutostart final : public AutostartProvider {
public:
    // entries keeps the entry; null: the active desktop backend's, looked up
    // at every call.
    explicit WindowsAutostart(os::Autostart* entries = nullptr);

    AutostartStatus status() const override;
    bool setEnabled(bool enable, QString* error) override;

    // The Exec line (before string escapes) that starts this program.
    static QString expectedExec();
    // The whole entry this program writes.
    static QByteArray entryText();

private:
    os::Autostart& entries() const;

    os::Autostart* m_entries;
};

} // namespace orvanthelix::windows
