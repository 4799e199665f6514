/*
 * Feeds an AudioOutputSource's samples to a PulseAudio stream and tells the source when each block
 * counts as taken. start() builds main loop, context and stream in that order, and a failed
 * start() ends in stop(), so nothing stays half open. Once the stream is up, the library's own
 * thread drives playback: it calls write(), which pulls a block, pads it and hands it to the
 * server. Setup runs on the caller's thread under the main loop's lock, which it gives up only
 * while it waits for an answer.
 */
#include "platform/PulseAudioOutput.h"

#include <pulse/pulseaudio.h>

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace {

// How far ahead of the device the server's buffer is kept, and how often it asks for more.
constexpr double targetBufferSeconds = 0.040;
constexpr double requestSeconds = 0.010;
// How long start() waits for the server to answer before giving up.
constexpr int answerTimeoutMs = 3000;

QString noServerText() {
    return QStringLiteral("No sound server is running (PulseAudio or PipeWire).");
}

// Both placeholders are filled in one arg() call, so a percent sign inside the first text is not
// taken for a placeholder.
Error pulseError(const QString& what, int code) {
    return {QStringLiteral("PulseAudio"), code,
            QStringLiteral("%1: %2").arg(what, QString::fromUtf8(pa_strerror(code)))};
}

// FNV-1a: stable across runs, unlike qHash.
quint32 nameHash(const char* name) {
    // A null or empty name gives this starting value; "a" gives 3826002220. The product wraps at
    // 32 bits, as the hash intends.
    quint32 hash = 2166136261u;
    for (const char* c = name; c && *c; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    return hash;
}

// Waits on the locked main loop until `done` holds or the timeout passes; false on timeout.
template <typename Done> bool waitFor(pa_threaded_mainloop* loop, Done done) {
    // The caller must hold the lock, so that `done` reads state no callback is changing. Each call
    // gets its own deadline, so the waits within one start() can add up.
    const pa_usec_t deadline = pa_rtclock_now() + pa_usec_t(answerTimeoutMs) * 1000;
    // `done` is tested before the clock, so an answer that came during the last sleep still
    // counts.
    while (!done()) {
        if (pa_rtclock_now() >= deadline)
            return false;
        // Wake now and then so the deadline is checked even when the server never answers.
        pa_threaded_mainloop_unlock(loop);
        // The lock is free during this sleep, which lets the loop's thread run the callbacks that
        // make `done` true.
        pa_msleep(2);
        pa_threaded_mainloop_lock(loop);
    }
    return true;
}

// Waits for an operation's answer (its callback sets what `done` reads), then lets it go.
template <typename Done> void await(pa_threaded_mainloop* loop, pa_operation* operation, Done done) {
    // Without an operation no callback will come, so waiting would only use up the timeout; `done`
    // stays false and the caller carries on without the answer.
    if (!operation)
        return;
    waitFor(loop, done);
    // After a timeout the callback could still come, and its data pointer leads to the caller's
    // local variables. Cancelling keeps it from writing there once they are gone.
    pa_operation_cancel(operation);
    pa_operation_unref(operation);
}

// The server's position of a speaker; speakers without a place take the next auxiliary one.
pa_channel_position_t position(Speaker speaker, int& auxiliary) {
    switch (speaker) {
    case Speaker::Mono:
        return PA_CHANNEL_POSITION_MONO;
    case Speaker::FrontLeft:
        return PA_CHANNEL_POSITION_FRONT_LEFT;
    case Speaker::FrontRight:
        return PA_CHANNEL_POSITION_FRONT_RIGHT;
    case Speaker::FrontCenter:
        return PA_CHANNEL_POSITION_FRONT_CENTER;
    case Speaker::LowFrequency:
        return PA_CHANNEL_POSITION_LFE;
    case Speaker::BackLeft:
        return PA_CHANNEL_POSITION_REAR_LEFT;
    case Speaker::BackRight:
        return PA_CHANNEL_POSITION_REAR_RIGHT;
    case Speaker::FrontLeftOfCenter:
        return PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER;
    case Speaker::FrontRightOfCenter:
        return PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER;
    case Speaker::BackCenter:
        return PA_CHANNEL_POSITION_REAR_CENTER;
    case Speaker::SideLeft:
        return PA_CHANNEL_POSITION_SIDE_LEFT;
    case Speaker::SideRight:
        return PA_CHANNEL_POSITION_SIDE_RIGHT;
    case Speaker::TopCenter:
        return PA_CHANNEL_POSITION_TOP_CENTER;
    case Speaker::TopFrontLeft:
        return PA_CHANNEL_POSITION_TOP_FRONT_LEFT;
    case Speaker::TopFrontCenter:
        return PA_CHANNEL_POSITION_TOP_FRONT_CENTER;
    case Speaker::TopFrontRight:
        return PA_CHANNEL_POSITION_TOP_FRONT_RIGHT;
    case Speaker::TopBackLeft:
        return PA_CHANNEL_POSITION_TOP_REAR_LEFT;
    case Speaker::TopBackCenter:
        return PA_CHANNEL_POSITION_TOP_REAR_CENTER;
    case Speaker::TopBackRight:
        return PA_CHANNEL_POSITION_TOP_REAR_RIGHT;
    case Speaker::Unknown:
        break;
    }
    // Only speakers without a place advance the counter: Unknown, FrontLeft, Unknown become AUX0,
    // FRONT_LEFT, AUX1. The library has AUX0 to AUX31, so the index stops at 31.
    return static_cast<pa_channel_position_t>(PA_CHANNEL_POSITION_AUX0 + std::min(auxiliary++, 31));
}

} // namespace

pa_channel_map PulseAudioOutput::channelMap(const ChannelLayout& layout) {
    pa_channel_map map;
    pa_channel_map_init(&map);
    // The library's map is a fixed array of PA_CHANNELS_MAX entries; channels beyond that are left
    // out.
    map.channels = static_cast<uint8_t>(std::min(layout.channelCount(), int(PA_CHANNELS_MAX)));
    int auxiliary = 0;
    for (int c = 0; c < map.channels; ++c)
        map.map[c] = position(layout.speakers[std::size_t(c)], auxiliary);
    return map;
}

PulseAudioOutput::PulseAudioOutput() = default;

PulseAudioOutput::~PulseAudioOutput() {
    // The loop's thread holds a pointer to this object, so it has to end before the members go.
    stop();
}

std::optional<AudioFormat> PulseAudioOutput::deviceFormat() const {
    return m_deviceFormat;
}

void PulseAudioOutput::onContextState(pa_context*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(self)->m_mainloop, 0);
}

