// The picture against the sound, as painted: generated videos played headless through the practice
// model (null output), the synchroniser steering the real video player and the video surface
// painting offscreen. From the probe's "P" lines (every picture painted, with its own time) it
// prints |painted picture − heard|, median and 99th percentile, the pictures painted per second
// and the CPU per second of playback, beside the old clock figure |video clock − heard|, for:
//   - 1080p30 H.264 at rate 1, changing to 1.5 halfway (from half a second after the change),
//     and looping 1.0–2.5 s (from its first wrap);
//   - an H.264 .ts with keyframes 10 s apart looping 3–5 s (from its first wrap);
//   - 4K60 H.264 High at 45 Mb/s, which decodes slower than real time on two cores (first and last
//     third of the run, to show whether the error grows).
// The same song played without its picture is the CPU anchor.
//
// Arguments name the runs to make (1080p, rate, loop, ts, 4k; all when none). With
// SYNC_BENCH_FIXTURES naming a folder, the generated videos are kept there and made only once, and
// the run's logs are left there.

#include "bench/BenchSupport.h"
#include "media/SyncProbe.h"
#include "support/SyncRun.h"
#include "ui/video/PlayerLayerView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * values.size()))];
}

// Resync lines ("R <host seconds> …") of the video log, after a host instant.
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

// The probe's "P" lines so far: (host seconds painted, the painted picture's time).
std::vector<std::pair<double, double>> paintedPictures(const QString& probeLog) {
    SyncProbe::write();
    QFile file(probeLog);
    std::vector<std::pair<double, double>> painted;
    if (!file.open(QIODevice::ReadOnly))
        return painted;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields[0] == "P")
            painted.emplace_back(fields[1].toDouble(), fields[2].toDouble());
    }
    return painted;
}

// What was heard at a host instant, between the run's readings around it (they are 16 ms apart;
// past a loop's wrap the earlier one runs on at the rate).
std::optional<double> heardAt(const std::vector<SyncRun::Sample>& samples, double host, double rate) {
    const auto after =
        std::upper_bound(samples.begin(), samples.end(), host,
                         [](double at, const SyncRun::Sample& s) { return at < s.hostSeconds; });
    if (after == samples.begin())
        return std::nullopt;
    const SyncRun::Sample& before = *(after - 1);
    if (host - before.hostSeconds > 0.05)
        return std::nullopt;
    if (after != samples.end() && after->heard >= before.heard)
        return before.heard + (after->heard - before.heard) * (host - before.hostSeconds) /
                                  (after->hostSeconds - before.hostSeconds);
    return before.heard + (host - before.hostSeconds) * rate;
}

struct Figures {
    std::vector<double> painted; // |painted − heard| of each paint in the span
    int pictures = 0;            // paints of a picture other than the one before
    double seconds = 0;
};

// The paints between two host instants; differences within ± half a loop when looping.
Figures paintsBetween(const std::vector<std::pair<double, double>>& paints,
                      const std::vector<SyncRun::Sample>& samples, double from, double to,
                      double loopLength) {
    Figures figures;
    figures.seconds = to - from;
    std::optional<double> previous;
    for (const auto& [host, time] : paints) {
        if (host < from || host > to)
            continue;
        const auto heard = heardAt(samples, host, 1);
        if (!heard)
            continue;
        double difference = time - *heard;
        if (loopLength > 0)
            difference = std::remainder(difference, loopLength);
        figures.painted.push_back(std::abs(difference));
        figures.pictures += previous != time;
        previous = time;
    }
    return figures;
}

void printFigures(const char* what, const Figures& figures, const char* goal) {
    std::printf(
        "  %s: |painted - heard| median %.2f ms, 99th percentile %.2f ms, largest %.2f ms over %zu paints, "
        "%.1f pictures a second%s%s\n",
        what, percentile(figures.painted, 0.5) * 1000, percentile(figures.painted, 0.99) * 1000,
        percentile(figures.painted, 1) * 1000, figures.painted.size(),
        figures.pictures / std::max(figures.seconds, 1e-9), goal[0] ? " " : "", goal);
}

// The host instant the heard time first wrapped back to the loop's start.
double firstWrap(const std::vector<SyncRun::Sample>& samples) {
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i].heard < samples[i - 1].heard - 0.5)
            return samples[i].hostSeconds;
    }
    return samples.empty() ? 0 : samples.back().hostSeconds;
}

struct Run {
    std::vector<SyncRun::Sample> samples;
    std::vector<std::pair<double, double>> paints;
    double cpuPerSecond = 0;
    double loopLength = 0;
};

