#pragma once

#include "document/BackgroundStyle.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

// How a recorded screen video is dressed up for preview and export: the
// background around the picture, the zoom sections, the drawn cursor with its
// click and shortcut effects, the webcam picture and the stored lane layout of
// the editor. Plain values; every function here is pure and thread-safe (the
// PNG cache of encodeBackgroundPng is per thread).
//
// Enumerations are held in plain ints, so that a value read from a file can be
// represented and refused.

namespace orvanthelix {

inline constexpr qsizetype kMaxZoomSections = 128;
inline constexpr qsizetype kMaxZoomIdLength = 128;
inline constexpr double kMinZoomScale = 1;
inline constexpr double kMaxZoomScale = 5;
// The size factors of the drawn cursor and of the click effects.
inline constexpr double kMinEffectScale = 0.5;
inline constexpr double kMaxEffectScale = 5;
inline constexpr int kMaxWebcamBorderWidth = 64;
// The background picture as PNG, so that a whole edit state stays small.
inline constexpr qint64 kMaxBackgroundPngBytes = 2'097'152;

// One zoom section; times are milliseconds of the edited video.
struct VideoZoom {
    QString id; // 1..128 characters, unique among the sections
    qint64 inMs = 0;
    qint64 outMs = 0; // exclusive
    qint64 transitionMs = 350; // length of each of the two ramps
    double scale = 1.5;
    QPointF center{0.5, 0.5}; // normalised to the recorded frame
    bool followCursor = false;

    // Every field equal, doubles by value (so NaN is never equal).
    bool operator==(const VideoZoom& other) const;
};

enum VideoWebcamShape : int {
    WebcamRectangle = 0,
    WebcamSquare = 1, // square and circle use the largest centred square
    WebcamCircle = 2,
};

enum VideoWebcamBoundsSpace : int {
    WebcamBoundsSource = 0, // fractions of the recorded frame: moves with the zoom
    WebcamBoundsCanvas = 1, // fractions of the output canvas: stays in place
};

struct VideoWebcamStyle {
    QRectF bounds{0.73, 0.73, 0.25, 0.25}; // normalised placement
    QRectF crop{0, 0, 1, 1};               // normalised part of the webcam picture
    int shape = WebcamRectangle;
    bool visible = true;
    bool fullscreen = false;
    int boundsSpace = WebcamBoundsSource;
    int borderWidth = 0; // pixels, 0..64
    QColor borderColor = QColor(Qt::white);

    // Normalised bounds and crop, a known shape and bounds space, a valid
    // border colour and width. error (may be null) is cleared first.
    bool validate(QString* error = nullptr) const;
    // A border width other than 0 or a colour other than opaque white.
    bool hasBorder() const;
    bool operator==(const VideoWebcamStyle& other) const;
};

enum VideoCursorShape : int {
    CursorShapeStandard = 0, // the recorded pointer image, else a drawn arrow
    CursorShapeDarkArrow = 1,
    CursorShapeHand = 2,
    CursorShapeCrosshair = 3,
    CursorShapeTouchDot = 4,
};

enum VideoClickStyle : int {
    ClickRing = 0,
    ClickDoubleRing = 1,
    ClickFilledDot = 2,
    ClickHidden = 3,
};

// An invalid colour stands for the default colour of the shape or style.
struct VideoEffectColors {
    QColor fill;
    QColor outline;

    bool operator==(const VideoEffectColors&) const = default;
};

struct VideoCursorEffects {
    int shape = CursorShapeStandard;
    int clickStyle = ClickRing;
    double clickScale = 1.0;
    VideoEffectColors cursorColors;
    VideoEffectColors clickColors;

    // A known shape and click style and a click scale of 0.5..5.
    bool isValid() const;
    bool operator==(const VideoCursorEffects& other) const;
};

struct VideoPresentation {
    BackgroundStyle background;
    QList<VideoZoom> zooms; // in stored order; need not be sorted
    double cursorScale = 1.0;
    bool cursorVisible = true;
    VideoWebcamStyle webcam;
    VideoCursorEffects cursorEffects;
    bool clicksVisible = true;
    bool shortcutsVisible = true;
    // The editor's stored lane layout: per lane the ids of its items. The
    // renderer ignores them.
    QList<QStringList> overlayLanes;
    QList<QStringList> zoomLanes;

    // Whether the presentation fits an edited video of durationMs: scales,
    // effects, background (its PNG at most 2 MiB), webcam style and zoom
    // sections that do not overlap once sorted. error (may be null) is
    // cleared first and receives the first failure's message.
    bool validate(qint64 durationMs, QString* error = nullptr) const;
    // Every field equal, zoom sections in stored order, doubles by value.
    bool operator==(const VideoPresentation& other) const;
};

// The frame-size rule of the whole video model: each side 1 to 16,384 pixels
// and at most 64,000,000 pixels in all.
bool isValidVideoSize(QSize size);

// Finite and 0.5..5.
bool isValidCursorScale(double scale);

// Finite, x and y at least 0, width and height at least 0.000001, right and
// bottom at most 1 (with a tolerance of 0.000000001 for rounding).
bool isNormalizedRect(const QRectF& rect);

// "rectangle", "square", "circle"; empty for any other value.
QString webcamShapeName(int shape);

// The PNG of a background picture: true with an empty png for a null image;
// false with an empty png when the encoding fails or needs more than 2 MiB.
// Each thread remembers the last image (by its cache key) and its result, so
// the writer that runs on every edit encodes an unchanged picture only once.
bool encodeBackgroundPng(const QImage& image, QByteArray& png);

// The colours that stand in for invalid cursor and click colours.
VideoEffectColors defaultCursorColors(int shape);
VideoEffectColors defaultClickColors(int clickStyle, int button);

// The webcam style the editor offers for a new recording: a 3-pixel border and,
// when both sizes are valid video sizes, a picture of a quarter of the canvas
// width (never taller than 96 % of the canvas) in the bottom-right corner, 2 %
// away from the edges.
VideoWebcamStyle defaultWebcamStyle(QSize canvasSize, QSize webcamSize);

} // namespace orvanthelix
