#pragma once

#include "control/PracticeAction.h"
#include "platform/MidiEvent.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <map>
#include <optional>

class QSettings;

// What a pedal or controller sends for one action: a note, or a controller that counts as pressed
// once its value reaches the threshold.
struct MidiTrigger {
    MidiEvent::Kind kind = MidiEvent::Kind::noteOn;
    int channel = 1;
    int number = 0;
    bool operator==(const MidiTrigger&) const = default;

    // "Note 36, channel 10" or "Controller 64, channel 1".
    QString text() const;
    // "note:10:36" or "cc:1:64", as saved; nothing for any other text.
    QString saved() const;
    static std::optional<MidiTrigger> fromSaved(const QString& text);
};

// Which MIDI message starts which practice action, and learning a new one: after learn(action),
// the next note-on or control change at or above the threshold is bound to it. A controller
// triggers when its value rises to the threshold, not again while it stays there, so a sustain
// pedal (127 down, 0 up) acts once per press.
class MidiBindings : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultThreshold = 64;

    using QObject::QObject;

    std::optional<MidiTrigger> trigger(PracticeAction action) const;
    // Binds `trigger` to `action`, taking it away from any other action.
    void bind(PracticeAction action, const MidiTrigger& trigger);
    void unbind(PracticeAction action);

    // The controller value, 1…127, from which a control change counts as pressed.
    int threshold() const { return m_threshold; }
    void setThreshold(int value);

    // The next pressed message binds to `action`.
    void learn(PracticeAction action);
    void cancelLearning();
    std::optional<PracticeAction> learning() const { return m_learning; }

    // Handles one message: binds it while learning, else emits triggered for its action.
    void handle(const MidiEvent& event);

    // Bindings under the settings group "midi"; unreadable entries are left out.
    void load(QSettings& settings);
    void save(QSettings& settings) const;

Q_SIGNALS:
    void triggered(PracticeAction action);
    void learned(PracticeAction action);
    void changed();

private:
    // A control change's previous value, per channel and controller.
    std::optional<int> previousValue(const MidiEvent& event) const;

    std::map<PracticeAction, MidiTrigger> m_triggers;
    int m_threshold = defaultThreshold;
    std::optional<PracticeAction> m_learning;
    QHash<int, int> m_controllerValues;
};
