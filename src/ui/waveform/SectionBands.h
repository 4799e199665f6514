#pragma once

#include <QWidget>

class TempoModel;
class WaveformViewport;

// The song's sections as labelled bands in a strip above the waveform, placed with the same zoom
// and scroll; the chosen section is drawn stronger. A click on a band loops that section. The
// strip shows only while the song has sections.
class SectionBands : public QWidget {
    Q_OBJECT

public:
    static constexpr int stripHeight = 18;

    SectionBands(TempoModel& model, WaveformViewport& viewport, QWidget* parent = nullptr);

    // The section whose band lies under x, the last drawn winning where bands overlap; -1 for none.
    int sectionAt(double x) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Band `index` in widget coordinates, cut to the view; empty when out of view.
    QRectF bandRect(int index) const;
    void refresh();

    TempoModel& m_model;
    WaveformViewport& m_viewport;
};
