#pragma once

// The waveform editor's accessible element: the panel is one element, "Song playhead", whose
// value is the shown time and whose increment and decrement move it by 5 seconds.
namespace WaveformAccessibility {

// Registers the elements with the accessibility framework; later calls do nothing. The editor
// (SongWaveform) calls it before it makes the panel.
void install();

} // namespace WaveformAccessibility
