#pragma once

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>

namespace orvanthelix {

// The kind of capture a request asks for. 2 is not assigned; every value not
// listed here is refused.
enum class CaptureMode : int {
    SystemPicker = 0,
    FullScreen = 1,
    WindowOrRegion = 3,
    Region = 4,
    ColorPick = 5,
    Measure = 6,
    TextRecognition = 7,
};

// Where the user sent a selection.
enum class CaptureDestination : int {
    Editor = 0,
    Clipboard = 1,
};

// How a request ended; the recording outcome uses the same numbers.
enum class OutcomeStatus : int {
    Completed = 0,
    Cancelled = 1,
    Failed = 2,
};

// Why a request ended so; shared with the recording outcome, whose reasons
// pass through unchanged.
enum class OutcomeReason : int {
    None = 0,
    Unsupported = 1,
    Failed = 2,
    Invalidated = 4,
    Busy = 5,
    TimedOut = 6,
    Unverified = 7,
    FileError = 9,
    Unspecified = 10,
};

enum class CaptureAvailability : int {
    Unknown = 0,
    Available = 1,
    Unavailable = 2,
};

// What a capture returns.
struct CaptureOutcome {
    int status = int(OutcomeStatus::Failed);
    QImage image;           // device pixel ratio 1
    QDateTime capturedAt;   // UTC time the desktop was frozen, else invalid
    int reason = int(OutcomeReason::Unspecified);
    QString message;        // German text for the user on failure or cancellation
    QColor color;           // ColorPick
    QString videoPath;      // screen-video flow
    QString application;    // base name of the source window's executable
    QString website;        // host of the source web page
    QSize measuredSize;     // Measure, physical pixels
    int destination = int(CaptureDestination::Editor);
};

// What the capture platform can do at the moment.
struct CaptureCapabilities {
    QString backend;
    QString platform;
    int systemPicker = int(CaptureAvailability::Unknown);
    int windowOrRegion = int(CaptureAvailability::Unknown);
    int region = int(CaptureAvailability::Unknown);
    QString description;
    int colorPicker = int(CaptureAvailability::Unknown);
    int selectionTools = int(CaptureAvailability::Unknown); // Measure and TextRecognition
};

// Registers the records that travel through queued signals; safe to call
// more than once and from any thread.
void registerCaptureMetaTypes();

} // namespace orvanthelix

Q_DECLARE_METATYPE(orvanthelix::CaptureOutcome)
Q_DECLARE_METATYPE(orvanthelix::CaptureCapabilities)
Q_DECLARE_METATYPE(orvanthelix::CaptureDestination)
