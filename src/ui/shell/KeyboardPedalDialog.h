#pragma once

#include "control/PracticeAction.h"

#include <QDialog>

#include <map>

class CustomShortcuts;
class MidiBindings;
class QKeySequenceEdit;
class QLabel;
class QPushButton;
class QSpinBox;

// "Keyboard & Pedal": for each practice action, one extra key (recorded by pressing it) and a MIDI
// note or controller ("Learn" binds the next one the pedal sends). Changes take effect at once and
// are saved in the settings; a refused key is put back and the reason shown.
class KeyboardPedalDialog : public QDialog {
    Q_OBJECT

public:
    KeyboardPedalDialog(CustomShortcuts& shortcuts, MidiBindings& bindings, QWidget* parent = nullptr);
    ~KeyboardPedalDialog() override;

    QKeySequenceEdit* keyEdit(PracticeAction action) const { return m_rows.at(action).key; }
    QPushButton* learnButton(PracticeAction action) const { return m_rows.at(action).learn; }
    QLabel* midiLabel(PracticeAction action) const { return m_rows.at(action).midi; }
    QSpinBox* threshold() const { return m_threshold; }
    // The last key refused and why; empty when the last key was taken.
    QLabel* message() const { return m_message; }

private:
    struct Row {
        QKeySequenceEdit* key = nullptr;
        QLabel* midi = nullptr;
        QPushButton* learn = nullptr;
    };
    void takeKey(PracticeAction action);
    void showBindings();
    void save();

    CustomShortcuts& m_shortcuts;
    MidiBindings& m_bindings;
    std::map<PracticeAction, Row> m_rows;
    QSpinBox* m_threshold;
    QLabel* m_message;
};
