/*
 * These tests play generated sound files through an engine whose null output records what the
 * device takes, then compare that recording with what the engine's clocks, taps and completion
 * handlers reported. Clicks serve where timing is measured and steady tones where gaps, pitch or
 * length are. Several handlers and taps write to locals through atomics or a mutex, so the usual
 * order is to queue segments, start, play, wait on a flag, stop, and then read the results. Other
 * tests pull audio offline block by block, or feed the lead and timeline classes made-up numbers
 * without any audio. Files go under the test home, and a few tests change settings or environment
 * variables, which must happen before the engine concerned is built.
 */
#include "platform/AudioEngine.h"
#include "platform/NullAudioOutput.h"
#include "platform/RenderLead.h"
#include "platform/RenderTimeline.h"
#include "support/ClickTiming.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>

#include <atomic>
#include <cmath>
#include <complex>
#include <mutex>
#include <numbers>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr double songRate = 44100;
// In seconds. The clock arithmetic asks the output for its latency, while the tap test adds this
// constant itself, so it must be the value the recording output is built with.
constexpr double outputLatency = 0.020;

QString path(const QString& name) {
    return TestEnvironment::home() + QLatin1Char('/') + name;
}

// A failed open is recorded as a test failure and yields a null pointer; the failure does not end
// the calling test.
std::shared_ptr<AudioFile> open(const QString& file) {
    auto opened = AudioFile::openForReading(file);
    EXPECT_TRUE(opened.ok());
    return opened.ok() ? std::make_shared<AudioFile>(std::move(*opened)) : nullptr;
}

// A decaying noise burst of 20 ms every `spacing` frames from frame `spacing` on: sharp enough
// for the stretcher to keep its onset, broad enough in frequency to survive any pitch shift.
Fixtures::SampleFunction clicks(qint64 spacing) {
    // The spacing is captured by value because the returned function outlives this call. The
    // channel is ignored, so all channels carry the same click.
    return [spacing](int, qint64 frame) {
        const qint64 k = frame % spacing;
        // The first whole spacing is silent, so no click sits on the start of playback. With a
        // spacing of 22050, frames 0 to 22049 are silent and 22050 to 22931 hold the first click:
        // 882 frames are 20 ms at 44100 Hz.
        if (frame < spacing || k >= 882)
            return 0.0f;
        // The noise is a hash of the offset within the click, so each click has the same waveform
        // on every run. The arithmetic is unsigned, where overflow wraps and is well defined.
        std::uint32_t h = static_cast<std::uint32_t>(k) * 2654435761u ^ 0x9e3779b9u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        // The lowest hash bit gives the sign and the exponential the size: 0.9 at offset 0, about
        // 0.33 at offset 132 (3 ms) and about 0.001 at the cut-off, so the cut makes no second
        // onset.
        return ((h & 1) ? 0.9f : -0.9f) * static_cast<float>(std::exp(-double(k) / 132.0));
    };
}

// Half a second between clicks: far more than any clock error.
constexpr qint64 clickSpacing = 22050;

// A stereo click track of `seconds`, a click every half second from 0.5 s on, opened for playing.
std::shared_ptr<AudioFile> clickSong(const QString& name, double seconds) {
    const QString file = path(name);
    // For 3 s this writes 132300 frames with clicks at 22050, 44100, 66150, 88200 and 110250:
    // five, since the next one would fall on the end of the file.
    Fixtures::writeWav(file, {songRate, 2}, qint64(songRate * seconds), clicks(clickSpacing));
    return open(file);
}

// Frames of channel 0 of interleaved samples.
std::vector<float> firstChannel(const std::vector<float>& interleaved, int channels) {
    // The integer division drops an incomplete last frame, which keeps the indexing below inside
    // the input.
    std::vector<float> out(interleaved.size() / static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = interleaved[i * static_cast<std::size_t>(channels)];
    return out;
}

// Where each click is: found by its rise above 0.3, then placed at the start of the loudest 2 ms
// nearby, which the stretcher's smearing of the onset moves least. Clicks are at least 0.3 s apart.
std::vector<qint64> findClicks(const std::vector<float>& x, double rate) {
    // At 44100 Hz the window is 88 frames, the reach 441 frames to either side, and the dead time
    // 8820 frames.
    const auto window = static_cast<qint64>(rate * 0.002);
    const auto reach = static_cast<qint64>(rate * 0.010);
    const auto deadTime = static_cast<qint64>(rate * 0.2);
    std::vector<qint64> found;
    for (qint64 i = 0; i < qint64(x.size()); ++i) {
        // The dead time counts from the last placed click. Without it, the rest of the same burst
        // would cross the threshold again and be counted as further clicks.
        if (std::fabs(x[static_cast<std::size_t>(i)]) <= 0.3f ||
            (!found.empty() && i < found.back() + deadTime))
            continue;
        // The search range is clamped so that no window starts before the samples or runs past
        // their end. If nothing is left of the range, the click stays at the threshold crossing.
        const qint64 from = std::max<qint64>(i - reach, 0);
        const qint64 to = std::min<qint64>(i + reach, qint64(x.size()) - window);
        // Starting below zero lets the first window win even if it is silent; the strict
        // comparison below then keeps the earliest of equally loud windows.
        double best = -1;
        qint64 at = i;
        for (qint64 j = from; j < to; ++j) {
            double energy = 0;
            for (qint64 k = j; k < j + window; ++k)
                energy += double(x[static_cast<std::size_t>(k)]) * x[static_cast<std::size_t>(k)];
            if (energy > best) {
                best = energy;
                at = j;
            }
        }
        found.push_back(at);
    }
    return found;
}

// Zero frames give 0 instead of a division by zero. The caller must make sure that `frames`
// samples follow `x`.
double rms(const float* x, qint64 frames) {
    double sum = 0;
    for (qint64 i = 0; i < frames; ++i)
        sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(std::max<qint64>(frames, 1)));
}

