#include "media/VideoSync.h"

#include "media/PictureZoom.h"
#include "platform/NumberText.h"
#include "platform/VideoPlayer.h"

#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

constexpr int tickMilliseconds = 16; // 1/60 s, the nearest whole millisecond below
constexpr double initialLead = 0.15;
constexpr double maximumLead = 0.6;
// The player decodes each lap's first pictures ahead and shows them at the seam: no hold is
// needed until a wrap measures one.
constexpr double defaultLapHold = 0;
constexpr double maximumLapHold = 0.15;
const QString lapHoldKey = QStringLiteral("videoLapHold");
// After a change of rate the picture follows the heard clock this long, and this close.
constexpr double followSeconds = 0.5;
constexpr double followLimit = 0.05;
// The heard clock's rate is read over this span of host time.
constexpr double rateProbeSeconds = 0.002;

// SCR_VIDEO_LOG, read once.
const std::optional<QString>& logPath() {
    static const std::optional<QString> path = [] {
        if (!qEnvironmentVariableIsSet("SCR_VIDEO_LOG"))
            return std::optional<QString>();
        return std::optional<QString>(qEnvironmentVariable("SCR_VIDEO_LOG"));
    }();
    return path;
}

bool contains(const VideoSync::Range& range, double time) { return range.first <= time && time <= range.second; }

} // namespace

VideoSync::VideoSync(HeardSound* model, QObject* parent)
    : VideoSync(model, std::make_unique<VideoPlayer>(), &HostClock::now, parent) {}

VideoSync::VideoSync(HeardSound* model, std::unique_ptr<VideoPlayback> player, std::function<HostClock::Ticks()> clock,
                     QObject* parent)
    : QObject(parent), m_model(model), m_player(std::move(player)), m_now(std::move(clock)) {
    m_videoPlayer = dynamic_cast<VideoPlayer*>(m_player.get());
    m_player->setActionAtItemEnd(VideoPlayback::ActionAtItemEnd::Pause);
    m_timer.setInterval(tickMilliseconds);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &VideoSync::tick);
}

VideoSync::~VideoSync() = default;

VideoPlayer* VideoSync::player() const { return m_videoPlayer; }

void VideoSync::setZoom(const std::optional<QRectF>& zoom) {
    if (m_zoom == zoom)
        return;
    m_zoom = zoom;
    Q_EMIT zoomChanged();
}

bool VideoSync::canZoomIn() const { return PictureZoom::canZoomIn(m_zoom); }

void VideoSync::zoomBy(double factor) { setZoom(PictureZoom::zoomBy(m_zoom, factor)); }

void VideoSync::setHasVideo(bool hasVideo) {
    if (m_hasVideo == hasVideo)
        return;
    m_hasVideo = hasVideo;
    Q_EMIT hasVideoChanged();
}

void VideoSync::setAspect(double aspect) {
    if (m_aspect == aspect)
        return;
    m_aspect = aspect;
    Q_EMIT aspectChanged();
}

double VideoSync::lapHold() {
    bool ok = false;
    const double hold = QSettings().value(lapHoldKey).toDouble(&ok);
    return ok && std::isfinite(hold) ? hold : defaultLapHold;
}

void VideoSync::stopTimer() { m_timer.stop(); }

void VideoSync::clearItems() {
    m_player->pause();
    m_player->removeAllItems();
    m_loopRange.reset();
    m_audioLoop.reset();
    m_pendingSeek.reset();
    m_seeking = false;
}

void VideoSync::load(const QString& path, double showTime) {
    stopTimer();
    clearItems();
    m_composition.reset();
    setHasVideo(false);
    setZoom(std::nullopt);
    const QUuid id = QUuid::createUuid();
    m_loadID = id;
    if (path.isEmpty())
        return;
    VideoTrack::load(path, this, [this, id, showTime](std::optional<VideoTrack> track) {
        // A failed build leaves the song without a picture; a superseded load is dropped.
        if (m_loadID != id || !track)
            return;
        m_composition = *track;
        setAspect(track->aspect);
        m_videoEnd = track->end;
        setHasVideo(true);
        setItems(std::nullopt, 1);
        show(m_model ? m_model->playhead() : showTime);
    });
}

void VideoSync::setItems(const std::optional<Range>& loop, double rate) {
    clearItems();
    if (!m_composition)
        return;
    if (!loop) {
        m_player->setActionAtItemEnd(VideoPlayback::ActionAtItemEnd::Pause);
        m_player->setItem(*m_composition);
    } else {
        const auto [low, high] = *loop;
        m_player->setActionAtItemEnd(low < m_videoEnd ? VideoPlayback::ActionAtItemEnd::Advance
                                                      : VideoPlayback::ActionAtItemEnd::Pause);
        if (m_videoEnd > low) {
            m_lapCut = std::min((high - low) * 0.25, lapHold() * rate);
            const double end = std::min(m_videoEnd, high - m_lapCut);
            m_player->setLoop(*m_composition, std::max(low, 0.0), std::max(end, 0.0));
            m_loopRange = Range{low, end};
            m_audioLoop = loop;
        } else {
            // The loop begins after the picture ends: it plays to its end and stops there.
            m_player->setItem(*m_composition);
        }
    }
    m_lastItem = m_player->currentItemId();
    m_wrapping = false;
    m_holdingEndSince.reset();
}

