#include "platform/VideoPlayer.h"

#include "platform/VideoCodecs.h"

#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// Shorter loops would wrap faster than frames can be shown.
constexpr double kShortestLap = 0.01;
// A start this far ahead of the clock is reached by decoding on rather than by a seek; farther
// ahead, a seek goes to a keyframe closer to it.
constexpr double kLongestDecodeOn = 5;
// A timer interval in milliseconds stays well inside an int.
constexpr HostClock::Ticks kLongestWait = 3'600'000'000'000ULL;
// Paints that land later than this after their timer were held up by something else: the pictures
// are not picked further ahead than this.
constexpr double kLongestPaintLatency = 0.02;
// Each paint moves the latency estimate by this share of how late it landed, and by no more than
// kLatencyStep, so a paint held up once hardly moves it and the estimate settles without swinging.
constexpr double kLatencyGain = 0.25;
constexpr double kLatencyStep = 0.0005;

double validRate(double rate) {
    return std::isfinite(rate) && rate > 0 ? rate : 0;
}

} // namespace

VideoPlayer::VideoPlayer(QObject* parent) : QObject(parent) {
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] { refresh(true); });
}

VideoPlayer::~VideoPlayer() {
    // The decode thread posts to this object: stop it before anything else goes.
    m_decoder.reset();
}

void VideoPlayer::assertOwnThread() const {
    assert(QThread::currentThread() == thread());
}

void VideoPlayer::setItem(const VideoTrack& track) {
    assertOwnThread();
    const double start = std::min(0.0, track.start);
    placeItem(Item{track, start, track.end, false}, start);
}

void VideoPlayer::setLoop(const VideoTrack& track, double start, double end) {
    assertOwnThread();
    const double lapEnd = std::min(end, track.end);
    if (std::isfinite(start) && lapEnd - start >= kShortestLap) {
        placeItem(Item{track, start, lapEnd, true}, start);
        return;
    }
    placeItem(Item{track, std::min(0.0, track.start), track.end, false}, start);
}

void VideoPlayer::placeItem(Item item, double initialTime) {
    supersedeSeek();
    item.end = std::max(item.end, item.start);
    const bool samePicture = m_item && m_item->track.path == item.track.path;
    m_item = std::move(item);
    m_lastItemId += 1;
    m_itemId = m_lastItemId;
    m_itemReady = false;
    m_lap = 0;
    const double time = clamped(initialTime);
    m_clock = VideoClock{time, HostClock::now(), m_clock.rate};
    reposition(time);
    // The same picture stays on screen until the new item's first frame replaces it.
    if (!samePicture)
        forgetFrame();
    refresh();
}

void VideoPlayer::removeAllItems() {
    assertOwnThread();
    dropItem();
}

void VideoPlayer::dropItem() {
    supersedeSeek();
    m_item.reset();
    m_itemId = 0;
    m_itemReady = false;
    m_lap = 0;
    reposition(0);
    m_frameTimer.stop();
    forgetFrame();
}

double VideoPlayer::clamped(double time) const {
    if (!std::isfinite(time))
        return m_item->start;
    return std::clamp(time, m_item->start, m_item->end);
}

quint64 VideoPlayer::currentItemId() {
    assertOwnThread();
    catchUp(HostClock::now());
    return m_itemId;
}

bool VideoPlayer::isCurrentItemReady() {
    assertOwnThread();
    const HostClock::Ticks now = HostClock::now();
    catchUp(now);
    if (m_item && !m_itemReady)
        pickFrame(now);
    return m_itemReady;
}

void VideoPlayer::setActionAtItemEnd(ActionAtItemEnd action) {
    assertOwnThread();
    m_actionAtItemEnd = action;
}

VideoPlayer::ActionAtItemEnd VideoPlayer::actionAtItemEnd() const {
    assertOwnThread();
    return m_actionAtItemEnd;
}

double VideoPlayer::currentTime() {
    assertOwnThread();
    const HostClock::Ticks now = HostClock::now();
    catchUp(now);
    return m_item ? m_clock.timeAt(now) : 0;
}

double VideoPlayer::rate() {
    assertOwnThread();
    catchUp(HostClock::now());
    return m_clock.rate;
}

void VideoPlayer::setRate(double rate) {
    assertOwnThread();
    const HostClock::Ticks now = HostClock::now();
    catchUp(now);
    m_clock = VideoClock{m_clock.timeAt(now), now, validRate(rate)};
    publishPlan();
    refresh();
}

void VideoPlayer::setRate(double rate, std::optional<double> time, HostClock::Ticks atHostTime) {
    assertOwnThread();
    const HostClock::Ticks now = HostClock::now();
    catchUp(now);
    if (time && m_item) {
        supersedeSeek();
        const double target = clamped(*time);
        const double playing = validRate(rate);
        const double lead = atHostTime > now ? HostClock::seconds(atHostTime - now) * playing : 0;
        if (decodesOnTo(target - lead, now)) {
            // Decoding on, the pictures up to the start go up at their own times on the way there,
            // rather than the start's picture standing early.
            m_clock = VideoClock{target - lead, now, playing};
            publishPlan();
        } else {
            const bool onCourse = decodesOnTo(target, now);
            m_clock = VideoClock{target, atHostTime, playing};
            if (onCourse)
                publishPlan();
            else
                reposition(target);
        }
    } else {
        m_clock = VideoClock{m_clock.timeAt(std::min(now, atHostTime)), atHostTime, validRate(rate)};
        publishPlan();
    }
    refresh();
}

