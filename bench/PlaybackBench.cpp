// Playback: 60 s at rate 0.5 and +2 semitones through the null output, with each stretcher
// engine: CPU seconds per second of audio, underruns, and the heard clock's error at every
// click heard, as the views read the clock.

#include "bench/BenchSupport.h"
#include "engine/TempoModel.h"
#include "platform/NullAudioOutput.h"
#include "support/ClickTiming.h"

#include <QCoreApplication>
#include <QSettings>

#include <algorithm>
#include <clocale>
#include <cstdio>

namespace {

struct Figures {
    double cpuPerSecond = 0;
    quint64 underruns = 0;
    double medianError = 0;
    double worstError = 0;
    std::size_t clicks = 0;
};

Figures playFor(const QString& song, double seconds, const QString& stretcher, double idleCpuPerSecond) {
    QSettings().setValue(QStringLiteral("audio/stretcher"), stretcher);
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
    model.setTargetBPM(60);
    model.setSemitones(2);

    const double cpuBefore = Bench::cpuSeconds();
    model.play();
    if (!model.playing()) {
        std::fprintf(stderr, "playback failed: %s\n", model.status().toUtf8().constData());
        std::exit(1);
    }
    // Reading the clock 60 times a second, as the waveform does while playing.
    const auto samples = ClickTiming::sampleHeardClock(model, seconds, {}, 16'000);
    const double cpu = Bench::cpuSeconds() - cpuBefore;
    const auto recording = output->recording();
    Figures figures;
    figures.underruns = output->underrunCount();
    model.stop();

    figures.cpuPerSecond = cpu / seconds - idleCpuPerSecond;
    auto errors = ClickTiming::clockErrorsAtClicks(recording, samples, 0.5, samples.front().host + HostClock::ticks(0.5));
    std::sort(errors.begin(), errors.end());
    figures.clicks = errors.size();
    if (!errors.empty()) {
        figures.medianError = errors[errors.size() / 2];
        figures.worstError = errors.back();
    }
    return figures;
}

void print(const char* engine, const Figures& figures, const char* cpuGoal) {
    std::printf("%-4s %.3f CPU-s per second of audio (goal %s), %llu underruns (goal 0), heard-clock error at %zu "
                "clicks: median %.2f ms, max %.2f ms (goal median <= 0.5 ms)\n",
                engine, figures.cpuPerSecond, cpuGoal, static_cast<unsigned long long>(figures.underruns),
                figures.clicks, figures.medianError * 1000, figures.worstError * 1000);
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
    const QString song = folder + QStringLiteral("/clicks.wav");
    Bench::ffmpeg({"-f", "lavfi", "-i",
                   QStringLiteral("aevalsrc='0.9*lt(mod(t,%1),0.0007)*gte(t,%1)':s=44100:d=%2")
                       .arg(ClickTiming::clickPeriod)
                       .arg(seconds),
                   "-ac", "2", "-c:a", "pcm_f32le", song});

    // The anchor: what reading the clock costs with nothing playing.
    TempoModel idle;
    const double idleStart = Bench::cpuSeconds();
    ClickTiming::sampleHeardClock(idle, 2, {}, 16'000);
    const double idleCpuPerSecond = (Bench::cpuSeconds() - idleStart) / 2;

    const Figures finer = playFor(song, seconds, QStringLiteral("finer"), idleCpuPerSecond);
    print("R3", finer, "<= 0.25");
    const Figures faster = playFor(song, seconds, QStringLiteral("faster"), idleCpuPerSecond);
    print("R2", faster, "none");
    std::printf("R3 costs %.2fx what R2 costs\n", finer.cpuPerSecond / faster.cpuPerSecond);
    return 0;
}
