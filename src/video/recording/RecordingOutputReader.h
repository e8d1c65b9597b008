#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace orvanthelix {

// The frame times a live recording reported, in wall-clock microseconds since
// the Unix epoch (0 = none yet), and the recorder's clock at the latest frames.
struct RecordingFrameTimes {
    qint64 screenFirstPts = 0;
    qint64 screenLastPts = 0;
    qint64 cameraFirstPts = 0;
    qint64 cameraLastPts = 0;
    qint64 microphoneFirstPts = 0;
    qint64 lastScreenFrameMs = 0;
    qint64 lastCameraFrameMs = 0;
    bool screenTimeBaseOk = false; // ffmpeg confirmed the microsecond time base of the screen
    bool cameraTimeBaseOk = false; // ... and of the camera
    bool timestampsBroken = false; // a screen or camera frame time did not rise
};

// Reads what the live recording of buildRecordingArguments() prints: the
// lines of its showinfo filters on standard error give the frame times and
// time bases ("[showinfo@cursor @ 0x…] n: 12 pts:…", also behind ffmpeg's
// statistics, which end in a carriage return), the progress on standard
// output tells when the first frame was written. Chunks may split lines
// anywhere; an unfinished line is kept to its last kDiagnosticsTailBytes.
// One reader serves one recording.
class RecordingOutputReader {
public:
    // The kept tail of standard error, and the longest unfinished line.
    static constexpr qsizetype kDiagnosticsTailBytes = 16384;
    static constexpr qsizetype kProgressBytes = 8192;

    // webcam: the recording has a camera, whose first frame time must be
    // known before the recording counts as started.
    explicit RecordingOutputReader(bool webcam = false);

    // A chunk of standard error, read at clockMs on the recorder's clock.
    void readDiagnostics(QByteArrayView chunk, qint64 clockMs);
    // A chunk of standard output. True once, for the chunk from which on the
    // recording counts as started: a frame was written (and, with a camera, a
    // camera frame time is known).
    bool readProgress(QByteArrayView chunk);

    // Adds a note of the recorder's own to the tail, e.g. why it ended ffmpeg.
    void appendToTail(QByteArrayView note);

    const RecordingFrameTimes& times() const { return m_times; }
    bool started() const { return m_started; }
    // The last kDiagnosticsTailBytes of standard error, with the notes.
    QByteArray diagnosticsTail() const;

private:
    void readLine(QByteArrayView line, qint64 clockMs);

    bool m_webcam;
    bool m_started = false;
    RecordingFrameTimes m_times;
    QByteArray m_tail; // a ring of kDiagnosticsTailBytes, written up to m_tailEnd
    qsizetype m_tailEnd = 0;
    bool m_tailFull = false;
    QByteArray m_unfinishedLine;
    QByteArray m_progress;
};

} // namespace orvanthelix
