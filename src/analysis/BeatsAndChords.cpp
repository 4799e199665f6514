/*
 * Turns a sound file into beats, bar accents and chord segments. Chunks flow through the decimator
 * into the feature extractor; once both are finished, the beats are tracked on the onset curve,
 * and accents and chord labels are worked out per beat from the spans between beats. The last two
 * functions need no audio: one merges labels into segments, the other picks the segments that
 * overlap a passage.
 */
#include "analysis/BeatsAndChords.h"

#include "analysis/BarAccents.h"
#include "analysis/BeatTracker.h"
#include "analysis/ChordRecognizer.h"
#include "analysis/InterleavedChunks.h"
#include "analysis/KeyAnalysisWindows.h"
#include "analysis/MonoDecimator.h"
#include "analysis/SoundFeatures.h"
#include "platform/AudioFile.h"

#include <algorithm>

namespace {

Error noBuffer() {
    return Error::lorvane(1, QStringLiteral("Not enough memory to read the sound."));
}

} // namespace

Result<BeatsAndChords> analyseBeatsAndChords(const QString& path, const BeatAnalysisHints& hints,
                                             const std::stop_token& cancel) {
    Result<AudioFile> file = AudioFile::openForReading(path);
    if (!file)
        return file.error();
    const AudioFormat format = file->processingFormat();
    // Written as a negated comparison so that a NaN sample rate is turned away too.
    if (!(format.sampleRate > 0) || format.channelCount < 1)
        return Error::lorvane(2, QStringLiteral("Unsupported audio format."));
    const int factor = KeyWindowPlan::decimationFor(format.sampleRate);
    MonoDecimator decimator(format.channelCount, factor);
    SoundFeatureExtractor extractor(format.sampleRate / factor, hints.tuningCents);
    std::vector<float> mono;
    const Result<void> read =
        InterleavedChunks::read(*file, file->length(), noBuffer(), [&](const float* samples, qint64 frames) {
            if (cancel.stop_requested())
                return;
            mono.clear();
            decimator.add(samples, frames, mono);
            extractor.add(mono.data(), mono.size());
        });
    // Checked before the read's own result: chunks skipped after a stop request leave the features
    // incomplete, so even a read that succeeded must not be used.
    if (cancel.stop_requested())
        return Error::cancelled();
    if (!read)
        return read.error();
    // The buffer still holds the last chunk's samples, which the extractor already has; without
    // clearing they would be counted twice. The decimator's tail must go in before the extractor
    // is finished.
    mono.clear();
    decimator.finish(mono);
    extractor.add(mono.data(), mono.size());
    const SoundFeatures features = extractor.finish();

    const std::vector<double> beats =
        BeatTracker::track(features.onset, features.onsetFrameRate, hints.tempoBPM);
    const std::vector<BeatSpan> spans = ChordRecognizer::beatSpans(beats, features);
    const std::vector<float> accents = BarAccents::accents(beats, features, spans);
    const double songEnd = static_cast<double>(file->length()) / format.sampleRate;

    BeatsAndChords result;
    result.grid.beats = QVector<double>(beats.begin(), beats.end());
    result.grid.accents = QVector<float>(accents.begin(), accents.end());
    result.grid.bpm = gridTempo(result.grid.beats);
    result.chords = chordSegments(beats, ChordRecognizer::label(spans), songEnd);
    return result;
}

QVector<ChordSegment> chordSegments(const std::vector<double>& beats, const std::vector<ChordLabel>& labels,
                                    double songEnd) {
    QVector<ChordSegment> segments;
    // There can be beats without labels: beatSpans gives no spans when there are no chroma frames,
    // and then no segment is made.
    const std::size_t count = std::min(beats.size(), labels.size());
    for (std::size_t i = 0; i < count; ++i) {
        double end;
        if (i + 1 < beats.size())
            end = beats[i + 1];
        else
            end = std::min(songEnd, beats[i] + (i > 0 ? beats[i] - beats[i - 1] : 0.0));
        // Keeps a segment from ending before it starts when the last beat lies past `songEnd`.
        // With beats at 10.0 and 10.5 and the song ending at 10.8, the last one ends at 10.8
        // rather than 11.0; a lone beat has no interval and gets length 0.
        end = std::max(end, beats[i]);
        if (!segments.isEmpty() && segments.last().label == labels[i])
            segments.last().end = end;
        else
            segments.append({beats[i], end, labels[i]});
    }
    return segments;
}

QVector<BarChord> chordsInPassage(const QVector<ChordSegment>& chords, const QVector<double>& downbeats,
                                  double from, double to) {
    QVector<BarChord> heard;
    for (const ChordSegment& segment : chords) {
        // Segments that merely touch the passage are left out: one ending exactly at `from` or
        // starting exactly at `to` is not heard in it.
        if (segment.end <= from || segment.start >= to)
            continue;
        heard.append({barNumberAt(downbeats, std::max(segment.start, from)), segment.label});
    }
    return heard;
}