// Spins the event loop until `done` holds or `seconds` pass.
template <typename Done> bool waitUntil(Done done, double seconds = 20) {
    // The condition is tested before the time limit, and again about every 2 ms, so a condition
    // with side effects, such as one that collects clock samples, runs many times. False means the
    // time ran out.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// An engine on a recording null output.
struct RecordingEngine {
    explicit RecordingEngine(double recordSeconds) {
        // The raw pointer has to be taken before the move, which empties `output`. Recording is
        // switched on before the engine gets the output, so nothing played can be missed.
        auto output = std::make_unique<NullAudioOutput>(outputLatency);
        null = output.get();
        null->startRecording(recordSeconds);
        engine = std::make_unique<AudioEngine>(std::move(output));
    }
    // Does not own the output, which was handed to the engine: use it only while `engine` exists.
    NullAudioOutput* null = nullptr;
    std::unique_ptr<AudioEngine> engine;
};

// Plays the whole song once and stops the engine after the device has taken its last frame.
void playToTheEnd(AudioEngine& engine, const std::shared_ptr<AudioFile>& song) {
    // The function returns void because the ASSERT macros need that. A failed ASSERT leaves this
    // helper, not the test that called it.
    std::atomic<bool> done{false};
    engine.player().scheduleSegment(song, 0, quint32(song->length()),
                                    PlayerNode::CompletionType::DataPlayedBack, [&] { done = true; });
    ASSERT_TRUE(engine.start().ok());
    engine.player().play();
    ASSERT_TRUE(waitUntil([&] { return done.load(); }));
    engine.stop();
}

// The practice model's heard clock, from the engine's render clock alone: the output frame heard
// at a host time follows from the frames the device took last and the output delay; the player
// tells which song frame that output frame carries, through any change of rate.
std::optional<double> heardSongSeconds(AudioEngine& engine, double heardHostSeconds) {
    // The latest render time ties one output frame to one host time. The function extrapolates
    // from that pair, backwards for clicks heard long ago, and gives nothing while there is no
    // render time yet.
    const auto render = engine.player().lastRenderTime();
    if (!render)
        return std::nullopt;
    // Sound is heard later than it is taken by the output's latency plus that of the pitch unit. A
    // negative unit latency counts as zero.
    const double delay = engine.output()->latencySeconds() + std::max(engine.timePitch().latency(), 0.0);
    // Example: if frame 44100 was taken at host time T and the delay is 0.020 s, then at T itself
    // frame 44100 - 0.020 * 44100 = 43218 is heard.
    const double frame =
        render->sampleTime +
        (heardHostSeconds - HostClock::seconds(render->hostTime) - delay) * render->sampleRate;
    // The stamp passed in carries just the output frame. The answer is in song frames, and the
    // division below by its own sample rate turns it into seconds of song.
    const auto song = engine.player().playerTime({0, false, frame, 0});
    if (!song)
        return std::nullopt;
    return song->sampleTime / song->sampleRate;
}

// One playing condition for the clock test. The pitch shift is in cents, 100 to a semitone; an
// empty `changeTo` keeps the first rate to the end.
struct ClockCase {
    double rate;
    float cents;
    std::optional<double> changeTo;
    SoundSettings sound = {};
};

// Filters that change every sample yet keep the clicks: the highs, heard in mono.
SoundSettings highsInMono() {
    SoundSettings sound;
    sound.focus = SoundSettings::Focus::highs;
    sound.channels = SoundSettings::Channels::mono;
    return sound;
}

// GoogleTest finds this function by argument-dependent lookup and uses it to print the parameter,
// so it has to stay in the namespace of ClockCase.
void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << "rate " << c.rate << " cents " << c.cents;
    if (c.changeTo)
        *os << " changing to " << *c.changeTo;
    if (c.sound != SoundSettings{})
        *os << " through sound filters";
}

// Renders the click track through the engine into the null output once; returns the largest
// song-time error in seconds, or nothing when the machine let the output run dry (the stall moves
// every later frame, which no clock can know in advance).
std::optional<double> worstClockError(const QString& file, qint64 spacing, const ClockCase& c) {
    // This function returns a value, so it checks with EXPECT only: ASSERT would need a void
    // return type.
    auto song = open(file);
    const qint64 length = song->length();
    // The slower of the two rates decides how long the output can last, and 3 s are added on top.
    // A 5 s song at rate 0.5 gets 13 s, one going from 1 to 1.5 gets 8 s.
    RecordingEngine recorder(length / songRate / std::min(c.rate, c.changeTo.value_or(c.rate)) + 3);
    AudioEngine& engine = *recorder.engine;
    EXPECT_TRUE(engine.connect(song->processingFormat()).ok());
    engine.timePitch().setRate(float(c.rate));
    engine.timePitch().setPitch(c.cents);
    engine.soundFilters().setSound(c.sound);
    std::atomic<bool> done{false};
    engine.player().scheduleSegment(song, 0, quint32(length), PlayerNode::CompletionType::DataPlayedBack,
                                    [&] { done = true; });
    EXPECT_TRUE(engine.start().ok());
    engine.player().play();

    if (c.changeTo) {
        // The threshold is in output frames, hence the division by the rate. From rate 1 the
        // change comes after frame 97020, about 2.2 s into the song and between two clicks, so
        // clicks fall on both sides of the bend.
        EXPECT_TRUE(waitUntil([&] {
            const auto render = engine.player().lastRenderTime();
            return render && render->sampleTime > 2.2 * songRate / c.rate;
        }));
        engine.timePitch().setRate(float(*c.changeTo));
    }
    // The limit leaves room for the slowest case: 5 s of song at rate 0.5 take 10 s to play.
    EXPECT_TRUE(waitUntil([&] { return done.load(); }, 60));
    engine.stop();
    // Checked before any click is measured, so that a run with a stall yields no value instead of
    // a false error.
    if (engine.underrunCount() > 0) {
        std::cerr << "underruns: " << engine.underrunCount() << "\n";
        return std::nullopt;
    }

    const NullAudioOutput::Recording recording = recorder.null->recording();
    const std::vector<qint64> found =
        findClicks(firstChannel(recording.samples, recording.format.channelCount), songRate);
    // A 5 s file has 220500 / 22050 - 1 = 9 clicks, because both the start and the end of the file
    // are without one.
    EXPECT_EQ(qint64(found.size()), length / spacing - 1);
    double worst = 0;
    for (qint64 frame : found) {
        // The engine has stopped, so all clicks are mapped back from the same last render time.
        // Early clicks therefore also test the way back through a change of rate.
        const auto heard = heardSongSeconds(engine, HostClock::seconds(recording.heardAt(frame)));
        EXPECT_TRUE(heard);
        const double song = heard.value_or(0);
        // Rounds to the nearest multiple of the spacing. A click mapped to 1.0013 s is 2.003
        // spacings in, which rounds to 2, or 1.0 s, and leaves an error of 1.3 ms.
        const double click = std::round(song * songRate / double(spacing)) * double(spacing) / songRate;
        worst = std::max(worst, std::fabs(song - click));
    }
    return worst;
}

