// Feeds arbitrary bytes, as the session's autostart entry, to the readers of
// the entry: the Desktop Entry value lookup and the decision whether the
// entry is this program's. An entry that is not this program's is never
// changed.

#include "platform/os/Autostart.h"
#include "platform/windows/DesktopEntry.h"
#include "platform/windows/WindowsAutostart.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

using namespace orvanthelix;

namespace {

// The entry in memory, counting every change.
class EntryInMemory final : public os::Autostart {
public:
    explicit EntryInMemory(QByteArray entry) : m_entry(std::move(entry)) {}
    os::AutostartEntryRead readEntry() const override { return {true, m_entry}; }
    bool writeEntry(const QByteArray& entry) override
    {
        ++changes;
        m_entry = entry;
        return true;
    }
    bool removeEntry() override
    {
        ++changes;
        m_entry.reset();
        return true;
    }
    int changes = 0;

private:
    std::optional<QByteArray> m_entry;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // "@EXEC@" stands for this program's own command line, so that seeds of
    // its own entry stay its own whatever path the fuzzer runs from.
    static const QByteArray ownExec = windows::desktopEntryString(windows::WindowsAutostart::expectedExec()).toUtf8();
    const QByteArray bytes =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).replace("@EXEC@", ownExec);
    for (const char* key : {"Exec", "Type", "Name", "Hidden", "X-GNOME-Autostart-enabled"})
        windows::desktopEntryValue(bytes, QLatin1StringView(key));

    EntryInMemory entries(bytes);
    windows::WindowsAutostart autostart(&entries);
    const AutostartStatus status = autostart.status();
    // An entry is either this program's or another copy's, with a warning.
    if (!status.available || status.enabled == !status.message.isEmpty())
        std::abort();
    // Switching off removes the entry only when it is this program's own;
    // switching on then writes one that counts as its own.
    QString error;
    if (autostart.setEnabled(false, &error) != status.enabled || entries.changes != (status.enabled ? 1 : 0))
        std::abort();
    if (status.enabled && (!autostart.setEnabled(true, &error) || !autostart.status().enabled))
        std::abort();
    return 0;
}
