/*
 * Feeds one pass over a sound file to both the tempo estimator and the waveform builder, returning
 * the first error met.
 */
#include "analysis/TempoAndWaveform.h"

#include "analysis/InterleavedChunks.h"
#include "analysis/TempoEstimator.h"
#include "platform/AudioFile.h"

Result<TempoAndWaveform> estimateTempoAndWaveform(const QString& path, qint64 columns,
                                                  const std::stop_token& cancel) {
    Result<AudioFile> file = AudioFile::openForReading(path);
    if (!file)
        return file.error();
    // Comes before the builder, so files that are too short or have no channels fail without being
    // read.
    Result<TempoEstimator> tempo = TempoEstimator::forFile(file->processingFormat(), file->length());
    if (!tempo)
        return tempo.error();
    WaveformBuilder waveform(file->processingFormat(), file->length(), columns);

    // With 0 columns the waveform needs nothing, and reading stops after the tempo's span.
    const qint64 frames = waveform.wantsFrames() ? file->length() : tempo->framesWanted();
    const Result<void> read = InterleavedChunks::read(
        *file, frames, TempoEstimator::tooShort(),
        [&](const float* samples, qint64 count) {
            // The estimator ignores frames past its span, so both can take every chunk.
            tempo->add(samples, count);
            waveform.add(samples, count);
        },
        cancel);
    if (!read)
        return read.error();
    const Result<double> bpm = tempo->estimate();
    if (!bpm)
        return bpm.error();
    return TempoAndWaveform{*bpm, waveform.take()};
}
