#pragma once

#include "platform/os/Autostart.h"

#include <QString>

namespace orvanthelix::os::x11 {

// The session's per-user autostart entry: the file "orvanthelix.desktop" in
// the "autostart" folder of $XDG_CONFIG_HOME (~/.config when that is not an
// absolute path), looked up at every call. It needs no X connection.
class XdgAutostart final : public Autostart {
public:
    // Larger entries are not read: no entry of this program is near it.
    static constexpr qint64 kMaxEntryBytes = 64 * 1024;

    static QString entryPath();

    AutostartEntryRead readEntry() const override;
    bool writeEntry(const QByteArray& entry) override;
    bool removeEntry() override;
};

} // namespace orvanthelix::os::x11
