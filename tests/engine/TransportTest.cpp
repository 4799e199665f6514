#include "engine/AudioDelay.h"
#include "engine/HeardClock.h"
#include "engine/SpeedTrainer.h"
#include "engine/TempoModel.h"
#include "platform/AudioEngine.h"
#include "platform/NullAudioOutput.h"
#include "support/ClickTiming.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSettings>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <string_view>

// Reaches the model's internals where a test must stand in for the audio thread or a late handler.
struct TempoModelGraphAccess {
    static quint64 playback(const TempoModel& model) { return model.m_playback; }
    static void endOfSong(TempoModel& model, quint64 playback) { model.endOfSong(playback); }
    static void measure(TempoModel& model, double left, double right) {
        std::lock_guard lock(model.m_measured->lock);
        model.m_measured->left = left;
        model.m_measured->right = right;
    }
    static void levelTick(TempoModel& model) { model.levelTick(); }
};

namespace {

constexpr double sampleRate = 44100;
constexpr double clickPeriod = ClickTiming::clickPeriod;

QString scratch(const QString& name) { return TestEnvironment::home() + QLatin1Char('/') + name; }

// Short clicks every quarter second from 0.25 s on, silence between them.
const QString& clickTrack() {
    static const QString path = [] {
        const QString file = scratch("clicks.wav");
        const auto period = static_cast<qint64>(clickPeriod * sampleRate);
        Fixtures::writeWav(file, {sampleRate, 2}, static_cast<qint64>(12 * sampleRate), [period](int, qint64 frame) {
            return frame >= period && frame % period < 32 ? 0.9f : 0.0f;
        });
        return file;
    }();
    return path;
}

const QString& steadyTone() {
    static const QString path = [] {
        const QString file = scratch("tone.wav");
        Fixtures::writeWav(file, {sampleRate, 2}, static_cast<qint64>(4 * sampleRate), Fixtures::sine(440, sampleRate));
        return file;
    }();
    return path;
}

void spin(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
}

// Hands everything to a null output that the test keeps, so that its recording outlives the
// graph that a stop throws away.
class KeptOutput : public AudioOutput {
public:
    explicit KeptOutput(std::shared_ptr<NullAudioOutput> output) : m_output(std::move(output)) {}
    Result<void> start(AudioFormat format, const ChannelLayout& layout, AudioOutputSource& source) override {
        return m_output->start(format, layout, source);
    }
    void stop() override { m_output->stop(); }
    double latencySeconds() const override { return m_output->latencySeconds(); }
    quint32 deviceId() const override { return m_output->deviceId(); }
    std::optional<AudioFormat> deviceFormat() const override { return m_output->deviceFormat(); }
    quint64 underrunCount() const override { return m_output->underrunCount(); }

private:
    std::shared_ptr<NullAudioOutput> m_output;
};

// A practice model whose playback goes to a recording null output; the latest one stays.
struct Rig {
    TempoModel model;
    std::shared_ptr<NullAudioOutput> output;

