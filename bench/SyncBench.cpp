// The picture against the sound: a generated 1080p30 video played headless through the practice
// model (null output), with the synchroniser steering the real video player. Prints |picture −
// heard| (median and 99th percentile, after the first second), resyncs per minute, the error
// around loop seams, and the picture's CPU cost per second of 1080p30 playback (the same song
// played without its picture is the anchor).

#include "bench/BenchSupport.h"
#include "support/SyncRun.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>

namespace {

double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()))];
}

std::vector<double> errorsAfterFirstSecond(const std::vector<SyncRun::Sample>& samples) {
    std::vector<double> errors;
    for (const SyncRun::Sample& sample : samples) {
        if (sample.hostSeconds - samples.front().hostSeconds > 1.0)
            errors.push_back(std::abs(sample.difference));
    }
    return errors;
}

// The worst error within 0.2 s after each time the heard position wrapped back.
double seamError(const std::vector<SyncRun::Sample>& samples) {
    double worst = 0;
    double wrappedAt = -1;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i].heard < samples[i - 1].heard - 0.5)
            wrappedAt = samples[i].hostSeconds;
        if (wrappedAt >= 0 && samples[i].hostSeconds - wrappedAt <= 0.2)
            worst = std::max(worst, std::abs(samples[i].difference));
    }
    return worst;
}

// Resync lines ("R <host seconds> …") of the video log, after the first second of a run.
int resyncsAfter(const QString& log, double from) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int count = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("R ") && line.split(' ').value(1).toDouble() > from)
            ++count;
    }
    return count;
}

struct Run {
    std::vector<SyncRun::Sample> samples;
    double cpuPerSecond = 0;
};

Run play(const QString& file, double seconds, std::optional<std::pair<double, double>> loop) {
    TempoModel model;
    if (!SyncRun::open(model, file) && !file.endsWith(QLatin1String(".wav"))) {
        std::fprintf(stderr, "could not open %s: %s\n", file.toUtf8().constData(), model.status().toUtf8().constData());
        std::exit(1);
    }
    if (loop)
        model.setPassage(loop->first, loop->second);
    else
        model.setPlayhead(1.0);
    const double before = Bench::cpuSeconds();
    Run run;
    run.samples = SyncRun::play(model, seconds).samples;
    run.cpuPerSecond = (Bench::cpuSeconds() - before) / seconds;
    return run;
}

} // namespace

int main(int argc, char* argv[]) {
    const QString folder = Bench::isolate();
    const QString videoLog = folder + QStringLiteral("/video.log");
    qputenv("SCR_VIDEO_LOG", QFile::encodeName(videoLog));
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setOrganizationName(QStringLiteral("Lorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Lorvane"));
    qputenv("LORVANE_RESOURCES", QFile::encodeName(QCoreApplication::applicationDirPath() + "/resources"));
    const double seconds = 20;

    std::printf("bench/sync: a generated 1080p30 video, %.0f s at rate 1 and a loop of 1.0-2.5 s\n", seconds);
    const QString video = folder + QStringLiteral("/1080p30.mp4");
    Bench::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=330:duration=30", "-f", "lavfi", "-i",
                   "testsrc2=size=1920x1080:rate=30:duration=30", "-shortest", "-c:v", "libx264", "-preset",
                   "veryfast", "-g", "30", "-pix_fmt", "yuv420p", "-c:a", "aac", video});
    const QString sound = folder + QStringLiteral("/sound only.wav");
    Bench::ffmpeg({"-i", video, "-vn", "-c:a", "pcm_s16le", sound});

    const Run straight = play(video, seconds, std::nullopt);
    const auto errors = errorsAfterFirstSecond(straight.samples);
    const int resyncs = resyncsAfter(videoLog, straight.samples.front().hostSeconds + 1.0);
    QFile::remove(videoLog);
    std::printf("|picture - heard| median %.2f ms, 99th percentile %.2f ms over %zu readings "
                "(goals: median <= 2 ms, 99th percentile <= 33.3 ms, one frame)\n",
                percentile(errors, 0.5) * 1000, percentile(errors, 0.99) * 1000, errors.size());
    std::printf("resyncs per minute after the first second: %.1f (goal: none at a constant rate)\n",
                resyncs * 60.0 / (seconds - 1));

    const Run looped = play(video, seconds, std::pair{1.0, 2.5});
    const auto loopErrors = errorsAfterFirstSecond(looped.samples);
    std::printf("looping 1.0-2.5 s: median %.2f ms, 99th percentile %.2f ms, worst within 0.2 s after a seam %.2f ms\n",
                percentile(loopErrors, 0.5) * 1000, percentile(loopErrors, 0.99) * 1000, seamError(looped.samples) * 1000);

    const Run soundOnly = play(sound, seconds, std::nullopt);
    std::printf("the picture's CPU per second of 1080p30 playback: %.3f CPU-s (whole run %.3f vs %.3f without the "
                "picture: %.2fx)\n",
                straight.cpuPerSecond - soundOnly.cpuPerSecond, straight.cpuPerSecond, soundOnly.cpuPerSecond,
                straight.cpuPerSecond / soundOnly.cpuPerSecond);
    return 0;
}
