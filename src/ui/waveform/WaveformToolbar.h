#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class Slider;
class TempoModel;
class WaveformViewport;

// The editor's toolbar: the loop switch, "Clear Loop", the selected passage, "Add Section" and
// "Update Section" on the left; once the song has beats, the grid button (its menu holds the bar
// length, "Snap to Beats" and "Loop Bars"); zoom out, the zoom slider, zoom in, the zoom factor and "Fit" on
// the right. Loop controls act on the
// model; zoom requests go to the editor, which owns the zoom arithmetic.
class WaveformToolbar : public QWidget {
    Q_OBJECT

public:
    WaveformToolbar(TempoModel& model, WaveformViewport& viewport, QWidget* parent = nullptr);

    // The slider moves in hundredths of a doubling: 0 is zoom 1, 1000 exactly zoom 1024.
    static int sliderPosition(double zoom);
    static double zoomAtSliderPosition(int position);
    // The grid menu's name of a bar length: "4/4", "3/4", "6/8", "12/8".
    static QString barLengthName(int beatsPerBar);

    QPushButton* gridButton() const { return m_grid; }
    QAction* snapSwitch() const { return m_snap; }

Q_SIGNALS:
    // A zoom the user asked for; `step` for the buttons, not for the slider.
    void zoomRequested(double zoom, bool step);
    // "Add Section" was clicked; the editor knows what is visible.
    void addSectionRequested();
    // A "Loop Bars…" choice; the editor knows the bar under the playhead.
    void loopBarsRequested(int count);

private:
    void refreshLoop();
    void refreshSection();
    void refreshZoom();
    void refreshGrid();
    QMenu* makeGridMenu();

    TempoModel& m_model;
    WaveformViewport& m_viewport;
    QPushButton* m_loopSwitch;
    QPushButton* m_clearLoop;
    QLabel* m_passage;
    QPushButton* m_addSection;
    QPushButton* m_updateSection;
    QPushButton* m_grid;
    QAction* m_snap = nullptr;
    QPushButton* m_zoomOut;
    Slider* m_zoomSlider;
    QPushButton* m_zoomIn;
    QLabel* m_zoomText;
    QPushButton* m_fit;
};
