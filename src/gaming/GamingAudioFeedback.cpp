// GamingAudioFeedback: the queue of cues and the player of the current one.
#include "gaming/GamingAudioFeedback.h"

#include "app/Translations.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QSettings>
#include <QTimer>

#include <utility>

namespace orvanthelix {
namespace {

// How long a cue may take before the watchdog ends it as not completed.
constexpr int kDefaultWatchdogMs = 5000;
// The playing cue counts among them.
constexpr qsizetype kMaxPendingCues = 16;

// Each mode has its own pair of sounds: a completed save in blackbox mode reads
// "blackbox/soundCompleted".
QString soundKey(GamingAudioFeedback::Cue cue, bool blackbox)
{
    const QString prefix = blackbox ? QStringLiteral("blackbox/") : QStringLiteral("gaming/");
    return prefix
        + (cue == GamingAudioFeedback::Cue::SaveCompleted ? QStringLiteral("soundCompleted")
                                                          : QStringLiteral("soundStarted"));
}

} // namespace

GamingAudioFeedback::GamingAudioFeedback(QObject* parent)
    : QObject(parent)
    , m_watchdog(new QTimer(this))
{
    registerCueResources();
    m_watchdog->setObjectName(QStringLiteral("gamingCueWatchdog"));
    m_watchdog->setSingleShot(true);
    m_watchdog->setInterval(kDefaultWatchdogMs);
    // m_sequence is read when the timer fires, so the timeout applies to the cue that is current
    // at that moment.
    connect(m_watchdog, &QTimer::timeout, this, [this] { finishCue(m_sequence, false); });
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &GamingAudioFeedback::stopAll);
    m_playbackStarter = [](QMediaPlayer* player, const QUrl& source) {
        const QPointer<QMediaPlayer> guard(player);
        // If this ends the cue, releasePlayer() clears the source, or stopAll() deletes the
        // player; either way the check below skips play().
        player->setSource(source);
        // Setting the source may already have ended the cue.
        if (guard && guard->source() == source)
            guard->play();
    };
}

GamingAudioFeedback::~GamingAudioFeedback()
{
    stopAll();
}

void GamingAudioFeedback::setPlaybackStarter(PlaybackStarter starter)
{
    m_playbackStarter = std::move(starter);
}

void GamingAudioFeedback::setWatchdogInterval(int milliseconds)
{
    m_watchdog->setInterval(milliseconds);
}

void GamingAudioFeedback::playSaveStarted(bool blackbox)
{
    play(Cue::SaveStarted, blackbox);
}

void GamingAudioFeedback::playSaveCompleted(bool blackbox)
{
    play(Cue::SaveCompleted, blackbox);
}

void GamingAudioFeedback::play(Cue cue, bool blackbox)
{
    // With one cue playing and 15 queued the total is 16, so a new cue is dropped.
    if (m_stopped || m_queue.size() + (m_current ? 1 : 0) >= kMaxPendingCues)
        return;
    const QString custom = QSettings().value(soundKey(cue, blackbox)).toString();
    // The setting is read for each cue, and a custom file that is not acceptable gives way to the
    // built-in cue. The source is fixed once queued, so a later change affects only later cues.
    const QUrl source
        = isAcceptableCueFile(custom) ? QUrl::fromLocalFile(custom) : builtinCueUrl(cue, currentLanguageCode());
    if (source.isEmpty())
        return;
    m_queue.append({cue, source});
    scheduleNext();
}

void GamingAudioFeedback::scheduleNext()
{
    // m_startScheduled keeps several play() calls in one turn of the event loop from posting more
    // than one start.
    if (m_stopped || m_current || m_startScheduled || m_queue.isEmpty())
        return;
    m_startScheduled = true;
    // From the event loop, never inside the caller's stack.
    QTimer::singleShot(0, this, [this] {
        m_startScheduled = false;
        startNextCue();
    });
}

void GamingAudioFeedback::startNextCue()
{
    // Checked again because stopAll() may have run since the start was scheduled.
    if (m_stopped || m_current || m_queue.isEmpty())
        return;
    m_current = m_queue.takeFirst();
    const quint64 sequence = ++m_sequence;
    // A copy, because a receiver of cueStarted may cause m_current to be reset while the cue is
    // still needed here.
    const QueuedCue cue = *m_current;

    // The output is created with the first cue and reused, while each cue gets a new player.
    if (!m_output) {
        m_output = new QAudioOutput(this);
        m_output->setObjectName(QStringLiteral("gamingAudioOutput"));
    }
    auto* player = new QMediaPlayer(this);
    player->setObjectName(QStringLiteral("gamingAudioPlayer"));
    player->setAudioOutput(m_output);
    m_player = player;
    // The handlers carry the sequence of their own cue, so a late signal cannot end a newer one.
    connect(player, &QMediaPlayer::mediaStatusChanged, this, [this, sequence](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            finishCue(sequence, true);
        else if (status == QMediaPlayer::InvalidMedia)
            finishCue(sequence, false);
    });
    connect(player, &QMediaPlayer::errorOccurred, this, [this, sequence](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError)
            finishCue(sequence, false);
    });
    // Running before the signal and the starter, so a cue whose player never reports an end or an
    // error is still finished.
    m_watchdog->start();

    const QPointer<GamingAudioFeedback> self(this);
    Q_EMIT cueStarted(cue.cue, cue.source);
    // A receiver may have stopped everything, or even deleted this object.
    if (!self || !m_current || m_sequence != sequence || m_player != player)
        return;
    if (m_playbackStarter)
        m_playbackStarter(player, cue.source);
}

// End of media, an error and the watchdog may all report the same cue; the first report wins. If
// it ran as sequence 1, finishing moves m_sequence to 2 and the next start to 3, so further
// reports with 1 are ignored.
void GamingAudioFeedback::finishCue(quint64 sequence, bool completed)
{
    if (!m_current || sequence != m_sequence)
        return;
    m_watchdog->stop();
    // The state is cleared before cueFinished is emitted, so a receiver that calls play() can
    // already schedule the next cue.
    const Cue cue = std::exchange(m_current, std::nullopt)->cue;
    ++m_sequence;
    // Usually inside one of the player's own signals, so it goes later.
    if (QMediaPlayer* player = releasePlayer())
        player->deleteLater();

    const QPointer<GamingAudioFeedback> self(this);
    Q_EMIT cueFinished(cue, completed);
    if (self)
        scheduleNext();
}

// Once m_stopped is set, play() drops new cues. The interrupted cue ends without a cueFinished
// signal.
void GamingAudioFeedback::stopAll()
{
    m_stopped = true;
    m_watchdog->stop();
    m_queue.clear();
    m_current.reset();
    // Lets a startNextCue() that is still emitting cueStarted see that its cue is gone.
    ++m_sequence;
    // Deleted at once, since the event loop may not run again during quit to carry out a
    // deleteLater().
    delete releasePlayer();
}

QMediaPlayer* GamingAudioFeedback::releasePlayer()
{
    QMediaPlayer* player = std::exchange(m_player, nullptr);
    if (!player)
        return nullptr;
    // Disconnected first, because stopping and clearing the source can emit signals that would
    // call back into finishCue().
    disconnect(player, nullptr, this, nullptr);
    player->stop();
    player->setAudioOutput(nullptr);
    player->setSource(QUrl());
    // Without a parent the player belongs to the caller, which must delete it.
    player->setParent(nullptr);
    return player;
}

} // namespace orvanthelix
