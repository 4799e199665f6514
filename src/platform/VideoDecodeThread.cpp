#include "platform/VideoDecodeThread.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Frames of the lap on screen: the one shown and those decoded ahead of it.
constexpr int kCurrentLapFrames = 5;
// Below this many the lap on screen is about to run dry and comes before everything else.
constexpr int kUrgentFrames = 2;
// Frames of the next lap decoded ahead, so the wrap shows its first picture on time.
constexpr int kNextLapFrames = 3;
// For streams that do not declare their picture rate.
constexpr double kAssumedFrameInterval = 1.0 / 30;

} // namespace

// Walks one decoder through the item (or through one lap of it) from an exact position.
struct VideoDecodeThread::Reader {
    std::unique_ptr<VideoDecoder> decoder;
    quint64 generation = 0;
    quint64 lap = 0;
    // The position asked for.
    double target = 0;
    // Pictures from here on belong to the next lap.
    double end = std::numeric_limits<double>::infinity();
    // A decoded picture waits here until the one after it shows whether it is ever on screen.
    std::optional<DecodedPicture> held;
    // Decoding jumps to the keyframe at or after this time; pictures before it are let go.
    std::optional<double> jumpTarget;
    // Decoding has jumped since the position.
    bool jumped = false;
    bool finished = true;
    bool producedAny = false;
    // Its position has been announced.
    bool reported = false;

    // The next picture to queue: pictures replaced by a later one at or before `dueUntil()`
    // (asked afresh for every picture) are never on screen and are passed over, unconverted.
    // `decoded` hears of every picture, and says whether it is still wanted.
    // Absent once the lap or the stream is done, or when `interrupted` asks to stop early (a later
    // call carries on).
    std::optional<DecodedPicture> next(const std::function<double()>& dueUntil,
                                       const std::function<bool(double time)>& decoded,
                                       const std::function<bool()>& interrupted) {
        while (!finished) {
            if (interrupted())
                return std::nullopt;
            auto picture = decoder->next();
            if (!picture || (picture->time >= end && (held || producedAny))) {
                finished = true;
                break;
            }
            // Once decoding jumps ahead, the pictures from before the jump would go up late.
            if (jumpTarget && picture->time < *jumpTarget)
                continue;
            jumpTarget.reset();
            if (!decoded(picture->time)) {
                held.reset();
                continue;
            }
            if (!held || isShownBy(picture->time, dueUntil())) {
                held = std::move(picture);
                continue;
            }
            producedAny = true;
            return std::exchange(held, std::move(picture));
        }
        if (!held)
            return std::nullopt;
        producedAny = true;
        return std::exchange(held, std::nullopt);
    }
};

VideoDecodeThread::VideoDecodeThread(std::function<void()> announce)
    : m_announce(std::move(announce)), m_thread([this] { run(); }) {}

VideoDecodeThread::~VideoDecodeThread() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void VideoDecodeThread::setPlan(const VideoDecodePlan& plan) {
    {
        std::lock_guard lock(m_mutex);
        m_plan = plan;
        ++m_planVersion;
    }
    m_wake.notify_all();
}

VideoFramePick VideoDecodeThread::pick(quint64 generation, quint64 lap, double time) {
    std::unique_lock lock(m_mutex);
    const auto ours = [&](const QueuedFrame& queued) {
        return queued.generation == generation && queued.lap == lap;
    };
    // While the clock runs, a picture whose successor was due this long ago would go up late (it
    // was decoded ahead before the clock jumped, or the decoder fell behind): the screen keeps
    // what it shows until a picture on time comes.
    const double rate = m_plan.clock.rate;
    const auto late = [&](const QueuedFrame& queued) {
        return rate > 0 && time - queued.nextDue > VideoShedding::jumpLag * rate;
    };
    std::optional<std::size_t> shown;
    std::optional<double> nextTime;
    for (std::size_t i = 0; i < m_queue.size(); ++i) {
        if (!ours(m_queue[i]))
            continue;
        // Until the first picture's time comes, the first picture of a position stands in.
        if (isShownBy(m_queue[i].frame.time, time) || (!shown && m_queue[i].standsIn)) {
            shown = i;
            continue;
        }
        nextTime = m_queue[i].frame.time;
        break;
    }
    if (!shown)
        return {VideoFrame{}, nextTime};
    const bool shownLate = late(m_queue[*shown]);
    VideoFramePick result{shownLate ? VideoFrame{} : m_queue[*shown].frame, nextTime};
    // Frames are queued in order, so the serial tells which ones lie before the shown one.
    const quint64 shownSerial = m_queue[*shown].serial;
    const auto passed = std::erase_if(m_queue, [&](const QueuedFrame& queued) {
        return ours(queued) && (queued.serial < shownSerial || (shownLate && queued.serial == shownSerial));
    });
    lock.unlock();
    if (passed > 0)
        m_wake.notify_all();
    return result;
}

