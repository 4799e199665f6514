#pragma once

#include <QWidget>

class DisclosureGroup;
class QLabel;
class QPushButton;
class SpeedTrainerControls;
class SteppedSlider;
class Stepper;
class TargetBPMField;
class TempoModel;

// The practice tempo: the target-BPM field with its stepper and slider, the quick practice
// speeds, the original tempo line and the "Tempo options" group (halving and doubling the
// original reading or the target, or taking the beat grid's tempo as the original) and the "Speed Trainer"
// group.
class TempoControls : public QWidget {
    Q_OBJECT

public:
    explicit TempoControls(TempoModel& model, QWidget* parent = nullptr);

    TargetBPMField* targetField() const { return m_field; }
    DisclosureGroup* options() const { return m_options; }
    SpeedTrainerControls* trainer() const { return m_trainer; }

    // Halves (0.5) or doubles (2) the original tempo reading and plays at the original speed under it.
    void rescaleSource(double factor);
    // Makes `bpm` (kept within 40…240) the original tempo and plays at the original speed under it.
    void setSource(double bpm);
    QPushButton* useGridTempo() const { return m_useGridTempo; }

private:
    QWidget* makeOptions();
    void setTarget(double bpm);
    void refresh();

    TempoModel& m_model;
    TargetBPMField* m_field;
    Stepper* m_stepper;
    SteppedSlider* m_slider;
    QLabel* m_original;
    QWidget* m_originalRow = nullptr;
    QLabel* m_detected = nullptr;
    QWidget* m_gridRow = nullptr;
    QLabel* m_gridTempo = nullptr;
    QPushButton* m_useGridTempo = nullptr;
    DisclosureGroup* m_options = nullptr;
    SpeedTrainerControls* m_trainer = nullptr;
};
