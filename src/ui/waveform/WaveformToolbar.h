#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class Slider;
class TempoModel;
class WaveformViewport;

// The editor's toolbar: the loop switch, "Clear Loop", the selected passage, "Add Section" and
// "Update Section" on the left; zoom out, the zoom slider, zoom in, the zoom factor and "Fit" on
// the right. Loop controls act on the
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
    // "Add Section" was clicked; the editor knows what is visible.
    void addSectionRequested();

private:
    void refreshLoop();
    void refreshSection();
    void refreshZoom();

    TempoModel& m_model;
    WaveformViewport& m_viewport;
    QPushButton* m_loopSwitch;
    QPushButton* m_clearLoop;
    QLabel* m_passage;
    QPushButton* m_addSection;
    QPushButton* m_updateSection;
    QPushButton* m_zoomOut;
    Slider* m_zoomSlider;
    QPushButton* m_zoomIn;
    QLabel* m_zoomText;
    QPushButton* m_fit;
};
