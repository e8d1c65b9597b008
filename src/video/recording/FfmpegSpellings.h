#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvanthelix {

// The one home of the ffmpeg and ffprobe spellings that differ from what the
// newest ffmpeg accepts, and of the way every file is handed to them.
//
// A file that the program did not just create in a private folder may be
// anything: renamed, replaced or written by someone else. ffmpeg guesses the
// format of an input from its content, and some formats (HLS and concat
// playlists, for example) make it open further files or URLs named inside.
// So every file input is opened with the file protocol only and with the
// demuxer its format is known to have; a user's file of unknown container is
// guessed only among the demuxers of plain media containers.

// Formats the program knows its files to have.
enum class FfmpegFileFormat {
    Mp4,         // our recordings, parts and exports
    Wav,         // recorded system sound
    Gif,         // our animated GIF exports
    Matroska,    // the export's own intermediates
    SingleImage, // one still image; its name may hold "%d", which is not a pattern here
    // A user's video or sound file, whose container is not known: any demuxer
    // of a plain media container may read it, never one of a playlist or a
    // list of further files ("-format_whitelist" in place of "-f").
    UserMedia,
};

// The options that open a file of that format, without "-i" and the path:
// "-protocol_whitelist" "file", then "-f" and the demuxer (for a single image
// also "-pattern_type" "none"), or "-format_whitelist" and the media
// containers for UserMedia.
QStringList ffmpegFileInputOptions(FfmpegFileFormat format);

// The input options of ffmpeg for the file at path: ffmpegFileInputOptions,
// "-i", path. path should be absolute, so that no part of it can be read as a
// protocol name.
QStringList ffmpegFileInput(const QString& path, FfmpegFileFormat format);

// The general form of a file input, for formats chosen by the caller (a media
// file's container, say): only the given protocols ("file", or "file,pipe"
// where a pipe is used as well), then the input options (a seek, for
// example), then the fixed demuxer, so the format is never guessed from the
// content, and the path as one argument of its own.
QStringList fileInputArguments(const QString& path, const QString& demuxer, const QString& protocols,
    const QStringList& inputOptions = {});

// What ffprobe takes in place of the bare file: ffmpegFileInputOptions, path.
QStringList ffprobeFileInput(const QString& path, FfmpegFileFormat format);

// A filter graph read from a file. One argument of a command line holds at
// most 128 KiB on Linux, which the graph of a long edit passes, and ffmpeg
// 5.1 has no "-/filter_complex": it reads a graph file with
// "-filter_complex_script". Argument lists keep their graph as the one
// element after "-filter_complex"; whoever runs such a list writes that
// graph into scriptPath (UTF-8, replacing any file there) and gets the list
// back with that pair as "-filter_complex_script" scriptPath. A list without
// a graph comes back unchanged; an empty list when the file cannot be
// written or "-filter_complex" has no graph after it.
QStringList filterGraphScriptArguments(const QStringList& arguments, const QString& scriptPath);

// What ffprobe takes for a file that may be in any of a few formats (a
// sound the user chose, say): "-protocol_whitelist" "file",
// "-format_whitelist" and the demuxer names (comma-separated), "-i", path.
// The format is still detected from the content, but anything else than the
// named demuxers is refused.
QStringList ffprobeWhitelistedInput(const QString& path, const QString& demuxers);

// The "-movflags" value of a live recording, which must stay readable when
// ffmpeg ends without writing its index. ffmpeg 5.1 has no "hybrid_fragmented"
// flag; where it is missing the recording is plainly fragmented, and such a
// file has to be rewritten by faststartRemuxArguments() before it is checked
// or kept (a fragmented file reports no frame count).
QString fragmentedRecordingMovflags(bool hybridFragmented);

// Whether the output of `ffmpeg -h muxer=mp4` lists the "hybrid_fragmented"
// flag of "-movflags".
bool mp4MuxerListsHybridFragmented(const QByteArray& muxerHelp);

// The ffmpeg arguments that rewrite the MP4 file in into the new file out with
// its index in front: every stream and tag copied, nothing re-encoded.
QStringList faststartRemuxArguments(const QString& in, const QString& out);

} // namespace orvanthelix
