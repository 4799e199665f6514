#pragma once

#include "engine/TempoModel.h"
#include "platform/NullAudioOutput.h"

#include <functional>
#include <vector>

// Measures the heard clock against what the null output really played: click tracks in, clicks
// found in the recording with the host time each was heard, compared with what the clock said.
namespace ClickTiming {

// A click track's clicks lie this far apart, far more than any clock error could be.
constexpr double clickPeriod = 0.25;

struct ClockSample {
    HostClock::Ticks host;
    double heard;
};

// Asks the model what is heard now, as the views do on every frame, for `seconds`; `at` runs
// before each sample with the seconds elapsed. Spins the event loop meanwhile.
std::vector<ClockSample> sampleHeardClock(TempoModel& model, double seconds, const std::function<void(double)>& at = {},
                                          int intervalMicroseconds = 500);

// Frames of the recording where a click starts: the first above 0.3 after at least 256 quiet
// frames (the stretcher lets a faint pre-echo through just before a click).
std::vector<qint64> clickOnsets(const NullAudioOutput::Recording& recording);

// For every click heard from `from` on, how far (in song seconds) the clock's reading at that
// instant lies from the nearest click of the song, playing at `rate`.
std::vector<double> clockErrorsAtClicks(const NullAudioOutput::Recording& recording,
                                        const std::vector<ClockSample>& samples, double rate, HostClock::Ticks from);

// For every click heard from `from` on, how far (in song seconds) the clock's reading at that
// instant, interpolated between the readings around it, lies from that very click's song time:
// the k-th click heard is the song's click at `firstClick` + k × `period`. Unlike the nearest
// click, this also catches a clock that is off by whole click periods. For playback without a
// loop, with the finer engine (whose clicks come out as one onset each).
std::vector<double> clockErrorsAtCountedClicks(const NullAudioOutput::Recording& recording,
                                               const std::vector<ClockSample>& samples, double firstClick,
                                               double period, HostClock::Ticks from);

} // namespace ClickTiming
