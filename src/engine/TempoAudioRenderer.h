#pragma once

#include "platform/AudioBuffer.h"
#include "platform/Error.h"
#include "platform/RateSteps.h"
#include "platform/TimePitchUnit.h"

#include <QString>

#include <functional>
#include <optional>
#include <stop_token>

// Renders a whole sound file at a practice tempo and key into a 24-bit WAV file (RF64 when longer
// than a plain WAV file holds), offline and faster than real time, through the same player →
// time-and-pitch → mixer graph that playback uses. Blocks until done: call it on a worker thread.
namespace TempoAudioRenderer {

struct Settings {
    // The output device's rate and channel count when known; without one the render keeps the
    // sound file's rate, in stereo.
    std::optional<AudioFormat> deviceFormat;
    // The stretcher engine; absent means the one the settings choose.
    std::optional<TimePitchUnit::Engine> stretcher;
    // Only this passage (seconds of song time), `repeats` times back to back; the whole song when
    // absent.
    struct Passage {
        double start = 0;
        double end = 0;
        int repeats = 1;
        // Changes of rate along the repeats, in song frames from the render's first, given the
        // frames of one lap (a speed trainer's climb); none when empty.
        std::function<RateSteps(double lapFrames)> rateSteps;
    };
    std::optional<Passage> passage;
    // The sound filters, as heard in playback.
    SoundSettings sound;
};

// The longest a passage is repeated in one render.
constexpr int mostRepeats = 50;

// The file at `ratio` (limited to 0.25…4) shifted by `pitchCents`: the song's length at that
// tempo plus 2 seconds, so that nothing the stretcher still gives after the last song frame is
// cut. A passage is rendered exactly its repeats' length at the rates it plays at, without the
// 2 seconds: what would follow its last frame is the song after it, not the passage. Errors of the
// file, the graph or the writing are passed on; a render that cannot go on fails with "The file
// couldn’t be saved.". A request to stop ends it within a block, with Error::cancelled() and the
// destination left unfinished.
Result<void> render(const QString& sourceURL, const QString& destination, double ratio, float pitchCents,
                    const Settings& settings = {}, std::stop_token cancel = {});

} // namespace TempoAudioRenderer
