#pragma once

// Where Rubber Band's real-time stretcher really puts the song in its output, measured with click
// tracks (clicks in, clicks out) for both engines; the library's own start delay alone is off by
// up to tens of milliseconds once the time ratio or the pitch scale is not 1.
namespace StretcherTiming {

// Output frames by which a click comes out later (negative: earlier) than its song position
// divided by the rate, after padding the input with getPreferredStartPad() and dropping
// getStartDelay() output frames, at a constant time ratio and pitch scale.
double startOffset(bool finer, double timeRatio, double pitchScale, double sampleRate);

// Song frames between the input fed when a new time ratio is set and the first song frame that
// comes out at that ratio.
double changeDelay(bool finer, double timeRatio, double sampleRate);

} // namespace StretcherTiming
