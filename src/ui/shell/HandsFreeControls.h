#pragma once

#include "control/MidiBindings.h"
#include "control/MprisService.h"
#include "platform/MidiSequencerInput.h"
#include "ui/shell/CustomShortcuts.h"
#include "ui/shell/KeyboardPedalDialog.h"

#include <QObject>
#include <QPointer>

class ContentView;
class QMainWindow;

// Playing without the hands on the computer: the user's own keys, MIDI pedals through the ALSA
// sequencer port "Lorvane", and the desktop's media keys and player controls (MPRIS). Each starts
// its practice action in the window's content. None of them needs hardware or a session bus: what
// is missing stays off, saying so at most once. The pedals and the desktop are listened to from the
// window's first paint on.
class HandsFreeControls : public QObject {
    Q_OBJECT

public:
    HandsFreeControls(QMainWindow& window, ContentView& view);
    ~HandsFreeControls() override;

    CustomShortcuts& shortcuts() { return m_shortcuts; }
    MidiBindings& bindings() { return m_bindings; }
    MidiSequencerInput& midiInput() { return m_midi; }
    MprisService& mpris() { return m_mpris; }

    // "Keyboard & Pedal…": shows the dialog (one at a time).
    void showDialog();
    KeyboardPedalDialog* dialog() const { return m_dialog; }

private:
    QMainWindow& m_window;
    CustomShortcuts m_shortcuts;
    MidiBindings m_bindings;
    MidiSequencerInput m_midi;
    MprisService m_mpris;
    QPointer<KeyboardPedalDialog> m_dialog;
};
