/*
 * Adapts Qt Multimedia to the AudioOutputSource interface: outputs() asks for the current devices
 * on each call, and the change signal is passed on.
 */
#include "mainwindow/AudioOutputSource.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace orvanthelix {

MediaDevicesAudioOutputs::MediaDevicesAudioOutputs(QObject* parent)
    : AudioOutputSource(parent)
    , m_devices(new QMediaDevices(this))
{
    m_devices->setObjectName(QStringLiteral("settingsMediaDevices"));
    // The signal carries no list, so a receiver has to call outputs() again.
    connect(m_devices, &QMediaDevices::audioOutputsChanged, this, &AudioOutputSource::outputsChanged);
}

QList<AudioOutputDevice> MediaDevicesAudioOutputs::outputs() const
{
    QList<AudioOutputDevice> devices;
    for (const QAudioDevice& device : QMediaDevices::audioOutputs())
        devices.append({device.id(), device.description()});
    return devices;
}

} // namespace orvanthelix
