#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class Slider;
class TempoModel;
class WaveformViewport;

// The editor's toolbar: the loop switch, "Clear Loop" and the selected passage on the left; zoom
// out, the zoom slider, zoom in, the zoom factor and "Fit" on the right. Loop controls act on the
// model; zoom requests go to the editor, which owns the zoom arithmetic.
class WaveformToolbar : public QWidget {
    Q_OBJECT

public:
    WaveformToolbar(TempoModel& model, WaveformViewport& viewport, QWidget* parent = nullptr);

    // The slider moves in hundredths of a doubling: 0 is zoom 1, 1000 exactly zoom 1024.
    static int sliderPosition(double zoom);
    static double zoomAtSliderPosition(int position);

Q_SIGNALS:
    // A zoom the user asked for; `step` for the buttons, not for the slider.
    void zoomRequested(double zoom, bool step);

private:
    void refreshLoop();
    void refreshZoom();

    TempoModel& m_model;
    WaveformViewport& m_viewport;
    QPushButton* m_loopSwitch;
    QPushButton* m_clearLoop;
    QLabel* m_passage;
    QPushButton* m_zoomOut;
    Slider* m_zoomSlider;
    QPushButton* m_zoomIn;
    QLabel* m_zoomText;
    QPushButton* m_fit;
};
