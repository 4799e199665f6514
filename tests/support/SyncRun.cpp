#include "support/SyncRun.h"

#include "platform/NullAudioOutput.h"
#include "platform/VideoPlayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cmath>

namespace SyncRun {

bool open(TempoModel& model, const QString& video) {
    model.setAudioOutputFactory([] { return std::make_unique<NullAudioOutput>(); });
    model.load(video);
    const QDeadlineTimer deadline(120'000);
    while ((model.busy() || !model.video().hasVideo()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !model.busy() && model.video().hasVideo() && model.duration() > 0;
}

std::vector<Sample> play(TempoModel& model, double seconds) {
    std::vector<Sample> samples;
    model.playFromLoop();
    if (!model.playing())
        return samples;
    const bool looping = model.loopEnabled();
    const double loopLength = model.loopEnd() - model.loopStart();
    const HostClock::Ticks start = HostClock::now();
    while (HostClock::seconds(HostClock::now() - start) < seconds && model.playing()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const HostClock::Ticks now = HostClock::now();
        const auto heard = model.heardPlayhead(now);
        VideoPlayer* player = model.video().player();
        if (heard && player && player->currentItemId() != 0) {
            const double video = player->currentTime();
            double difference = video - *heard;
            if (looping && loopLength > 0)
                difference = std::remainder(difference, loopLength);
            samples.push_back({HostClock::seconds(now), *heard, video, difference});
        }
        QThread::usleep(16'000);
    }
    model.stop();
    return samples;
}

} // namespace SyncRun