void PulseAudioOutput::onStreamState(pa_stream*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(self)->m_mainloop, 0);
}

void PulseAudioOutput::onWrite(pa_stream*, size_t bytes, void* self) {
    static_cast<PulseAudioOutput*>(self)->write(bytes);
}

void PulseAudioOutput::onUnderflow(pa_stream*, void* self) {
    auto* output = static_cast<PulseAudioOutput*>(self);
    // A source that expects no frames may let the server run dry without it counting as an
    // underrun.
    if (output->m_source && output->m_source->expectsFrames())
        output->m_underruns.fetch_add(1, std::memory_order_relaxed);
}

Result<void> PulseAudioOutput::start(AudioFormat format, const ChannelLayout& layout,
                                     AudioOutputSource& source) {
    stop();
    // Format and source are set before the loop's thread exists, so its callbacks can read them
    // without further locking.
    m_format = format;
    m_source = &source;
    m_mainloop = pa_threaded_mainloop_new();
    if (!m_mainloop || pa_threaded_mainloop_start(m_mainloop) < 0) {
        stop();
        return Error::lorvane(1, noServerText());
    }
    pa_threaded_mainloop_lock(m_mainloop);
    Result<void> result = connectContext();
    if (result) {
        // The device's format is extra information: when the query fails, the stream is opened all
        // the same.
        readDefaultSink();
        result = openStream(format, layout);
    }
    // stop() joins the loop's thread, which needs this lock to finish, so the lock must be
    // released before a failed start is cleaned up.
    pa_threaded_mainloop_unlock(m_mainloop);
    if (!result)
        stop();
    return result;
}

