/*
 * Probes a file on a background pool and posts the outcome through the application object's event
 * queue, so the callback never runs inside load itself.
 */
#include "platform/VideoTrack.h"

#include "platform/BackgroundWork.h"
#include "platform/VideoCodecs.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

void VideoTrack::load(const QString& path, QObject* context, LoadCallback callback) {
    QPointer<QObject> receiver(context);
    backgroundWork().start([path, receiver, callback = std::move(callback)]() mutable {
        const VideoCodecs* codecs = videoCodecs();
        // Without codecs the callback gets the same empty result as after a failed probe.
        auto track = codecs ? codecs->probe(path) : std::nullopt;
        // The receiver may be deleted meanwhile: look at it only on its own (the main) thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [receiver, callback = std::move(callback), track = std::move(track)]() mutable {
                // A null `context` counts as a deleted one: the file is probed, but the callback
                // never runs.
                if (receiver)
                    callback(std::move(track));
            },
            Qt::QueuedConnection);
    });
}
