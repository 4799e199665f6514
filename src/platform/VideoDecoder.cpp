#include "platform/VideoDecoder.h"

#include "platform/VideoClock.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Up to 8K (8192 × 4320). A header that declares more is refused instead of allocated, so a
// damaged or hostile file cannot claim gigabytes per picture.
constexpr std::int64_t kMaxPixels = 8192LL * 4320;
constexpr unsigned kMostDecoderThreads = 16;
// A seek goes back 1, 2, 4 … seconds for a keyframe before its target; after this many steps
// (more than an hour back) it starts from the beginning.
constexpr int kMostRetreats = 13;

struct FormatDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using FormatPointer = std::unique_ptr<AVFormatContext, FormatDeleter>;

// Damaged files are expected and handled; the library's own complaints would only fill stderr.
void silenceLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

// Tests that need decoding slower than real time set LORVANE_TEST_VIDEO_DECODE_DELAY to the
// seconds each decoded picture takes on top of its real cost. Read once.
std::chrono::microseconds testDecodeDelay() {
    static const std::chrono::microseconds delay = [] {
        bool ok = false;
        const double seconds = qEnvironmentVariable("LORVANE_TEST_VIDEO_DECODE_DELAY").toDouble(&ok);
        const bool valid = ok && seconds > 0 && seconds < 10;
        return std::chrono::microseconds(valid ? std::llround(seconds * 1e6) : 0);
    }();
    return delay;
}

int decoderThreads() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMostDecoderThreads));
}

double secondsOf(std::int64_t timestamp, AVRational timeBase) {
    // One rounding only, so a frame's time equals the same time written as a decimal.
    return static_cast<double>(timestamp) * timeBase.num / timeBase.den;
}

std::int64_t packetTimestamp(const AVPacket& packet) {
    return packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
}

AVStream* firstVideoStream(AVFormatContext& format) {
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        AVStream* stream = format.streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return stream;
    }
    return nullptr;
}

bool readStreamInfo(AVFormatContext& format) {
    // The probe decodes a few pictures too: hold it to the same size limit.
    std::vector<AVDictionary*> options(format.nb_streams, nullptr);
    for (AVDictionary*& streamOptions : options)
        av_dict_set_int(&streamOptions, "max_pixels", kMaxPixels, 0);
    const int result = avformat_find_stream_info(&format, options.data());
    for (AVDictionary*& streamOptions : options)
        av_dict_free(&streamOptions);
    return result >= 0;
}

// Containers whose timestamps may jump (MPEG-TS and program streams) are addressed by byte
// position: their own timestamp seeks land anywhere near the time, often after it.
bool addressedByPosition(const AVFormatContext& format) {
    const int flags = format.iformat->flags;
    return (flags & AVFMT_TS_DISCONT) && !(flags & AVFMT_NO_BYTE_SEEK);
}

// A keyframe read in a container addressed by position.
struct KnownKeyframe {
    double time = 0;
    // The latest picture time read after it before any other keyframe: up to there, it is the
    // keyframe to decode from.
    double coveredUntil = 0;
};

} // namespace

void AVFrameDeleter::operator()(AVFrame* frame) const {
    av_frame_free(&frame);
}

AVFramePointer referenceTo(const AVFrame& frame) {
    return AVFramePointer(av_frame_clone(&frame));
}

struct VideoDecoder::State {
    FormatPointer format;
    std::unique_ptr<AVCodecContext, CodecDeleter> codec;
    std::unique_ptr<AVPacket, PacketDeleter> packet{av_packet_alloc()};
    AVStream* stream = nullptr;
    // The file's timeline start in seconds, subtracted from every timestamp.
    double origin = 0;
    bool byPosition = false;
    // Everything has been sent to the decoder; only its delayed pictures remain.
    bool draining = false;
    bool ended = false;
    std::optional<double> lastTime;