Result<void> PulseAudioOutput::connectContext() {
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_mainloop), "Lorvane");
    if (!m_context)
        return Error::lorvane(1, noServerText());
    pa_context_set_state_callback(m_context, &PulseAudioOutput::onContextState, this);
    // NOAUTOSPAWN keeps the library from launching a server of its own when none is running.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return Error::lorvane(1, noServerText());
    // The wait ends on failure as well as on success, so a refused connection is reported without
    // sitting out the timeout. The state is therefore looked at again afterwards.
    const bool answered = waitFor(m_mainloop, [this] {
        const pa_context_state_t state = pa_context_get_state(m_context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (!answered || pa_context_get_state(m_context) != PA_CONTEXT_READY)
        return Error::lorvane(1, noServerText());
    return {};
}

void PulseAudioOutput::readDefaultSink() {
    // Lives on this function's stack and is shared with both callbacks; await() guarantees that
    // neither outlives it.
    struct Query {
        PulseAudioOutput* output;
        QByteArray sinkName;
        bool done = false;
    } query{this, {}};
    pa_operation* serverInfo = pa_context_get_server_info(
        m_context,
        [](pa_context*, const pa_server_info* info, void* data) {
            auto* q = static_cast<Query*>(data);
            // The server's info is valid only during the callback, so the name is copied.
            if (info && info->default_sink_name)
                q->sinkName = info->default_sink_name;
            q->done = true;
            pa_threaded_mainloop_signal(q->output->m_mainloop, 0);
        },
        &query);
    await(m_mainloop, serverInfo, [&] { return query.done; });
    if (query.sinkName.isEmpty())
        return;
    // The same flag serves the second query; left true, it would end that wait at once.
    query.done = false;
    pa_operation* sinkInfo = pa_context_get_sink_info_by_name(
        m_context, query.sinkName.constData(),
        [](pa_context*, const pa_sink_info* info, int eol, void* data) {
            auto* q = static_cast<Query*>(data);
            // The callback comes once with the sink and once more with a nonzero `eol`, which
            // carries no sink; a negative `eol` reports an error. Only that last call ends the
            // wait.
            if (info && eol == 0)
                q->output->m_deviceFormat =
                    AudioFormat{double(info->sample_spec.rate), int(info->sample_spec.channels)};
            if (eol != 0) {
                q->done = true;
                pa_threaded_mainloop_signal(q->output->m_mainloop, 0);
            }
        },
        &query);
    await(m_mainloop, sinkInfo, [&] { return query.done; });
}

Result<void> PulseAudioOutput::openStream(AudioFormat format, const ChannelLayout& layout) {
    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_FLOAT32NE;
    sampleFormat.rate = static_cast<uint32_t>(format.sampleRate);
    sampleFormat.channels = static_cast<uint8_t>(format.channelCount);
    if (!pa_sample_spec_valid(&sampleFormat))
        return Error::lorvane(1, QStringLiteral("The sound server cannot play %1 channels at %2 Hz.")
                                     .arg(format.channelCount)
                                     .arg(format.sampleRate));
    // The map must have as many channels as the sample format, so a layout that disagrees gives
    // way to the standard wave order.
    const pa_channel_map map = layout.channelCount() == format.channelCount
                                   ? channelMap(layout)
                                   : channelMap(ChannelLayout::waveOrder(format.channelCount));
    m_stream = pa_stream_new(m_context, "Practice playback", &sampleFormat, &map);
    if (!m_stream)
        return pulseError(QStringLiteral("The sound server refused the audio stream"),
                          pa_context_errno(m_context));
    pa_stream_set_state_callback(m_stream, &PulseAudioOutput::onStreamState, this);
    pa_stream_set_write_callback(m_stream, &PulseAudioOutput::onWrite, this);
    pa_stream_set_underflow_callback(m_stream, &PulseAudioOutput::onUnderflow, this);

    // Sizes are in bytes, and -1 leaves a field to the server. For stereo floats at 48000 Hz a
    // frame is 8 bytes, so the 40 ms target is 1920 frames or 15360 bytes, and the 10 ms request
    // is 480 frames or 3840 bytes.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength =
        static_cast<uint32_t>(pa_usec_to_bytes(pa_usec_t(targetBufferSeconds * 1e6), &sampleFormat));
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq =
        static_cast<uint32_t>(pa_usec_to_bytes(pa_usec_t(requestSeconds * 1e6), &sampleFormat));
    attributes.fragsize = static_cast<uint32_t>(-1);
    // The two timing flags keep the latency estimate current between server updates, so the write
    // callback can ask for it without a round trip. ADJUST_LATENCY lets the server tune the sink's
    // own buffering towards the target.
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(m_stream, nullptr, &attributes, flags, nullptr, nullptr) < 0)
        return pulseError(QStringLiteral("The sound server refused the audio stream"),
                          pa_context_errno(m_context));
    const bool answered = waitFor(m_mainloop, [this] {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    if (!answered || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return pulseError(QStringLiteral("The sound server refused the audio stream"),
                          pa_context_errno(m_context));
    // The device name is known only once the stream is ready. It is the device the server actually
    // chose, as no sink was asked for by name.
    m_deviceId.store(nameHash(pa_stream_get_device_name(m_stream)));
    readNominalLatency(sampleFormat);
    return {};
}

// The buffer the server keeps filled plus the sink's own configured delay: fixed for the stream,
// so every stamp uses the same figure; the write callback's stamps absorb what really varies.
void PulseAudioOutput::readNominalLatency(const pa_sample_spec& sampleFormat) {
    // A part that cannot be read adds nothing. With 40 ms granted and a sink configured for 20 ms
    // the result is 0.060.
    double seconds = 0;
    if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(m_stream))
        seconds = double(pa_bytes_to_usec(granted->tlength, &sampleFormat)) / 1e6;
    bool updated = false;
    // The configured sink delay arrives with the timing information, so one update is requested
    // and awaited before reading it.
    pa_operation* update = pa_stream_update_timing_info(
        m_stream, [](pa_stream*, int, void* data) { *static_cast<bool*>(data) = true; }, &updated);
    await(m_mainloop, update, [&] { return updated; });
    if (const pa_timing_info* timing = pa_stream_get_timing_info(m_stream))
        seconds += double(timing->configured_sink_usec) / 1e6;
    m_latency.store(seconds);
}

double PulseAudioOutput::secondsUntilHeard() const {
    pa_usec_t latency = 0;
    int negative = 0;
    // Until timing data has arrived the nominal latency stands in, which makes the offset in
    // write() zero and the stamp simply the present time.
    if (pa_stream_get_latency(m_stream, &latency, &negative) < 0)
        return m_latency.load(std::memory_order_relaxed);
    return negative ? -double(latency) / 1e6 : double(latency) / 1e6;
}

// Runs on the main loop's thread: copies what the render thread has ready, pads with silence.
void PulseAudioOutput::write(size_t bytes) {
    // Samples are interleaved floats, so one frame holds one float for each channel.
    const size_t frameBytes = sizeof(float) * static_cast<size_t>(m_format.channelCount);
    void* data = nullptr;
    // Only whole frames are written: with 6 channels a frame is 24 bytes, and a request for 4100
    // bytes becomes 4080, or 170 frames.
    size_t size = bytes - bytes % frameBytes;
    if (size == 0 || pa_stream_begin_write(m_stream, &data, &size) < 0 || !data)
        return;
    // pa_stream_begin_write may have lowered `size`, so the frame count comes from what it
    // granted, not from the request.
    const auto frames = static_cast<qint64>(size / frameBytes);
    // The first frame written now is heard once everything already written has played.
    const double heardIn = secondsUntilHeard();
    const HostClock::Ticks now = HostClock::now();
    // Chosen so that takenAt + latencySeconds() equals now + heardIn. With a nominal 0.060, a
    // block heard in 0.065 is stamped 5 ms ahead and one heard in 0.052 is stamped 8 ms back. The
    // subtraction is capped at `now`, so the stamp cannot fall below zero.
    const double takenOffset = heardIn - latencySeconds();
    const HostClock::Ticks takenAt = takenOffset >= 0 ? now + HostClock::ticks(takenOffset)
                                                      : now - std::min(now, HostClock::ticks(-takenOffset));
    auto* samples = static_cast<float*>(data);
    // The source writes straight into the server library's buffer, which spares a copy.
    const qint64 got = m_source->pull(samples, frames, takenAt);
    if (got < frames && m_source->expectsFrames())
        m_underruns.fetch_add(1, std::memory_order_relaxed);
    // The buffer's old contents are undefined, so the frames not supplied must be cleared; zero
    // bytes are 0.0 as floats.
    if (got < frames)
        std::memset(samples + got * m_format.channelCount, 0, static_cast<size_t>(frames - got) * frameBytes);
    // The full block goes out even when the source gave nothing, which keeps the stream running on
    // silence.
    pa_stream_write(m_stream, data, static_cast<size_t>(frames) * frameBytes, nullptr, 0, PA_SEEK_RELATIVE);
}

void PulseAudioOutput::stop() {
    // Joins the loop's thread, so it must be called neither from a callback nor with the lock
    // held. After it no callback can run, and the rest needs no lock.
    if (m_mainloop)
        pa_threaded_mainloop_stop(m_mainloop);
    // Stream, context and loop are released in that order because each uses the next. The null
    // checks make this work after a partial start() and when called twice.
    if (m_stream) {
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    if (m_mainloop) {
        pa_threaded_mainloop_free(m_mainloop);
        m_mainloop = nullptr;
    }
    m_source = nullptr;
}
