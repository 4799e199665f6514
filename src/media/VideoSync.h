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

    // Forgets the old picture and prepares the one of `path` (empty for audio-only songs),
    // showing `showTime` when the model is gone by the time it is ready.
    void load(const QString& path, double showTime);
    // Shows the frame at a song time (while the sound is stopped and after jumps).
    void show(double time);
    // The sound started playing from a song time, looping over a range when given.
    void start(double time, const std::optional<std::pair<double, double>>& loop);
    // The sound stopped at a song time.
    void pause(double time);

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