    // The time the last seek aims at, and the latest packet time read since that lies at or
    // before it: a picture before that packet's can never be the one shown at the target.
    double seekTarget = -std::numeric_limits<double>::infinity();
    double latestBeforeTarget = -std::numeric_limits<double>::infinity();
    // The first picture after a seek is still to be checked against the target.
    bool verifying = false;
    // ... and so is the keyframe decoding starts from, before anything is decoded.
    bool checkingKeyframe = false;
    int retreats = 0;
    bool fromStart = false;
    bool triedKnownKeyframe = false;

    // Keyframes by byte position, for containers addressed by position.
    std::map<std::int64_t, KnownKeyframe> keyframes;
    // The keyframe whose pictures are being read, while reading runs on from it.
    std::optional<std::int64_t> runKeyframe;

    VideoShedding::Level shedding = VideoShedding::Level::Full;
    // Back from decoding only keyframes: the pictures before the next one lack their references.
    bool keyframesUntilNextKey = false;
    // Packets are read but not decoded until a keyframe shown at or after this time: after a
    // seek the first keyframe (decoding anything before it costs as much and shows nothing),
    // after a jump the first one ahead of the clock.
    std::optional<double> skipUntilKeyframe;

    double itemTime(std::int64_t timestamp) const { return secondsOf(timestamp, stream->time_base) - origin; }
    double timeOf(const AVFrame& frame);
    double firstTime() const;
    void notePacket();
    bool leaveOut();
    bool startsAfterTarget() const;
    void chooseSkipping();
    void sendNextPacket();
    void restart();
    void seekNear(double time);
    void seekToStart();
    bool seekToKnownKeyframe(double time);
    bool retreat();
};

