#pragma once

#include "platform/HostClock.h"
#include "platform/VideoTrack.h"

#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class VideoPlayback;
class VideoPlayer;

// What steering the picture needs of the sound: whether it plays, at which rate, and which song
// time is heard at any host time (wrapping inside a loop).
class HeardSound {
public:
    virtual ~HeardSound() = default;
    virtual bool playing() const = 0;
    virtual std::optional<double> playbackRate() const = 0;
    virtual std::optional<HostClock::Ticks> heardStartHost() = 0;
    virtual std::optional<double> heardPlayhead(HostClock::Ticks host) = 0;
    virtual double playhead() const = 0;
};

// Keeps the picture of the opened video in step with the practice sound, which is the master: it
// starts the picture at the host instant the sound becomes audible, trims the player's rate 60
// times a second, resyncs when the picture has drifted too far, follows the heard clock for half a
// second after a change of rate, and wraps with the loop, cutting each lap short by a learned hold
// should the wrap come late. Everything runs on the main thread.
class VideoSync : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY hasVideoChanged)
    Q_PROPERTY(double aspect READ aspect NOTIFY aspectChanged)
    Q_PROPERTY(std::optional<QRectF> zoom READ zoom WRITE setZoom NOTIFY zoomChanged)

public:
    using Range = std::pair<double, double>;

    // The sound that owns the synchroniser; it is only referred to, never owned.
    explicit VideoSync(HeardSound* model, QObject* parent = nullptr);
    // For tests: a given player and host clock.
    VideoSync(HeardSound* model, std::unique_ptr<VideoPlayback> player, std::function<HostClock::Ticks()> clock,
              QObject* parent = nullptr);
    ~VideoSync() override;

    bool hasVideo() const { return m_hasVideo; }
    // Width ÷ height of the picture as displayed.
    double aspect() const { return m_aspect; }

    // Picture zoom in fractions of the whole picture: x and width from its left edge, y and
    // height from its bottom edge. Absent shows the whole picture. Cleared by every load.
    const std::optional<QRectF>& zoom() const { return m_zoom; }
    void setZoom(const std::optional<QRectF>& zoom);
    // Whether a step in would still show less of the picture.
    bool canZoomIn() const;
    // Divides the visible size by `factor` about the middle of what is shown now.
    void zoomBy(double factor);

    HeardSound* model() const { return m_model; }
    // The player the video panel shows; null with a test player.
    VideoPlayer* player() const;

    // Forgets the old picture and prepares the one of `path` (empty for audio-only songs),
    // showing the model's playhead (or `showTime` without a model) once it is ready.
    void load(const QString& path, double showTime);
    // Shows the frame at a song time (while the sound is stopped and after jumps). A burst of
    // calls ends in one seek to the latest time.
    void show(double time);
    // The sound started playing from a song time, looping over a range when given.
    void start(double time, const std::optional<Range>& loop);
    // The sound stopped at a song time.
    void pause(double time);

    // Adds a line to the video log when SCR_VIDEO_LOG names one.
    void log(const QString& line);
    // Appends the pending lines to the log file.
    void writeLog();

    // How long the picture holds at the end of each lap, learned from the wraps: 0…0.15 s, 0
    // until a wrap measures more.
    static double lapHold();

    // One tick of the steering (the 1/60-second timer runs it while the sound plays).
    void tick();

Q_SIGNALS:
    void hasVideoChanged();
    void aspectChanged();
    void zoomChanged();

private:
    friend struct VideoSyncAccess;

    void clearItems();
    void setItems(const std::optional<Range>& loop, double rate);
    void nextSeek();
    void stopTimer();
    void resync(double rate);
    // The steps of a tick after the reading; false ends the tick.
    bool handleLoop(double video, double diff, double nowSeconds, double rate);
    void correct(double diff, double rate);
    // Until the first picture is ready, the picture's clock runs with the sound once it is heard.
    void followSoundWhileSeeking(double rate);
    // The rate at which the sound heard at `now` (song time `heard`) moves on; `rate`, the rate
    // asked for, when the heard clock cannot tell.
    double heardRate(HostClock::Ticks now, double heard, double rate) const;
    // Sets the picture's clock onto the heard clock, without a seek: `heardOnPicture` is what is
    // heard now, on the picture's lap.
    void follow(HostClock::Ticks now, double heard, double heardOnPicture, double rate);
    double nowSeconds() const { return HostClock::seconds(m_now()); }
    void setHasVideo(bool hasVideo);
    void setAspect(double aspect);

    HeardSound* m_model;
    std::unique_ptr<VideoPlayback> m_player;
    VideoPlayer* m_videoPlayer = nullptr;
    std::function<HostClock::Ticks()> m_now;

    bool m_hasVideo = false;
    double m_aspect = 16.0 / 9.0;
    std::optional<QRectF> m_zoom;
    std::optional<VideoTrack> m_composition;
    double m_videoEnd = 0;
    std::optional<Range> m_loopRange;
    std::optional<Range> m_audioLoop;
    QTimer m_timer;
    bool m_started = false;
    double m_settleUntil = 0;
    double m_lead = 0.15;
    QUuid m_loadID = QUuid::createUuid();
    bool m_seeking = false;
    std::optional<double> m_pendingSeek;
    int m_resyncsInARow = 0;
    quint64 m_lastItem = 0;
    bool m_wrapping = false;
    double m_wrapStarted = 0;
    std::optional<double> m_holdingEndSince;
    double m_lapCut = 0;
    // The sound's rate at the last tick, and until when the picture follows the heard clock
    // after a change of it (host seconds).
    double m_followedRate = 1;
    double m_followUntil = 0;
    QStringList m_logLines;
};
