// The practice model's transport: the playback graph, play, stop, seek, and the clock of what is
// being heard.

#include "engine/AudioDelay.h"
#include "engine/GaplessLoopScheduler.h"
#include "engine/TempoModel.h"
#include "media/SyncProbe.h"
#include "platform/AudioEngine.h"
#include "platform/NumberText.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Segment lengths are 32-bit frame counts, so a longer range is cut to this, just under 25 hours
// at 48000 frames a second.
constexpr quint32 longestSegment = std::numeric_limits<quint32>::max();
constexpr float overlap = 16.0f;
constexpr quint32 probeTapFrames = 512;

} // namespace

// Builds and connects a complete new graph before touching the members, so a file that won't open
// or connect leaves the previous graph in place. The three raw pointers point into m_engine and
// have to change together with it. The opened file is returned for scheduling.
Result<std::shared_ptr<AudioFile>> TempoModel::makeEngine(const QString& path) {
    auto file = AudioFile::openForReading(path);
    if (!file)
        return file.error();
    auto shared = std::make_shared<AudioFile>(std::move(*file));
    auto engine = std::make_unique<AudioEngine>(m_outputFactory ? m_outputFactory() : AudioOutput::create());
    if (const auto connected = engine->connect(shared->processingFormat(), shared->channelLayout());
        !connected)
        return connected.error();
    TimePitchUnit& unit = engine->timePitch();
    unit.setPitch(pitchCents());
    unit.setRate(rate());
    unit.setOverlap(overlap);
    engine->soundFilters().setSound(m_sound);
    m_engine = std::move(engine);
    m_timePitch = &m_engine->timePitch();
    m_mainMixer = &m_engine->mainMixer();
    m_soundFilters = &m_engine->soundFilters();
    return shared;
}

// Works as a toggle: a call during playback only stops. Otherwise it builds the graph, picks the
// frame range, queues the segments, starts the engine, and only then starts the player, the video
// and the meter timer.
void TempoModel::play() {
    if (m_sourceURL.isEmpty())
        return;
    if (m_playing) {
        stop();
        return;
    }
    const auto file = makeEngine(m_sourceURL);
    if (!file) {
        setStatus(QStringLiteral("Playback failed: ") + file.error().description());
        return;
    }
    applyGain();
    installLevelTap();
    if (SyncProbe::enabled()) {
        m_engine->timePitch().installTap(probeTapFrames, &SyncProbe::audio);
        SyncProbe::log(numberText("D %.6f rate %.4f", AudioDelay::seconds(*m_engine), m_timePitch->rate()));
    }

    const double sampleRate = (*file)->processingFormat().sampleRate;
    const qint64 length = (*file)->length();
    qint64 first = 0;
    qint64 end = length;
    if (m_loopEnabled) {
        // Both clamps keep at least one frame in the loop: a start past the end of the file falls
        // back to its last frame, and an end at or before the start becomes first + 1.
        first = std::clamp<qint64>(static_cast<qint64>(m_loopStart * sampleRate), 0, std::max<qint64>(length - 1, 0));
        end = std::max(std::min<qint64>(length, static_cast<qint64>(m_loopEnd * sampleRate)), first + 1);
    }
    const auto playheadFrame = static_cast<qint64>(m_playhead * sampleRate);
    // The range is half-open, so a playhead at or past its end, as after a song has finished,
    // starts again from first.
    const qint64 start = first <= playheadFrame && playheadFrame < end ? playheadFrame : first;
    m_startFrame = start;
    m_loopFirstFrame = first;
    m_sourceSampleRate = sampleRate;
    m_playbackWasLooping = m_loopEnabled;
    // Has to change before schedulePreviewSegment() copies it, since endOfSong() compares the two
    // to recognise a handler of an earlier playback.
    ++m_playback;

    PlayerNode& player = m_engine->player();
    if (m_loopEnabled) {
        // Two passes are queued: the first enters the loop at the playhead, the second runs it
        // whole. With first 96000, end 192000 and start 120000, the segment is 96000 frames and
        // the first pass begins 24000 frames in, leaving 72000. The limit of m_segmentLength - 1
        // keeps that offset inside a segment that was cut short.
        m_segmentLength = static_cast<quint32>(std::min<qint64>(end - first, longestSegment));
        m_loopScheduler = std::make_shared<GaplessLoopScheduler>(player, *file, first, m_segmentLength);
        m_loopScheduler->enqueue(static_cast<quint32>(std::min<qint64>(start - first, m_segmentLength - 1)));
        m_loopScheduler->enqueue(0);
    } else {
        // Without a loop the segment begins at the playhead, so its length is what remains of the
        // song, not the whole of it.
        m_segmentLength = static_cast<quint32>(std::min<qint64>(end - start, longestSegment));
        schedulePreviewSegment(*file);
    }

    if (const auto started = m_engine->start(); !started) {
        // The graph stays until the next stop() or play() replaces it.
        setStatus(QStringLiteral("Playback failed: ") + started.error().description());
        return;
    }
    m_heard = HeardClock(m_timePitch->rate());
    if (SyncProbe::enabled())
        SyncProbe::log(SyncProbe::realtimePriorityLine(m_engine->realtimePriority().value_or(false)));
    m_laps = {double(m_segmentLength - (start - first)), double(m_segmentLength)};
    planSpeedTrainer();
    player.play();
    setPlaying(true);

    // The video gets the loop in seconds, taken from the segment actually scheduled: frames 96000
    // to 192000 at 48000 give 2.0 to 4.0.
    std::optional<std::pair<double, double>> loop;
    if (m_loopEnabled)
        loop = std::pair{first / sampleRate, (first + m_segmentLength) / sampleRate};
    m_video.start(start / sampleRate, loop);

    m_meterTimer = std::make_unique<QTimer>();
    m_meterTimer->setInterval(60);
    connect(m_meterTimer.get(), &QTimer::timeout, this, &TempoModel::levelTick);
    m_meterTimer->start();
    setStatus(QStringLiteral("Playing • pitch preserved."));
}

