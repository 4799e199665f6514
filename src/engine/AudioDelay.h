#pragma once

class AudioEngine;

// Seconds from rendering to hearing: the output device's latency plus what the time-and-pitch
// unit still holds. A device's latency is read once and kept for the process (main thread only).
namespace AudioDelay {

double seconds(AudioEngine& engine);

// The output device's own delay, capped at one second; 0 (and not kept) when it cannot be read.
double outputDevice(AudioEngine& engine);

} // namespace AudioDelay
