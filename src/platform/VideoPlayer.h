#pragma once

#include "platform/HostClock.h"
#include "platform/VideoClock.h"
#include "platform/VideoFrame.h"
#include "platform/VideoPlayback.h"
#include "platform/VideoTrack.h"

#include <QObject>
#include <QSize>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VideoDecoding;

// Plays the picture of a video track and hands out the frame to paint: one item, or a looper
// whose every lap is a new item; a clock that can start at an exact host-clock instant; exact
// seeks. Decoding runs on the player's own thread. Everything here is called on the thread that
// made the player (the main thread), and nothing runs there per frame while paused.
class VideoPlayer : public QObject, public VideoPlayback {
    Q_OBJECT
public:
    explicit VideoPlayer(QObject* parent = nullptr);
    ~VideoPlayer() override;

    // One item playing `track`, from item time 0 (or the first picture, when that is earlier),
    // at the player's rate.
    void setItem(const VideoTrack& track) override;
    // A looper over start…end of `track` (the end limited to the track's end). When an item
    // reaches the end, the next lap begins at the start as a new item whose first frame has
    // been decoded ahead, and the clock runs on without a gap. A range shorter than 10 ms is
    // played as one item from its start.
    void setLoop(const VideoTrack& track, double start, double end) override;
    void removeAllItems() override;

    // Changes with every item and every lap; 0 when there is none.
    quint64 currentItemId() override;
    // The current item's first frame is decoded: it is ready to play. A file whose picture
    // never decodes never gets ready.
    bool isCurrentItemReady() override;
    // What happens when a single item reaches its end: Pause holds its last frame and sets the
    // rate to 0; Advance moves on to the next item, of which there is none. Laps always advance.
    void setActionAtItemEnd(ActionAtItemEnd action) override;
    ActionAtItemEnd actionAtItemEnd() const;

    // Item seconds: anchor time + (host − anchor host) × rate, holding the anchor time before
    // the anchor host. 0 without an item.
    double currentTime() override;
    double rate() override;
    // Runs at `rate` from the current time now (0 pauses; negative and invalid rates count as 0).
    void setRate(double rate) override;
    // From host instant `atHostTime` on, the item shows `time` and runs at `rate`; before that
    // instant its time holds. A given time is an exact seek and supersedes a seek in flight; one
    // a little ahead of the picture on screen is reached by decoding on from it, with no seek, the
    // clock then running from now so as to reach `time` at `atHostTime`. Without a time the item
    // carries on from the time it has reached by then.
    void setRate(double rate, std::optional<double> time, HostClock::Ticks atHostTime) override;
    // Moves the clock without a seek: pictures at or after the one on screen carry on, and a time
    // before it keeps that picture until the clock reaches it. Times outside the item are taken to
    // its nearest end.
    void adjustClock(double rate, double time, HostClock::Ticks atHostTime) override;
    void pause() override;

    // Moves to exactly `time`: the frame on screen at that time, not the nearest keyframe.
    // Times outside the item are taken to its nearest end. `completion` runs later on the main
    // thread: finished is true once the frame is decoded (or the stream turned out to have none
    // there), false when a newer seek or another item came first.
    void seek(double time, SeekCompletion completion) override;

    // The frame to show now; null while there is none.
    VideoFrame currentFrame();
    // The view's size in pixels: frames are scaled to fit it, never beyond the picture's own
    // size. Queued frames are made again at the new size. Empty: the picture's own size.
    void setFrameSize(QSize size);

Q_SIGNALS:
    // The frame to show has changed.
    void frameChanged();

private:
    struct Item {
        VideoTrack track;
        double start = 0;
        double end = 0;
        bool loops = false;
    };
    struct PendingSeek {
        quint64 generation = 0;
        SeekCompletion completion;
    };

    void assertOwnThread() const;
    void placeItem(Item item, double initialTime);
    void dropItem();
    double clamped(double time) const;
    // Whether the pictures being decoded reach `time` sooner than a seek would.
    bool decodesOnTo(double time, HostClock::Ticks now) const;
    // Applies the end of the item or of laps that the clock has passed by `now`.
    void catchUp(HostClock::Ticks now);
    // The frames start afresh at `time`.
    void reposition(double time);
    void publishPlan();
    // A picture picked for the screen, with its time and the next one's on this lap's clock
    // (past the lap's end for the next lap's pictures).
    struct Pick {
        VideoFrame frame;
        double clockTime = 0;
        std::optional<double> nextTime;
    };

    // The host instant whose picture a paint asked for now puts on screen.
    HostClock::Ticks paintedAt(HostClock::Ticks now) const;
    // The picture on screen at host instant `shownAt`; in the last moments of a lap, the next
    // lap's first picture.
    Pick pickFrame(HostClock::Ticks shownAt);
    // `onTime`: called by the frame timer, so the paint that follows shows how late paints land.
    void refresh(bool onTime = false);
    void notePaint(HostClock::Ticks now);
    void scheduleFrameTimer(HostClock::Ticks now, std::optional<double> nextFrameTime);
    void forgetFrame();
    void handleDecoderNews();
    void finishLater(SeekCompletion completion);
    void supersedeSeek();
    void reportUnfinishedSeeks();

    std::optional<Item> m_item;
    quint64 m_itemId = 0;
    quint64 m_lastItemId = 0;
    bool m_itemReady = false;
    ActionAtItemEnd m_actionAtItemEnd = ActionAtItemEnd::Pause;
    VideoClock m_clock;
    // Which run of frames the decode thread makes: a new one starts at every exact position.
    quint64 m_generation = 0;
    double m_position = 0;
    quint64 m_lap = 0;
    QSize m_frameSize;
    VideoFrame m_shownFrame;
    std::optional<PendingSeek> m_pendingSeek;
    std::vector<SeekCompletion> m_unfinishedSeeks;
    QTimer m_frameTimer;
    // How long after its timer a picture's paint lands (timer, event loop and paint), smoothed:
    // the timer fires and pictures are picked this much ahead, so the one painted is the one due.
    double m_paintLatency = 0;
    // When the picture the frame timer last put up was due, until its paint reports.
    std::optional<HostClock::Ticks> m_paintDue;
    // frameChanged is being emitted: a frame asked for meanwhile is not a paint.
    bool m_announcing = false;
    // Started with the first picture to decode, so that the decoding module loads only then.
    std::unique_ptr<VideoDecoding> m_decoder;
};