class AudioEngineClock : public testing::TestWithParam<ClockCase> {};

// For every click heard at host time t, the practice model's arithmetic on lastRenderTime,
// playerTime, the output latency and the unit's latency gives the click's song time.
TEST_P(AudioEngineClock, MapsEveryHeardClickToItsSongTime) {
    const qint64 spacing = 22050;
    const QString file = path(QStringLiteral("clicks.wav"));
    Fixtures::writeWav(file, {songRate, 2}, qint64(songRate * 5), clicks(spacing));
    std::optional<double> worst;
    // Another attempt follows only when the last one gave no value. A measured error ends the loop
    // however large it is, so a wrong clock is not retried away.
    for (int attempt = 0; attempt < 3 && !worst; ++attempt)
        worst = worstClockError(file, spacing, GetParam());
    ASSERT_TRUE(worst) << "the output ran dry in every attempt";
    EXPECT_LT(*worst, 0.002);
}

// Three fixed rates run with and without a shift of 200 cents, then come changes of rate during
// playback, and last the sound filters, which could add a delay of their own.
INSTANTIATE_TEST_SUITE_P(RatesAndShifts, AudioEngineClock,
                         testing::Values(ClockCase{0.5, 0, {}}, ClockCase{1, 0, {}}, ClockCase{1.5, 0, {}},
                                         ClockCase{0.5, 200, {}}, ClockCase{1, 200, {}},
                                         ClockCase{1.5, 200, {}}, ClockCase{1, 0, 1.5},
                                         ClockCase{1, 200, 1.5}, ClockCase{0.5, 200, {}, highsInMono()},
                                         ClockCase{1, 0, 1.5, highsInMono()}));

// A steady tone rendered in back-to-back segments, each next one scheduled from the "data
// consumed" handler of an earlier one as the gapless loop does.
class AudioEngineGapless : public testing::TestWithParam<double> {};

TEST_P(AudioEngineGapless, SegmentsFollowEachOtherWithoutAGap) {
    const double rate = GetParam();
    // 13230 frames. The file is exactly six segments long and holds one unbroken sine, so segments
    // that join properly leave no jump in phase.
    const qint64 segment = qint64(songRate * 0.3);
    const int segments = 6;
    const QString file = path(QStringLiteral("tone.wav"));
    Fixtures::writeWav(file, {songRate, 1}, segment * segments, Fixtures::sine(440, songRate, 0.5f));
    auto song = open(file);
    RecordingEngine recorder(segment * segments / songRate / rate + 2);
    AudioEngine& engine = *recorder.engine;
    ASSERT_TRUE(engine.connect(song->processingFormat()).ok());
    engine.timePitch().setRate(float(rate));

    // Atomic because the index is claimed both here on the test thread and in the handlers; each
    // call takes a different segment.
    std::atomic<int> scheduled{0};
    std::atomic<bool> lastPlayed{false};
    // A named std::function rather than `auto`, because the lambda passes itself on as the next
    // completion handler.
    std::function<void()> scheduleNext = [&] {
        const int k = scheduled++;
        // Two chains share the counter, so one claim is left over: segment 3 being consumed
        // schedules segment 5, the last, and segment 4 being consumed claims 6 and stops here.
        if (k >= segments)
            return;
        // The last segment reports when it has been played back, not merely consumed. Stopping on
        // consumption could cut off its end.
        const bool last = k == segments - 1;
        engine.player().scheduleSegment(
            song, k * segment, quint32(segment),
            last ? PlayerNode::CompletionType::DataPlayedBack : PlayerNode::CompletionType::DataConsumed,
            last ? std::function<void()>([&] { lastPlayed = true; }) : scheduleNext);
    };
    // Two calls put segments 0 and 1 in the queue before playback, so one is already waiting while
    // the handler of the one before it schedules another.
    scheduleNext();
    scheduleNext();
    ASSERT_TRUE(engine.start().ok());
    engine.player().play();
    ASSERT_TRUE(waitUntil([&] { return lastPlayed.load(); }));
    engine.stop();

    const auto recording = recorder.null->recording();
    const std::vector<float> heard = firstChannel(recording.samples, 1);
    // 220 frames, a little over two periods of 440 Hz, so that the level of an unbroken tone
    // hardly depends on where the window starts.
    const auto window = qint64(songRate * 0.005);
    // The last 20 ms hold the end of the song, where the stretcher fades out.
    const auto end = qint64(double(segment * segments) / rate - songRate * 0.02);
    ASSERT_GE(qint64(heard.size()), end);
    // A sine of amplitude 0.5 has an RMS of about 0.354. Half of that is a quarter of the power,
    // so a window fails once silence fills more than about three quarters of it, some 165 frames.
    const double toneRms = 0.5 / std::sqrt(2.0);
    // The first 20 ms are left out, and the windows overlap by half so that a gap on the border of
    // one lies inside the next.
    for (qint64 at = qint64(songRate * 0.02); at < end; at += window / 2)
        ASSERT_GE(rms(heard.data() + at, window), toneRms / 2) << "gap at " << at / songRate << " s";
}