bool VideoPlayer::decodesOnTo(double time, HostClock::Ticks now) const {
    // Decoding on from the picture on screen passes every picture up to `time`, leaving out those
    // replaced before they are due; a seek would first go back to a keyframe, often the very one
    // these pictures come from.
    return m_itemReady && !m_shownFrame.isNull() && time >= std::max(m_shownFrame.time, m_position) &&
           time - m_clock.timeAt(now) <= kLongestDecodeOn;
}

void VideoPlayer::adjustClock(double rate, double time, HostClock::Ticks atHostTime) {
    assertOwnThread();
    catchUp(HostClock::now());
    if (!m_item)
        return;
    m_clock = VideoClock{clamped(time), atHostTime, validRate(rate)};
    publishPlan();
    refresh();
}

void VideoPlayer::pause() {
    setRate(0);
}

void VideoPlayer::seek(double time, SeekCompletion completion) {
    assertOwnThread();
    supersedeSeek();
    const HostClock::Ticks now = HostClock::now();
    catchUp(now);
    if (!m_item) {
        finishLater(std::move(completion));
        return;
    }
    const double target = clamped(time);
    // A start scheduled for a later instant stays scheduled.
    m_clock = VideoClock{target, std::max(now, m_clock.anchorHost), m_clock.rate};
    reposition(target);
    m_pendingSeek = PendingSeek{m_generation, std::move(completion)};
    refresh();
}

VideoFrame VideoPlayer::currentFrame() {
    assertOwnThread();
    const HostClock::Ticks now = HostClock::now();
    catchUp(now);
    const Pick pick = pickFrame(paintedAt(now));
    if (!pick.frame.isNull())
        m_shownFrame = pick.frame;
    if (!m_announcing)
        notePaint(now);
    return m_shownFrame;
}

void VideoPlayer::setFrameSize(QSize size) {
    assertOwnThread();
    if (size == m_frameSize)
        return;
    m_frameSize = size;
    publishPlan();
}

void VideoPlayer::catchUp(HostClock::Ticks now) {
    if (!m_item || m_clock.rate <= 0 || now <= m_clock.anchorHost || m_clock.timeAt(now) < m_item->end)
        return;
    const HostClock::Ticks endHost = std::min(now, m_clock.hostWhen(m_item->end).value_or(now));
    if (m_item->loops) {
        const HostClock::Ticks lapTicks =
            std::max<HostClock::Ticks>(1, HostClock::ticks((m_item->end - m_item->start) / m_clock.rate));
        const HostClock::Ticks lapsSkipped = (now - endHost) / lapTicks;
        m_clock.anchorTime = m_item->start;
        m_clock.anchorHost = endHost + lapsSkipped * lapTicks;
        m_lap += 1 + lapsSkipped;
        // One identity per lap, also for laps that went by unseen.
        m_lastItemId += 1 + lapsSkipped;
        m_itemId = m_lastItemId;
        m_itemReady = false;
    } else if (m_actionAtItemEnd == ActionAtItemEnd::Pause) {
        m_clock = VideoClock{m_item->end, endHost, 0};
    } else {
        dropItem();
        return;
    }
    publishPlan();
}

void VideoPlayer::reposition(double time) {
    m_generation += 1;
    m_position = time;
    publishPlan();
}

void VideoPlayer::publishPlan() {
    VideoDecodePlan plan;
    plan.generation = m_generation;
    if (m_item) {
        plan.path = m_item->track.path;
        if (m_item->loops)
            plan.laps = VideoLapRange{m_item->start, m_item->end};
    }
    plan.position = m_position;
    plan.lap = m_lap;
    plan.clock = m_clock;
    plan.frameSize = m_frameSize;
    if (!m_decoder && !plan.path.isEmpty()) {
        if (const VideoCodecs* codecs = videoCodecs())
            m_decoder = codecs->startDecoding([this] {
                QMetaObject::invokeMethod(this, &VideoPlayer::handleDecoderNews, Qt::QueuedConnection);
            });
    }
    if (m_decoder)
        m_decoder->setPlan(plan);
}

HostClock::Ticks VideoPlayer::paintedAt(HostClock::Ticks now) const {
    return now + HostClock::ticks(m_paintLatency);
}