quint64 VideoDecodeThread::acknowledgeNews() {
    std::lock_guard lock(m_mutex);
    m_newsPending = false;
    return m_positioned;
}

void VideoDecodeThread::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_planVersion != m_activeVersion) {
            const VideoDecodePlan plan = m_plan;
            m_activeVersion = m_planVersion;
            // Opening and seeking touch the disk: not under the lock the owner's thread takes.
            lock.unlock();
            adopt(plan);
            lock.lock();
            dropStaleFrames();
            // A file that cannot be opened has its answer already.
            if (m_current)
                reportPosition(*m_current, false);
            continue;
        }
        switch (nextWork()) {
        case Work::None:
            m_wake.wait(lock);
            break;
        case Work::Convert:
            convertAgain(lock);
            break;
        case Work::DecodeCurrent:
            decode(*m_current, true, lock);
            break;
        case Work::DecodeNext:
            decode(*m_next, false, lock);
            break;
        }
    }
    // Closing the decoders waits for their worker threads: here, not on the owner's thread.
    lock.unlock();
    m_current.reset();
    m_next.reset();
}

void VideoDecodeThread::adopt(const VideoDecodePlan& plan) {
    const VideoDecodePlan previous = std::exchange(m_active, plan);
    if (plan.path != previous.path || plan.path.isEmpty()) {
        m_current.reset();
        m_next.reset();
    }
    if (plan.path.isEmpty())
        return;
    if (plan.generation != previous.generation || !m_current) {
        position(m_current, plan.position, plan.lap);
        if (!plan.laps) {
            m_next.reset();
            return;
        }
        const bool nextLapPrepared = m_next && previous.laps == plan.laps &&
                                     m_next->generation == previous.generation &&
                                     m_next->lap == previous.lap + 1;
        if (nextLapPrepared) {
            // Every lap begins with the same pictures: the ones already decoded stay good.
            retag(previous.generation, previous.lap + 1, plan.generation, plan.lap + 1);
            m_next->generation = plan.generation;
            m_next->lap = plan.lap + 1;
        } else {
            position(m_next, plan.laps->start, plan.lap + 1);
        }
    } else if (plan.lap != previous.lap && plan.laps && m_next) {
        // The prepared lap is on screen now (after one wrap or several): its reader carries on,
        // the other one prepares the lap after it.
        std::swap(m_current, m_next);
        retag(plan.generation, m_current->lap, plan.generation, plan.lap);
        m_current->lap = plan.lap;
        position(m_next, plan.laps->start, plan.lap + 1);
    }
}

void VideoDecodeThread::position(std::unique_ptr<Reader>& reader, double time, quint64 lap) {
    if (!reader)
        reader = std::make_unique<Reader>();
    if (!reader->decoder)
        reader->decoder = VideoDecoder::open(m_active.path);
    reader->generation = m_active.generation;
    reader->lap = lap;
    reader->target = time;
    reader->end = m_active.laps ? m_active.laps->end : std::numeric_limits<double>::infinity();
    reader->held.reset();
    reader->jumpTarget.reset();
    reader->jumped = false;
    reader->producedAny = false;
    reader->reported = false;
    reader->finished = !reader->decoder;
    if (reader->decoder)
        reader->decoder->seek(time);
}

void VideoDecodeThread::retag(quint64 fromGeneration, quint64 fromLap, quint64 toGeneration, quint64 toLap) {
    std::lock_guard lock(m_mutex);
    for (QueuedFrame& queued : m_queue) {
        if (queued.generation == fromGeneration && queued.lap == fromLap) {
            queued.generation = toGeneration;
            queued.lap = toLap;
        }
    }
}

void VideoDecodeThread::dropStaleFrames() {
    std::erase_if(m_queue, [&](const QueuedFrame& queued) {
        if (queued.generation != m_active.generation)
            return true;
        const bool nextLap = m_active.laps && queued.lap == m_active.lap + 1;
        return queued.lap != m_active.lap && !nextLap;
    });
}

int VideoDecodeThread::queuedCount(quint64 lap) const {
    return static_cast<int>(std::count_if(m_queue.begin(), m_queue.end(), [&](const QueuedFrame& queued) {
        return queued.generation == m_active.generation && queued.lap == lap;
    }));
}

VideoDecodeThread::Work VideoDecodeThread::nextWork() const {
    const bool currentWants = m_current && !m_current->finished;
    const int currentCount = currentWants ? queuedCount(m_current->lap) : 0;
    if (currentWants && currentCount < kUrgentFrames)
        return Work::DecodeCurrent;
    const bool resized = std::any_of(m_queue.begin(), m_queue.end(), [&](const QueuedFrame& queued) {
        return queued.box != m_active.frameSize;
    });
    if (resized)
        return Work::Convert;
    if (currentWants && currentCount < kCurrentLapFrames)
        return Work::DecodeCurrent;
    if (m_next && !m_next->finished && queuedCount(m_next->lap) < kNextLapFrames)
        return Work::DecodeNext;
    return Work::None;
}