INSTANTIATE_TEST_SUITE_P(Rates, AudioEngineGapless, testing::Values(0.5, 1.0, 2.0));

TEST(RenderLead, DoublesAfterEachUnderrunAndShrinksSlowlyAfterACalm) {
    // The lead is given its times as arguments, so the test can step through hours of calm without
    // waiting.
    const auto at = [](double seconds) { return HostClock::ticks(1000 + seconds); };
    RenderLead lead(0, at(0));
    EXPECT_DOUBLE_EQ(lead.seconds(), RenderLead::shortest);
    lead.underrun(at(1));
    EXPECT_DOUBLE_EQ(lead.seconds(), 2 * RenderLead::shortest);
    // Ten further underruns at one instant each count. Together with the first they would give
    // 2048 times the shortest lead, so the limit must hold it.
    for (int k = 0; k < 10; ++k)
        lead.underrun(at(2));
    EXPECT_DOUBLE_EQ(lead.seconds(), RenderLead::longest);
    // The calm is counted from the last underrun, at 2 s, and here is one second too short.
    lead.calm(at(2 + RenderLead::calmSeconds - 1));
    EXPECT_DOUBLE_EQ(lead.seconds(), RenderLead::longest) << "a calm shorter than a step changes nothing";
    lead.calm(at(2 + RenderLead::calmSeconds));
    EXPECT_DOUBLE_EQ(lead.seconds(), RenderLead::longest * RenderLead::shrinkFactor);
    // Half a calm period after the last step: shrinking starts a new count, so the next step is
    // not yet due.
    lead.calm(at(2 + 1.5 * RenderLead::calmSeconds));
    EXPECT_DOUBLE_EQ(lead.seconds(), RenderLead::longest * RenderLead::shrinkFactor)
        << "one step per calm spell";
    // After these forty calls the lead must equal the shortest exactly, which shows that shrinking
    // stops at the lower limit and does not go below it.
    lead.calm(at(1e6));
    for (int k = 1; k < 40; ++k)
        lead.calm(at(1e6 + k * RenderLead::calmSeconds));
    EXPECT_DOUBLE_EQ(lead.seconds(), RenderLead::shortest);
}

// The render thread stalls for longer than any lead (a busy machine without real-time priority):
// the output runs dry, the lead grows, and every click heard afterwards is heard when the clock
// of the practice model (read as playback goes on, as the views read it) says.
TEST(AudioEngine, AfterRunningDryTheLeadGrowsAndTheHeardClockStaysRight) {
    auto song = clickSong(QStringLiteral("stalled clicks.wav"), 3);
    RecordingEngine recorder(5);
    AudioEngine& engine = *recorder.engine;
    ASSERT_TRUE(engine.connect(song->processingFormat()).ok());
    std::atomic<double> leadBefore{0};
    std::atomic<HostClock::Ticks> stallEnded{0};
    engine.mainMixer().installTap(256, [&](const AudioBuffer&, const AudioTimeStamp& stamp) {
        // `stallEnded` is zero until the stall is over, so the tap sleeps just once, about 0.8 s
        // in and thus after the first click. The lead is read before the sleep because the
        // underrun makes it grow.
        if (stallEnded.load() == 0 && stamp.sampleTime > 0.8 * songRate) {
            leadBefore = engine.renderLead();
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            stallEnded = HostClock::now();
        }
    });
    std::atomic<bool> done{false};
    engine.player().scheduleSegment(song, 0, quint32(song->length()),
                                    PlayerNode::CompletionType::DataPlayedBack, [&] { done = true; });
    ASSERT_TRUE(engine.start().ok());
    engine.player().play();
    std::vector<ClickTiming::ClockSample> samples;
    // The condition also records the clock at each poll, during playback. Reading it after the end
    // would test the final state, not what a view would have shown at the time.
    ASSERT_TRUE(waitUntil([&] {
        const HostClock::Ticks now = HostClock::now();
        if (const auto heard = heardSongSeconds(engine, HostClock::seconds(now)))
            samples.push_back({now, *heard});
        return done.load();
    }));
    engine.stop();
    // The tap refers to locals of this test, so it is removed before they go.
    engine.mainMixer().removeTap();

    EXPECT_GE(engine.underrunCount(), 1u);
    // The lead must have at least doubled unless the upper limit stopped it; the small margin
    // allows for rounding.
    EXPECT_GE(engine.renderLead(), std::min(2 * leadBefore.load(), RenderLead::longest) - 1e-9);
    const double period = double(clickSpacing) / songRate;
    // The last argument is the host time 0.1 s after the stall ended, so the check is about the
    // clock once playback has recovered.
    const auto errors = ClickTiming::clockErrorsAtCountedClicks(
        recorder.null->recording(), samples, period, period, stallEnded.load() + HostClock::ticks(0.1));
    // Of the clicks at 0.5, 1, 1.5, 2 and 2.5 s, four lie beyond the point of the stall, and three
    // are required. This also makes sure the range is not empty before its maximum is read below.
    ASSERT_GE(errors.size(), 3u);
    EXPECT_LE(*std::max_element(errors.begin(), errors.end()), 0.002);
}