VideoPlayer::Pick VideoPlayer::pickFrame(HostClock::Ticks shownAt) {
    if (!m_item || !m_decoder)
        return {};
    const double time = m_clock.timeAt(shownAt);
    if (m_item->loops && m_clock.rate > 0 && time >= m_item->end) {
        // The paint lands after the wrap: it shows the next lap, whose first pictures are ready.
        const double lapStart = m_item->start;
        const auto onThisClock = [&](double lapTime) { return m_item->end + (lapTime - lapStart); };
        const VideoFramePick next = m_decoder->pick(m_generation, m_lap + 1, lapStart + (time - m_item->end));
        if (!next.frame.isNull()) {
            return {next.frame, onThisClock(next.frame.time),
                    next.nextTime ? std::optional(onThisClock(*next.nextTime)) : std::nullopt};
        }
    }
    const VideoFramePick pick = m_decoder->pick(m_generation, m_lap, time);
    if (!pick.frame.isNull())
        m_itemReady = true;
    return {pick.frame, pick.frame.time, pick.nextTime};
}

void VideoPlayer::refresh(bool onTime) {
    const HostClock::Ticks now = HostClock::now();
    catchUp(now);
    const Pick pick = pickFrame(paintedAt(now));
    if (!pick.frame.isNull() && !pick.frame.sharesPixelsWith(m_shownFrame)) {
        m_shownFrame = pick.frame;
        // Only a picture that was ready before it was due tells how late its paint lands.
        m_paintDue.reset();
        if (onTime && m_clock.rate > 0 && pick.clockTime > m_clock.anchorTime)
            m_paintDue = m_clock.hostWhen(pick.clockTime);
        m_announcing = true;
        Q_EMIT frameChanged();
        m_announcing = false;
    }
    scheduleFrameTimer(now, pick.nextTime);
}

void VideoPlayer::notePaint(HostClock::Ticks now) {
    if (!m_paintDue)
        return;
    const double late =
        now >= *m_paintDue ? HostClock::seconds(now - *m_paintDue) : -HostClock::seconds(*m_paintDue - now);
    m_paintDue.reset();
    const double step = std::clamp(kLatencyGain * late, -kLatencyStep, kLatencyStep);
    m_paintLatency = std::clamp(m_paintLatency + step, 0.0, kLongestPaintLatency);
}

void VideoPlayer::scheduleFrameTimer(HostClock::Ticks now, std::optional<double> nextFrameTime) {
    if (!m_item || m_clock.rate <= 0) {
        m_frameTimer.stop();
        return;
    }
    // The next change on screen: the next queued frame, or the end of the item or lap, each
    // early by the paint latency. Without a queued frame the decode thread's news brings the
    // next one.
    const HostClock::Ticks latency = HostClock::ticks(m_paintLatency);
    const auto early = [latency](HostClock::Ticks due) { return due > latency ? due - latency : 0; };
    std::optional<HostClock::Ticks> fireAt;
    if (const auto endDue = m_clock.hostWhen(m_item->end)) {
        // Once the paint shows the next lap, the timer still moves the lap on at the end itself.
        if (m_clock.timeAt(paintedAt(now)) < m_item->end)
            fireAt = early(*endDue);
        else if (*endDue > now)
            fireAt = *endDue;
    }
    if (nextFrameTime) {
        if (const auto frameDue = m_clock.hostWhen(*nextFrameTime);
            frameDue && (!fireAt || early(*frameDue) < *fireAt))
            fireAt = early(*frameDue);
    }
    if (!fireAt) {
        m_frameTimer.stop();
        return;
    }
    const HostClock::Ticks wait = std::min(*fireAt > now ? *fireAt - now : 0, kLongestWait);
    // Rounded up, so the timer never fires before its instant; never 0, so nothing spins.
    const auto milliseconds = static_cast<int>(std::max<HostClock::Ticks>(1, (wait + 999'999) / 1'000'000));
    m_frameTimer.start(milliseconds);
}

void VideoPlayer::forgetFrame() {
    if (m_shownFrame.isNull())
        return;
    m_shownFrame = {};
    Q_EMIT frameChanged();
}

void VideoPlayer::handleDecoderNews() {
    const quint64 positioned = m_decoder->acknowledgeNews();
    refresh();
    if (!m_pendingSeek || positioned < m_pendingSeek->generation)
        return;
    SeekCompletion completion = std::move(m_pendingSeek->completion);
    m_pendingSeek.reset();
    // Earlier seeks report before this one.
    QPointer<VideoPlayer> alive(this);
    reportUnfinishedSeeks();
    if (alive && completion)
        completion(true);
}

void VideoPlayer::finishLater(SeekCompletion completion) {
    m_unfinishedSeeks.push_back(std::move(completion));
    QMetaObject::invokeMethod(this, &VideoPlayer::reportUnfinishedSeeks, Qt::QueuedConnection);
}

void VideoPlayer::supersedeSeek() {
    if (!m_pendingSeek)
        return;
    finishLater(std::move(m_pendingSeek->completion));
    m_pendingSeek.reset();
}

void VideoPlayer::reportUnfinishedSeeks() {
    for (SeekCompletion& completion : std::exchange(m_unfinishedSeeks, {})) {
        if (completion)
            completion(false);
    }
}
