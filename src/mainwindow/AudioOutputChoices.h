#pragma once

#include "mainwindow/AudioOutputSource.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace orvanthelix {

// One entry of the settings dialog's playback device list.
struct AudioOutputChoice {
    QString text;
    QByteArray identifier; // empty: the system's default device
    bool selectable = true;
};

struct AudioOutputChoices {
    QList<AudioOutputChoice> items;
    int selected = 0;
};

// The list for the given devices with selected chosen: "Systemstandard"
// first, then every device that has an identifier, in the given order. A
// selected identifier that no device has is kept as a last, unselectable
// "Gewähltes Gerät nicht verfügbar", so the choice survives an unplugged
// device and comes back when the device does.
AudioOutputChoices audioOutputChoices(const QList<AudioOutputDevice>& devices, const QByteArray& selected);

} // namespace orvanthelix
