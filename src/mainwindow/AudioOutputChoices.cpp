/*
 * Builds the list in one pass while tracking the selected index, with -1 standing for a selection
 * not matched yet.
 */
#include "mainwindow/AudioOutputChoices.h"

#include <QCoreApplication>

namespace orvanthelix {

AudioOutputChoices audioOutputChoices(const QList<AudioOutputDevice>& devices, const QByteArray& selected)
{
    // The texts are the settings dialog's own.
    AudioOutputChoices choices;
    choices.items.append({QCoreApplication::translate("orvanthelix::SettingsDialog", "Systemstandard"), QByteArray()});
    choices.selected = -1;
    if (selected.isEmpty())
        choices.selected = 0;
    for (const AudioOutputDevice& device : devices) {
        // An empty identifier already means the system default.
        if (device.identifier.isEmpty())
            continue;
        // The size before appending is the index this device will get, 1 for the first one listed;
        // with duplicate identifiers the first match wins.
        if (choices.selected < 0 && device.identifier == selected)
            choices.selected = int(choices.items.size());
        choices.items.append({device.description, device.identifier});
    }
    if (choices.selected < 0) {
        choices.selected = int(choices.items.size());
        choices.items.append({QCoreApplication::translate("orvanthelix::SettingsDialog", "Gewähltes Gerät nicht verfügbar"),
            selected, false});
    }
    return choices;
}

} // namespace orvanthelix