// Plays songs through a practice model while a video surface paints the picture.
class PaintedRuns {
public:
    explicit PaintedRuns(QString folder) : m_folder(std::move(folder)) {
        m_view.resize(960, 540);
        m_view.show();
    }

    QString probeLog() const { return m_folder + QStringLiteral("/probe.log"); }
    QString videoLog() const { return m_folder + QStringLiteral("/video.log"); }

    // Halfway through, the rate changes to `secondRate` when given.
    Run play(const QString& file, double seconds, std::optional<std::pair<double, double>> loop,
             std::optional<double> secondRate = std::nullopt) {
        TempoModel model;
        if (!SyncRun::open(model, file) && !file.endsWith(QLatin1String(".wav"))) {
            std::fprintf(stderr, "could not open %s: %s\n", file.toUtf8().constData(),
                         model.status().toUtf8().constData());
            std::exit(1);
        }
        m_view.setPlayer(model.video().player());
        m_view.setPicture(model.video().aspect(), std::nullopt);
        if (loop)
            model.setPassage(loop->first, loop->second);
        else
            model.setPlayhead(1.0);
        const double before = Bench::cpuSeconds();
        Run run;
        const auto changeRate = [&model, secondRate] {
            model.setTargetBPM(model.sourceBPM() * *secondRate);
            model.updateRate();
        };
        run.samples =
            SyncRun::play(model, seconds, secondRate ? std::function<void()>(changeRate) : nullptr).samples;
        run.cpuPerSecond = (Bench::cpuSeconds() - before) / seconds;
        run.loopLength = loop ? loop->second - loop->first : 0;
        run.paints = paintedPictures(probeLog());
        m_view.setPlayer(nullptr);
        return run;
    }

private:
    QString m_folder;
    PlayerLayerView m_view;
};

constexpr const char* frameGoals = "(goals: median <= 2 ms, 99th percentile <= 33.3 ms, one frame)";

// Beside the painted figures: |video clock − heard| from the run's readings, and the CPU it took.
void printClockAndCpu(const Run& run, double from, const Run& soundOnly) {
    std::vector<double> errors;
    for (const SyncRun::Sample& sample : run.samples) {
        if (sample.hostSeconds >= from)
            errors.push_back(std::abs(sample.difference));
    }
    std::printf("  old clock figure: |video clock - heard| median %.2f ms, 99th percentile %.2f ms\n",
                percentile(errors, 0.5) * 1000, percentile(errors, 0.99) * 1000);
    std::printf("  CPU %.3f CPU-s a second, %.2fx the song without its picture (%.3f)\n", run.cpuPerSecond,
                run.cpuPerSecond / soundOnly.cpuPerSecond, soundOnly.cpuPerSecond);
}

Figures figuresAfter(const Run& run, double from) {
    return paintsBetween(run.paints, run.samples, from, run.samples.back().hostSeconds, run.loopLength);
}

} // namespace

