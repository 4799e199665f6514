#include "engine/SongAnalysis.h"

#include "analysis/SongKeyAnalyzer.h"
#include "analysis/TempoEstimator.h"
#include "analysis/WaveformPeaks.h"
#include "media/AudioExtractor.h"
#include "platform/AudioFile.h"

namespace SongAnalysis {

namespace {

// The file itself when it reads as audio; otherwise its sound extracted into the cache.
Result<QString> soundFileOf(const QString& path, bool isVideo) {
    if (!isVideo && AudioFile::openForReading(path).ok())
        return path;
    return AudioExtractor::extract(path);
}

} // namespace

void run(const QString& path, bool isVideo, const SongAnalysisReports& reports) {
    const Result<QString> soundFile = soundFileOf(path, isVideo);
    if (!soundFile) {
        reports.openFailed(soundFile.error());
        return;
    }
    reports.soundFileFound(*soundFile);

    reports.keyEstimated(SongKeyAnalyzer::estimate(QStringList{*soundFile}));

    const Result<double> rawBPM = estimateBPM(*soundFile);
    if (!rawBPM) {
        reports.analysisFailed(rawBPM.error());
        return;
    }
    Result<Waveform> waveform = makeWaveform(*soundFile, waveformColumns);
    if (!waveform) {
        reports.analysisFailed(waveform.error());
        return;
    }

    AnalysedSong song;
    song.rawBPM = *rawBPM;
    song.foldedBPM = *rawBPM >= halvingThresholdBPM ? *rawBPM * 0.5 : *rawBPM;
    song.overview = reducePeaks(waveform->peaks, overviewFactor);
    song.peaks = std::move(waveform->peaks);
    song.duration = waveform->duration;
    reports.analysed(song);
}

} // namespace SongAnalysis
