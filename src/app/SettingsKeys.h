#pragma once

#include "document/AnnotationLimits.h"

#include <QLatin1StringView>
#include <QList>
#include <QVariant>
#include <QVariantMap>

class QSettings;

namespace orvanthelix {

// The keys of the program's settings store that the shell edits or reads.
// Every reader opens a default QSettings where it needs one; an absent key
// means its default, and no reader writes a default back.
namespace settingKeys {

inline constexpr QLatin1StringView language{"preferences/language"};
inline constexpr QLatin1StringView theme{"preferences/theme"};
inline constexpr QLatin1StringView capturePanelEnabled{"capturePanel/enabled"};
// Where the capture panel docks; the panel checks the ranges when it reads them.
inline constexpr QLatin1StringView capturePanelEdge{"capturePanel/edge"};
inline constexpr QLatin1StringView capturePanelOffset{"capturePanel/offset"};
inline constexpr QLatin1StringView capturePanelScreen{"capturePanel/screen"};
// Never stored: the shared autostart entry is its only record.
inline constexpr QLatin1StringView autostartEnabled{"autostart/enabled"};
inline constexpr QLatin1StringView hideDuringCapture{"hideDuringCapture"};
inline constexpr QLatin1StringView captureDelayIndex{"captureDelayIndex"};
inline constexpr QLatin1StringView colorFormat{"capture/colorFormat"};
inline constexpr QLatin1StringView detectApplication{"preferences/detectApplication"};
inline constexpr QLatin1StringView detectWebsite{"preferences/detectWebsite"};
inline constexpr QLatin1StringView baseStrokeWidth{"preferences/baseStrokeWidth"};
// Older key, read only while "preferences/baseStrokeWidth" is absent or unusable.
inline constexpr QLatin1StringView strokeWidth{"preferences/strokeWidth"};
inline constexpr QLatin1StringView autoClipboard{"preferences/autoClipboard"};
inline constexpr QLatin1StringView audioOutputDevice{"preferences/audioOutputDevice"};
inline constexpr QLatin1StringView videoAudioTrackVisible{"preferences/videoAudioTrackVisible"};
// The video editor's timeline pane height, stored by its resize handle.
inline constexpr QLatin1StringView videoTimelineHeight{"preferences/videoTimelineHeight"};
inline constexpr QLatin1StringView autoArchiveImages{"preferences/autoArchiveImages"};
inline constexpr QLatin1StringView autoArchiveVideos{"preferences/autoArchiveVideos"};
inline constexpr QLatin1StringView archiveExpanded{"preferences/archiveExpanded"};
inline constexpr QLatin1StringView archiveStripLimit{"preferences/archiveStripLimit"};
inline constexpr QLatin1StringView confirmArchiveDelete{"preferences/confirmArchiveDelete"};
inline constexpr QLatin1StringView exportFormat{"preferences/exportFormat"};
inline constexpr QLatin1StringView exportDirectory{"preferences/exportDirectory"};
inline constexpr QLatin1StringView blackboxAutostart{"blackbox/autostart"};
inline constexpr QLatin1StringView autostartPanelRequested{"autostart/panelRequested"};

// The editor window's own state.
inline constexpr QLatin1StringView tool{"preferences/tool"};
inline constexpr QLatin1StringView zoomMode{"preferences/zoomMode"};
inline constexpr QLatin1StringView zoomFactor{"preferences/zoomFactor"};
inline constexpr QLatin1StringView windowGeometry{"windowGeometry"};
inline constexpr QLatin1StringView windowState{"preferences/windowState"};
inline constexpr QLatin1StringView openDirectory{"preferences/openDirectory"};
inline constexpr QLatin1StringView projectDirectory{"preferences/projectDirectory"};
inline constexpr QLatin1StringView insertImageDirectory{"preferences/insertImageDirectory"};
// The opacity of images inserted as objects, 0..1.
inline constexpr QLatin1StringView imageOpacity{"preferences/tools/image/opacity"};
// Newest first, at most ten paths.
inline constexpr QLatin1StringView recentFiles{"recentFiles"};

// The last format of the video export dialog ("mp4" or "gif") and its GIF
// choices; the export dialog reads and checks them.
inline constexpr QLatin1StringView videoExportFormat{"preferences/videoExport/format"};
inline constexpr QLatin1StringView videoExportGifLongEdge{"preferences/videoExport/gif/longEdge"};
inline constexpr QLatin1StringView videoExportGifFps{"preferences/videoExport/gif/fps"};
inline constexpr QLatin1StringView videoExportGifLoop{"preferences/videoExport/gif/loop"};

// The sources and devices last chosen on the screen video's options surface.
inline constexpr QLatin1StringView videoCaptureCursor{"videoCapture/cursor"};
inline constexpr QLatin1StringView videoCaptureWebcam{"videoCapture/webcam"};
inline constexpr QLatin1StringView videoCaptureSystemAudio{"videoCapture/systemAudio"};
inline constexpr QLatin1StringView videoCaptureMicrophone{"videoCapture/microphone"};
inline constexpr QLatin1StringView videoCaptureClickHighlight{"videoCapture/clickHighlight"};
inline constexpr QLatin1StringView videoCaptureShortcutOverlay{"videoCapture/shortcutOverlay"};
inline constexpr QLatin1StringView videoCaptureWebcamDevice{"videoCapture/webcamDevice"};
inline constexpr QLatin1StringView videoCaptureSystemAudioDevice{"videoCapture/systemAudioDevice"};
inline constexpr QLatin1StringView videoCaptureMicrophoneDevice{"videoCapture/microphoneDevice"};

inline constexpr QLatin1StringView blackboxMinutes{"blackbox/minutes"};
inline constexpr QLatin1StringView blackboxShortcut{"blackbox/shortcut"};
inline constexpr QLatin1StringView blackboxFps{"blackbox/fps"};
inline constexpr QLatin1StringView blackboxMaxVideoHeight{"blackbox/maxVideoHeight"};
inline constexpr QLatin1StringView blackboxSystemAudio{"blackbox/systemAudio"};
inline constexpr QLatin1StringView blackboxMicrophone{"blackbox/microphone"};
inline constexpr QLatin1StringView blackboxWebcam{"blackbox/webcam"};
inline constexpr QLatin1StringView blackboxCursor{"blackbox/cursor"};
inline constexpr QLatin1StringView blackboxSystemAudioDevice{"blackbox/systemAudioDevice"};
inline constexpr QLatin1StringView blackboxMicrophoneDevice{"blackbox/microphoneDevice"};
inline constexpr QLatin1StringView blackboxWebcamDevice{"blackbox/webcamDevice"};
inline constexpr QLatin1StringView blackboxSoundStarted{"blackbox/soundStarted"};
inline constexpr QLatin1StringView blackboxSoundCompleted{"blackbox/soundCompleted"};

// The gaming dialog's own thirteen keys: the blackbox's under "gaming/".
inline constexpr QLatin1StringView gamingMinutes{"gaming/minutes"};
inline constexpr QLatin1StringView gamingShortcut{"gaming/shortcut"};
inline constexpr QLatin1StringView gamingFps{"gaming/fps"};
inline constexpr QLatin1StringView gamingMaxVideoHeight{"gaming/maxVideoHeight"};
inline constexpr QLatin1StringView gamingSystemAudio{"gaming/systemAudio"};
inline constexpr QLatin1StringView gamingMicrophone{"gaming/microphone"};
inline constexpr QLatin1StringView gamingWebcam{"gaming/webcam"};
inline constexpr QLatin1StringView gamingCursor{"gaming/cursor"};
inline constexpr QLatin1StringView gamingSystemAudioDevice{"gaming/systemAudioDevice"};
inline constexpr QLatin1StringView gamingMicrophoneDevice{"gaming/microphoneDevice"};
inline constexpr QLatin1StringView gamingWebcamDevice{"gaming/webcamDevice"};
inline constexpr QLatin1StringView gamingSoundStarted{"gaming/soundStarted"};
inline constexpr QLatin1StringView gamingSoundCompleted{"gaming/soundCompleted"};

inline constexpr QLatin1StringView globalShortcutsEnabled{"globalShortcutsEnabled"};
inline constexpr QLatin1StringView captureShortcut{"windowsShortcuts/capture"};
inline constexpr QLatin1StringView editorShortcut{"windowsShortcuts/editor"};

// The twenty keys whose defaults the settings dialog always starts from, in
// the order of its pages.
QList<QLatin1StringView> dialogKeys();
// The thirteen keys of the Blackbox page (the gaming mode's own settings).
QList<QLatin1StringView> blackboxKeys();
// The thirteen keys of the gaming dialog, in the same order.
QList<QLatin1StringView> gamingKeys();

} // namespace settingKeys

// Default of the key the platform offers for its window decoration, when it
// offers one (the key itself is the platform's).
inline constexpr bool windowDecorationOptionDefault = true;

// The one table of defaults: every key above with its typed default (bool,
// int, double, QString, QStringList or QByteArray). An unknown key gives an invalid QVariant.
QVariant settingDefault(QAnyStringView key);
const QVariantMap& settingDefaults();
// The defaults of the given keys, for values maps of several keys.
QVariantMap settingDefaults(const QList<QLatin1StringView>& keys);

// The stored value of key, or its default when the key is absent.
QVariant readSetting(const QSettings& settings, QAnyStringView key);

// A stored boolean as the program accepts it: a bool as it is, the texts
// "true", "1" and "yes" as true and "false", "0" and "no" as false (exactly,
// as INI files and other programs write them), and fallback for anything
// else.
bool toleratedBool(const QVariant& stored, bool fallback);
// readSetting of a key whose default is a bool, converted as above.
bool readBoolSetting(const QSettings& settings, QAnyStringView key);

// A stored number that converts, is finite and lies in minimum..maximum;
// fallback for anything else (never clamped).
double readDoubleSetting(const QSettings& settings, QAnyStringView key, double fallback, double minimum, double maximum);

// "preferences/theme" is exactly "dark".
bool darkThemeSelected(const QSettings& settings);

// The format of an image export, "PNG" or "JPEG": "preferences/exportFormat"
// when it names one of them in any case, else the default "PNG".
QString readExportFormat(const QSettings& settings);

// The line width of tools without a width of their own:
// "preferences/baseStrokeWidth" when it is a finite number in
// 0..kMaxStrokeWidth, else "preferences/strokeWidth" under the same rule,
// else 3.
double readBaseStrokeWidth(const QSettings& settings);

// How many entries the recent-captures strip may show.
inline constexpr int kMinimumArchiveStripLimit = 1;
inline constexpr int kMaximumArchiveStripLimit = 200;

// The number of entries of the recent-captures strip:
// "preferences/archiveStripLimit" clamped to 1..200, or its default (25)
// when it is no number.
int readArchiveStripLimit(const QSettings& settings);

// The stored height of the video editor's timeline pane.
inline constexpr int kMinVideoTimelineHeight = 160;
inline constexpr int kMaxVideoTimelineHeight = 5000;
// "preferences/videoTimelineHeight" when it is a whole number in
// 160..5000, else 0: the height then follows the lanes.
int readVideoTimelineHeight(const QSettings& settings);

} // namespace orvanthelix
