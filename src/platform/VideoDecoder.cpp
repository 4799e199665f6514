#include "platform/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace {

// Up to 8K (8192 × 4320). A header that declares more is refused instead of allocated, so a
// damaged or hostile file cannot claim gigabytes per picture.
constexpr std::int64_t kMaxPixels = 8192LL * 4320;
constexpr int kDecoderThreads = 2;

struct FormatDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Damaged files are expected and handled; the library's own complaints would only fill stderr.
void silenceLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

double secondsOf(std::int64_t timestamp, AVRational timeBase) {
    // One rounding only, so a frame's time equals the same time written as a decimal.
    return static_cast<double>(timestamp) * timeBase.num / timeBase.den;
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

} // namespace

void AVFrameDeleter::operator()(AVFrame* frame) const {
    av_frame_free(&frame);
}

AVFramePointer referenceTo(const AVFrame& frame) {
    return AVFramePointer(av_frame_clone(&frame));
}

struct VideoDecoder::State {
    std::unique_ptr<AVFormatContext, FormatDeleter> format;
    std::unique_ptr<AVCodecContext, CodecDeleter> codec;
    std::unique_ptr<AVPacket, PacketDeleter> packet{av_packet_alloc()};
    AVStream* stream = nullptr;
    // Everything has been sent to the decoder; only its delayed pictures remain.
    bool draining = false;
    bool ended = false;
    std::optional<double> lastTime;
    // The time the last seek aims at, and the latest packet time read since that lies at or
    // before it: a picture before that packet's can never be the one shown at the target.
    double seekTarget = -std::numeric_limits<double>::infinity();
    double latestBeforeTarget = -std::numeric_limits<double>::infinity();

    double timeOf(const AVFrame& frame);
    void skipUnseenPictures();
    void sendNextPacket();
};

double VideoDecoder::State::timeOf(const AVFrame& frame) {
    std::int64_t timestamp = frame.best_effort_timestamp;
    if (timestamp == AV_NOPTS_VALUE)
        timestamp = frame.pts;
    double time = 0;
    if (timestamp != AV_NOPTS_VALUE) {
        time = secondsOf(timestamp, stream->time_base);
    } else if (lastTime) {
        // A picture without a timestamp follows its predecessor by one frame duration.
        double duration = frame.pkt_duration > 0 ? secondsOf(frame.pkt_duration, stream->time_base) : 0;
        if (duration <= 0 && stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
            duration = av_q2d(av_inv_q(stream->avg_frame_rate));
        time = *lastTime + (duration > 0 ? duration : 1.0 / 25);
    } else if (stream->start_time != AV_NOPTS_VALUE) {
        time = secondsOf(stream->start_time, stream->time_base);
    }
    lastTime = time;
    return time;
}

void VideoDecoder::State::skipUnseenPictures() {
    if (packet->pts == AV_NOPTS_VALUE) {
        codec->skip_frame = AVDISCARD_DEFAULT;
        return;
    }
    const double time = secondsOf(packet->pts, stream->time_base);
    // Decoding forward to a seek target, a picture that no other picture refers to and that a
    // later one at or before the target replaces is never shown: the decoder may drop it.
    codec->skip_frame = latestBeforeTarget > time ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    if (time <= seekTarget)
        latestBeforeTarget = std::max(latestBeforeTarget, time);
}

void VideoDecoder::State::sendNextPacket() {
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        const bool ours = packet->stream_index == stream->index;
        if (ours) {
            skipUnseenPictures();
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

std::unique_ptr<VideoDecoder> VideoDecoder::open(const QString& path) {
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

    auto state = std::make_unique<State>();
    state->format.reset(opened);
    if (!state->packet || !readStreamInfo(*opened))
        return nullptr;
    state->stream = firstVideoStream(*opened);
    if (!state->stream)
        return nullptr;
    for (unsigned i = 0; i < opened->nb_streams; ++i) {
        if (opened->streams[i] != state->stream)
            opened->streams[i]->discard = AVDISCARD_ALL;
    }

    const AVCodec* codec = avcodec_find_decoder(state->stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    state->codec.reset(avcodec_alloc_context3(codec));
    if (!state->codec || avcodec_parameters_to_context(state->codec.get(), state->stream->codecpar) < 0)
        return nullptr;
    state->codec->pkt_timebase = state->stream->time_base;
    state->codec->thread_count = kDecoderThreads;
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
    return secondsOf(stream.start_time, stream.time_base);
}

std::optional<double> VideoDecoder::endTime() const {
    const AVStream& stream = *m_state->stream;
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return startTime().value_or(0) + secondsOf(stream.duration, stream.time_base);
    const AVFormatContext& format = *m_state->format;
    if (format.duration == AV_NOPTS_VALUE || format.duration <= 0)
        return std::nullopt;
    const std::int64_t start = format.start_time == AV_NOPTS_VALUE ? 0 : format.start_time;
    return secondsOf(start + format.duration, AV_TIME_BASE_Q);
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

void VideoDecoder::seek(double time) {
    State& state = *m_state;
    const AVRational timeBase = state.stream->time_base;
    const double units = std::floor(time * timeBase.den / timeBase.num);
    const std::int64_t target =
        std::isfinite(units) ? static_cast<std::int64_t>(std::clamp(units, -9.0e18, 9.0e18)) : 0;
    if (av_seek_frame(state.format.get(), state.stream->index, target, AVSEEK_FLAG_BACKWARD) < 0) {
        // No keyframe at or before the time (it lies before the stream): take the first one.
        av_seek_frame(state.format.get(), state.stream->index, target, 0);
    }
    avcodec_flush_buffers(state.codec.get());
    state.seekTarget = time;
    state.latestBeforeTarget = -std::numeric_limits<double>::infinity();
    state.draining = false;
    state.ended = false;
    state.lastTime.reset();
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
            return DecodedPicture{std::move(frame), time};
        }
        if (received != AVERROR(EAGAIN) || state.draining) {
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
