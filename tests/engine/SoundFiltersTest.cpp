/*
 * Measures the sound filters on synthetic tones, both in exports and during live playback. The
 * export tests write a WAV with one tone per side, render it at rate 1 with the given settings,
 * read the result back and compare RMS levels in dB. The playback test records what the model
 * sends to a null output while the settings change, and looks at the steps between samples instead
 * of levels. File names are reused under the test home, so each result is held in memory before
 * the next render.
 */
#include "engine/TempoAudioRenderer.h"
#include "engine/TempoModel.h"
#include "platform/NullAudioOutput.h"
#include "support/Fixtures.h"
#include "support/RecordedPlayback.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double songRate = 44100;
// Below any level a render gives, silence included.
constexpr double silence = -1000;
using Focus = SoundSettings::Focus;
using Channels = SoundSettings::Channels;

QString scratch(const QString& name) {
    return TestEnvironment::home() + QLatin1Char('/') + name;
}

struct Tone {
    double hz = 0;
    float amplitude = 0;
    // The phase comes from the frame number alone, so frames can be asked for in any order. With
    // the default amplitude of 0 each value is 0, which is why an empty Tone serves as a silent
    // side.
    float at(qint64 frame) const {
        return amplitude * float(std::sin(2 * std::numbers::pi * hz * double(frame) / songRate));
    }
};

// A stereo song of one tone on each side (a tone of amplitude 0 is silence).
QString stereoSong(const QString& name, Tone left, Tone right, double seconds) {
    const QString file = scratch(name);
    Fixtures::writeWav(
        file, {songRate, 2}, qint64(seconds * songRate),
        [left, right](int channel, qint64 frame) { return channel == 0 ? left.at(frame) : right.at(frame); });
    return file;
}

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
    const std::vector<float>& channel(int c) const { return c == 0 ? left : right; }
};

// The song exported at its own tempo and key through the filters, read back from the file.
Stereo exported(const QString& song, const SoundSettings& sound) {
    // Each call writes to the same path. The samples are copied into vectors before returning, so
    // a later export can replace the file without changing an earlier result.
    const QString out = scratch(QStringLiteral("filtered.wav"));
    TempoAudioRenderer::Settings settings;
    settings.sound = sound;
    const Result<void> rendered = TempoAudioRenderer::render(song, out, 1.0, 0, settings);
    EXPECT_TRUE(rendered.ok()) << rendered.error().message;
    auto file = AudioFile::openForReading(out);
    EXPECT_TRUE(file.ok());
    // EXPECT_TRUE records a failure and carries on, so the file has to be tested again before it
    // is dereferenced.
    if (!file.ok())
        return {};
    AudioBuffer buffer(file->processingFormat(), file->length());
    EXPECT_TRUE(file->read(buffer, file->length()).ok());
    return {{buffer.channel(0), buffer.channel(0) + buffer.frameLength()},
            {buffer.channel(1), buffer.channel(1) + buffer.frameLength()}};
}

// RMS level in dB of the steady middle of a one-second song.
double level(const std::vector<float>& samples) {
    // Reads frames 13230 to 39690, so the samples must last at least 0.9 s; the songs measured
    // here are written 1.2 s long, and the cut ends keep starts and stops out of the sum. The
    // added 1e-30 keeps the logarithm finite: pure silence gives -300 dB, still above the -1000
    // used as an open lower bound.
    double sum = 0;
    const auto from = qint64(0.3 * songRate);
    const auto to = qint64(0.9 * songRate);
    for (qint64 i = from; i < to; ++i)
        sum += double(samples[std::size_t(i)]) * samples[std::size_t(i)];
    return 10 * std::log10(sum / double(to - from) + 1e-30);
}

SoundSettings focused(Focus focus, double amount = 1) {
    SoundSettings sound;
    sound.focus = focus;
    sound.focusAmount = amount;
    return sound;
}

SoundSettings centreLowered(double amount) {
    SoundSettings sound;
    sound.lowerCentre = amount;
    return sound;
}

