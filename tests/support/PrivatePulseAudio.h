#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace orvanthelix::test {

// A PulseAudio server of this test process alone, with two null sinks
// ("orvanthelixFirst", the default, and "orvanthelixSecond"), a home and a
// runtime folder of its own, and no autospawn. Starting it points this
// process's sound clients at it (PULSE_SERVER), so it must be made before
// anything in the process talks to a sound server. It ends, by its process
// id, with the object.
class PrivatePulseAudio {
public:
    static constexpr const char* kFirstSink = "orvanthelixFirst";
    static constexpr const char* kSecondSink = "orvanthelixSecond";

    PrivatePulseAudio();
    ~PrivatePulseAudio();
    PrivatePulseAudio(const PrivatePulseAudio&) = delete;
    PrivatePulseAudio& operator=(const PrivatePulseAudio&) = delete;

    // Whether the server answers; else error() says why.
    bool isRunning() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // The address the clients use, "unix:<socket>".
    QString serverAddress() const;

    // Loads one more null sink; false when pactl refused.
    bool addNullSink(const QString& name);

    // Ends the server now, as a crash of the sound server would for its
    // clients; the object ends it otherwise.
    void stop();

private:
    bool runPactl(const QStringList& arguments) const;

    QTemporaryDir m_folder;
    QProcess m_server;
    QString m_error;
};

} // namespace orvanthelix::test