TEST(AudioEngine, CompletionHandlersRunOnceInOrderAndPlayedBackAfterTheDeviceTookTheAudio) {
    const qint64 segment = qint64(songRate * 0.25);
    const QString file = path(QStringLiteral("order.wav"));
    Fixtures::writeWav(file, {songRate, 1}, segment * 4, Fixtures::sine(300, songRate));
    auto song = open(file);
    RecordingEngine recorder(3);
    AudioEngine& engine = *recorder.engine;
    ASSERT_TRUE(engine.connect(song->processingFormat()).ok());

    std::mutex mutex;
    std::vector<std::pair<QString, qint64>> events; // what fired, and the frames the device had taken
    // Segments 0 and 2 report consumption, 1 and 3 playback, so the names that get recorded are
    // c0, p1, c2 and p3.
    for (int k = 0; k < 4; ++k) {
        const bool consumed = k % 2 == 0;
        // `k` and `consumed` are captured by value, since they end with each pass of the loop
        // while the handlers run later.
        engine.player().scheduleSegment(
            song, k * segment, quint32(segment),
            consumed ? PlayerNode::CompletionType::DataConsumed : PlayerNode::CompletionType::DataPlayedBack,
            [&, k, consumed] {
                // The count is read before the lock is taken, so that waiting for another handler
                // cannot make it larger.
                const qint64 taken = recorder.null->recording().frameCount();
                std::lock_guard lock(mutex);
                events.emplace_back(QStringLiteral("%1%2").arg(consumed ? 'c' : 'p').arg(k), taken);
            });
    }
    ASSERT_TRUE(engine.start().ok());
    engine.player().play();
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return events.size() == 4;
    }));
    // Gives a handler that wrongly ran twice time to show up before the events are counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    engine.stop();

    std::lock_guard lock(mutex);
    ASSERT_EQ(events.size(), 4u) << "each handler runs exactly once";
    QStringList order;
    for (const auto& [name, taken] : events)
        order << name;
    // Order is required within each kind, and for c2 before p3. Nothing is said about p1 and c2,
    // because audio is consumed ahead of being played and either may come first.
    EXPECT_LT(order.indexOf(QStringLiteral("c0")), order.indexOf(QStringLiteral("c2")));
    EXPECT_LT(order.indexOf(QStringLiteral("p1")), order.indexOf(QStringLiteral("p3")));
    EXPECT_LT(order.indexOf(QStringLiteral("c2")), order.indexOf(QStringLiteral("p3")));
    for (const auto& [name, taken] : events) {
        // The output frame where the segment ends, as it plays at rate 1: for "p1" it is (1 + 1) *
        // 11025 = 22050. A playback handler must not run before the device has that many frames, a
        // consumption handler must run earlier.
        const qint64 end = (name.mid(1).toInt() + 1) * segment;
        if (name.startsWith('p'))
            EXPECT_GE(taken, end) << name.toStdString() << " ran before the device took its last frame";
        else
            EXPECT_LT(taken, end) << name.toStdString() << " ran only after its audio was played";
    }
}

