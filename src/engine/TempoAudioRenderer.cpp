#include "engine/TempoAudioRenderer.h"

#include "platform/AudioEngine.h"
#include "platform/AudioFile.h"
#include "platform/VectorState.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr quint32 blockFrames = 4096;
// A block that renders nothing is tried this often before the render gives up.
constexpr int attemptsPerBlock = 101;
constexpr float overlap = 16.0f;
// Room after the last song frame for whatever the graph still gives.
constexpr double extraSeconds = 2.0;

Error writeFailure() {
    return Error{QStringLiteral("File"), 0, QStringLiteral("The file couldn’t be saved.")};
}

// The ratio limited to 0.25…4; a ratio that is not a number plays as slowly as allowed.
double limitedRate(double ratio) {
    if (ratio >= 4.0)
        return 4.0;
    return ratio >= 0.25 ? ratio : 0.25;
}

// Integer samples beyond full scale would wrap around into loud clicks; a pitch shift can
// overshoot a song mastered close to full scale.
Result<void> writeClipped(AudioFile& out, AudioBuffer& buffer) {
    for (int c = 0; c < buffer.channelCount(); ++c) {
        float* samples = buffer.channel(c);
        std::transform(samples, samples + buffer.frameLength(), samples,
                       [](float sample) { return std::clamp(sample, -1.0f, 1.0f); });
    }
    return out.write(buffer);
}

// Our graph reports the end of the song where a player node would go on rendering silence, so
// the rest of the length is silence.
Result<void> writeSilence(AudioFile& out, AudioBuffer& buffer, qint64 frames) {
    for (int c = 0; c < buffer.channelCount(); ++c)
        std::fill(buffer.channel(c), buffer.channel(c) + buffer.frameCapacity(), 0.0f);
    while (frames > 0) {
        buffer.setFrameLength(std::min(frames, buffer.frameCapacity()));
        if (const auto written = out.write(buffer); !written)
            return written;
        frames -= buffer.frameLength();
    }
    return {};
}

enum class Block { written, songEnded };

// Renders up to `frames` frames and writes what came.
Result<Block> renderBlock(AudioEngine& engine, AudioBuffer& buffer, quint32 frames, AudioFile& out) {
    for (int attempts = attemptsPerBlock;;) {
        switch (engine.renderOffline(frames, buffer)) {
        case ManualRenderStatus::success:
            if (buffer.frameLength() > 0) {
                if (const auto written = writeClipped(out, buffer); !written)
                    return written.error();
                return Block::written;
            }
            break;
        case ManualRenderStatus::cannotDoInCurrentContext:
            break;
        case ManualRenderStatus::insufficientDataFromInputNode:
            return Block::songEnded;
        case ManualRenderStatus::error:
            return writeFailure();
        }
        if (--attempts == 0)
            return writeFailure();
    }
}

Result<void> renderAll(AudioEngine& engine, AudioBuffer& buffer, AudioFile& out, qint64 total,
                       const std::stop_token& cancel) {
    qint64 done = 0;
    while (done < total) {
        if (cancel.stop_requested())
            return Error::cancelled();
        const auto frames = static_cast<quint32>(std::min<qint64>(total - done, blockFrames));
        const auto block = renderBlock(engine, buffer, frames, out);
        if (!block)
            return block.error();
        if (*block == Block::songEnded)
            return writeSilence(out, buffer, total - done);
        done += buffer.frameLength();
    }
    return {};
}

// The song frames a render plays: the whole file, or the passage's frames as playback takes them.
struct SongFrames {
    qint64 first = 0;
    qint64 count = 0;
    int repeats = 1;
};

SongFrames songFrames(const AudioFile& file, const std::optional<TempoAudioRenderer::Settings::Passage>& passage) {
    const qint64 length = file.length();
    if (!passage)
        return {0, length, 1};
    const double rate = file.processingFormat().sampleRate;
    const qint64 first = std::clamp<qint64>(qint64(passage->start * rate), 0, std::max<qint64>(length - 1, 0));
    const qint64 end = std::max(std::min<qint64>(length, qint64(passage->end * rate)), first + 1);
    return {first, end - first, std::clamp(passage->repeats, 1, TempoAudioRenderer::mostRepeats)};
}

// Output seconds for `frames` song frames from the render's start at `rate`, then at each
// planned change's rate from its frame on.
double playedSeconds(double frames, double rate, const RateSteps& steps, double sampleRate) {
    double seconds = 0;
    double from = 0;
    for (int k = 0; k < steps.count && steps.frameOf(k) < frames; ++k) {
        const double to = std::max(steps.frameOf(k), from);
        seconds += (to - from) / sampleRate / rate;
        from = to;
        rate = steps.rates[std::size_t(k)];
    }
    return seconds + (frames - from) / sampleRate / rate;
}

} // namespace

namespace TempoAudioRenderer {

Result<void> render(const QString& sourceURL, const QString& destination, double ratio, float pitchCents,
                    const Settings& settings, std::stop_token cancel) {
    auto opened = AudioFile::openForReading(sourceURL);
    if (!opened)
        return opened.error();
    const auto file = std::make_shared<AudioFile>(std::move(*opened));
    const AudioFormat fileFormat = file->processingFormat();

    // No output: the offline graph never reaches a device.
    AudioEngine engine(nullptr, settings.stretcher ? *settings.stretcher : TimePitchUnit::configuredEngine());
    const double rate = limitedRate(ratio);
    engine.timePitch().setPitch(pitchCents);
    engine.timePitch().setRate(static_cast<float>(rate));
    engine.timePitch().setOverlap(overlap);
    engine.soundFilters().setSound(settings.sound);
    if (const auto connected = engine.connect(fileFormat, file->channelLayout()); !connected)
        return connected;

    const AudioFormat format = settings.deviceFormat.value_or(AudioFormat{fileFormat.sampleRate, 2});
    if (const auto manual = engine.enableManualRendering(format, blockFrames); !manual)
        return manual;
    const SongFrames frames = songFrames(*file, settings.passage);
    RateSteps steps;
    if (settings.passage && settings.passage->rateSteps)
        steps = settings.passage->rateSteps(double(frames.count));
    const double played = double(frames.count) * frames.repeats;
    const qint64 total =
        std::llround((playedSeconds(played, rate, steps, fileFormat.sampleRate) +
                      (settings.passage ? 0 : extraSeconds)) *
                     format.sampleRate);
    // Knowing the length, the file is a plain WAV file when it fits one and RF64 when not.
    auto out = AudioFile::createWav(destination, format, AudioFile::SampleFormat::Int24, total);
    if (!out)
        return out.error();
    const auto renderingFormat = engine.manualRenderingFormat();
    if (!renderingFormat)
        return writeFailure();
    AudioBuffer buffer(*renderingFormat, blockFrames);

    if (settings.passage) {
        for (int lap = 0; lap < frames.repeats; ++lap)
            engine.player().scheduleSegment(file, frames.first,
                                            quint32(std::min<qint64>(frames.count, 0xFFFFFFFFLL)),
                                            PlayerNode::CompletionType::DataConsumed, {});
        engine.timePitch().setRateSteps(steps);
    } else {
        engine.player().scheduleFile(file);
    }
    if (const auto started = engine.start(); !started)
        return started;
    engine.player().play();
    clearUpperVectorState();
    const Result<void> rendered = renderAll(engine, buffer, *out, total, cancel);
    engine.player().stop();
    engine.stop();
    if (!rendered)
        return rendered;
    return out->close();
}

} // namespace TempoAudioRenderer
