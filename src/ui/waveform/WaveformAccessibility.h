#pragma once

// The waveform editor's accessible elements: the panel is one element, "Song playhead", whose
// value is the shown time and whose increment and decrement move it by 5 seconds; the editor's
// sliders (WaveformSlider) announce their value as the text beside them rather than as a number.
namespace WaveformAccessibility {

// Registers the elements with the accessibility framework; later calls do nothing. The editor
// (SongWaveform) calls it before it makes the panel and the sliders.
void install();

} // namespace WaveformAccessibility