    explicit Rig(const QString& song, double duration) {
        model.setAudioOutputFactory([this] {
            output = std::make_shared<NullAudioOutput>();
            output->startRecording(30);
            return std::make_unique<KeptOutput>(output);
        });
        model.setSourceURL(song);
        model.setDuration(duration);
        model.setLoopEnd(duration);
    }
};

struct ClockError {
    double worst = 0;
    std::size_t clicks = 0;
};

ClockError clockErrorAtClicks(const NullAudioOutput::Recording& recording,
                              const std::vector<ClickTiming::ClockSample>& samples, double rate,
                              HostClock::Ticks from) {
    const auto errors = ClickTiming::clockErrorsAtClicks(recording, samples, rate, from);
    return {errors.empty() ? 0 : *std::max_element(errors.begin(), errors.end()), errors.size()};
}

// The quietest 5 ms of the recording's first channel, from 50 ms after the sound starts to the end.
double quietestRms(const NullAudioOutput::Recording& recording) {
    const int channels = recording.format.channelCount;
    const double rate = recording.format.sampleRate;
    const auto window = static_cast<qint64>(0.005 * rate);
    qint64 first = 0;
    while (first < recording.frameCount() && std::abs(recording.samples[first * channels]) < 0.05f)
        ++first;
    first += static_cast<qint64>(0.05 * rate);
    double quietest = 1;
    for (qint64 start = first; start + window <= recording.frameCount(); start += window / 2) {
        double sum = 0;
        for (qint64 i = start; i < start + window; ++i)
            sum += recording.samples[i * channels] * recording.samples[i * channels];
        quietest = std::min(quietest, std::sqrt(sum / window));
    }
    return quietest;
}

// Plays with the stretcher engine named as the setting "audio/stretcher" takes it ("finer" or
// "faster") while it lives, then leaves the setting as it found it.
class StretcherSetting {
public:
    explicit StretcherSetting(const char* engine) : m_previous(m_settings.value(key)) {
        m_settings.setValue(key, QString::fromLatin1(engine));
    }
    ~StretcherSetting() {
        if (m_previous.isValid())
            m_settings.setValue(key, m_previous);
        else
            m_settings.remove(key);
    }
    StretcherSetting(const StretcherSetting&) = delete;
    StretcherSetting& operator=(const StretcherSetting&) = delete;

private:
    static constexpr auto key = "audio/stretcher";
    QSettings m_settings{QStringLiteral("Lorvane"), QStringLiteral("Lorvane")};
    QVariant m_previous;
};

// How far the heard clock may be off a click. R2 smears a click over about 2 ms once the pitch is
// shifted, and where a new rate is first heard is known to about 150 song frames.
double tolerance(const char* engine) { return std::string_view(engine) == "finer" ? 0.002 : 0.004; }

} // namespace

namespace {

// Song seconds carried by output frames at `outputRate`, played at `rate` from the start, and at
// `changedRate` from the output frame `changedAt` on.
std::function<std::optional<HeardClock::Carried>(double)>
carriedAt(double outputRate, double rate, double changedAt = 1e12, double changedRate = 1) {
    return [=](double frame) -> std::optional<HeardClock::Carried> {
        if (frame < changedAt)
            return HeardClock::Carried{frame / outputRate * rate, rate};
        return HeardClock::Carried{(changedAt * rate + (frame - changedAt) * changedRate) / outputRate,
                                   changedRate};
    };
}

} // namespace

