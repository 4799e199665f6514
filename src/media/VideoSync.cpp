#include "media/VideoSync.h"

VideoSync::VideoSync(TempoModel* model, QObject* parent) : QObject(parent), m_model(model) {}

void VideoSync::setZoom(const std::optional<QRectF>& zoom) {
    if (m_zoom == zoom)
        return;
    m_zoom = zoom;
    Q_EMIT zoomChanged();
}

void VideoSync::load(const QString& path, double showTime) {
    if (m_hasVideo) {
        m_hasVideo = false;
        Q_EMIT hasVideoChanged();
    }
    setZoom(std::nullopt);
}

void VideoSync::show(double time) {
    if (!m_hasVideo)
        return;
}

void VideoSync::start(double time, const std::optional<std::pair<double, double>>& loop) {
    if (!m_hasVideo)
        return;
}

void VideoSync::pause(double time) { show(time); }