SoundSettings routed(Channels channels) {
    SoundSettings sound;
    sound.channels = channels;
    return sound;
}

} // namespace

// Each filter changes the level of a tone by what it promises, measured against the same export
// with the filters off.
TEST(SoundFilters, TakeDownWhatTheyNameAndKeepTheRest) {
    // The two bounds apply to the filtered level minus the plain one on the given channel, not to
    // an absolute level. A range of -1 to 1 therefore means the tone is kept.
    struct Case {
        const char* name;
        Tone left;
        Tone right;
        SoundSettings sound;
        int channel;
        double lowestDb;
        double highestDb;
    };
    // Used on both sides at once, this tone is identical left and right and so lies in the centre.
    // For the cases at half strength, half the amplitude is 20·log10(0.5), about -6 dB, hence
    // their range of -7 to -5.
    const Tone centreLeft{440, 0.5f};
    for (const Case& c : {
             Case{"lower the centre: a centred tone", centreLeft, centreLeft, centreLowered(1), 0, silence,
                  -30},
             Case{"lower the centre: a hard-left tone", {440, 0.5f}, {}, centreLowered(1), 0, -1, 1},
             Case{"lower the centre at half: a centred tone", centreLeft, centreLeft, centreLowered(0.5), 1,
                  -7, -5},
             Case{"bass: 100 Hz", {100, 0.5f}, {100, 0.5f}, focused(Focus::bass), 0, -1, 1},
             Case{"bass: 2 kHz", {2000, 0.5f}, {2000, 0.5f}, focused(Focus::bass), 0, silence, -12},
             Case{"bass at half: 2 kHz", {2000, 0.5f}, {2000, 0.5f}, focused(Focus::bass, 0.5), 0, -7, -5},
             Case{"low-mids: 400 Hz", {400, 0.5f}, {}, focused(Focus::lowMids), 0, -1, 1},
             Case{"low-mids: 80 Hz", {80, 0.5f}, {}, focused(Focus::lowMids), 0, silence, -12},
             Case{"low-mids: 3 kHz", {3000, 0.5f}, {}, focused(Focus::lowMids), 0, silence, -12},
             Case{"mids: 1 kHz", {1000, 0.5f}, {}, focused(Focus::mids), 0, -1, 1},
             Case{"mids: 100 Hz", {100, 0.5f}, {}, focused(Focus::mids), 0, silence, -12},
             Case{"mids: 8 kHz", {8000, 0.5f}, {}, focused(Focus::mids), 0, silence, -12},
             Case{"highs: 8 kHz", {8000, 0.5f}, {}, focused(Focus::highs), 0, -1, 1},
             Case{"highs: 500 Hz", {500, 0.5f}, {}, focused(Focus::highs), 0, silence, -12},
         }) {
        SCOPED_TRACE(c.name);
        const QString song = stereoSong(QStringLiteral("tones.wav"), c.left, c.right, 1.2);
        const double plain = level(exported(song, {}).channel(c.channel));
        const double filtered = level(exported(song, c.sound).channel(c.channel));
        EXPECT_GE(filtered - plain, c.lowestDb);
        EXPECT_LE(filtered - plain, c.highestDb);
    }
}

// A loud tone on the left and a quiet one on the right, each at its own pitch, go where the
// channel choice sends them.
TEST(SoundFilters, ChannelsRouteAsNamed) {
    const Tone left{440, 0.5f};
    const Tone right{660, 0.1f};
    const QString song = stereoSong(QStringLiteral("sides.wav"), left, right, 1.2);
    // A sine of amplitude A has an RMS of A/√2, so 0.5 gives about -9 dB and 0.1 about -23 dB.
    const double leftDb = 20 * std::log10(0.5 / std::numbers::sqrt2);
    const double rightDb = 20 * std::log10(0.1 / std::numbers::sqrt2);
    // Mono is half the sum of both sides, which leaves amplitudes 0.25 and 0.05. The tones differ
    // in pitch, so their powers add: (0.0625 + 0.0025) / 2 = 0.0325, about -14.9 dB.
    const double monoDb = 10 * std::log10((0.25 * 0.25 + 0.05 * 0.05) / 2);
    struct Case {
        Channels channels;
        double leftOut;
        double rightOut;
    };
    for (const Case& c : {Case{Channels::stereo, leftDb, rightDb}, Case{Channels::left, leftDb, leftDb},
                          Case{Channels::right, rightDb, rightDb}, Case{Channels::mono, monoDb, monoDb}}) {
        SCOPED_TRACE(SoundSettings::channelsName(c.channels).toStdString());
        const Stereo out = exported(song, routed(c.channels));
        EXPECT_NEAR(level(out.left), c.leftOut, 0.5);
        EXPECT_NEAR(level(out.right), c.rightOut, 0.5);
    }
}

