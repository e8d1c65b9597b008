#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QAudioOutput;
class QJsonObject;
class QMediaPlayer;
class QTimer;

namespace orvanthelix {

// The sound cues of a clip save: one when the save starts, one when the clip
// is kept. Cues play one at a time, oldest first, from the event loop; at
// most 16 wait, the playing one included, and further cues are dropped.
// Each mode ("blackbox/" or "gaming/") may name a sound file of the user's
// own per cue ("soundStarted", "soundCompleted"); otherwise the built-in
// announcement in the user-interface language plays (German where the
// catalogue has no such language). A cue that cannot be played, fails or
// runs past the watchdog ends as not completed and the next one starts.
// Nothing is reported to the user. GUI thread only.
class GamingAudioFeedback : public QObject {
    Q_OBJECT

public:
    enum class Cue { SaveStarted = 0, SaveCompleted = 1 };
    Q_ENUM(Cue)

    // Starts a prepared player on a source.
    using PlaybackStarter = std::function<void(QMediaPlayer* player, const QUrl& source)>;

    // Stops everything when the application quits.
    explicit GamingAudioFeedback(QObject* parent = nullptr);
    ~GamingAudioFeedback() override;

    // Queues cue for the mode (silently dropped once stopped or when 16 wait).
    void play(Cue cue, bool blackbox);

    // Replaces the default starter, which sets the source and plays when the
    // player still exists and still holds that source.
    void setPlaybackStarter(PlaybackStarter starter);
    // How long a cue may play before it is ended; 5000 ms unless changed.
    void setWatchdogInterval(int milliseconds);

    // The cheap check of a user's cue file, made before every cue: an
    // absolute path of a readable regular file (or a link to one) of 1 byte
    // to 2 MiB whose suffix is "mp3" or "wav" in any case.
    static bool isAcceptableCueFile(const QString& path);
    // The full check before a chosen file is kept: the cheap one, then
    // ffprobe (bounded to 2 s, plus 1 s after a kill) must find exactly one
    // sound stream, no other stream but cover art, and at most 5 seconds.
    // Blocks the calling thread.
    static bool isPlayableCueFile(const QString& path);
    // Judges ffprobe's JSON of a cue file as isPlayableCueFile does.
    static bool isPlayableCueProbe(const QByteArray& ffprobeJson);
    // The built-in cue for a language code, falling back to the catalogue's
    // "fallback" language; empty when the catalogue cannot be read or has no
    // usable entry.
    static QUrl builtinCueUrl(Cue cue, const QString& languageCode);
    // The "qrc" URL of languages.code.key: empty unless the entry is a
    // relative name inside the cue folder (no leading "/", no "..", no ":")
    // that exists there.
    static QUrl catalogueEntryUrl(const QJsonObject& languages, const QString& code, const QString& key);

public Q_SLOTS:
    void playSaveStarted(bool blackbox);
    void playSaveCompleted(bool blackbox);
    // Final: drops every cue and the player at once, without cueFinished.
    void stopAll();

Q_SIGNALS:
    void cueStarted(orvanthelix::GamingAudioFeedback::Cue cue, const QUrl& source);
    void cueFinished(orvanthelix::GamingAudioFeedback::Cue cue, bool completed);

private:
    struct QueuedCue {
        Cue cue = Cue::SaveStarted;
        QUrl source;
    };

    // The built-in cues, once per process (GamingCueSources.cpp).
    static void registerCueResources();

    void scheduleNext();
    void startNextCue();
    // Ends the current cue when sequence is still its own.
    void finishCue(quint64 sequence, bool completed);
    // Unhooks the player from this object and from the output.
    QMediaPlayer* releasePlayer();

    QAudioOutput* m_output = nullptr;
    QPointer<QMediaPlayer> m_player;
    QList<QueuedCue> m_queue;
    std::optional<QueuedCue> m_current;
    QTimer* m_watchdog = nullptr;
    // Moves on when a cue starts, ends, or everything stops; player events of
    // an older value are stale.
    quint64 m_sequence = 0;
    bool m_startScheduled = false;
    bool m_stopped = false;
    PlaybackStarter m_playbackStarter;
};

} // namespace orvanthelix
