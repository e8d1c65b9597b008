/*
 * Looks the stored id up among the outputs present at the moment of the call, so a device plugged
 * in later needs another call.
 */
#include "video/editor/PreferredAudioOutput.h"

#include <QMediaDevices>

namespace orvanthelix {

QAudioDevice preferredAudioOutput(const QByteArray& storedId)
{
    if (!storedId.isEmpty()) {
        const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
        for (const QAudioDevice& device : outputs) {
            if (device.id() == storedId)
                return device;
        }
    }
    return QMediaDevices::defaultAudioOutput();
}

} // namespace orvanthelix
