#pragma once

#include <QWidget>

class KeyControls;
class KeyReadoutGrid;
class QPushButton;
class SectionsList;
class TempoControls;
class TempoModel;

// The practice controls column: the key readout, the tempo controls, the key controls and the
// song's sections in one studio panel, with "Reset All" in its header.
class PracticeControls : public QWidget {
    Q_OBJECT

public:
    explicit PracticeControls(TempoModel& model, QWidget* parent = nullptr);

    KeyReadoutGrid* readout() const { return m_readout; }
    TempoControls* tempo() const { return m_tempo; }
    KeyControls* key() const { return m_key; }
    SectionsList* sections() const { return m_sections; }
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
};