void VideoDecodeThread::decode(Reader& reader, bool current, std::unique_lock<std::mutex>& lock) {
    const quint64 version = m_activeVersion;
    const VideoClock clock = m_active.clock;
    const QSize box = m_active.frameSize;
    lock.unlock();

    const auto interrupted = [this, version] { return m_stopping || m_planVersion != version; };
    // The picture on screen now: pictures replaced before it are never shown.
    const auto dueUntil = [&] {
        return current ? std::max(reader.target, clock.timeAt(HostClock::now())) : reader.target;
    };
    const auto decoded = [&](double time) {
        if (!current || clock.rate <= 0)
            return true;
        // The pictures up to the position lead to the first one shown, which goes up at the
        // position's time: they count as late only once the clock has run past it (decoding to
        // it took longer than the clock gave), and then the first picture never goes up late.
        if (time <= reader.target && clock.timeAt(HostClock::now()) <= reader.target)
            return true;
        return shedWork(reader, clock, std::max(time, reader.target));
    };
    const bool first = !reader.producedAny;
    auto picture = reader.next(dueUntil, decoded, interrupted);
    const bool standsIn = first && !reader.jumped;
    VideoFrame frame;
    double sampleAspect = 1;
    const int rotation = reader.decoder ? reader.decoder->rotation() : 0;
    if (picture) {
        sampleAspect = reader.decoder->sampleAspect(*picture->frame);
        frame = m_converter.convert(*picture->frame, picture->time, sampleAspect, rotation, box);
    }

    lock.lock();
    bool news = false;
    if (!frame.isNull()) {
        const double nextDue = frame.time + reader.decoder->frameInterval().value_or(kAssumedFrameInterval);
        m_queue.push_back(QueuedFrame{m_nextSerial++, reader.generation, reader.lap, std::move(frame),
                                      standsIn, nextDue, std::move(picture->frame), sampleAspect, rotation,
                                      box});
        news = true;
    }
    if (news)
        announceNews();
    if (current)
        reportPosition(reader, picture.has_value());
}

bool VideoDecodeThread::shedWork(Reader& reader, const VideoClock& clock, double pictureTime) {
    if (clock.rate <= 0 || !reader.decoder)
        return true;
    const HostClock::Ticks now = HostClock::now();
    const double clockTime = clock.timeAt(now);
    // Pictures follow each other at item times, which the clock runs through at its rate.
    const double interval = reader.decoder->frameInterval().value_or(kAssumedFrameInterval) / clock.rate;
    const VideoShedding::Step step =
        m_shedding.observe((clockTime - pictureTime) / clock.rate, interval, HostClock::seconds(now));
    reader.decoder->setShedding(step.level);
    if (!step.jumpAhead)
        return true;
    reader.jumpTarget = clockTime + *step.jumpAhead * clock.rate;
    reader.jumped = true;
    reader.decoder->skipToKeyframeAfter(*reader.jumpTarget);
    return false;
}

void VideoDecodeThread::reportPosition(Reader& reader, bool pictureDecoded) {
    if (reader.reported || !(pictureDecoded || reader.finished))
        return;
    reader.reported = true;
    m_positioned = std::max(m_positioned, reader.generation);
    announceNews();
}

void VideoDecodeThread::convertAgain(std::unique_lock<std::mutex>& lock) {
    const QSize box = m_active.frameSize;
    const auto stale = std::find_if(m_queue.begin(), m_queue.end(),
                                    [&](const QueuedFrame& queued) { return queued.box != box; });
    if (stale == m_queue.end())
        return;
    const quint64 serial = stale->serial;
    const double time = stale->frame.time;
    const double sampleAspect = stale->sampleAspect;
    const int rotation = stale->rotation;
    const AVFramePointer source = referenceTo(*stale->source);
    lock.unlock();

    VideoFrame frame;
    if (source)
        frame = m_converter.convert(*source, time, sampleAspect, rotation, box);

    lock.lock();
    const auto entry = std::find_if(m_queue.begin(), m_queue.end(),
                                    [&](const QueuedFrame& queued) { return queued.serial == serial; });
    if (entry == m_queue.end())
        return;
    // A frame that cannot be made again keeps its old size rather than being asked for forever.
    entry->box = box;
    if (!frame.isNull()) {
        entry->frame = std::move(frame);
        announceNews();
    }
}

void VideoDecodeThread::announceNews() {
    if (m_newsPending)
        return;
    m_newsPending = true;
    m_announce();
}
