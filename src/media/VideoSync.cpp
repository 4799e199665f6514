#include "media/VideoSync.h"

VideoSync::VideoSync(TempoModel* model, QObject* parent) : QObject(parent), m_model(model) {}

void VideoSync::setZoom(const std::optional<QRectF>& zoom) {
    if (m_zoom == zoom)
        return;
    m_zoom = zoom;
    Q_EMIT zoomChanged();
}
