/*
 * Starts the recording before the model gets the output, and holds the caller's pointer by
 * reference, so that pointer must outlive the factory.
 */
#include "support/RecordedPlayback.h"

#include <memory>

namespace RecordedPlayback {

void recordInto(TempoModel& model, NullAudioOutput*& output, double seconds) {
    model.setAudioOutputFactory([&output, seconds] {
        auto null = std::make_unique<NullAudioOutput>();
        null->startRecording(seconds);
        output = null.get();
        return null;
    });
}

} // namespace RecordedPlayback