double VideoDecoder::State::timeOf(const AVFrame& frame) {
    std::int64_t timestamp = frame.best_effort_timestamp;
    if (timestamp == AV_NOPTS_VALUE)
        timestamp = frame.pts;
    double time = 0;
    if (timestamp != AV_NOPTS_VALUE) {
        time = itemTime(timestamp);
    } else if (lastTime) {
        // A picture without a timestamp follows its predecessor by one frame duration.
        double duration = frame.pkt_duration > 0 ? secondsOf(frame.pkt_duration, stream->time_base) : 0;
        if (duration <= 0 && stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
            duration = av_q2d(av_inv_q(stream->avg_frame_rate));
        time = *lastTime + (duration > 0 ? duration : 1.0 / 25);
    } else if (stream->start_time != AV_NOPTS_VALUE) {
        time = itemTime(stream->start_time);
    }
    lastTime = time;
    return time;
}

double VideoDecoder::State::firstTime() const {
    return stream->start_time != AV_NOPTS_VALUE ? itemTime(stream->start_time) : 0;
}

void VideoDecoder::State::notePacket() {
    const std::int64_t timestamp = packetTimestamp(*packet);
    if (!byPosition || timestamp == AV_NOPTS_VALUE)
        return;
    const double time = itemTime(timestamp);
    if ((packet->flags & AV_PKT_FLAG_KEY) && packet->pos >= 0) {
        auto& known = keyframes.try_emplace(packet->pos, KnownKeyframe{time, time}).first->second;
        known.time = time;
        runKeyframe = packet->pos;
    } else if (runKeyframe) {
        KnownKeyframe& known = keyframes[*runKeyframe];
        known.coveredUntil = std::max(known.coveredUntil, time);
    }
}

bool VideoDecoder::State::leaveOut() {
    if (!skipUntilKeyframe)
        return false;
    const std::int64_t timestamp = packetTimestamp(*packet);
    if (!(packet->flags & AV_PKT_FLAG_KEY) || timestamp == AV_NOPTS_VALUE ||
        itemTime(timestamp) < *skipUntilKeyframe)
        return true;
    skipUntilKeyframe.reset();
    // What the decoder still holds lies behind: the keyframe starts afresh.
    avcodec_flush_buffers(codec.get());
    lastTime.reset();
    return false;
}

bool VideoDecoder::State::startsAfterTarget() const {
    const std::int64_t timestamp = packetTimestamp(*packet);
    return timestamp != AV_NOPTS_VALUE && !isShownBy(itemTime(timestamp), seekTarget);
}

void VideoDecoder::State::chooseSkipping() {
    using Level = VideoShedding::Level;
    AVDiscard discard = shedding == Level::Keyframes       ? AVDISCARD_NONKEY
                        : shedding == Level::Bidirectional ? AVDISCARD_BIDIR
                        : shedding == Level::NonReference  ? AVDISCARD_NONREF
                                                           : AVDISCARD_DEFAULT;
    if (keyframesUntilNextKey && (packet->flags & AV_PKT_FLAG_KEY))
        keyframesUntilNextKey = false;
    if (keyframesUntilNextKey)
        discard = AVDISCARD_NONKEY;
    if (packet->pts != AV_NOPTS_VALUE) {
        const double time = itemTime(packet->pts);
        // Decoding forward to a seek target, a picture that no other picture refers to and that a
        // later one at or before the target replaces is never shown: the decoder may drop it.
        if (latestBeforeTarget > time)
            discard = std::max(discard, AVDISCARD_NONREF);
        if (time <= seekTarget)
            latestBeforeTarget = std::max(latestBeforeTarget, time);
    }
    codec->skip_frame = discard;
    // Without the loop filter the pictures left blur a little until the next keyframe, at a fifth
    // less work.
    codec->skip_loop_filter = shedding >= Level::Bidirectional ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
}

void VideoDecoder::State::sendNextPacket() {
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        const bool ours = packet->stream_index == stream->index;
        if (ours) {
            notePacket();
            if (leaveOut()) {
                av_packet_unref(packet.get());
                continue;
            }
            // A seek that landed on a keyframe shown after its target goes further back at once.
            if (std::exchange(checkingKeyframe, false) && startsAfterTarget() && retreat()) {
                av_packet_unref(packet.get());
                continue;
            }
            chooseSkipping();
            // A damaged packet is refused by the decoder and skipped; it picks up again at a later one.
            avcodec_send_packet(codec.get(), packet.get());
        }
        av_packet_unref(packet.get());
        if (ours)
            return;
    }
    // End of the file, or it cannot be read any further: let the decoder hand out what it holds.
    avcodec_send_packet(codec.get(), nullptr);
    draining = true;
}

void VideoDecoder::State::restart() {
    avcodec_flush_buffers(codec.get());
    latestBeforeTarget = -std::numeric_limits<double>::infinity();
    draining = false;
    ended = false;
    lastTime.reset();
    runKeyframe.reset();
    verifying = true;
    checkingKeyframe = true;
    // From the start of the file every packet counts, in case the stream marks no keyframes.
    skipUntilKeyframe = fromStart ? std::nullopt : std::optional(-std::numeric_limits<double>::infinity());
}

void VideoDecoder::State::seekNear(double time) {
    const AVRational timeBase = stream->time_base;
    const double units = std::floor((time + origin) * timeBase.den / timeBase.num);
    const std::int64_t target =
        std::isfinite(units) ? static_cast<std::int64_t>(std::clamp(units, -9.0e18, 9.0e18)) : 0;
    if (av_seek_frame(format.get(), stream->index, target, AVSEEK_FLAG_BACKWARD) < 0) {
        // No keyframe at or before the time (it lies before the stream): take the first one.
        av_seek_frame(format.get(), stream->index, target, 0);
    }
}

void VideoDecoder::State::seekToStart() {
    fromStart = true;
    if (byPosition && av_seek_frame(format.get(), -1, 0, AVSEEK_FLAG_BYTE) >= 0)
        return;
    const std::int64_t start = format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;
    avformat_seek_file(format.get(), -1, std::numeric_limits<std::int64_t>::min(), start, start, 0);
}

