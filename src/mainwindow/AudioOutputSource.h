#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QMediaDevices;

namespace orvanthelix {

// One playback device as the system lists it.
struct AudioOutputDevice {
    QByteArray identifier;
    QString description;
};

// The system's playback devices, with a signal when one comes or goes.
class AudioOutputSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // In the system's order.
    virtual QList<AudioOutputDevice> outputs() const = 0;

Q_SIGNALS:
    void outputsChanged();
};

// The devices Qt Multimedia reports, through a QMediaDevices child named
// "settingsMediaDevices".
class MediaDevicesAudioOutputs final : public AudioOutputSource {
    Q_OBJECT

public:
    explicit MediaDevicesAudioOutputs(QObject* parent = nullptr);

    QList<AudioOutputDevice> outputs() const override;

private:
    QMediaDevices* m_devices;
};

} // namespace orvanthelix
