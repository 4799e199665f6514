#pragma once

#include "platform/AudioBuffer.h"
#include "platform/Error.h"
#include "platform/TimePitchUnit.h"

#include <QString>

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
};

// The file at `ratio` (limited to 0.25…4) shifted by `pitchCents`: the song's length at that
// tempo plus 2 seconds, so that nothing the stretcher still gives after the last song frame is
// cut. Errors of the file, the graph or the writing are passed on; a render that cannot go on
// fails with "The file couldn’t be saved.". A request to stop ends it within a block, with
// Error::cancelled() and the destination left unfinished.
Result<void> render(const QString& sourceURL, const QString& destination, double ratio, float pitchCents,
                    const Settings& settings = {}, std::stop_token cancel = {});

} // namespace TempoAudioRenderer
