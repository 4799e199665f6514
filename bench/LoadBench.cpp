// Loading a song: sound extraction against a bare ffmpeg run of the same command, the three
// analyses against one bare sequential libsndfile read of the extracted WAV, and the background
// search for beats and chords per minute of sound.

#include "analysis/BeatsAndChords.h"
#include "analysis/SongKeyAnalyzer.h"
#include "analysis/TempoAndWaveform.h"
#include "analysis/TempoEstimator.h"
#include "analysis/WaveformPeaks.h"
#include "bench/BenchSupport.h"
#include "engine/SongAnalysis.h"
#include "media/AppFolders.h"
#include "media/AudioExtractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// Four minutes of a chord with a beat, under a small moving picture.
QString makeVideo(const QString& folder) {
    const QString path = folder + QStringLiteral("/four minutes.mp4");
    Bench::ffmpeg({"-f", "lavfi", "-i",
                   "aevalsrc='0.2*sin(2*PI*261.63*t)+0.2*sin(2*PI*329.63*t)+0.2*sin(2*PI*392*t)"
                   "+0.3*exp(-40*mod(t,0.5))*sin(2*PI*80*t)|0.2*sin(2*PI*261.63*t)+0.2*sin(2*PI*392*t)"
                   "+0.3*exp(-40*mod(t,0.5))*sin(2*PI*80*t)':s=44100:d=240",
                   "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=240", "-shortest", "-c:v",
                   "libx264", "-preset", "ultrafast", "-c:a", "aac", "-b:a", "192k", path});
    return path;
}

void bareFfmpegExtraction(const QString& source, const QString& output) {
    Bench::ffmpeg(AudioExtractor::detail::extractionArguments(source, output));
}

void bareSndfileRead(const QString& wav) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(wav).constData(), SFM_READ, &info);
    std::vector<float> block(4096 * static_cast<std::size_t>(info.channels));
    while (sf_readf_float(file, block.data(), 4096) > 0) {
    }
    sf_close(file);
}

// What loading does once the sound file is known, its reports dropped.
void analyse(const QString& wav) {
    SongAnalysisReports reports;
    reports.keyEstimated = [](const SongKeyEstimate&) {};
    reports.analysisFailed = [](const Error&) {};
    reports.analysed = [](const AnalysedSong&) {};
    SongAnalysis::analyseSound(wav, reports);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QString folder = Bench::isolate();
    qputenv("LORVANE_RESOURCES", QFile::encodeName(QCoreApplication::applicationDirPath() + "/resources"));

    std::printf("bench/load: a generated 4-minute stereo 44.1 kHz video\n");
    const QString video = makeVideo(folder);

    // Five runs. Each takes the faster of three tries of the bare command and of ours, tried in
    // turn, so that both meet the same load of a shared machine and one stall does not decide a run.
    const QString bareOutput = folder + QStringLiteral("/bare.wav");
    QString wav;
    std::vector<double> ratios;
    for (int run = 1; run <= 5; ++run) {
        double bare = std::numeric_limits<double>::infinity();
        double ours = std::numeric_limits<double>::infinity();
        for (int attempt = 0; attempt < 3; ++attempt) {
            bare = std::min(bare, Bench::fastestSeconds(1, [&] { bareFfmpegExtraction(video, bareOutput); }));
            // Removing the last try's entry is the benchmark's own setting up, not the extraction's.
            QDir(AppFolders::audioCache()).removeRecursively();
            ours = std::min(ours, Bench::fastestSeconds(1, [&] { wav = *AudioExtractor::extract(video); }));
        }
        ratios.push_back(ours / bare);
        std::printf(
            "extraction run %d: AudioExtractor %.3f s vs bare ffmpeg %.3f s  ratio %.2fx  (goal <= 1.05x)\n",
            run, ours, bare, ours / bare);
    }
    std::printf("%-44s %.2fx to %.2fx over five runs  (goal <= 1.05x in every run)\n",
                "extraction ratio spread", *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));

    // Memory first, while nothing of the analyses has been allocated yet.
    const qint64 peaksBytes = SongAnalysis::waveformColumns * static_cast<qint64>(sizeof(float));
    const qint64 growth = Bench::peakMemoryGrowth([&] { analyse(wav); });

    // Tens of milliseconds each: more runs give the fastest a fair chance on a shared machine.
    constexpr int runs = 9;
    const double read = Bench::fastestSeconds(runs, [&] { bareSndfileRead(wav); });
    const double key = Bench::fastestSeconds(runs, [&] { SongKeyAnalyzer::estimate(QStringList{wav}); });
    const double tempo = Bench::fastestSeconds(runs, [&] { estimateBPM(wav); });
    const double waveform =
        Bench::fastestSeconds(runs, [&] { makeWaveform(wav, SongAnalysis::waveformColumns); });
    const double oneRead =
        Bench::fastestSeconds(runs, [&] { estimateTempoAndWaveform(wav, SongAnalysis::waveformColumns); });
    const double analyses = Bench::fastestSeconds(runs, [&] { analyse(wav); });
    Bench::printRatio("key + tempo + waveform vs one bare read", analyses, read, "<= 2x");
    std::printf("%-44s key %.3f s, tempo %.3f s, waveform %.3f s, tempo + waveform in one read %.3f s\n",
                "  each alone", key, tempo, waveform, oneRead);
    std::printf("%-44s %8.1f MiB beyond the %.0f MiB of peaks  (goal <= 64 MiB)\n", "analysis memory",
                static_cast<double>(growth - peaksBytes) / (1 << 20),
                static_cast<double>(peaksBytes) / (1 << 20));

    // Runs in the background after the analyses above, so its goal is time per minute of sound.
    const BeatAnalysisHints hints{.tempoBPM = 120, .tuningCents = 0}; // the fixture beats every 0.5 s
    const qint64 beatsGrowth = Bench::peakMemoryGrowth([&] { (void)analyseBeatsAndChords(wav, hints); });
    const double beatsAndChords = Bench::fastestSeconds(3, [&] { (void)analyseBeatsAndChords(wav, hints); });
    constexpr double minutes = 4;
    std::printf("%-44s %8.3f s per minute of sound  (goal < 1.5 s)\n", "beats and chords",
                beatsAndChords / minutes);
    std::printf("%-44s %8.1f MiB\n", "beats and chords memory", static_cast<double>(beatsGrowth) / (1 << 20));
    return 0;
}
