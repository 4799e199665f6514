#pragma once

#include "engine/TempoModel.h"
#include "platform/NullAudioOutput.h"

namespace RecordedPlayback {

// Makes `model` play into a null output that records the first `seconds` of what it plays;
// `output` points at that output once playback has made it.
void recordInto(TempoModel& model, NullAudioOutput*& output, double seconds);

} // namespace RecordedPlayback