void VideoSync::show(double time) {
    if (!m_hasVideo)
        return;
    if (m_loopRange && !contains(*m_loopRange, time))
        setItems(std::nullopt, 1);
    m_pendingSeek = time;
    if (!m_seeking)
        nextSeek();
}

void VideoSync::nextSeek() {
    if (!m_pendingSeek || m_player->currentItemId() == 0) {
        m_seeking = false;
        return;
    }
    const double time = *std::exchange(m_pendingSeek, std::nullopt);
    m_seeking = true;
    const QPointer<VideoSync> self(this);
    m_player->seek(std::max(time, 0.0), [self](bool) {
        if (self)
            self->nextSeek();
    });
}

void VideoSync::start(double time, const std::optional<Range>& loop) {
    if (!m_hasVideo)
        return;
    stopTimer();
    const double rate = m_model ? m_model->playbackRate().value_or(1) : 1;
    setItems(loop, rate);
    show(time);
    m_started = false;
    m_lead = initialLead;
    m_resyncsInARow = 0;
    m_followedRate = rate;
    m_followUntil = 0;
    m_timer.start();
}

void VideoSync::pause(double time) {
    stopTimer();
    m_player->pause();
    show(time);
    writeLog();
}

void VideoSync::tick() {
    if (!m_model || !m_model->playing())
        return;
    const auto playbackRate = m_model->playbackRate();
    if (!playbackRate || m_player->currentItemId() == 0)
        return;
    if (!m_player->isCurrentItemReady() || m_seeking) {
        followSoundWhileSeeking(*playbackRate);
        return;
    }
    const double rate = *playbackRate;
    const HostClock::Ticks now = m_now();
    const auto startHost = m_model->heardStartHost();
    const auto heard = m_model->heardPlayhead(now);
    if (!startHost || !heard)
        return;
    const double nowSec = HostClock::seconds(now);

    if (!m_started) {
        m_started = true;
        if (now + HostClock::ticks(0.01) < *startHost) {
            // The sound becomes audible more than 10 ms from now: start the picture exactly then.
            m_player->setRate(rate, std::nullopt, *startHost);
            m_settleUntil = HostClock::seconds(*startHost) + 0.25;
            log(numberText("S %.6f start-at %.6f", nowSec, HostClock::seconds(*startHost)));
        } else {
            resync(rate);
        }
        return;
    }

    const double video = m_player->currentTime();
    double diff = video - *heard;
    // Almost a whole lap ahead counts as slightly behind.
    if (m_audioLoop && m_audioLoop->first < m_audioLoop->second)
        diff = std::remainder(diff, m_audioLoop->second - m_audioLoop->first);
    log(numberText("V %.6f %.6f %.6f %+.6f %.4f %.4f", nowSec, *heard, video, diff, rate, m_player->rate()));

    if (rate != m_followedRate) {
        m_followedRate = rate;
        m_followUntil = nowSec + followSeconds;
    }
    if (m_loopRange && !handleLoop(video, diff, nowSec, rate))
        return;
    if (nowSec < m_settleUntil)
        return;
    if (nowSec < m_followUntil && std::abs(diff) < followLimit)
        follow(now, *heard, video - diff, rate);
    else
        correct(diff, rate);
}

void VideoSync::followSoundWhileSeeking(double rate) {
    if (m_started || m_player->rate() != 0)
        return;
    // The sound is heard while the first picture is still being decoded (a slow seek): the
    // picture's clock runs with it, so that a picture which comes too late for its time never
    // goes up.
    const HostClock::Ticks now = m_now();
    const auto startHost = m_model->heardStartHost();
    const auto heard = m_model->heardPlayhead(now);
    if (startHost && *startHost <= now && heard)
        m_player->adjustClock(rate, *heard, now);
}

double VideoSync::heardRate(HostClock::Ticks now, double heard, double rate) const {
    // A new rate reaches the ear only after the sound on its way there: until then the heard
    // clock runs at the old one. Its own slope says which.
    if (const auto later = m_model->heardPlayhead(now + HostClock::ticks(rateProbeSeconds))) {
        const double slope = (*later - heard) / rateProbeSeconds;
        if (slope > 0 && slope < 8)
            return slope;
    }
    return rate;
}