TEST(AudioEngine, StopDropsTheQueueAndNoHandlerRunsAfterTheEngineIsGone) {
    const QString file = path(QStringLiteral("long.wav"));
    Fixtures::writeWav(file, {songRate, 1}, qint64(songRate * 3), Fixtures::sine(300, songRate));
    auto song = open(file);
    std::atomic<int> fired{0};
    {
        // Nothing recorded is looked at here, hence zero seconds.
        RecordingEngine recorder(0);
        AudioEngine& engine = *recorder.engine;
        ASSERT_TRUE(engine.connect(song->processingFormat()).ok());
        for (int k = 0; k < 3; ++k)
            engine.player().scheduleSegment(song, k * qint64(songRate), quint32(songRate),
                                            PlayerNode::CompletionType::DataConsumed, [&] { ++fired; });
        ASSERT_TRUE(engine.start().ok());
        engine.player().play();
        ASSERT_TRUE(waitUntil([&] { return fired.load() == 1; }));
        // Stops the player while the engine keeps running, so the silence of the other handlers is
        // due to the dropped queue alone.
        engine.player().stop();
        // Longer than one segment of 1 s, so the second handler would have had time to run if its
        // segment were still playing.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(fired.load(), 1) << "the handlers of dropped segments ran";
    }

    // Both live outside the block below because a handler that ran too late would still use them.
    std::atomic<bool> destroyed{false};
    std::atomic<int> late{0};
    {
        // Declared before the engine, so it outlives the handlers that copy it.
        std::function<void()> again;
        RecordingEngine recorder(0);
        AudioEngine& engine = *recorder.engine;
        ASSERT_TRUE(engine.connect(song->processingFormat()).ok());
        // Each run queues another segment of 2048 frames, about 46 ms, so there is always work
        // pending when the engine is destroyed.
        again = [&] {
            if (destroyed)
                ++late;
            engine.player().scheduleSegment(song, 0, 2048, PlayerNode::CompletionType::DataConsumed, again);
        };
        engine.player().scheduleSegment(song, 0, 2048, PlayerNode::CompletionType::DataConsumed, again);
        engine.player().scheduleSegment(song, 0, 2048, PlayerNode::CompletionType::DataPlayedBack, again);
        ASSERT_TRUE(engine.start().ok());
        engine.player().play();
        // The block ends without stopping anything: destroying the engine in the middle of
        // playback is what is tested.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    destroyed = true;
    // The wait gives a handler that survived the engine time to be counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(late.load(), 0);
}

TEST(AudioEngine, TapsDeliverBuffersOfTheRequestedSizeStampedWithTheirConsumptionTime) {
    auto song = clickSong(QStringLiteral("tapclicks.wav"), 3);
    RecordingEngine recorder(5);
    AudioEngine& engine = *recorder.engine;
    ASSERT_TRUE(engine.connect(song->processingFormat()).ok());
    engine.mainMixer().setOutputVolume(0.5f);

    // What one tap delivered. `samples` holds channel 0, `peak` is taken from channel 1, and each
    // stamp is paired with the index in `samples` where its buffer begins.
    struct Taken {
        std::vector<float> samples;
        std::vector<std::pair<qint64, AudioTimeStamp>> stamps;
        std::set<qint64> sizes;
        float peak = 0;
    };
    std::mutex mutex;
    Taken unit, mixer;
    // `taken` is a reference, so the returned tap writes straight into `unit` or `mixer`, which
    // outlive both taps.
    const auto collect = [&](Taken& taken) {
        return [&](const AudioBuffer& buffer, const AudioTimeStamp& stamp) {
            std::lock_guard lock(mutex);
            taken.sizes.insert(buffer.frameLength());
            // Must come before the samples are appended, since the current size is then the index
            // of the buffer's first sample.
            taken.stamps.emplace_back(qint64(taken.samples.size()), stamp);
            taken.samples.insert(taken.samples.end(), buffer.channel(0),
                                 buffer.channel(0) + buffer.frameLength());
            for (qint64 i = 0; i < buffer.frameLength(); ++i)
                taken.peak = std::max(taken.peak, std::fabs(buffer.channel(1)[i]));
        };
    };
    engine.timePitch().installTap(512, collect(unit));
    engine.mainMixer().installTap(1024, collect(mixer));
    playToTheEnd(engine, song);
    engine.timePitch().removeTap();
    engine.mainMixer().removeTap();

    std::lock_guard lock(mutex);
    // A set with a single size shows that no buffer was shorter, not even the last one.
    EXPECT_EQ(unit.sizes, std::set<qint64>{512});
    EXPECT_EQ(mixer.sizes, std::set<qint64>{1024});
    EXPECT_NEAR(mixer.peak, unit.peak * 0.5f, unit.peak * 0.01f)
        << "the gain applies on the mixer, not on the unit";
    // An underrun delays later frames but alters neither buffer sizes nor levels, so those are
    // checked first and only the timing is skipped.
    if (engine.underrunCount() > 0)
        GTEST_SKIP() << "the output ran dry, so the predicted consumption times moved";

    const auto recording = recorder.null->recording();
    // The mixer gain halves a source peak of 0.9 to 0.45, which is still above the 0.3 that
    // findClicks looks for. A much smaller gain would hide the clicks.
    const auto heard = findClicks(firstChannel(recording.samples, 2), songRate);
    const auto tapped = findClicks(unit.samples, songRate);
    ASSERT_EQ(heard.size(), tapped.size());
    for (std::size_t k = 0; k < tapped.size(); ++k) {
        // Finds the first buffer that starts after the click and steps back to the one holding it.
        // With buffers at 0, 512 and 1024, a click at 600 finds 1024 and steps back to 512, 88
        // frames or 2 ms in. Stepping back is valid because the first buffer starts at 0.
        auto buffer = std::upper_bound(unit.stamps.begin(), unit.stamps.end(), tapped[k],
                                       [](qint64 i, const auto& s) { return i < s.first; });
        --buffer;
        ASSERT_TRUE(buffer->second.hostTimeValid);
        const double taken =
            HostClock::seconds(buffer->second.hostTime) + double(tapped[k] - buffer->first) / songRate;
        EXPECT_NEAR(taken + outputLatency, HostClock::seconds(recording.heardAt(heard[k])), 0.001)
            << "click " << k;
    }
}

// Renders a file offline through a fresh engine, as the export does; channel 0 of the result.
std::vector<float> renderOffline(const QString& file, float rate, float cents, AudioFormat renderFormat) {
    auto song = open(file);
    AudioEngine engine(std::make_unique<NullAudioOutput>());
    EXPECT_TRUE(engine.connect(song->processingFormat()).ok());
    engine.timePitch().setRate(rate);
    engine.timePitch().setPitch(cents);
    // Manual rendering is enabled before the start, and its 4096 frames become the limit per call
    // that is tested at the end.
    EXPECT_TRUE(engine.enableManualRendering(renderFormat, 4096).ok());
    engine.player().scheduleFile(song);
    EXPECT_TRUE(engine.start().ok());
    engine.player().play();
    AudioBuffer block(renderFormat, 4096);
    std::vector<float> out;
    for (;;) {
        const ManualRenderStatus status = engine.renderOffline(4096, block);
        if (status == ManualRenderStatus::insufficientDataFromInputNode)
            break;
        EXPECT_EQ(status, ManualRenderStatus::success);
        // The check above does not end the function, so without this exit a lasting error would
        // loop forever.
        if (status != ManualRenderStatus::success)
            break;
        // Takes the length the block reports, not 4096, as the last block can be shorter: 132300
        // frames are 32 full blocks and 1228 frames.
        out.insert(out.end(), block.channel(0), block.channel(0) + block.frameLength());
    }
    EXPECT_EQ(engine.renderOffline(4096, block), ManualRenderStatus::insufficientDataFromInputNode)
        << "the end is reported again";
    EXPECT_EQ(engine.renderOffline(8192, block), ManualRenderStatus::cannotDoInCurrentContext)
        << "more than the maximum per call";
    engine.stop();
    return out;
}

// The frequency of a steady tone within 5 % of `near`: the peak of its Hann-windowed spectrum,
// found in 0.5 Hz steps and refined in 0.01 Hz steps.
double measuredFrequency(const std::vector<float>& x, qint64 from, qint64 to, double rate, double near) {
    const qint64 n = to - from;
    // Computes the spectrum directly at each frequency tried, instead of at the fixed bins of an
    // FFT, so the step can be as fine as wanted.
    const auto peak = [&](double low, double high, double step) {
        double best = -1;
        double bestFrequency = low;
        for (double f = low; f <= high; f += step) {
            std::complex<double> sum = 0;
            std::complex<double> turn = 1;
            // Multiplying `turn` by this once per sample replaces a sine and cosine for every
            // sample. The Hann weight below keeps the cut ends of the tone from blurring the peak.
            const std::complex<double> rotation = std::polar(1.0, -2 * std::numbers::pi * f / rate);
            for (qint64 i = 0; i < n; ++i, turn *= rotation)
                sum += (0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n))) *
                       double(x[static_cast<std::size_t>(from + i)]) * turn;
            if (std::norm(sum) > best) {
                best = std::norm(sum);
                bestFrequency = f;
            }
        }
        return bestFrequency;
    };
    // Around 440 Hz this scans 418 to 462 Hz. Over one second of tone the windowed peak is about 4
    // Hz wide, so steps of 0.5 Hz cannot pass over it.
    const double coarse = peak(near * 0.95, near * 1.05, 0.5);
    return peak(coarse - 0.5, coarse + 0.5, 0.01);
}

