/*
 * Creates a NullAudioOutput for "null", ignoring letter case and outer blanks; any other value
 * gives a PulseAudioOutput.
 */
#include "platform/AudioOutput.h"

#include "platform/NullAudioOutput.h"
#include "platform/PulseAudioOutput.h"

#include <QByteArray>

std::unique_ptr<AudioOutput> AudioOutput::create() {
    if (qgetenv("LORVANE_AUDIO_OUTPUT").trimmed().toLower() == "null")
        return std::make_unique<NullAudioOutput>();
    return std::make_unique<PulseAudioOutput>();
}
