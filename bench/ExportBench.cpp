// Exporting practice audio: our offline render of a minute of stereo at 0.75 speed and +2
// semitones against Debian's rubberband program doing the same stretch with the same engine (R3)
// on the same WAV, and against real time. The program runs twice: as it comes (offline, its
// fastest pitch method), and with the options playback and export use (real-time processing, the
// pitch method that keeps live key changes seamless), which a constant pitch map selects.

#include "bench/BenchSupport.h"
#include "engine/PracticeExport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double songSeconds = 60;
constexpr double ratio = 0.75;
constexpr double semitones = 2;

// A minute of pink noise on the left and a low tone on the right, as a 16-bit WAV: broad and
// narrow sound for the stretcher alike.
QString makeSong(const QString& folder) {
    const QString path = folder + QStringLiteral("/one minute.wav");
    Bench::ffmpeg({"-f", "lavfi", "-i", "anoisesrc=color=pink:amplitude=0.3:duration=60:sample_rate=44100",
                   "-f", "lavfi", "-i", "sine=frequency=220:duration=60:sample_rate=44100", "-filter_complex",
                   "[0:a][1:a]amerge=inputs=2", "-c:a", "pcm_s16le", path});
    return path;
}

void rubberband(const QString& program, const QStringList& options, const QString& song, const QString& output) {
    QProcess process;
    process.start(program, QStringList{"-3", "-t", QString::number(1 / ratio, 'g', 17), "-p",
                                       QString::number(semitones)} +
                               options + QStringList{song, output});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "rubberband failed: %s\n", process.readAllStandardError().constData());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QString folder = Bench::isolate();
    const QString program = QStandardPaths::findExecutable(QStringLiteral("rubberband"));
    if (program.isEmpty()) {
        std::fprintf(stderr, "bench/export needs Debian's rubberband program (package rubberband-cli).\n");
        return 1;
    }

    std::printf("bench/export: a generated minute of stereo at 44.1 kHz, speed 0.75, +2 semitones, R3\n");
    const QString song = makeSong(folder);
    const double offlineAnchor = Bench::fastestSeconds(
        3, [&] { rubberband(program, {}, song, folder + QStringLiteral("/rubberband.wav")); });
    // No change over the song: the initial shift holds throughout.
    const QString pitchMap = folder + QStringLiteral("/constant pitch.txt");
    if (QFile map(pitchMap); !map.open(QIODevice::WriteOnly) || map.write("0 0\n") < 0) {
        std::fprintf(stderr, "bench/export could not write %s\n", qPrintable(pitchMap));
        return 1;
    }
    const double playbackOptionsAnchor = Bench::fastestSeconds(3, [&] {
        rubberband(program, {"--pitchmap", pitchMap}, song, folder + QStringLiteral("/rubberband-realtime.wav"));
    });

    PracticeExport::Job job;
    job.sourceURL = song;
    job.destination = folder + QStringLiteral("/ours.wav");
    job.format = QStringLiteral("wav");
    job.ratio = ratio;
    job.pitchCents = float(semitones * 100);
    job.render.stretcher = TimePitchUnit::Engine::Finer;
    const double ours = Bench::fastestSeconds(3, [&] {
        if (const auto written = PracticeExport::write(job); !written) {
            std::fprintf(stderr, "export failed: %s\n", written.error().message.toUtf8().constData());
            std::exit(1);
        }
    });
    Bench::printRatio("WAV export vs rubberband -3", ours, offlineAnchor, "<= 1.0x");
    Bench::printRatio("WAV export vs rubberband, playback's options", ours, playbackOptionsAnchor, "<= 1.0x");
    std::printf("%-44s %8.1fx real time  (goal >= 15x)\n", "WAV export, practice seconds per second",
                songSeconds / ratio / ours);
    return 0;
}
