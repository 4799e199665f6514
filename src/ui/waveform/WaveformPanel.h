#pragma once

#include "ui/waveform/MovingLayerScene.h"
#include "ui/waveform/WaveformPeakLayer.h"

#include <QWidget>

class TempoModel;
class WaveformMouseView;
class WaveformViewport;

// The waveform panel: the song's peaks in a rounded well with the beat grid, the loop region, the
// playhead, the chords along the top and the two markers, over a scrub strip with a draggable
// handle, all under a transparent mouse layer. It draws from the model, the viewport and the time the editor shows; the mouse layer
// reports to the editor. A click or Tab gives it the keyboard (taking it from the target-BPM
// field, so the space bar plays again); then the Left and Right keys move the playhead by 5
// seconds.
class WaveformPanel : public QWidget {
    Q_OBJECT

public:
    WaveformPanel(TempoModel& model, WaveformViewport& viewport, QWidget* parent = nullptr);

    WaveformMouseView* mouseView() const { return m_mouseView; }

    // The time the moving layer and the scrub handle show; they are repainted when it changes.
    double shownTime() const { return m_shownTime; }
    void setShownTime(double time);

    TempoModel& model() const { return m_model; }

    // Seeks 5 seconds past (+1) or before (-1) the shown time.
    void stepPlayhead(int direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void updateBusyRow();
    // The chords overlapping from…to (seconds), named as the model shows them.
    QVector<MovingLayerScene::Chord> chordsInView(double from, double to) const;

    TempoModel& m_model;
    WaveformViewport& m_viewport;
    WaveformPeakLayer m_peakLayer;
    WaveformMouseView* m_mouseView;
    QWidget* m_busyRow;
    double m_shownTime = 0;
    bool m_showsFocus = false;
};
