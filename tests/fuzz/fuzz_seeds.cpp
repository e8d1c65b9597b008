// Writes the seed corpus of every fuzz target but the project reader's into
// <folder>/<target>/, from the program's own writers.

#include "CursorSidecarVideo.h"

#include "archive/ArchiveFiles.h"
#include "archive/ArchiveSidecar.h"
#include "archive/ArchiveVideoEntry.h"
#include "archive/ArchiveWriteRequest.h"
#include "capture/identity/AccessibilityWorkerProtocol.h"
#include "editor/BackgroundPresetFile.h"
#include "editor/BackgroundPresetStyle.h"
#include "document/DocumentEnums.h"
#include "platform/windows/DesktopEntry.h"
#include "platform/windows/WindowsAutostart.h"
#include "services/ActivationMessage.h"
#include "video/model/MediaTrackJson.h"
#include "video/model/VideoOverlayJson.h"
#include "video/model/VideoPresentationJson.h"
#include "video/model/VideoTimeline.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace orvanthelix;

namespace {

// Makes <folder>/<target>/ when needed and replaces a file of the same name. A failed folder, open
// or short write gives false. Empty bytes make an empty file and count as written, so a caller for
// whom empty means failure has to check before the call.
bool write(const QDir& folder, const QString& target, const QString& name, const QByteArray& bytes)
{
    if (!folder.mkpath(target))
        return false;
    QFile file(folder.filePath(target + QLatin1Char('/') + name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The colour is partly transparent, so the PNG seed carries an alpha channel, while JPEG has none
// to store. The buffer writes straight into bytes, which is complete once save returns.
QByteArray encoded(const char* format, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 200, 180));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A file that cannot be opened and an empty file both give an empty array.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The preset file as the panel writes it: the default style and one with a picture.
QByteArray presetFile(const QString& scratch)
{
    // The preset form leaves the picture out, so the second preset starts as the default style and
    // gets its kind and picture set by hand. JSON has no byte type, hence the PNG as Base64 text.
    QJsonObject withPicture = backgroundStyleToPresetJson(BackgroundStyle());
    withPicture.insert(QStringLiteral("kind"), backgroundKindName(BackgroundImage));
    withPicture.insert(QStringLiteral("image"), QString::fromLatin1(encoded("PNG", QSize(4, 4)).toBase64()));
    const QJsonArray presets{
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Verlauf")},
            {QStringLiteral("style"), backgroundStyleToPresetJson(BackgroundStyle())}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Bild")}, {QStringLiteral("style"), withPicture}}};
    const QString path = scratch + QStringLiteral("/presets.json");
    // Written by the program's own writer and read back, so the seed has the exact layout of a
    // stored preset file.
    return writeBackgroundPresets(path, presets) ? fileBytes(path) : QByteArray();
}

// The three files of an archived video entry as the archive writes them,
// each behind the byte that picks it.
bool writeArchiveSeeds(const QDir& folder, const QString& scratch)
{
    const QString root = scratch + QStringLiteral("/archive");
    // The same id as the entry that fuzz_archive_entry builds in its own scratch folder.
    const QString id = QStringLiteral("20260101T120000000-0123abcd-4567-89ab-cdef-0123456789ab");
    const QString video = scratch + QStringLiteral("/video.mp4");
    QFile source(video);
    if (!source.open(QIODevice::WriteOnly) || source.write("not really a video") < 1)
        return false;
    // Closing flushes the buffered bytes, so the file is complete before writeEntry is given its
    // path.
    source.close();
    VideoTimeline timeline;
    ArchiveWriteRequest request;
    request.id = id;
    request.mode = ArchiveWriteMode::VideoImport;
    request.sourcePath = video;
    request.durationMs = 12000;
    request.label = QStringLiteral("Bildschirmvideo");
    // The timeline has the same length as durationMs above, so manifest and stored edit agree on
    // 12000. Should reset refuse, the project is an empty object.
    request.project = timeline.reset(12000, 30, {}) ? timeline.toJson() : QJsonObject();
    // writeEntry signals success by an empty result, writeOrigin by true. The origin comes second
    // because it belongs to an entry that already exists.
    if (!writeEntry(root, request).isEmpty()
        || !writeOrigin(root, id, QStringLiteral("Firefox"), QStringLiteral("https://example.org/")))
        return false;
    const QString entryFolder = videoFolderPath(root, id);
    // The order is that of the files array in fuzz_archive_entry: 0 sidecar, 1 manifest, 2
    // project. Changing it on one side would send each seed to the wrong reader.
    const QByteArray files[] = {fileBytes(sidecarPath(root, id)), fileBytes(entryFolder + QStringLiteral("/manifest.json")),
        fileBytes(entryFolder + QStringLiteral("/project.json"))};
    bool ok = true;
    // The raw value of which goes in front of the content, and the target takes it modulo 3: byte
    // 1 followed by the manifest replaces files[1]. The file name is the same number as a digit. A
    // missing file is not written and turns ok false, but the remaining ones are still tried.
    for (char which = 0; which < 3; ++which) {
        ok &= !files[int(which)].isEmpty()
            && write(folder, QStringLiteral("fuzz_archive_entry"), QString::number(which), which + files[int(which)]);
    }
    return ok;
}

// Cursor sidecars of the fixed video: pointer samples only, and with input events.
QByteArray cursorSidecar(bool withEvents)
{
    const QJsonObject sample{{"timeMs", 0}, {"x", 10.5}, {"y", 20}, {"visible", true}};
    // Size, duration and hash come from the constants with which fuzz_cursor_sidecar writes its
    // video and calls the reader. They have to match, or the seed would describe a different
    // video. Version 2 goes with the input events added below, version 1 with samples alone.
    QJsonObject sidecar{{"version", withEvents ? 2 : 1}, {"sourceWidth", fuzz::kCursorVideoSize.width()},
        {"sourceHeight", fuzz::kCursorVideoSize.height()}, {"durationMs", fuzz::kCursorVideoDurationMs},
        {"defaultVisible", true},
        {"samples", QJsonArray{sample, QJsonObject{{"timeMs", 500}, {"x", 300}, {"y", 200}, {"visible", false}}}},
        {"sourceSha256",
            QString::fromLatin1(
                QCryptographicHash::hash(fuzz::kCursorVideoBytes, QCryptographicHash::Sha256).toHex())}};
    if (withEvents) {
        // One event of each shape: a button press with a position, and a key with modifiers, here
        // Ctrl+F5. Qt's enum values are stored as plain integers.
        sidecar.insert("inputEvents",
            QJsonArray{QJsonObject{{"timeMs", 100}, {"button", 1}, {"x", 10}, {"y", 10}},
                QJsonObject{{"timeMs", 200}, {"key", int(Qt::Key_F5)}, {"modifiers", int(Qt::ControlModifier)}}});
    }
    return compact(sidecar);
}

QByteArray settingsFile(const QString& scratch)
{
    const QString path = scratch + QStringLiteral("/orvanthelix.conf");
    {
        // QSettings writes its pending values when it is destroyed, so this scope has to end
        // before the file is read back. The explicit INI format and path keep the user's own
        // settings untouched. The values mix text, whole and fractional numbers, a list and raw
        // bytes, which the format spells differently.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("preferences/theme"), QStringLiteral("dark"));
        settings.setValue(QStringLiteral("preferences/baseStrokeWidth"), 4.5);
        settings.setValue(QStringLiteral("preferences/archiveStripLimit"), 40);
        settings.setValue(QStringLiteral("preferences/videoTimelineHeight"), 300);
        settings.setValue(QStringLiteral("preferences/tools/rectangle/stroke"), QStringLiteral("#ff112233"));
        settings.setValue(QStringLiteral("preferences/tools/text/fontSize"), 32);
        settings.setValue(QStringLiteral("preferences/tools/blur/blockSize"), 16);
        settings.setValue(QStringLiteral("blackbox/minutes"), 5);
        settings.setValue(QStringLiteral("preferences/videoExport/format"), QStringLiteral("gif"));
        settings.setValue(QStringLiteral("preferences/videoExport/gif/fps"), 15);
        settings.setValue(QStringLiteral("recentFiles"), QStringList{QStringLiteral("/home/u/a.png")});
        settings.setValue(QStringLiteral("windowGeometry"), QByteArray("\x01\x02"));
    }
    return fileBytes(path);
}

// The example of the script format.
const char kDesktopScript[] = R"({"monitors": [{"handle": 1, "deviceName": "DISPLAY1", "screen": "A",
  "physical": [0, 0, 1920, 1080], "displayDevices": [{"id": "pci-0000:01:00.0-card0-DP-1", "active": true}],
  "background": "#336699"}],
 "windows": [{"handle": "1a2b", "pid": 4242, "tid": 7, "dpi": 96, "frame": [100, 100, 800, 600],
  "client": [108, 131, 784, 561], "visible": true, "minimised": false, "cloaked": false, "tool": false,
  "shell": false, "captureExcluded": false, "color": "#ff8800", "executable": "/usr/bin/editor",
  "accessibility": {"role": "frame", "extents": [108, 131, 784, 561],
   "children": [{"role": "scroll bar", "states": ["showing", "visible", "vertical"],
     "extents": [876, 131, 16, 561], "value": [0, 0, 2400]},
    {"role": "entry", "attributes": {"id": "urlbar-input"}, "text": "example.org"}]}}],
 "foreground": "1a2b", "cursor": [960, 540]})";

} // namespace