bool VideoDecoder::State::seekToKnownKeyframe(double time) {
    triedKnownKeyframe = true;
    const KnownKeyframe* best = nullptr;
    std::int64_t position = 0;
    for (const auto& [at, known] : keyframes) {
        if (known.time <= time && known.coveredUntil >= time && (!best || known.time > best->time)) {
            best = &known;
            position = at;
        }
    }
    return best && av_seek_frame(format.get(), -1, position, AVSEEK_FLAG_BYTE) >= 0;
}

bool VideoDecoder::State::retreat() {
    if (fromStart)
        return false;
    ++retreats;
    const double from = seekTarget - std::ldexp(1.0, retreats - 1);
    if (triedKnownKeyframe || !seekToKnownKeyframe(seekTarget)) {
        // A file whose timestamps jump around may never give a keyframe before the target.
        if (from <= firstTime() || retreats > kMostRetreats)
            seekToStart();
        else
            seekNear(from);
    }
    restart();
    return true;
}

namespace {

// Opens a local file and reads what its streams are; null when it cannot.
FormatPointer openMedia(const QString& path) {
    silenceLibraryLog();
    // The "file:" prefix keeps a name such as "concat:a.mp4|b.mp4" an ordinary file name; the
    // whitelist keeps whatever the file refers to (playlists, concat lists) on the local disk.
    const QByteArray url = "file:" + QFileInfo(path).absoluteFilePath().toUtf8();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* opened = nullptr;
    const int result = avformat_open_input(&opened, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0)
        return nullptr;
    FormatPointer format(opened);
    if (!readStreamInfo(*format))
        return nullptr;
    return format;
}

// The start the song's timeline drops, as ffmpeg's -start_at_zero does.
double timelineOrigin(const AVFormatContext& format) {
    return format.start_time != AV_NOPTS_VALUE ? secondsOf(format.start_time, AV_TIME_BASE_Q) : 0;
}

} // namespace

std::optional<double> timelineStartOf(const QString& path) {
    const FormatPointer format = openMedia(path);
    if (!format)
        return std::nullopt;
    return timelineOrigin(*format);
}

std::unique_ptr<VideoDecoder> VideoDecoder::open(const QString& path) {
    auto state = std::make_unique<State>();
    state->format = openMedia(path);
    if (!state->format || !state->packet)
        return nullptr;
    AVFormatContext* opened = state->format.get();
    state->stream = firstVideoStream(*opened);
    if (!state->stream)
        return nullptr;
    for (unsigned i = 0; i < opened->nb_streams; ++i) {
        if (opened->streams[i] != state->stream)
            opened->streams[i]->discard = AVDISCARD_ALL;
    }
    state->origin = timelineOrigin(*opened);
    state->byPosition = addressedByPosition(*opened);

    const AVCodec* codec = avcodec_find_decoder(state->stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    state->codec.reset(avcodec_alloc_context3(codec));
    if (!state->codec || avcodec_parameters_to_context(state->codec.get(), state->stream->codecpar) < 0)
        return nullptr;
    state->codec->pkt_timebase = state->stream->time_base;
    state->codec->thread_count = decoderThreads();
    state->codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    state->codec->max_pixels = kMaxPixels;
    if (avcodec_open2(state->codec.get(), codec, nullptr) < 0)
        return nullptr;
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(state)));
}

VideoDecoder::VideoDecoder(std::unique_ptr<State> state) : m_state(std::move(state)) {}

VideoDecoder::~VideoDecoder() = default;

std::optional<double> VideoDecoder::startTime() const {
    const AVStream& stream = *m_state->stream;
    if (stream.start_time == AV_NOPTS_VALUE)
        return std::nullopt;
    return m_state->itemTime(stream.start_time);
}