class AudioEngineStretcher : public testing::TestWithParam<const char*> {
protected:
    // Runs before the test body, so the engines built there find the chosen stretcher in the
    // settings.
    void SetUp() override {
        QSettings(QStringLiteral("Lorvane"), QStringLiteral("Lorvane"))
            .setValue("audio/stretcher", GetParam());
    }
    // Runs even when the test body failed, so the choice does not leak into tests that expect the
    // default.
    void TearDown() override {
        QSettings(QStringLiteral("Lorvane"), QStringLiteral("Lorvane")).remove("audio/stretcher");
    }
};

TEST_P(AudioEngineStretcher, ShiftsPitchExactlyAndStretchesLength) {
    const QString file = path(QStringLiteral("a440.wav"));
    const qint64 length = qint64(songRate * 3);
    Fixtures::writeWav(file, {songRate, 1}, length, Fixtures::sine(440, songRate));
    // Confirms that the setting took effect; otherwise both parameters could be testing the same
    // stretcher.
    EXPECT_EQ(AudioEngine(std::make_unique<NullAudioOutput>()).timePitch().engine(),
              QLatin1String(GetParam()) == "faster" ? TimePitchUnit::Engine::Faster
                                                    : TimePitchUnit::Engine::Finer);

    const std::vector<float> shifted = renderOffline(file, 1, 200, {songRate, 1});
    EXPECT_EQ(qint64(shifted.size()), length);
    // Measures the second from 1 s to 2 s, away from the start and the end of the tone.
    const double frequency =
        measuredFrequency(shifted, qint64(songRate), qint64(songRate * 2), songRate, 494);
    // 200 cents above 440 Hz is 440 * 2^(200/1200) = 493.8833 Hz. The difference is taken in cents
    // too, and one cent is about 0.29 Hz here.
    EXPECT_NEAR(1200 * std::log2(frequency / 493.8833), 0, 1) << frequency << " Hz";

    // Half the rate gives twice the frames, 264600 for 132300, and must leave the pitch alone.
    const std::vector<float> slow = renderOffline(file, 0.5, 0, {songRate, 1});
    EXPECT_EQ(qint64(slow.size()), 2 * length);
    // R2 itself renders this sine at 444.15 Hz when stretching it to twice its length in
    // real-time mode (measured on the bare library too), so only R3 is held to the pitch here.
    if (QLatin1String(GetParam()) == "finer") {
        EXPECT_NEAR(measuredFrequency(slow, qint64(songRate), qint64(songRate * 3), songRate, 440), 440, 0.3);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, AudioEngineStretcher, testing::Values("finer", "faster"));

TEST(AudioEngine, ManualRenderingConvertsTheRateInsideTheGraph) {
    const QString file = path(QStringLiteral("a440-44k.wav"));
    const qint64 length = qint64(songRate * 2);
    Fixtures::writeWav(file, {songRate, 1}, length, Fixtures::sine(440, songRate));

    const std::vector<float> converted = renderOffline(file, 1, 0, {48000, 2});
    // Every song frame comes out once: the length scales exactly, rounded up to a whole frame.
    EXPECT_EQ(qint64(converted.size()), qint64(std::ceil(double(length) * 48000 / songRate)));
    // Measures from 0.5 s to 1.5 s at the new rate. Audio passed on without conversion would sound
    // at 440 * 48000 / 44100, about 479 Hz.
    EXPECT_NEAR(measuredFrequency(converted, 24000, 72000, 48000, 440), 440, 0.3);
}

TEST(AudioEngine, StartFailsQuicklyWithAClearReasonWithoutASoundServer) {
    const QByteArray output = qgetenv("LORVANE_AUDIO_OUTPUT");
    const QByteArray server = qgetenv("PULSE_SERVER");
    // Set before the engine below is built, which is given no output of its own. The socket named
    // next does not exist, so connecting has to fail.
    qputenv("LORVANE_AUDIO_OUTPUT", "pulse");
    qputenv("PULSE_SERVER", "unix:" + TestEnvironment::home().toUtf8() + "/no-such-socket");
    {
        AudioEngine engine;
        // Connecting needs no sound server; the failure belongs to the start.
        ASSERT_TRUE(engine.connect({songRate, 2}).ok());
        QElapsedTimer timer;
        timer.start();
        const Result<void> started = engine.start();
        ASSERT_FALSE(started.ok());
        EXPECT_EQ(started.error().message,
                  QStringLiteral("No sound server is running (PulseAudio or PipeWire)."));
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_FALSE(engine.isRunning());
    }
    qputenv("LORVANE_AUDIO_OUTPUT", output);
    // A null value means the variable was not set, so it is removed again instead of being left
    // empty.
    if (server.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", server);
}

// The file changes under a playing segment: truncated, its reads end early and the failure is
// reported; removed, it still reads through the open handle.
class AudioEngineVanishingFile : public testing::TestWithParam<bool> {};

TEST_P(AudioEngineVanishingFile, EndsTheSegmentCleanlyAndRunsItsHandlers) {
    const bool truncate = GetParam();
    const QString file = path(QStringLiteral("vanishing.wav"));
    Fixtures::writeWav(file, {songRate, 1}, qint64(songRate * 2), Fixtures::sine(300, songRate));
    auto song = open(file);
    RecordingEngine recorder(0);
    AudioEngine& engine = *recorder.engine;
    ASSERT_TRUE(engine.connect(song->processingFormat()).ok());
    std::atomic<int> consumed{0};
    std::atomic<bool> played{false};
    engine.player().scheduleSegment(song, 0, quint32(songRate * 2), PlayerNode::CompletionType::DataConsumed,
                                    [&] { ++consumed; });
    // Queued behind the segment that hits the missing data, this one shows that the queue goes on
    // after a read that ended early.
    engine.player().scheduleSegment(song, 0, quint32(songRate), PlayerNode::CompletionType::DataPlayedBack,
                                    [&] { played = true; });
    // The file changes after it was opened and queued but before playback. Resizing leaves 44 + 4
    // * 22050 = 88244 bytes, half a second of mono samples at four bytes each, so both segments
    // end early.
    if (truncate)
        ASSERT_TRUE(QFile::resize(file, 44 + 4 * qint64(songRate / 2)));
    else
        ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(engine.start().ok());
    engine.player().play();
    ASSERT_TRUE(waitUntil([&] { return played.load(); }));
    // By the time the second segment has been played, the handler of the first must have run, and
    // run once.
    EXPECT_EQ(consumed.load(), 1);
    // Only the truncated file may report an error; the removed one is read to its end.
    EXPECT_EQ(engine.player().readError().has_value(), truncate);
    if (truncate) {
        EXPECT_FALSE(engine.player().readError()->message.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(TruncatedOrRemoved, AudioEngineVanishingFile, testing::Values(true, false));

TEST(NullAudioOutput, WritesWhatItPlaysIntoTheNamedWavFile) {
    const QString file = path(QStringLiteral("source.wav"));
    const QString written = path(QStringLiteral("played.wav"));
    Fixtures::writeWav(file, {songRate, 2}, qint64(songRate / 2), Fixtures::sine(300, songRate));
    auto song = open(file);
    // Set before the recording engine is built, because that is where the null output is created.
    qputenv("LORVANE_NULL_OUTPUT_WAV", written.toUtf8());
    qint64 played = 0;
    {
        RecordingEngine recorder(2);
        AudioEngine& engine = *recorder.engine;
        ASSERT_TRUE(engine.connect(song->processingFormat()).ok());
        playToTheEnd(engine, song);
        // Read inside the block, since the pointer to the output is no longer good once the engine
        // is gone. The block also ends the output before its file is opened for reading.
        played = recorder.null->recording().frameCount();
    }
    qunsetenv("LORVANE_NULL_OUTPUT_WAV");
    auto wav = AudioFile::openForReading(written);
    ASSERT_TRUE(wav.ok());
    EXPECT_EQ(wav->processingFormat(), (AudioFormat{songRate, 2}));
    // The file is compared with what the device took, not with the 22050 frames of the song, as
    // the output may run on past the song's end.
    EXPECT_EQ(wav->length(), played);
}

TEST(RenderTimeline, BendsWhereANewRateIsHeardAndInvertsExactly) {
    RenderTimeline timeline;
    timeline.reset(1, 1);
    // The position is a song frame. Up to here song and output run alike, so the bend is at output
    // frame 1000, and output 1100 is song 1000 + 100 * 1.5 = 1150.
    timeline.change(1000, 1.5, 1.5);
    // Song frame 2500 is output frame 1000 + 1500 / 1.5 = 2000. The slope is song frames per
    // output frame and includes the sample rates: 48000 output frames then cover 22050 song
    // frames, while the reported rate stays 0.5.
    timeline.change(2500, 0.5, 0.5 * 44100 / 48000);
    EXPECT_DOUBLE_EQ(timeline.songFrameAt(500), 500);
    EXPECT_DOUBLE_EQ(timeline.songFrameAt(1100), 1150);
    EXPECT_DOUBLE_EQ(timeline.outputFrameAt(2500), 2000);
    EXPECT_DOUBLE_EQ(timeline.songFrameAt(2000 + 48000), 2500 + 22050);
    EXPECT_DOUBLE_EQ(timeline.outputFrameAt(timeline.songFrameAt(1234.5)), 1234.5);
    EXPECT_DOUBLE_EQ(timeline.lineAt(999).rate, 1);
    EXPECT_DOUBLE_EQ(timeline.lineAt(1100).rate, 1.5);
    EXPECT_DOUBLE_EQ(timeline.lineAt(5000).rate, 0.5);
    // Song frame 2400 lies before the newest bend at 2500, so the new rate takes over at that
    // bend, output frame 2000, and replaces the 0.5 there. Bending at 2400 would have moved song
    // frame 2500 to about 1983.
    timeline.change(2400, 2, 2);
    EXPECT_DOUBLE_EQ(timeline.outputFrameAt(2500), 2000) << "a change never reaches back";
    EXPECT_DOUBLE_EQ(timeline.lineAt(2000).rate, 2);
}

// A dragged slider: a new rate every 256 output frames, more changes than the map holds. Every
// frame since the oldest change kept maps exactly, however many changes follow it.
TEST(RenderTimeline, KeepsEveryRecentChangeOfADrag) {
    // The test's own record of each bend, kept without a limit so that it can be compared with the
    // map, which forgets old ones.
    struct Change {
        double output;
        double song;
        double slope;
    };
    RenderTimeline timeline;
    timeline.reset(1, 1);
    std::vector<Change> changes{{0, 0, 1}};
    for (int k = 1; k <= RenderTimeline::capacity + 40; ++k) {
        // The reference is good only until push_back, which may move the elements; `next` is a
        // copy and stays valid.
        const Change& last = changes.back();
        // Each bend lies 256 output frames after the last, moved on in the song by the slope in
        // force until then: k = 1 gives output 256, song 256, slope 0.998, and k = 2 gives output
        // 512, song 511.488, slope 0.996.
        const Change next{last.output + 256, last.song + 256 * last.slope, 1 - 0.002 * k};
        timeline.change(next.song, next.slope, next.slope);
        changes.push_back(next);
    }
    // The list holds capacity + 41 entries including the start, so the check begins at index 41
    // and covers the newest `capacity` changes.
    for (std::size_t k = changes.size() - RenderTimeline::capacity; k < changes.size(); ++k) {
        // 100 frames past the bend is well inside its 256 frames, so exactly one slope applies.
        // The tolerance allows for rounding that adds up over the chain of bends.
        const double output = changes[k].output + 100;
        const double song = changes[k].song + 100 * changes[k].slope;
        ASSERT_NEAR(timeline.songFrameAt(output), song, 1e-6) << "change " << k;
        ASSERT_NEAR(timeline.outputFrameAt(song), output, 1e-6) << "change " << k;
        ASSERT_DOUBLE_EQ(timeline.lineAt(output).rate, changes[k].slope) << "change " << k;
    }
}

} // namespace
