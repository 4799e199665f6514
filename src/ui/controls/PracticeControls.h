#pragma once

#include <QWidget>

class ChordsList;
class KeyControls;
class KeyReadoutGrid;
class QPushButton;
class SectionsList;
class SoundControls;
class TempoControls;
class TempoModel;

// The practice controls column: the key readout, the tempo controls, the key controls, the
// song's sections, the chords of the loop and the sound filters in one studio panel, with "Reset All" in its
// header.
class PracticeControls : public QWidget {
    Q_OBJECT

public:
    explicit PracticeControls(TempoModel& model, QWidget* parent = nullptr);

    KeyReadoutGrid* readout() const { return m_readout; }
    TempoControls* tempo() const { return m_tempo; }
    KeyControls* key() const { return m_key; }
    SectionsList* sections() const { return m_sections; }
    ChordsList* chords() const { return m_chords; }
    SoundControls* sound() const { return m_sound; }
    QPushButton* resetAll() const { return m_resetAll; }

    // The "Tempo options" and "Fine tuning" groups are expanded.
    bool advancedTempo() const;
    void setAdvancedTempo(bool expanded);
    bool advancedPitch() const;
    void setAdvancedPitch(bool expanded);

private:
    TempoModel& m_model;
    QPushButton* m_resetAll;
    KeyReadoutGrid* m_readout;
    TempoControls* m_tempo;
    KeyControls* m_key;
    SectionsList* m_sections;
    ChordsList* m_chords;
    SoundControls* m_sound;
};
