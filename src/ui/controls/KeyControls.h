#pragma once

#include <QWidget>

class ConcertPitchControls;
class DisclosureGroup;
class QLabel;
class SteppedSlider;
class Stepper;
class TempoModel;

// The key shift in semitones with its stepper and slider, the A4 reference block and the
// "Fine tuning" group (cents and "Reset Pitch").
class KeyControls : public QWidget {
    Q_OBJECT

public:
    explicit KeyControls(TempoModel& model, QWidget* parent = nullptr);

    ConcertPitchControls* concertPitch() const { return m_concertPitch; }
    DisclosureGroup* fineTuning() const { return m_fineTuning; }

private:
    QWidget* makeFineTuning();
    void refresh();

    TempoModel& m_model;
    QLabel* m_semitones;
    Stepper* m_stepper;
    SteppedSlider* m_slider;
    ConcertPitchControls* m_concertPitch;
    SteppedSlider* m_cents = nullptr;
    QLabel* m_centsText = nullptr;
    DisclosureGroup* m_fineTuning = nullptr;
};
