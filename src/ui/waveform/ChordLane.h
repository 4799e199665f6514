#pragma once

#include <QWidget>

class TempoModel;
class WaveformViewport;

// The song's chords as named boxes in a strip above the waveform, placed with the same zoom and
// scroll. Names follow the practice key (or the recording, as the model chooses); the chord
// under the shown time is drawn stronger. The strip shows only while the song has chords.
class ChordLane : public QWidget {
    Q_OBJECT

public:
    static constexpr int stripHeight = 18;

    ChordLane(TempoModel& model, WaveformViewport& viewport, QWidget* parent = nullptr);

    // The time the editor shows; the lane repaints only when the chord under it changes.
    void setShownTime(double time);
    // The index of the chord segment drawn stronger, or -1.
    int currentSegment() const { return m_current; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    int segmentAt(double time) const;

    TempoModel& m_model;
    WaveformViewport& m_viewport;
    double m_shownTime = 0;
    int m_current = -1;
};