void VideoSync::follow(HostClock::Ticks now, double heard, double heardOnPicture, double rate) {
    m_player->adjustClock(heardRate(now, heard, rate), heardOnPicture, now);
    m_resyncsInARow = 0;
}

bool VideoSync::handleLoop(double video, double diff, double nowSec, double rate) {
    // Plain names, not a structured binding: clang before 16 cannot capture one in the lambdas below.
    const double low = m_loopRange->first;
    const double high = m_loopRange->second;
    const quint64 item = m_player->currentItemId();
    if (item != m_lastItem) {
        // The looper handed over to the next lap.
        m_lastItem = item;
        m_wrapping = true;
        m_wrapStarted = nowSec;
    }

    const auto hold = [&] {
        if (std::abs(m_player->rate() - rate) > 0.0005 && m_player->rate() != 0)
            m_player->setRate(rate);
        return false;
    };
    const auto wrapCheck = [&] {
        if (low + 0.0005 < video && video < low + 0.1) {
            // The new lap has begun: learn how long to hold at the end of the next one.
            m_wrapping = false;
            const double measured = (m_lapCut - diff) / rate;
            const double newHold = std::clamp(0.7 * lapHold() + 0.3 * measured, 0.0, maximumLapHold);
            QSettings().setValue(lapHoldKey, newHold);
            log(numberText("W %.6f diff %+.6f hold %.4f", nowSec, diff, newHold));
            return true;
        }
        if (video >= low + 0.1)
            m_wrapping = false;
        return hold();
    };

    if (video >= high - 0.002) {
        // The picture sits at the end of the video loop.
        if (!m_wrapping && !m_holdingEndSince)
            m_holdingEndSince = nowSec;
        if (m_wrapping) {
            if (nowSec - m_wrapStarted > 0.3)
                m_wrapping = false;
            else
                return wrapCheck();
        }
        if (nowSec - m_holdingEndSince.value_or(nowSec) <= 0.3)
            return hold();
        return true;
    }
    m_holdingEndSince.reset();
    if (m_wrapping) {
        if (nowSec - m_wrapStarted > 0.3) {
            m_wrapping = false;
            return true;
        }
        return wrapCheck();
    }
    return true;
}

void VideoSync::correct(double diff, double rate) {
    if (std::abs(diff) > 0.2 || m_player->rate() == 0) {
        resync(rate);
        return;
    }
    if (std::abs(diff) < 0.05)
        m_resyncsInARow = 0;
    // A picture ahead of the sound is slowed, one behind sped up, by at most 20 %.
    const double factor = std::abs(diff) < 0.001 ? 1 : 1 + std::clamp(-4 * diff, -0.2, 0.2);
    const double target = factor * rate;
    if (std::abs(m_player->rate() - target) > 0.0005)
        m_player->setRate(target);
}

void VideoSync::resync(double rate) {
    if (!m_model)
        return;
    ++m_resyncsInARow;
    if (m_resyncsInARow > 2 && m_audioLoop) {
        log(numberText("B %.6f rebuild", nowSeconds()));
        m_resyncsInARow = 0;
        setItems(m_audioLoop, rate);
        m_started = false;
        m_lead = initialLead;
        return;
    }
    const HostClock::Ticks now = m_now();
    const auto heard = m_model->heardPlayhead(now);
    if (!heard)
        return;
    // The heard clock knows only the sound the device has taken, a few milliseconds of it: where
    // the sound will be at the target instant is reckoned on from now at the heard rate.
    const HostClock::Ticks targetHost = now + HostClock::ticks(m_lead);
    double target = *heard + m_lead * heardRate(now, *heard, rate);
    if (m_audioLoop && m_audioLoop->first < m_audioLoop->second && target >= m_audioLoop->second)
        target = m_audioLoop->first +
                 std::fmod(target - m_audioLoop->first, m_audioLoop->second - m_audioLoop->first);
    // At that instant the picture shows where the sound will be, and runs at its rate.
    m_player->setRate(rate, std::max(target, 0.0), targetHost);
    m_settleUntil = HostClock::seconds(targetHost) + 0.3;
    log(numberText("R %.6f target %.6f lead %.3f", nowSeconds(), target, m_lead));
    m_lead = std::min(m_lead * 1.4, maximumLead);
}

void VideoSync::log(const QString& line) {
    if (logPath())
        m_logLines.append(line);
}

void VideoSync::writeLog() {
    if (!logPath() || m_logLines.isEmpty())
        return;
    const QByteArray text = (m_logLines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    m_logLines.clear();
    QFile file(*logPath());
    if (file.exists() && file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(text);
        return;
    }
    QSaveFile created(*logPath());
    if (created.open(QIODevice::WriteOnly)) {
        created.write(text);
        created.commit();
    }
}
