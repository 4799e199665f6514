#pragma once

#include "platform/AudioBuffer.h"
#include "platform/ChannelLayout.h"
#include "platform/Error.h"
#include "platform/HostClock.h"

#include <QtGlobal>

#include <memory>
#include <optional>

// What an output pulls rendered audio from. Every call comes from the output's device callback,
// so implementations neither block nor allocate.
class AudioOutputSource {
public:
    virtual ~AudioOutputSource() = default;

    // Frames a pull could take right now.
    virtual qint64 framesReady() const noexcept = 0;
    // Copies up to `frames` interleaved frames into `interleaved` and returns how many there
    // were; the device takes them at host time `takenAt` (they are heard one output latency later).
    virtual qint64 pull(float* interleaved, qint64 frames, HostClock::Ticks takenAt) noexcept = 0;
    // The source is playing, so running out of frames is an underrun rather than idling.
    virtual bool expectsFrames() const noexcept = 0;
};

// Where the rendered sound goes: the sound server or a software clock.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // The output named by LORVANE_AUDIO_OUTPUT: "pulse" (the default) or "null".
    static std::unique_ptr<AudioOutput> create();

    // Starts pulling interleaved frames of `format`, whose channels are meant for the speakers of
    // `layout`, from `source` (which must outlive stop()).
    virtual Result<void> start(AudioFormat format, const ChannelLayout& layout,
                               AudioOutputSource& source) = 0;
    // Stops pulling; no call reaches the source after it returns.
    virtual void stop() = 0;

    // Seconds from the host time at which frames are taken to the moment they are heard.
    virtual double latencySeconds() const = 0;
    // Stable per output device; 0 when unknown.
    virtual quint32 deviceId() const = 0;
    // The device's own rate and channel count, when known.
    virtual std::optional<AudioFormat> deviceFormat() const = 0;
    // Times the source had no frames while it was playing.
    virtual quint64 underrunCount() const = 0;
};
