#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace orvanthelix::os {

// One isolated capture of one top-level window: its own pixels, whatever
// covers it on screen. Used only by the thread that opened it; polls never
// block.
class WindowFrameStream {
public:
    enum class Take {
        NoNewFrame, // nothing new since the last frame taken
        Issued,     // the newest frame's copy is on its way
        Failed,     // the window is gone or its content changed size
    };
    enum class Read {
        Pending, // the copy has not arrived yet
        Ready,   // the image holds it
        Failed,
    };

    virtual ~WindowFrameStream() = default;

    // The captured content's size in physical pixels, as at the start.
    virtual QSize contentSize() const = 0;
    // Takes the newest frame that the window showed since the last take (the
    // first take after the start finds the window's current content) and
    // issues the copy of the crop rectangle of it (content coordinates).
    virtual Take takeNewestFrame(const QRect& crop) = 0;
    // The issued copy as a Format_ARGB32_Premultiplied image of the crop's
    // size, the cursor drawn in when the stream was opened with it.
    virtual Read readCopy(QImage* image) = 0;
};

class WindowFrames {
public:
    virtual ~WindowFrames() = default;

    // Whether the system can capture single windows at all.
    virtual bool isSupported() const = 0;
    // Where the whole top-level window (decorations included) lies on the
    // screen in physical pixels; nothing when it cannot be read.
    virtual std::optional<QRect> windowRect(quint64 window) const = 0;
    // Starts capturing the window, with or without the mouse cursor drawn
    // into its frames; null when the capture cannot start.
    virtual std::unique_ptr<WindowFrameStream> openStream(quint64 window, bool withCursor) = 0;
};

} // namespace orvanthelix::os