std::optional<double> VideoDecoder::endTime() const {
    const AVStream& stream = *m_state->stream;
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return startTime().value_or(0) + secondsOf(stream.duration, stream.time_base);
    const AVFormatContext& format = *m_state->format;
    if (format.duration == AV_NOPTS_VALUE || format.duration <= 0)
        return std::nullopt;
    const std::int64_t start = format.start_time == AV_NOPTS_VALUE ? 0 : format.start_time;
    return secondsOf(start + format.duration, AV_TIME_BASE_Q) - m_state->origin;
}

int VideoDecoder::rotation() const {
    size_t size = 0;
    const auto* matrix = reinterpret_cast<const std::int32_t*>(
        av_stream_get_side_data(m_state->stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    if (!matrix || size < 9 * sizeof(std::int32_t))
        return 0;
    // The matrix turns counterclockwise by this angle; a degenerate matrix gives NaN.
    const double counterclockwise = av_display_rotation_get(matrix);
    if (!std::isfinite(counterclockwise))
        return 0;
    const long quarterTurns = std::lround(-counterclockwise / 90);
    return static_cast<int>(((quarterTurns % 4) + 4) % 4) * 90;
}

double VideoDecoder::sampleAspect(const AVFrame& picture) const {
    const AVRational aspect =
        av_guess_sample_aspect_ratio(m_state->format.get(), m_state->stream, const_cast<AVFrame*>(&picture));
    if (aspect.num <= 0 || aspect.den <= 0)
        return 1;
    return av_q2d(aspect);
}

std::optional<double> VideoDecoder::frameInterval() const {
    for (const AVRational rate : {m_state->stream->avg_frame_rate, m_state->stream->r_frame_rate}) {
        if (rate.num > 0 && rate.den > 0)
            return av_q2d(av_inv_q(rate));
    }
    return std::nullopt;
}

void VideoDecoder::seek(double time) {
    State& state = *m_state;
    state.seekTarget = time;
    state.retreats = 0;
    state.fromStart = false;
    state.triedKnownKeyframe = false;
    // The picture asked for may be one that no other refers to: decode everything up to it.
    state.shedding = VideoShedding::Level::Full;
    state.keyframesUntilNextKey = false;
    if (time < state.firstTime())
        state.seekToStart();
    else if (!state.seekToKnownKeyframe(time))
        state.seekNear(time);
    state.restart();
}

std::optional<DecodedPicture> VideoDecoder::next(int packetBudget) {
    State& state = *m_state;
    AVFramePointer frame(av_frame_alloc());
    if (!frame)
        return std::nullopt;
    while (!state.ended) {
        const int received = avcodec_receive_frame(state.codec.get(), frame.get());
        if (received == 0) {
            const double time = state.timeOf(*frame);
            if (std::exchange(state.verifying, false) && !isShownBy(time, state.seekTarget) &&
                state.retreat())
                continue;
            if (const auto delay = testDecodeDelay(); delay.count() > 0)
                std::this_thread::sleep_for(delay);
            return DecodedPicture{std::move(frame), time};
        }
        if (received != AVERROR(EAGAIN) || state.draining) {
            // Nothing at all after a seek (it landed past the last keyframe): go further back.
            if (std::exchange(state.verifying, false) && state.retreat())
                continue;
            state.ended = true;
            break;
        }
        if (packetBudget == 0)
            break;
        if (packetBudget > 0)
            --packetBudget;
        state.sendNextPacket();
    }
    return std::nullopt;
}

void VideoDecoder::setShedding(VideoShedding::Level level) {
    State& state = *m_state;
    const bool fromKeyframesOnly = state.shedding == VideoShedding::Level::Keyframes;
    if (level == VideoShedding::Level::Keyframes)
        state.keyframesUntilNextKey = false;
    else if (fromKeyframesOnly)
        state.keyframesUntilNextKey = true;
    state.shedding = level;
}

void VideoDecoder::skipToKeyframeAfter(double time) {
    m_state->skipUntilKeyframe = time;
}
