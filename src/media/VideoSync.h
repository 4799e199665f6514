#pragma once

#include <QObject>
#include <QRectF>

#include <optional>

class TempoModel;

// Keeps the picture of the opened video in step with the practice sound.
class VideoSync : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY hasVideoChanged)
    Q_PROPERTY(double aspect READ aspect NOTIFY aspectChanged)
    Q_PROPERTY(std::optional<QRectF> zoom READ zoom WRITE setZoom NOTIFY zoomChanged)

public:
    // The model owns the synchroniser; the synchroniser only refers back to it.
    explicit VideoSync(TempoModel* model, QObject* parent = nullptr);

    bool hasVideo() const { return m_hasVideo; }
    // Width ÷ height of the picture as displayed.
    double aspect() const { return m_aspect; }

    // Picture zoom in fractions of the whole picture: x and width from its left edge, y and
    // height from its bottom edge. Absent shows the whole picture.
    const std::optional<QRectF>& zoom() const { return m_zoom; }
    void setZoom(const std::optional<QRectF>& zoom);

    TempoModel* model() const { return m_model; }

Q_SIGNALS:
    void hasVideoChanged();
    void aspectChanged();
    void zoomChanged();

private:
    TempoModel* m_model;
    bool m_hasVideo = false;
    double m_aspect = 16.0 / 9.0;
    std::optional<QRectF> m_zoom;
};