// Builds the seeds group by group. Each result is joined with &=, which does not short-circuit, so
// one failure does not keep later seeds from being written. The exit code is 0 when all went well,
// 1 when a step failed and 2 for wrong usage.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    // The count is checked after the application object is built, because Qt removes the options
    // it knows from argc and argv. A folder that already exists is accepted.
    if (argc != 2 || !QDir().mkpath(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool ok = true;

    ok &= write(folder, QStringLiteral("fuzz_decode_picture"), QStringLiteral("small.png"), encoded("PNG", QSize(5, 3)));
    ok &= write(folder, QStringLiteral("fuzz_decode_picture"), QStringLiteral("small.jpg"), encoded("JPEG", QSize(9, 7)));

    // One request per command, with the command as file name. The path holds a space.
    for (const char* command : {"open", "capture", "panel", "editor"}) {
        ok &= write(folder, QStringLiteral("fuzz_activation_channel"), QString::fromLatin1(command),
            ActivationMessage{QString::fromLatin1(command), QStringLiteral("/home/u/Bilder/a b.png")}.toBytes());
    }
    // Shares the folder with the requests, since that target hands the same bytes to both readers.
    ok &= write(folder, QStringLiteral("fuzz_activation_channel"), QStringLiteral("refusal"),
        activationRefusalLine(ActivationRefusal::NotRegularFile));

    AccessibilityWorkerRequest request;
    request.parentPid = 4242;
    request.website = true;
    request.scroll = true;
    // One default window gives the mutator an array element to work on.
    request.windows.append(WindowIdentity());
    ok &= write(folder, QStringLiteral("fuzz_accessibility_worker"), QStringLiteral("request"),
        accessibilityWorkerRequestJson(request));
    AccessibleRegionSnapshot snapshot;
    ok &= write(folder, QStringLiteral("fuzz_accessibility_worker"), QStringLiteral("reply"),
        accessibilityWorkerReplyLine(snapshot, true, true));

    ok &= write(folder, QStringLiteral("fuzz_local_path"), QStringLiteral("plain"), "/home/u/Bilder/Bildschirmfoto.png");
    // The byte e4 opens a three-byte UTF-8 sequence, but the r after it cannot continue one. The
    // name is therefore not valid UTF-8 and takes the other branch of the target's comparison with
    // Qt.
    ok &= write(folder, QStringLiteral("fuzz_local_path"), QStringLiteral("latin1"), "/home/u/Bilder/\xe4rger.png");

    // The three parts share one object under their own keys: no overlays, one default track and
    // the default presentation.
    const QJsonObject edits{{QStringLiteral("overlays"), videoOverlaysToJson({})},
        {QStringLiteral("tracks"), mediaTracksToJson({MediaTrack()})},
        {QStringLiteral("presentation"), videoPresentationToJson(VideoPresentation())}};
    ok &= write(folder, QStringLiteral("fuzz_video_model_json"), QStringLiteral("defaults"),
        QJsonDocument(edits).toJson(QJsonDocument::Compact));

    // Holds the intermediate files from which seeds are read back, and is deleted when main
    // returns. The helpers share it, so their file names must stay distinct.
    QTemporaryDir scratch;
    ok &= scratch.isValid();
    ok &= write(folder, QStringLiteral("fuzz_background_presets"), QStringLiteral("presets"), presetFile(scratch.path()));
    ok &= writeArchiveSeeds(folder, scratch.path());
    ok &= write(folder, QStringLiteral("fuzz_cursor_sidecar"), QStringLiteral("samples"), cursorSidecar(false));
    ok &= write(folder, QStringLiteral("fuzz_cursor_sidecar"), QStringLiteral("events"), cursorSidecar(true));

    VideoTimeline timeline;
    // A refused reset counts as a failure here, unlike in writeArchiveSeeds, where it only empties
    // the project.
    ok &= timeline.reset(12000, 30, {});
    ok &= write(folder, QStringLiteral("fuzz_video_edit_state"), QStringLiteral("fresh"), compact(timeline.toJson()));
    ok &= write(folder, QStringLiteral("fuzz_settings"), QStringLiteral("settings"), settingsFile(scratch.path()));

    // NUL separates arguments, as in the target: the third entry splits into --test-card and
    // /home/u/a b.png. Entries with a NUL need QByteArrayLiteral, which takes the length from the
    // literal; a conversion from a C string would stop at the first NUL.
    const QByteArray commandLines[] = {"--panel", "--capture", QByteArrayLiteral("--test-card\0/home/u/a b.png"), "--help",
        "--version", QByteArrayLiteral("--smoke-test\0--\0-x"), "--bogus-option"};
    // The names are hashes in hexadecimal, because the lines themselves contain slashes and NUL
    // bytes that a file name cannot hold.
    for (const QByteArray& line : commandLines)
        ok &= write(folder, QStringLiteral("fuzz_command_line"), QString::number(qHash(line), 16), line);

    ok &= write(folder, QStringLiteral("fuzz_fake_desktop_script"), QStringLiteral("example"), kDesktopScript);
    // Swaps this program's command line for the placeholder that the target turns back into its
    // own. Both sides must build the string the same way, or the replacement finds nothing and the
    // entry names the path of this tool.
    ok &= write(folder, QStringLiteral("fuzz_autostart_entry"), QStringLiteral("own"), QByteArray(windows::WindowsAutostart::entryText())
            .replace(windows::desktopEntryString(windows::WindowsAutostart::expectedExec()).toUtf8(), "@EXEC@"));
    ok &= write(folder, QStringLiteral("fuzz_autostart_entry"), QStringLiteral("other"),
        "[Desktop Entry]\nType=Application\nName=Orvanthelix\nExec=\"/opt/other/orvanthelix\" --panel\n");
    // The leading byte is an index into the target's kEcis: 0 picks designator 0. It is built by
    // count and value, since the literal "\0" would convert to an empty array.
    ok &= write(folder, QStringLiteral("fuzz_qr_payload"), QStringLiteral("url"), QByteArray(1, '\0') + "https://example.org/a?b=c");
    // Index 3 picks designator 26, which stands for UTF-8. The line break and tab are among the
    // control characters the target lets through.
    ok &= write(folder, QStringLiteral("fuzz_qr_payload"), QStringLiteral("utf8"),
        QByteArray(1, '\3') + QStringLiteral("Grüße\n\tzeile").toUtf8());
    return ok ? 0 : 1;
}