TEST(HeardClock, MapsTheFrameHeardToTheSongTimeItCarries) {
    const HostClock::Ticks t = HostClock::ticks(100);
    HeardClock clock(0.5);
    HeardClock::Inputs inputs;
    // 4 s of output at half speed had been taken at t.
    inputs.taken = [t] { return HeardClock::Taken{t, 192'000, 48'000}; };
    inputs.outputDelay = [] { return 0.05; };
    inputs.carried = carriedAt(48'000, 0.5);

    const HostClock::Ticks heardFirst = t - HostClock::ticks(4) + HostClock::ticks(0.05);
    EXPECT_DOUBLE_EQ(clock.elapsed(inputs, 0.5, heardFirst + HostClock::ticks(3)), 1.5);
    EXPECT_EQ(clock.startHost, heardFirst);
    EXPECT_EQ(clock.elapsed(inputs, 0.5, heardFirst - HostClock::ticks(1)), 0)
        << "nothing runs ahead of the sound";
}

TEST(HeardClock, ReportsNothingBeforeTheDeviceHasTakenAudio) {
    HeardClock clock(1);
    HeardClock::Inputs inputs;
    inputs.taken = [] { return std::optional<HeardClock::Taken>(); };
    inputs.outputDelay = [] { return 0.0; };
    inputs.carried = carriedAt(44'100, 1);
    EXPECT_EQ(clock.elapsed(inputs, 1.3, HostClock::now()), 0);
    EXPECT_FALSE(clock.startHost);
    EXPECT_EQ(clock.rate, 1.3);
}

TEST(HeardClock, FollowsARateChangeFromTheFrameWhereItWasRendered) {
    const HostClock::Ticks t = HostClock::ticks(1000);
    HeardClock clock(1);
    HeardClock::Inputs inputs;
    // Rate 1 up to output frame 441,000 (song time 10 s), rate 2 from there; the device took the
    // frame of 10.1 s of output at t, heard 0.1 s later.
    inputs.taken = [t] { return HeardClock::Taken{t, 445'410, 44'100}; };
    inputs.outputDelay = [] { return 0.1; };
    inputs.carried = carriedAt(44'100, 1, 441'000, 2);
    EXPECT_NEAR(clock.elapsed(inputs, 2, t - HostClock::ticks(0.1)), 9.9, 1e-9) << "still the old rate";
    EXPECT_EQ(clock.rate, 1);
    EXPECT_NEAR(clock.elapsed(inputs, 2, t + HostClock::ticks(1.0)), 12.0, 1e-9);
    EXPECT_EQ(clock.rate, 2);
}

TEST(HeardClock, FollowsTheOutputAfterItRanDry) {
    // At 100 the device took output from 1 s on, and nothing beyond 2 s.
    HeardClock::Taken taken{HostClock::ticks(100), 44'100, 44'100, 88'200};
    HeardClock clock(1);
    HeardClock::Inputs inputs;
    inputs.taken = [&] { return taken; };
    inputs.outputDelay = [] { return 0.02; };
    inputs.carried = carriedAt(44'100, 1);
    ASSERT_NEAR(clock.elapsed(inputs, 1, HostClock::ticks(101.02)), 2.0, 1e-9);
    EXPECT_NEAR(clock.elapsed(inputs, 1, HostClock::ticks(101.07)), 2.0, 1e-9)
        << "while the output is dry, the clock waits with the sound";

    // The output waited 80 ms for data: two seconds of song are taken at 102.08, not 102.0.
    taken = {HostClock::ticks(102.08), 88'200, 44'100, 88'200 + 44'100 * 2};
    EXPECT_NEAR(clock.elapsed(inputs, 1, HostClock::ticks(102.10)), 2.0, 1e-9);
    EXPECT_NEAR(clock.elapsed(inputs, 1, HostClock::ticks(103.10)), 3.0, 1e-9);
}

namespace {

struct FixedOutput : AudioOutput {
    quint32 id;
    double latency;
    FixedOutput(quint32 id, double latency) : id(id), latency(latency) {}
    Result<void> start(AudioFormat, const ChannelLayout&, AudioOutputSource&) override { return {}; }
    void stop() override {}
    double latencySeconds() const override { return latency; }
    quint32 deviceId() const override { return id; }
    std::optional<AudioFormat> deviceFormat() const override { return std::nullopt; }
    quint64 underrunCount() const override { return 0; }
};

} // namespace

TEST(AudioDelay, IsReadOncePerDeviceAndCapped) {
    struct Case {
        quint32 device;
        double latency;
        double expected;
    };
    for (const Case& c : {Case{101, (512 + 32) / 48000.0, (512 + 32) / 48000.0}, Case{102, 2.0, 1.0},
                          Case{0, 0.5, 0.0}, Case{103, 0.0, 0.0}}) {
        AudioEngine engine(std::make_unique<FixedOutput>(c.device, c.latency));
        EXPECT_DOUBLE_EQ(AudioDelay::seconds(engine), c.expected) << c.device;
    }
    // The device's first reading stays; an unreadable one was not kept.
    AudioEngine later(std::make_unique<FixedOutput>(101, 0.3));
    EXPECT_DOUBLE_EQ(AudioDelay::outputDevice(later), (512 + 32) / 48000.0);
    AudioEngine readable(std::make_unique<FixedOutput>(103, 0.01));
    EXPECT_DOUBLE_EQ(AudioDelay::outputDevice(readable), 0.01);
}

TEST(Transport, HeardClockMatchesWhatIsHeard) {
    struct Case {
        const char* engine;
        double rate;
        double semitones;
    };
    for (const Case& c :
         {Case{"finer", 0.5, 0}, Case{"finer", 1, 0}, Case{"finer", 1.5, 0}, Case{"finer", 0.5, 2},
          Case{"finer", 1, 2}, Case{"finer", 1.5, 2}, Case{"faster", 0.5, 0}, Case{"faster", 1, 0},
          Case{"faster", 1.5, 0}, Case{"faster", 0.5, 2}, Case{"faster", 1, 2}, Case{"faster", 1.5, 2}}) {
        const StretcherSetting stretcher(c.engine);
        Rig rig(clickTrack(), 12);
        rig.model.setTargetBPM(120 * c.rate);
        rig.model.setSemitones(c.semitones);
        rig.model.play();
        ASSERT_TRUE(rig.model.playing()) << rig.model.status();
        const auto samples = ClickTiming::sampleHeardClock(rig.model, 2.5);
        const ClockError error = clockErrorAtClicks(rig.output->recording(), samples, c.rate,
                                                    HostClock::now() - HostClock::ticks(2.0));
        rig.model.stop();
        EXPECT_GE(error.clicks, 4) << c.engine << ", rate " << c.rate;
        EXPECT_LE(error.worst, tolerance(c.engine))
            << c.engine << ", rate " << c.rate << ", " << c.semitones << " semitones";
    }
}

TEST(Transport, HeardClockFollowsARateChangeWhilePlaying) {
    for (const char* engine : {"finer", "faster"}) {
        const StretcherSetting stretcher(engine);
        Rig rig(clickTrack(), 12);
        rig.model.play();
        ASSERT_TRUE(rig.model.playing());
        HostClock::Ticks changedAt = 0;
        const auto samples = ClickTiming::sampleHeardClock(rig.model, 4.0, [&](double elapsed) {
            if (elapsed > 1.5 && changedAt == 0) {
                rig.model.setTargetBPM(180);
                rig.model.updateRate();
                changedAt = HostClock::now();
            }
        });
        const auto recording = rig.output->recording();
        rig.model.stop();
        // Before the change at rate 1, after it (once it is surely heard) at 1.5.
        const ClockError after =
            clockErrorAtClicks(recording, samples, 1.5, changedAt + HostClock::ticks(0.3));
        EXPECT_GE(after.clicks, 6) << engine;
        EXPECT_LE(after.worst, tolerance(engine)) << engine;
    }
}

TEST(Transport, HeardClockWrapsInsideTheLoop) {
    Rig rig(clickTrack(), 12);
    rig.model.setPassage(1.0, 1.75); // clicks at 1.0, 1.25, 1.5
    rig.model.setPlayhead(1.1);
    rig.model.play();
    ASSERT_TRUE(rig.model.playing());
    const auto samples = ClickTiming::sampleHeardClock(rig.model, 3.6);
    // From the third wrap on (0.65 s to the first seam, then 0.75 s a lap).
    const HostClock::Ticks thirdWrap = samples.front().host + HostClock::ticks(0.65 + 2 * 0.75);
    const ClockError error = clockErrorAtClicks(rig.output->recording(), samples, 1, thirdWrap);
    rig.model.stop();
    EXPECT_GE(error.clicks, 3);
    EXPECT_LE(error.worst, 0.002);
    for (const ClickTiming::ClockSample& sample : samples) {
        EXPECT_GE(sample.heard, 1.0);
        EXPECT_LT(sample.heard, 1.75);
    }
}

TEST(Transport, LoopSeamsHaveNoGap) {
    for (double rate : {0.5, 1.0, 2.0}) {
        Rig rig(steadyTone(), 4);
        rig.model.setTargetBPM(120 * rate);
        rig.model.setPassage(0.5, 0.9);
        rig.model.play();
        ASSERT_TRUE(rig.model.playing());
        spin(static_cast<int>((0.1 + 5 * 0.4 / rate + 0.3) * 1000)); // five seams and a little
        rig.model.stop();
        const auto recording = rig.output->recording();
        ASSERT_GT(recording.frameCount(), static_cast<qint64>((0.1 + 5 * 0.4 / rate) * sampleRate))
            << "rate " << rate;
        EXPECT_GT(quietestRms(recording), 0.5 / std::sqrt(2.0) / 2) << "a dropout at rate " << rate;
    }
}

// Loops far shorter than what the stretcher takes in at once play as one unbroken sound.
TEST(Transport, TinyLoopsHaveNoHoleAtAnyRate) {
    // 1 kHz at 48 kHz is 48 frames a cycle: a loop of whole milliseconds from a whole millisecond
    // on joins seamlessly, so what is heard is one steady tone unless the player ran dry.
    constexpr double rate48k = 48000;
    const QString tone = scratch("tone 1 kHz.wav");
    Fixtures::writeWav(tone, {rate48k, 2}, static_cast<qint64>(2 * rate48k), Fixtures::sine(1000, rate48k));
    for (const double milliseconds : {10.0, 23.0, 50.0}) {
        for (const double rate : {0.25, 1.0, 4.0}) {
            Rig rig(tone, 2);
            rig.model.setTargetBPM(120 * rate);
            // A hair past the end frame, so that the seconds truncate to it.
            rig.model.setPassage(0.5, 0.5 + milliseconds / 1000 + 1e-7);
            rig.model.play();
            ASSERT_TRUE(rig.model.playing());
            // Half a second of sound, however slowly the machine starts it.
            const QDeadlineTimer deadline(10'000);
            while (rig.output->recording().frameCount() < static_cast<qint64>(0.5 * rate48k) &&
                   !deadline.hasExpired())
                spin(20);
            rig.model.stop();
            const auto recording = rig.output->recording();
            ASSERT_GE(recording.frameCount(), static_cast<qint64>(0.5 * rate48k));
            EXPECT_GT(quietestRms(recording), 0.5 / std::sqrt(2.0) / 2)
                << "a hole in a loop of " << milliseconds << " ms at rate " << rate;
        }
    }
}

// Dragging the tempo slider from 120 to 60 BPM changes the rate every 20 ms, far sooner than a
// change is heard; through the drag and after it, every click is heard when the clock says.
TEST(Transport, HeardClockFollowsATempoDrag) {
    Rig rig(clickTrack(), 12);
    rig.model.play();
    ASSERT_TRUE(rig.model.playing());
    const auto samples = ClickTiming::sampleHeardClock(rig.model, 4.2, [&](double elapsed) {
        const double bpm = 120 - 0.5 * std::clamp(std::floor((elapsed - 0.5) / 0.02), 0.0, 120.0);
        if (bpm != rig.model.targetBPM()) {
            rig.model.setTargetBPM(bpm);
            rig.model.updateRate();
        }
    });
    rig.model.stop();
    ASSERT_FALSE(samples.empty());
    const auto errors = ClickTiming::clockErrorsAtCountedClicks(rig.output->recording(), samples, clickPeriod,
                                                                clickPeriod, samples.front().host);
    ASSERT_GE(errors.size(), 9u);
    EXPECT_LE(*std::max_element(errors.begin(), errors.end()), 0.002);
}

TEST(Transport, StartFrameFollowsTheLoopAndThePlayhead) {
    struct Case {
        bool loop;
        double loopStart;
        double loopEnd;
        double playhead;
        double expectedStart;
    };
    for (const Case& c : {Case{false, 0, 12, 5.5, 5.5}, Case{false, 0, 12, 12.0, 0}, Case{false, 0, 12, 20, 0},
                          Case{true, 2, 4, 9.5, 2}, Case{true, 2, 4, 3, 3}, Case{true, 2.00001, 2.00001, 7, 88200 / sampleRate}}) {
        Rig rig(clickTrack(), 12);
        rig.model.setLoopEnabled(c.loop);
        rig.model.setLoopStart(c.loopStart);
        rig.model.setLoopEnd(c.loopEnd);
        rig.model.setPlayhead(c.playhead);
        const HostClock::Ticks before = HostClock::now();
        rig.model.play();
        ASSERT_TRUE(rig.model.playing());
        // The heard position starts where playback starts, and has moved on by no more than the
        // time since (a busy machine may let a little sound be heard before the first reading).
        const HostClock::Ticks now = HostClock::now();
        const auto heard = rig.model.heardPlayhead(now);
        ASSERT_TRUE(heard);
        EXPECT_GE(*heard, c.expectedStart - 1e-9) << c.loop << " " << c.loopStart << " " << c.playhead;
        EXPECT_LE(*heard, c.expectedStart + HostClock::seconds(now - before))
            << c.loop << " " << c.loopStart << " " << c.playhead;
        rig.model.stop();
    }
}

// The end of the song is reported once its last frame has been heard, and all of it was played.
TEST(Transport, PlaysToTheEndAndIgnoresLateHandlers) {
    const QString song = scratch("last click.wav");
    const auto length = static_cast<qint64>(0.4 * sampleRate);
    const auto clickAt = [](qint64 frame, qint64 start) { return frame >= start && frame < start + 32; };
    Fixtures::writeWav(song, {sampleRate, 2}, length, [&](int, qint64 frame) {
        return clickAt(frame, static_cast<qint64>(clickPeriod * sampleRate)) || clickAt(frame, length - 40)
                   ? 0.9f
                   : 0.0f;
    });
    Rig rig(song, 0.4);
    HostClock::Ticks reported = 0;
    QObject::connect(&rig.model, &TempoModel::playingChanged, [&] {
        if (!rig.model.playing())
            reported = HostClock::now();
    });
    rig.model.play();
    ASSERT_TRUE(rig.model.playing());
    const QDeadlineTimer deadline(10'000);
    while (rig.model.playing() && !deadline.hasExpired())
        spin(5);
    ASSERT_FALSE(rig.model.playing());
    EXPECT_DOUBLE_EQ(rig.model.playhead(), 0.4);
    const auto recording = rig.output->recording();
    ASSERT_EQ(ClickTiming::clickOnsets(recording).size(), 2u) << "the last click was played";
    ASSERT_GE(recording.frameCount(), length);
    EXPECT_LE(recording.heardAt(length - 1), reported)
        << "reported " << HostClock::seconds(recording.heardAt(length - 1) - reported) * 1000
        << " ms before the last frame was heard";

    // A handler of an earlier playback arrives after a restart: nothing happens.
    rig.model.setPlayhead(0);
    rig.model.play();
    const quint64 earlier = TempoModelGraphAccess::playback(rig.model);
    rig.model.stop();
    rig.model.play();
    TempoModelGraphAccess::endOfSong(rig.model, earlier);
    EXPECT_TRUE(rig.model.playing());
    rig.model.stop();
    TempoModelGraphAccess::endOfSong(rig.model, TempoModelGraphAccess::playback(rig.model));
    EXPECT_FALSE(rig.model.playing());
    EXPECT_LT(rig.model.playhead(), 0.4) << "after a stop the handler changes nothing";
}

TEST(Transport, PlayStopAndSeek) {
    Rig rig(clickTrack(), 12);
    TempoModel empty;
    empty.play();
    EXPECT_FALSE(empty.playing()) << "nothing to play without a song";

    rig.model.setPlayhead(3);
    rig.model.play();
    EXPECT_EQ(rig.model.status(), QStringLiteral("Playing • pitch preserved."));
    EXPECT_EQ(rig.model.playbackRate(), 1.0);
    const QDeadlineTimer deadline(10'000);
    while (rig.model.heardPlayhead(HostClock::now()).value_or(0) <= 3.0 && !deadline.hasExpired())
        spin(20);
    rig.model.play(); // a second play stops
    EXPECT_FALSE(rig.model.playing());
    EXPECT_GT(rig.model.playhead(), 3.0) << "the heard position is kept";
    EXPECT_FALSE(rig.model.playbackRate());

    rig.model.setPassage(4, 6);
    rig.model.seek(0.45); // 5.4 s, inside the loop
    EXPECT_TRUE(rig.model.loopEnabled());
    rig.model.play();
    const HostClock::Ticks seekedAt = HostClock::now();
    rig.model.seek(0.75); // 9 s, outside: the loop goes off and playback restarts there
    EXPECT_FALSE(rig.model.loopEnabled());
    EXPECT_TRUE(rig.model.playing());
    const HostClock::Ticks now = HostClock::now();
    const double heard = rig.model.heardPlayhead(now).value_or(-1);
    EXPECT_GE(heard, 9.0 - 1e-9);
    EXPECT_LE(heard, 9.0 + HostClock::seconds(now - seekedAt));
    rig.model.stop();
    const double stoppedAt = rig.model.playhead();
    rig.model.seek(std::nan(""));
    EXPECT_DOUBLE_EQ(rig.model.playhead(), stoppedAt);
}

TEST(Transport, ToggleLoopWhilePlayingRestartsInTheNewMode) {
    Rig rig(clickTrack(), 12);
    rig.model.setLoopStart(2);
    rig.model.setLoopEnd(4);
    rig.model.setPlayhead(8);
    rig.model.play();
    const HostClock::Ticks toggledAt = HostClock::now();
    rig.model.toggleLoop();
    EXPECT_TRUE(rig.model.loopEnabled());
    EXPECT_TRUE(rig.model.locatorsSetByUser());
    ASSERT_TRUE(rig.model.playing());
    // Outside the loop: from its start, at most as far on as the time since the toggle.
    const HostClock::Ticks now = HostClock::now();
    const double heard = rig.model.heardPlayhead(now).value_or(-1);
    EXPECT_GE(heard, 2.0 - 1e-9);
    EXPECT_LE(heard, 2.0 + HostClock::seconds(now - toggledAt));
    rig.model.toggleLoop();
    EXPECT_TRUE(rig.model.playing());
    rig.model.stop();
}

TEST(Transport, NoSoundServerGivesAClearFailure) {
    qputenv("PULSE_SERVER", "unix:/nonexistent/lorvane-test-socket");
    TempoModel model;
    model.setAudioOutputFactory([] {
        qputenv("LORVANE_AUDIO_OUTPUT", "pulse");
        auto output = AudioOutput::create();
        qputenv("LORVANE_AUDIO_OUTPUT", "null");
        return output;
    });
    model.setSourceURL(clickTrack());
    model.setDuration(12);
    model.play();
    qunsetenv("PULSE_SERVER");
    EXPECT_FALSE(model.playing());
    EXPECT_TRUE(model.status().startsWith(QStringLiteral("Playback failed: "))) << model.status();
    EXPECT_GT(model.status().size(), QStringLiteral("Playback failed: ").size() + 5);
    model.stop();
}

TEST(Transport, AFileThatStopsReadingEndsPlaybackWithAReason) {
    const QString song = scratch("vanishing.wav");
    Fixtures::writeWav(song, {sampleRate, 2}, static_cast<qint64>(10 * sampleRate), Fixtures::sine(220, sampleRate),
                       AudioFile::SampleFormat::Int24);
    Rig rig(song, 10);
    rig.model.play();
    ASSERT_TRUE(rig.model.playing());
    spin(200);
    QFile::resize(song, 4096); // cut to a header and a few frames
    const QDeadlineTimer deadline(15'000);
    while (rig.model.playing() && !deadline.hasExpired())
        spin(20);
    EXPECT_FALSE(rig.model.playing()) << "playback must end, not hang";
    EXPECT_TRUE(rig.model.status().startsWith(QStringLiteral("Playback failed: "))) << rig.model.status();
}

TEST(Meters, ShowPeaksAndFall) {
    TempoModel model;
    TempoModelGraphAccess::measure(model, 0.5, 1.0);
    TempoModelGraphAccess::levelTick(model);
    EXPECT_DOUBLE_EQ(model.meters().left(), 0.5);
    EXPECT_DOUBLE_EQ(model.meters().right(), 1.0);
    TempoModelGraphAccess::levelTick(model); // silence since
    EXPECT_DOUBLE_EQ(model.meters().right(), 0.76);
    TempoModelGraphAccess::levelTick(model);
    EXPECT_NEAR(model.meters().right(), 0.5776, 1e-12);
    for (int tick = 3; tick < 18; ++tick)
        TempoModelGraphAccess::levelTick(model);
    EXPECT_LT(model.meters().right(), 0.01) << "about a second to fall silent";
}

TEST(Meters, FollowPlaybackAndResetAtStop) {
    const QString mono = scratch("mono tone.wav");
    Fixtures::writeWav(mono, {sampleRate, 1}, static_cast<qint64>(3 * sampleRate), Fixtures::sine(440, sampleRate, 0.5f));
    Rig rig(mono, 3);
    rig.model.play();
    spin(500);
    EXPECT_NEAR(rig.model.meters().left(), 0.4, 0.11) << "the tone's peak at volume 0.8";
    EXPECT_DOUBLE_EQ(rig.model.meters().left(), rig.model.meters().right()) << "mono shows on both meters";
    rig.model.stop();
    EXPECT_EQ(rig.model.meters().left(), 0);
    EXPECT_EQ(rig.model.meters().right(), 0);
    spin(200);
    EXPECT_EQ(rig.model.meters().left(), 0) << "no tick after the stop";
}

// The trainer's step lands on the seam: the clicks of the first pass come 0.25 s apart at rate 1,
// and the last of them keeps its 0.1 s of song to the seam at rate 1; from the seam on, the song
// plays at rate 1.5, so the next click (0.15 s of song after the seam) comes 0.1 s after it and
// the rest 1/6 s apart. A step a little before or after the seam would move every later click by
// a third of its distance from the seam; audio heard twice or skipped would add or drop clicks.
TEST(SpeedTrainer, StepsExactlyAtTheSeam) {
    for (const char* engine : {"finer", "faster"}) {
        SCOPED_TRACE(engine);
        const StretcherSetting stretcher(engine);
        Rig rig(clickTrack(), 12);
        // On: from 100 %, 50 % more after every pass, up to 150 %.
        rig.model.setSpeedTrainer({true, 100, 50, 1, 150});
        rig.model.setPassage(1.1, 1.85); // clicks at 1.25, 1.5 and 1.75, none at the seam
        rig.model.play();
        ASSERT_TRUE(rig.model.playing());
        const auto samples = ClickTiming::sampleHeardClock(rig.model, 0.75 + 3 * 0.5 + 0.3);
        const auto recording = rig.output->recording();
        EXPECT_EQ(rig.model.targetBPM(), 180) << "the speed shown follows the seam heard";
        EXPECT_EQ(rig.model.trainerPass(), 1);
        rig.model.stop();

        const std::vector<qint64> onsets = ClickTiming::clickOnsets(recording);
        ASSERT_GE(onsets.size(), 9u);
        const double rate = recording.format.sampleRate;
        for (std::size_t i = 0; i < 9; ++i) {
            const double expected = i < 3 ? 0.25 * double(i) : 0.6 + 0.1 + double(i - 3) / 6;
            EXPECT_NEAR(double(onsets[i] - onsets[0]) / rate, expected, 0.003) << "click " << i;
        }
        // And the heard clock is with what is heard once the change has surely been heard. R3 puts
        // a step asked for at a song frame up to about 300 frames early (the clicks above come up
        // to 2.7 ms early), which the clock does not know of.
        const auto errors =
            ClickTiming::clockErrorsAtClicks(recording, samples, 1.5, samples.front().host + HostClock::ticks(1.1));
        ASSERT_GE(errors.size(), 4u);
        EXPECT_LE(*std::max_element(errors.begin(), errors.end()), tolerance(engine) + 0.003);
    }
}

TEST(SpeedTrainer, CountsPassesToItsCeilingAndStartsCountingAgainAfterAStop) {
    Rig rig(clickTrack(), 12);
    // On: from 100 %, 50 % more after every two passes, up to 150 %.
    SpeedTrainerSettings trainer{true, 100, 50, 2, 150};
    rig.model.setSpeedTrainer(trainer);
    EXPECT_EQ(rig.model.targetBPM(), 120) << "switching on starts at the start";
    rig.model.setPassage(1.0, 1.5);
    rig.model.play();
    ASSERT_TRUE(rig.model.playing());
    // Passes of 0.5 s: 1 and 2 at 100 %, then 1 and 2 at 150 % (0.33 s each) and no further.
    std::vector<std::pair<int, double>> seen;
    ClickTiming::sampleHeardClock(rig.model, 0.5 * 2 + 0.333 * 3.5, [&](double) {
        const std::pair state{rig.model.trainerPass(), rig.model.targetBPM()};
        if (seen.empty() || seen.back() != state)
            seen.push_back(state);
    });
    EXPECT_EQ(seen, (std::vector<std::pair<int, double>>{{1, 120}, {2, 120}, {1, 180}, {2, 180}, {1, 180}, {2, 180}}));

    rig.model.stop();
    EXPECT_EQ(rig.model.trainerPass(), 1) << "stopping starts the count again";
    EXPECT_EQ(rig.model.targetBPM(), 180) << "at the speed reached";
    trainer.on = false;
    rig.model.setSpeedTrainer(trainer);
    EXPECT_EQ(rig.model.targetBPM(), 180) << "switching off leaves the speed where it is";
}