namespace {

// Waits while the event loop keeps running, so that timers and queued signals of the model are
// still served; a plain sleep would hold them up.
void spin(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
}

// The largest change from one sample to the next, on either channel of interleaved stereo.
float largestStep(const std::vector<float>& interleaved, std::size_t fromFrame) {
    float largest = 0;
    // Two entries back is the same channel one frame earlier. Starting at frame fromFrame + 1
    // keeps that look-back inside the range; a recording too short for it gives 0.
    for (std::size_t i = 2 * (fromFrame + 1); i < interleaved.size(); ++i)
        largest = std::max(largest, std::fabs(interleaved[i] - interleaved[i - 2]));
    return largest;
}

} // namespace

// Every control moved while the song plays, one after another and in big jumps: what is heard
// never steps further from one sample to the next than the tones themselves do.
TEST(SoundFilters, MovingAControlWhilePlayingNeverClicks) {
    const Tone left{220, 0.5f};
    const Tone right{330, 0.5f};
    const QString song = stereoSong(QStringLiteral("playing.wav"), left, right, 6);
    // The steepest change of a sine is 2π · hz · amplitude / rate. The higher tone sets the limit:
    // 330 Hz gives about 0.0235 a sample, 220 Hz only about 0.0157.
    const float ownStep = float(0.5 * 2 * std::numbers::pi * 330 / songRate);

    TempoModel model;
    NullAudioOutput* output = nullptr;
    // Has to come before play(), so that the playback goes to the recording output that the
    // pointer is read from below.
    RecordedPlayback::recordInto(model, output, 10);
    model.setSourceURL(song);
    model.setDuration(6);
    model.play();
    ASSERT_TRUE(model.playing()) << model.status().toStdString();
    spin(300);
    // The order makes each entry a jump from the one before, such as centre 1 to 0.2 to 0. The
    // last two change focus, centre and channels together, then drop all three at once.
    const std::vector<SoundSettings> moves = {
        focused(Focus::bass),
        focused(Focus::mids, 0.4),
        focused(Focus::highs),
        focused(Focus::off),
        centreLowered(1),
        centreLowered(0.2),
        centreLowered(0),
        routed(Channels::left),
        routed(Channels::right),
        routed(Channels::mono),
        routed(Channels::stereo),
        [] {
            SoundSettings all = focused(Focus::lowMids);
            all.lowerCentre = 1;
            all.channels = Channels::right;
            return all;
        }(),
        {},
    };
    // Thirteen moves of 60 ms with the waits of 300 and 200 ms make about 1.3 s, more than the
    // second of sound required below and well within the 6 s song.
    for (const SoundSettings& move : moves) {
        model.setSound(move);
        spin(60);
    }
    spin(200);
    // Copied before stop(), while the playback that owns the output still exists.
    const NullAudioOutput::Recording recording = output->recording();
    model.stop();
    // Without this, an empty recording would pass, since its largest step is 0.
    ASSERT_GT(recording.frameCount(), qint64(songRate));
    // The first 0.1 s is left out because the sound's own start from silence is not a control
    // being moved. The limit is a fifth above the tone's own step, about 0.028.
    EXPECT_LE(largestStep(recording.samples, std::size_t(0.1 * songRate)), ownStep * 1.2f);
}