// The completion handler does no work itself but posts to the application's event loop, so stop()
// never destroys the player from inside the player's own callback. The model may be gone by the
// time the posted call runs, hence the guarded pointer tested there.
void TempoModel::schedulePreviewSegment(const std::shared_ptr<AudioFile>& file) {
    const QPointer<TempoModel> model(this);
    const quint64 playback = m_playback;
    m_engine->player().scheduleSegment(file, m_startFrame, m_segmentLength, PlayerNode::CompletionType::DataPlayedBack,
                                       [model, playback] {
                                           QMetaObject::invokeMethod(
                                               QCoreApplication::instance(),
                                               [model, playback] {
                                                   if (model)
                                                       model->endOfSong(playback);
                                               },
                                               Qt::QueuedConnection);
                                       });
}

void TempoModel::endOfSong(quint64 playback) {
    // A handler of an earlier playback, arriving after a stop or a restart, changes nothing.
    if (!m_playing || playback != m_playback)
        return;
    // Fetched before stop(), which destroys the player that holds it.
    const auto readError = m_engine->player().readError();
    stop();
    if (readError) {
        // The file stopped reading before its end: stay where the sound stopped, and say why.
        setStatus(QStringLiteral("Playback failed: ") + readError->description());
        return;
    }
    // Overrides the heard position that stop() has just stored, so a finished song rests exactly
    // at its end.
    setPlayhead(m_duration);
}

// Also called when nothing plays, for instance to clear a graph whose start failed; the video is
// then left alone.
void TempoModel::stop() {
    // Comes first because the heard position needs both m_playing and the live engine, which are
    // cleared below.
    if (const auto heard = heardPlayhead(HostClock::now()))
        setPlayhead(*heard);
    // The scheduler was made for this engine's player, so it is deactivated and let go before that
    // player is stopped and destroyed.
    if (m_loopScheduler) {
        m_loopScheduler->deactivate();
        m_loopScheduler.reset();
    }
    m_meterTimer.reset();
    m_trainerRun.reset();
    m_trainerTimer.reset();
    assign(m_trainerPass, 1, &TempoModel::trainerPassChanged);
    if (m_engine) {
        m_engine->mainMixer().removeTap();
        m_engine->player().stop();
        m_engine->stop();
        m_engine.reset();
        // These pointed into the engine just destroyed; playbackRate() relies on the null to
        // report that there is no graph.
        m_timePitch = nullptr;
        m_mainMixer = nullptr;
        m_soundFilters = nullptr;
    }
    {
        // Cleared under the lock and after the tap is removed, so the last levels of this playback
        // don't linger.
        std::lock_guard lock(m_measured->lock);
        m_measured->left = 0;
        m_measured->right = 0;
    }
    const bool wasPlaying = m_playing;
    setPlaying(false);
    m_meters.setLeft(0);
    m_meters.setRight(0);
    if (wasPlaying)
        m_video.pause(m_playhead);
}

