// Playback through the null output. First 60 s at rate 0.5 and +2 semitones with each stretcher
// engine: CPU seconds per second of audio, underruns, and the heard clock's error at every click
// heard, as the views read the clock. Then the sound filters' own cost per second of audio, with
// every filter on, as a share of R3's. Then as an ordinary user would play on a busy machine:
// without the privilege of real-time priority, both cores kept busy by other work, 60 s at 0.8
// and +3 semitones with the finer engine, in stereo and in 6 channels: the underruns in each
// 10 s, how much sound was played, and the heard clock's error.

#include "bench/BenchSupport.h"
#include "engine/TempoModel.h"
#include "platform/NullAudioOutput.h"
#include "platform/SoundFilterUnit.h"
#include "support/ClickTiming.h"

#include <QCoreApplication>
#include <QSettings>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

struct Playing {
    const char* stretcher;
    double rate;
    double semitones;
};

struct Figures {
    double cpuPerSecond = 0;
    quint64 underruns = 0;
    // Seconds into playback at which each underrun was noticed.
    std::vector<double> underrunTimes;
    std::optional<bool> realtime;
    // Seconds of sound the output played while the clock was read for `seconds`.
    double playedSeconds = 0;
    double medianError = 0;
    double worstError = 0;
    std::size_t clicks = 0;
};

Figures playFor(const QString& song, double seconds, const Playing& playing, double idleCpuPerSecond) {
    QSettings().setValue(QStringLiteral("audio/stretcher"), QString::fromLatin1(playing.stretcher));
    TempoModel model;
    NullAudioOutput* output = nullptr;
    model.setAudioOutputFactory([&output, seconds] {
        auto null = std::make_unique<NullAudioOutput>();
        null->startRecording(seconds + 5);
        output = null.get();
        return null;
    });
    model.setSourceURL(song);
    model.setDuration(seconds);
    model.setSourceBPM(120);
    model.setTargetBPM(120 * playing.rate);
    model.setSemitones(playing.semitones);

    const double cpuBefore = Bench::cpuSeconds();
    model.play();
    if (!model.playing()) {
        std::fprintf(stderr, "playback failed: %s\n", model.status().toUtf8().constData());
        std::exit(1);
    }
    Figures figures;
    figures.realtime = model.playbackHasRealtimePriority();
    // Reading the clock 60 times a second, as the waveform does while playing.
    const auto samples = ClickTiming::sampleHeardClock(
        model, seconds,
        [&](double elapsed) {
            while (output->underrunCount() > figures.underrunTimes.size())
                figures.underrunTimes.push_back(elapsed);
        },
        16'000);
    const double cpu = Bench::cpuSeconds() - cpuBefore;
    const auto recording = output->recording();
    figures.underruns = output->underrunCount();
    figures.playedSeconds = double(recording.frameCount()) / recording.format.sampleRate;
    model.stop();

    figures.cpuPerSecond = cpu / seconds - idleCpuPerSecond;
    auto errors = ClickTiming::clockErrorsAtClicks(recording, samples, playing.rate,
                                                   samples.front().host + HostClock::ticks(0.5));
    std::sort(errors.begin(), errors.end());
    figures.clicks = errors.size();
    if (!errors.empty()) {
        figures.medianError = errors[errors.size() / 2];
        figures.worstError = errors.back();
    }
    return figures;
}

// CPU seconds the sound filters take per second of stereo audio, every filter on, in the blocks
// the render thread passes them.
double filterCpuPerSecond(double seconds) {
    constexpr double rate = 44100;
    constexpr qint64 block = 256;
    SoundSettings sound;
    sound.focus = SoundSettings::Focus::mids;
    sound.focusAmount = 0.8;
    sound.lowerCentre = 1;
    sound.channels = SoundSettings::Channels::mono;
    SoundFilterUnit filters;
    filters.setSound(sound);
    filters.prepare({rate, 2});
    // A second of music-like input, passed round again and again, so the filters never settle into silence.
    const auto period = static_cast<std::size_t>(rate);
    std::vector<float> left(period);
    std::vector<float> right(period);
    for (std::size_t i = 0; i < period; ++i) {
        const double t = double(i) / rate;
        left[i] = float(0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 1300 * t));
        right[i] = float(0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 700 * t));
    }
    AudioBuffer buffer({rate, 2}, block);
    float* channels[2] = {buffer.channel(0), buffer.channel(1)};
    const auto blocks = static_cast<qint64>(seconds * rate / double(block));
    const double before = Bench::cpuSeconds();
    for (qint64 b = 0; b < blocks; ++b) {
        const std::size_t at = std::size_t(b * block) % (period - block);
        std::copy_n(left.begin() + std::ptrdiff_t(at), block, channels[0]);
        std::copy_n(right.begin() + std::ptrdiff_t(at), block, channels[1]);
        filters.process(channels, block);
    }
    return (Bench::cpuSeconds() - before) / seconds;
}

void print(const char* engine, const Figures& figures, const char* cpuGoal) {
    std::printf("%-4s %.3f CPU-s per second of audio (goal %s), %llu underruns (goal 0), heard-clock error at %zu "
                "clicks: median %.2f ms, max %.2f ms (goal median <= 0.5 ms)\n",
                engine, figures.cpuPerSecond, cpuGoal, static_cast<unsigned long long>(figures.underruns),
                figures.clicks, figures.medianError * 1000, figures.worstError * 1000);
}

