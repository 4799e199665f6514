/*
 * Measures how far the picture runs from the sound while a real event loop turns. open() has to
 * succeed first, as it installs the null output and waits for the video. play() then collects two
 * series until its time is up or playback stops: one entry per picture change and one per 16 ms
 * timer tick. Each entry reads the host clock once and asks what is heard at that same instant.
 */
#include "support/SyncRun.h"

#include "platform/NullAudioOutput.h"
#include "platform/VideoPlayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <cmath>

namespace SyncRun {

bool open(TempoModel& model, const QString& video) {
    model.setAudioOutputFactory([] { return std::make_unique<NullAudioOutput>(); });
    model.load(video);
    const QDeadlineTimer deadline(120'000);
    // Analysis and picture arrive through events, so the wait keeps handling them, for two minutes
    // at most.
    while ((model.busy() || !model.video().hasVideo()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !model.busy() && model.video().hasVideo() && model.duration() > 0;
}

Run play(TempoModel& model, double seconds, const std::function<void()>& halfway) {
    Run run;
    model.playFromLoop();
    VideoPlayer* player = model.video().player();
    if (!model.playing() || !player)
        return run;
    const double loopLength = model.loopEnabled() ? model.loopEnd() - model.loopStart() : 0;
    // Around a wrap one clock may have jumped and the other not: in a 4 s loop, 0.1 less 3.9 is
    // -3.8, which remainder() turns into 0.2.
    const auto wrapped = [loopLength](double difference) {
        return loopLength > 0 ? std::remainder(difference, loopLength) : difference;
    };

    QEventLoop loop;
    const QMetaObject::Connection pictures = QObject::connect(player, &VideoPlayer::frameChanged, [&] {
        const HostClock::Ticks now = HostClock::now();
        const auto heard = model.heardPlayhead(now);
        const VideoFrame frame = player->currentFrame();
        if (heard && !frame.isNull())
            run.pictures.push_back(
                {HostClock::seconds(now), *heard, frame.time, wrapped(frame.time - *heard)});
    });
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const HostClock::Ticks now = HostClock::now();
        const auto heard = model.heardPlayhead(now);
        if (heard && player->currentItemId() != 0) {
            const double video = player->currentTime();
            run.samples.push_back({HostClock::seconds(now), *heard, video, wrapped(video - *heard)});
        }
        if (!model.playing())
            loop.quit();
    });
    sampler.start(16);
    if (halfway)
        QTimer::singleShot(static_cast<int>(seconds * 500), &loop, halfway);
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    // The handler refers to locals of this call, so it must not outlive it.
    QObject::disconnect(pictures);
    model.stop();
    return run;
}

} // namespace SyncRun