// Takes a fraction of the song, not seconds: 0.25 of a 200 second song is 50 seconds. A running
// playback is stopped and started anew at the target, as the frame range is fixed when play()
// schedules it.
void TempoModel::seek(double fraction) {
    if (!std::isfinite(fraction) || !(m_duration > 0))
        return;
    const bool wasPlaying = m_playing;
    if (wasPlaying)
        stop();
    // Must follow stop(), which writes the heard position into the playhead and would overwrite
    // the target.
    setPlayhead(std::clamp(fraction * m_duration, 0.0, m_duration));
    // A target outside the loop turns the loop off, since play() would otherwise jump back to the
    // loop's start. The loop's end counts as outside.
    if (m_loopEnabled && (m_playhead < m_loopStart || m_playhead >= m_loopEnd))
        setLoopEnabled(false);
    // A seek to the very end stays stopped, because play() from there would begin the song again.
    if (wasPlaying && m_playhead < m_duration) {
        play();
        return;
    }
    m_video.show(m_playhead);
}

// The returned functions hold references to the current engine and player, so they must be used
// before stop() or makeEngine() replaces them. heardElapsed() builds a fresh set for each call.
HeardClock::Inputs TempoModel::heardClockInputs() {
    PlayerNode& player = m_engine->player();
    AudioEngine& engine = *m_engine;
    HeardClock::Inputs inputs;
    inputs.taken = [&player, &engine]() -> std::optional<HeardClock::Taken> {
        const auto renderTime = player.lastRenderTime();
        if (!renderTime || !renderTime->hostTimeValid)
            return std::nullopt;
        // Read after the stamp, so never short of the frames it took.
        return HeardClock::Taken{renderTime->hostTime, renderTime->sampleTime, renderTime->sampleRate,
                                 engine.consumedSincePlay()};
    };
    inputs.outputDelay = [&engine] { return AudioDelay::seconds(engine); };
    // Maps an output frame to the song seconds the player had reached there and the rate in force
    // at that frame. It gives nothing while either is unknown, or when the sample rate is not
    // positive and the division would be meaningless.
    inputs.carried = [&player](double outputFrame) -> std::optional<HeardClock::Carried> {
        const AudioTimeStamp at{0, false, outputFrame, 0};
        const auto songTime = player.playerTime(at);
        const auto rate = player.renderedRate(at);
        if (!songTime || !rate || !(songTime->sampleRate > 0))
            return std::nullopt;
        return HeardClock::Carried{songTime->sampleTime / songTime->sampleRate, *rate};
    };
    return inputs;
}

// Song time heard since this playback began, not a position in the song; heardPlayhead() adds the
// starting point.
std::optional<double> TempoModel::heardElapsed(HostClock::Ticks host) {
    if (!m_playing || !m_engine || !(m_sourceSampleRate > 0))
        return std::nullopt;
    return m_heard.elapsed(heardClockInputs(), m_timePitch->rate(), host);
}

std::optional<double> TempoModel::heardPlayhead(HostClock::Ticks host) {
    const auto heard = heardElapsed(host);
    if (!heard)
        return std::nullopt;
    const double elapsed = *heard;
    // Goes by what play() scheduled, since the loop switch can change during playback. The offset
    // into the loop wraps at the segment length: with the loop at frame 96000, the start at 120000
    // and a 96000 frame segment, 2 seconds at 48000 give (96000 + 24000) mod 96000 = 24000, so
    // frame 120000, or 2.5 seconds.
    if (m_playbackWasLooping && m_segmentLength != 0) {
        const double frame = static_cast<double>(m_loopFirstFrame) +
                             std::fmod(elapsed * m_sourceSampleRate + static_cast<double>(m_startFrame - m_loopFirstFrame),
                                       static_cast<double>(m_segmentLength));
        return frame / m_sourceSampleRate;
    }
    return std::min(elapsed + static_cast<double>(m_startFrame) / m_sourceSampleRate, m_duration);
}

// Negative values count as 0, so this never looks back before the present.
std::optional<double> TempoModel::heardPlayheadAhead(double seconds) {
    return heardPlayhead(HostClock::now() + HostClock::ticks(std::max(seconds, 0.0)));
}

std::optional<HostClock::Ticks> TempoModel::heardStartHost() {
    if (!m_playing)
        return std::nullopt;
    // Called for its effect on m_heard, whose start time is read next; the position itself is not
    // needed.
    heardPlayhead(HostClock::now());
    return m_heard.startHost;
}

// Follows the graph, not m_playing: a graph kept after a failed start still reports its rate.
std::optional<double> TempoModel::playbackRate() const {
    if (!m_timePitch)
        return std::nullopt;
    return m_timePitch->rate();
}

// Absent without a graph, and also when the engine itself has no answer yet.
std::optional<bool> TempoModel::playbackHasRealtimePriority() const {
    if (!m_engine)
        return std::nullopt;
    return m_engine->realtimePriority();
}
