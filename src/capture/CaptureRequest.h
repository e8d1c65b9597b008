#pragma once

#include <QDateTime>
#include <QString>

namespace orvanthelix {

// What the main window asks of the capture service for one capture.
struct CaptureRequest {
    QString id;                    // a new QUuid text without braces
    int mode = 0;                  // CaptureMode
    bool detectApplication = true; // "preferences/detectApplication"
    bool detectWebsite = true;     // "preferences/detectWebsite"
    QDateTime requestedAt;         // UTC time of the capture-panel click, else invalid
    bool gameCapture = false;      // a shortcut asked while gaming mode holds the capture
};

} // namespace orvanthelix
