#include "engine/SongAnalysis.h"

#include "analysis/SongKeyAnalyzer.h"
#include "analysis/TempoAndWaveform.h"
#include "analysis/WaveformPeaks.h"
#include "media/AudioExtractor.h"
#include "platform/AudioFile.h"
#include "platform/VideoCodecs.h"

#include <future>

namespace SongAnalysis {

namespace {

// An audio file that reads as it is: its sound starts at its first sample.
bool readsDirectly(const QString& path, bool isVideo) {
    return !isVideo && AudioFile::openForReading(path).ok();
}

// The file itself when it reads as audio; otherwise its sound extracted into the cache.
Result<QString> soundFileOf(const QString& path, bool isVideo, const std::stop_token& cancel) {
    if (readsDirectly(path, isVideo))
        return path;
    return AudioExtractor::extract(path, cancel);
}

} // namespace

double droppedStart(const QString& path, bool isVideo) {
    if (readsDirectly(path, isVideo))
        return 0;
    const VideoCodecs* codecs = videoCodecs();
    return codecs ? codecs->timelineStart(path).value_or(0) : 0;
}

void run(const QString& path, bool isVideo, const SongAnalysisReports& reports, std::stop_token cancel) {
    const Result<QString> soundFile = soundFileOf(path, isVideo, cancel);
    if (!soundFile) {
        if (!soundFile.error().isCancellation())
            reports.openFailed(soundFile.error());
        return;
    }
    reports.soundFileFound(*soundFile);
    if (*soundFile == path) {
        analyseSound(*soundFile, reports, cancel);
        return;
    }
    // A failure names the file the user opened, not its sound in the cache.
    SongAnalysisReports extracted = reports;
    extracted.analysisFailed = [reports, hidden = *soundFile, path](const Error& error) {
        reports.analysisFailed(error.replacingPath(hidden, path));
    };
    analyseSound(*soundFile, extracted, cancel);
}

void analyseSound(const QString& soundFile, const SongAnalysisReports& reports, std::stop_token cancel) {
    // The key reads only a few windows, the tempo and waveform the whole file: together they keep
    // two cores busy, and the key's readout need not wait for the long pass. Should no thread be
    // available, the key is estimated after the pass.
    std::future<void> key =
        std::async(std::launch::async | std::launch::deferred, [soundFile, reports, cancel] {
            const SongKeyEstimate estimate = SongKeyAnalyzer::estimate({soundFile}, cancel);
            if (!cancel.stop_requested())
                reports.keyEstimated(estimate);
        });
    Result<TempoAndWaveform> tempoAndWaveform = estimateTempoAndWaveform(soundFile, waveformColumns, cancel);
    // The key's report comes first, whichever ends first.
    key.get();
    if (!tempoAndWaveform) {
        if (!tempoAndWaveform.error().isCancellation())
            reports.analysisFailed(tempoAndWaveform.error());
        return;
    }

    const double rawBPM = tempoAndWaveform->bpm;
    Waveform& waveform = tempoAndWaveform->waveform;
    AnalysedSong song;
    song.rawBPM = rawBPM;
    song.foldedBPM = rawBPM >= halvingThresholdBPM ? rawBPM * 0.5 : rawBPM;
    song.overview = reducePeaks(waveform.peaks, overviewFactor);
    song.peaks = std::move(waveform.peaks);
    song.duration = waveform.duration;
    if (const auto file = AudioFile::openForReading(soundFile))
        song.channelCount = file->processingFormat().channelCount;
    reports.analysed(song);
}

} // namespace SongAnalysis
