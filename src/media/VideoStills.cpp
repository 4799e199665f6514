/*
 * Loads a file's video track, then seeks a player to each requested time and collects the frame
 * shown there. Each seek's callback stores its frame and starts the next seek, so one runs at a
 * time and the frames keep the order of the times. Success and failure both end in finish().
 */
#include "media/VideoStills.h"

#include "platform/VideoPlayer.h"
#include "platform/VideoTrack.h"

#include <QPointer>

VideoStills* VideoStills::take(const QString& path, std::vector<double> times, Handler done, QObject* parent) {
    auto* stills = new VideoStills(std::move(times), std::move(done), parent);
    VideoTrack::load(path, stills, [stills](std::optional<VideoTrack> track) {
        if (!track) {
            stills->finish(Error::lorvane(3, QStringLiteral("This file has no picture.")));
            return;
        }
        stills->m_player = new VideoPlayer(stills);
        // No view: frames at the picture's own displayed size.
        stills->m_player->setItem(*track);
        stills->nextPicture();
    });
    return stills;
}

VideoStills::VideoStills(std::vector<double> times, Handler done, QObject* parent)
    : QObject(parent), m_times(std::move(times)), m_done(std::move(done)) {}

void VideoStills::nextPicture() {
    // The number of frames so far is also the index of the next time; an empty list of times
    // succeeds at once with no frames.
    if (m_frames.size() == m_times.size()) {
        finish(std::move(m_frames));
        return;
    }
    const double time = m_times[m_frames.size()];
    const QPointer<VideoStills> self(this);
    m_player->seek(time, [self, time](bool) {
        if (!self)
            return;
        const VideoFrame frame = self->m_player->currentFrame();
        // One unreadable frame ends the whole run: the handler gets the error and not the frames
        // already taken.
        if (frame.isNull()) {
            self->finish(Error::lorvane(3, QStringLiteral("Couldn’t read the picture at %1 s.").arg(time)));
            return;
        }
        self->m_frames.push_back(frame);
        self->nextPicture();
    });
}

void VideoStills::finish(Result<std::vector<VideoFrame>> result) {
    if (!m_done)
        return;
    // Emptied before the call, so a second finish() from within the handler returns at once.
    const Handler done = std::exchange(m_done, nullptr);
    done(std::move(result));
    deleteLater();
}
