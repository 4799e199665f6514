#pragma once

#include "platform/AudioBuffer.h"
#include "platform/AudioTimeStamp.h"

#include <QString>

// The recorder of the timing test's sound and drawing side. When SCR_SYNC_LOG names a file it
// collects timestamped lines, in host seconds: clicks heard in the rendered sound ("C"), frames
// drawn by the waveform ("F"), pictures painted by the video surface ("P") and the output delay at
// each start of playback ("D"), and writes them at the end. Lines are kept for the whole process.
namespace SyncProbe {

bool enabled();

// The host clock in seconds, the axis every line of both timing logs shares.
double now();

// Adds a line; callers only call it when the probe is enabled.
void log(const QString& line);

// The trace line that tells whether playback runs with real-time priority, which decides how a
// busy machine keeps up: "R real-time priority granted" or "R real-time priority not granted".
QString realtimePriorityLine(bool granted);

// The click detector, fed every buffer of the time-and-pitch unit's output on the audio thread:
// a jump from near silence to above 0.3 on the first channel is one click.
void audio(const AudioBuffer& buffer, const AudioTimeStamp& time);

// A frame of the waveform drawn at host seconds `drawn`, expected on screen at host seconds
// `presented`, showing song time `time`.
void frame(double drawn, double presented, double time);

// A picture of the video painted at host seconds `painted`, its presentation time on the song's
// timeline `time`, as its decoded frame carries it.
void picture(double painted, double time);

// Replaces the log file with every line collected so far; errors are ignored.
void write();

} // namespace SyncProbe
