#pragma once

#include "video/export/VideoMediaInfo.h"
#include "video/model/MediaTrack.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The ffmpeg runs that flatten the media tracks of an edit into one Matroska
// file: one video stream for the main picture, one for the camera picture
// when the recording has one, and one mixed stereo sound stream. The export
// mixes picture and sound before it composes frames; the editor mixes
// picture or sound alone for its preview. The lists hold their filter graph
// as the one argument after "-filter_complex" (see
// filterGraphScriptArguments for running them). Pure functions, usable from
// any thread; they only look whether the input files exist. An empty list
// always means that the mix cannot be built: a file it needs is missing.

namespace orvanthelix {

// One argument list while it is built.
struct TrackMixGraph {
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
        QStringLiteral("-y"), QStringLiteral("-filter_complex_threads"), QStringLiteral("2")};
    QStringList filters;   // filter chains, joined with ";" at the end
    int labelCounter = 0;  // pad labels are "mix1", "mix2" …, shared by picture and sound
    QHash<QString, int> inputs; // file path → input index, in order of registration
    QStringList mixInputs; // bracketed labels that feed the final sound mix

    // The stream specifier ("2:a:1") of a stream of the file at path,
    // registering the file as the next input on first use. Empty when path
    // is not an absolute path of an existing regular file: a relative
    // "pipe:1" would be read as a pipe.
    QString inputStream(const QString& path, MediaTrackKind kind, int stream);
    // A fresh pad label, without brackets.
    QString newLabel();
};

// The export's mix of picture and sound (pcm_f32le) over durationMs.
QStringList trackMixArguments(const QString& sourcePath, const QList<MediaTrack>& tracks, const VideoMediaInfo& info,
    qint64 durationMs, const QString& outputPath);
// The same mix without any sound, for the editor's picture preview.
QStringList trackPreviewMixArguments(const QString& sourcePath, const QList<MediaTrack>& tracks,
    const VideoMediaInfo& info, qint64 durationMs, const QString& outputPath);
// Only the mixed sound (pcm_s16le), from the tracks as they are.
QStringList trackAudioMixArguments(const QString& sourcePath, const QList<MediaTrack>& tracks, qint64 durationMs,
    const QString& outputPath);
// The builder behind the first two. A picture that one source clip shows
// whole is copied; any other is laid on a black canvas and encoded
// losslessly.
QStringList buildTrackMixArguments(const QString& sourcePath, const QList<MediaTrack>& tracks,
    const VideoMediaInfo& info, qint64 durationMs, const QString& outputPath, bool withAudio);

// The tracks as far as a mix sees them: only tracks that are heard or seen
// (a disabled webcam track still feeds the camera picture), without names
// and ids, and with clips that continue each other seamlessly at one gain
// merged. Two edits with equal lists need the same mix.
QList<MediaTrack> canonicalMixTracks(QList<MediaTrack> tracks);

// Lays the clips of the role's video tracks on a black canvas of the main
// or camera picture's size and rate, earlier tracks on top. The canvas
// label, or empty when an input file is missing.
QString buildVideoCanvas(TrackMixGraph& graph, const QString& sourcePath, const QList<MediaTrack>& tracks,
    const VideoMediaInfo& info, qint64 durationMs, bool webcamRole);

// Mixes the clips of the enabled audio tracks at 48 kHz stereo, with short
// gain ramps at their edges, over a silent base of durationMs, into the
// label "audio". False when an input file is missing.
bool buildAudioMix(TrackMixGraph& graph, const QString& sourcePath, const QList<MediaTrack>& tracks,
    qint64 durationMs);

} // namespace orvanthelix