int main(int argc, char* argv[]) {
    const QString home = Bench::isolate();
    // The logs go with kept fixtures too, to be read after the run.
    const QString folder = qEnvironmentVariable("SYNC_BENCH_FIXTURES", home);
    QDir().mkpath(folder);
    for (const char* log : {"/video.log", "/probe.log"})
        QFile::remove(folder + QLatin1String(log));
    qputenv("SCR_VIDEO_LOG", QFile::encodeName(folder + QStringLiteral("/video.log")));
    qputenv("SCR_SYNC_LOG", QFile::encodeName(folder + QStringLiteral("/probe.log")));
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setOrganizationName(QStringLiteral("Lorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Lorvane"));
    qputenv("LORVANE_RESOURCES", QFile::encodeName(QCoreApplication::applicationDirPath() + "/resources"));
    PaintedRuns bench(folder);
    const double seconds = 20;

    std::printf("bench/sync: the picture painted against what is heard (960 x 540 view); the machine may be "
                "shared, so the figures are noisy\n");
    // Options without spaces, written as one line each.
    const auto ffmpeg = [](const QString& options, const QString& output) {
        if (!QFileInfo(output).isFile() || QFileInfo(output).size() == 0)
            Bench::ffmpeg(options.split(QLatin1Char(' ')) + QStringList{output});
    };
    QStringList wanted = app.arguments().mid(1);
    if (wanted.isEmpty())
        wanted = {QStringLiteral("1080p"), QStringLiteral("rate"), QStringLiteral("loop"),
                  QStringLiteral("ts"), QStringLiteral("4k")};
    const auto runs = [&wanted](const char* name) { return wanted.contains(QLatin1String(name)); };
    const QString video = folder + QStringLiteral("/1080p30.mp4");
    ffmpeg(
        "-f lavfi -i sine=frequency=330:duration=30 -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=30 "
        "-shortest -c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p -c:a aac",
        video);
    const QString sound = folder + QStringLiteral("/sound only.wav");
    ffmpeg("-i " + video + " -vn -c:a pcm_s16le", sound);
    const QString longInterval = folder + QStringLiteral("/long-interval.ts");
    if (runs("ts"))
        ffmpeg("-f lavfi -i sine=frequency=330:duration=20 -f lavfi -i "
               "testsrc2=size=1920x1080:rate=30:duration=20 "
               "-shortest -c:v libx264 -preset veryfast -x264-params keyint=300:min-keyint=300:scenecut=0 "
               "-pix_fmt yuv420p -c:a aac",
               longInterval);
    // Noise keeps the bit rate at what a camera gives.
    const QString uhd = folder + QStringLiteral("/4K60.mp4");
    if (runs("4k"))
        ffmpeg(
            "-f lavfi -i sine=frequency=330:duration=16 -f lavfi -i "
            "testsrc2=size=3840x2160:rate=60:duration=16,noise=alls=8:allf=t -shortest -c:v libx264 "
            "-preset superfast -profile:v high -b:v 45M -maxrate 45M -bufsize 90M -pix_fmt yuv420p -c:a aac",
            uhd);

    const Run soundOnly = bench.play(sound, seconds, std::nullopt);

    if (runs("1080p")) {
        const Run straight = bench.play(video, seconds, std::nullopt);
        const double settled = straight.samples.front().hostSeconds + 1.0;
        std::printf("1080p30 H.264, %.0f s at rate 1, from the second second:\n", seconds);
        printFigures("painted", figuresAfter(straight, settled), frameGoals);
        printClockAndCpu(straight, settled, soundOnly);
        std::printf(
            "  the picture's CPU: %.3f CPU-s per second of playback beyond the song without it  (goal <= "
            "0.15 CPU-s)\n",
            straight.cpuPerSecond - soundOnly.cpuPerSecond);
        std::printf("  %.1f resyncs a minute (goal: none at a constant rate)\n",
                    resyncsAfter(bench.videoLog(), settled) * 60.0 / (seconds - 1));
    }

    if (runs("rate")) {
        const Run faster = bench.play(video, seconds, std::nullopt, 1.5);
        const double changed = faster.samples.front().hostSeconds + seconds / 2;
        std::printf("1080p30 H.264 at rate 1, then 1.5 from halfway, from half a second after the change:\n");
        printFigures("painted", figuresAfter(faster, changed + 0.5), "(goal: median <= 2 ms)");
        printClockAndCpu(faster, changed + 0.5, soundOnly);
    }

    if (runs("loop")) {
        const Run looped = bench.play(video, seconds, std::pair{1.0, 2.5});
        std::printf("1080p30 H.264 looping 1.0-2.5 s, from the first wrap:\n");
        printFigures("painted", figuresAfter(looped, firstWrap(looped.samples)), frameGoals);
        printClockAndCpu(looped, firstWrap(looped.samples), soundOnly);
    }

    if (runs("ts")) {
        const Run tsLoop = bench.play(longInterval, seconds, std::pair{3.0, 5.0});
        std::printf("1080p30 H.264 .ts, keyframes 10 s apart, looping 3-5 s, from the first wrap:\n");
        printFigures("painted", figuresAfter(tsLoop, firstWrap(tsLoop.samples)), frameGoals);
        printClockAndCpu(tsLoop, firstWrap(tsLoop.samples), soundOnly);
    }

    if (runs("4k")) {
        const double uhdSeconds = 14;
        const Run heavy = bench.play(uhd, uhdSeconds, std::nullopt);
        const double start = heavy.samples.front().hostSeconds + 1.0;
        const double third = (heavy.samples.back().hostSeconds - start) / 3;
        std::printf("4K60 H.264 High 45 Mb/s, %.0f s at rate 1, from the second second:\n", uhdSeconds);
        printFigures("whole run", figuresAfter(heavy, start), "(goal: 99th percentile <= 100 ms)");
        printFigures("first third", paintsBetween(heavy.paints, heavy.samples, start, start + third, 0), "");
        printFigures("last third",
                     paintsBetween(heavy.paints, heavy.samples, start + 2 * third, start + 3 * third, 0),
                     "(goal: no growth from the first third)");
        printClockAndCpu(heavy, start, soundOnly);
    }
    return 0;
}