// The underruns in each 10 s of the run, so that "one, then none" shows at a glance, and how much
// sound the machine managed to render: far less than the time played means it lacked the CPU to
// keep up at all, which no lead can make good.
void printBusy(const char* what, const Figures& figures, double seconds) {
    std::printf("%-9s real-time priority %s, %llu underruns (goal at most one, then none); per 10 s:", what,
                figures.realtime.value_or(false) ? "granted (the case needs it refused)" : "not granted",
                static_cast<unsigned long long>(figures.underruns));
    for (double from = 0; from < seconds; from += 10)
        std::printf(" %lld", static_cast<long long>(
                                 std::count_if(figures.underrunTimes.begin(), figures.underrunTimes.end(),
                                               [from](double at) { return at >= from && at < from + 10; })));
    std::printf(
        "; %.1f s of sound played in %.0f s (%.2fx real time); heard-clock error at %zu clicks: median "
        "%.2f ms, max %.2f ms\n",
        figures.playedSeconds, seconds, figures.playedSeconds / seconds, figures.clicks,
        figures.medianError * 1000, figures.worstError * 1000);
}

// From here on, no thread this process starts may have real-time priority, as for an ordinary
// user: no real-time limit, and root gives up the capability that would override it.
void dropRealtimePrivilege() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_RTPRIO, &none);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct capabilities[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, capabilities) != 0)
        return;
    for (__u32 __user_cap_data_struct::*set :
         {&__user_cap_data_struct::effective, &__user_cap_data_struct::permitted,
          &__user_cap_data_struct::inheritable})
        capabilities[CAP_TO_INDEX(CAP_SYS_NICE)].*set &= ~CAP_TO_MASK(CAP_SYS_NICE);
    syscall(SYS_capset, &header, capabilities);
}

// Keeps every core busy at ordinary priority while it lives, as a build beside the player does.
class BusyCores {
public:
    BusyCores() {
        for (unsigned i = 0; i < std::max(std::thread::hardware_concurrency(), 1u); ++i)
            m_threads.emplace_back([this] {
                volatile double x = 1;
                while (!m_stop.load(std::memory_order_relaxed))
                    x = x * 1.0000001 + 1e-9;
            });
    }
    ~BusyCores() {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

QString clickTrack(const QString& folder, const char* name, int channels, double seconds) {
    const QString click = QStringLiteral("0.9*lt(mod(t,%1),0.0007)*gte(t,%1)").arg(ClickTiming::clickPeriod);
    QStringList perChannel;
    for (int c = 0; c < channels; ++c)
        perChannel << click;
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    Bench::ffmpeg(
        {"-f", "lavfi", "-i",
         QStringLiteral("aevalsrc='%1':c=%2:s=44100:d=%3")
             .arg(perChannel.join('|'), channels == 6 ? QStringLiteral("5.1") : QStringLiteral("stereo"))
             .arg(seconds),
         "-c:a", "pcm_f32le", path});
    return path;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setOrganizationName(QStringLiteral("Lorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Lorvane"));
    const QString folder = Bench::isolate();
    qputenv("LORVANE_AUDIO_OUTPUT", "null");
    const double seconds = qEnvironmentVariableIntValue("LORVANE_BENCH_SECONDS") > 0
                               ? qEnvironmentVariableIntValue("LORVANE_BENCH_SECONDS")
                               : 60;

    std::printf("bench/playback: %.0f s at rate 0.5 and +2 semitones through the null output\n", seconds);
    const QString stereo = clickTrack(folder, "clicks.wav", 2, seconds);

    // The anchor: what reading the clock costs with nothing playing.
    TempoModel idle;
    const double idleStart = Bench::cpuSeconds();
    ClickTiming::sampleHeardClock(idle, 2, {}, 16'000);
    const double idleCpuPerSecond = (Bench::cpuSeconds() - idleStart) / 2;

    const Figures finer = playFor(stereo, seconds, {"finer", 0.5, 2}, idleCpuPerSecond);
    print("R3", finer, "<= 0.25");
    const Figures faster = playFor(stereo, seconds, {"faster", 0.5, 2}, idleCpuPerSecond);
    print("R2", faster, "none");
    std::printf("R3 costs %.2fx what R2 costs\n", finer.cpuPerSecond / faster.cpuPerSecond);
    const double filters = filterCpuPerSecond(seconds);
    std::printf("Sound filters (all on) %.4f CPU-s per second of audio, %.2f%% of R3's "
                "(goal under 5%%)\n",
                filters, filters / finer.cpuPerSecond * 100);

    std::printf(
        "\nAs an ordinary user (no real-time priority) with every core busy: %.0f s with R3 at rate 0.8 "
        "and +3 semitones\n",
        seconds);
    const QString surround = clickTrack(folder, "clicks 5.1.wav", 6, seconds);
    dropRealtimePrivilege();
    const BusyCores busy;
    printBusy("stereo", playFor(stereo, seconds, {"finer", 0.8, 3}, 0), seconds);
    printBusy("6-channel", playFor(surround, seconds, {"finer", 0.8, 3}, 0), seconds);
    return 0;
}
