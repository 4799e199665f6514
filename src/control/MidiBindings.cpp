/*
 * Turns MIDI messages into practice actions through a map from action to trigger. handle() first
 * decides whether a message is a press at all; a press then goes to a pending learn() if there is
 * one, and otherwise to the action whose trigger equals it. load() and save() carry the map and
 * the threshold to and from the settings.
 */
#include "control/MidiBindings.h"

#include <QSettings>
#include <QStringList>

#include <algorithm>

namespace {

const QString group = QStringLiteral("midi");
// Shares its group with the actions' settings names, so no action may be called "threshold" there.
const QString thresholdKey = QStringLiteral("threshold");

// One number per channel and controller: channel 1, controller 64 gives 192, and channel 2,
// controller 0 gives 256. They stay distinct because controller numbers end at 127.
int controllerKey(const MidiEvent& event) {
    return event.channel * 128 + event.number;
}

bool inRange(int value, int lowest, int highest) {
    return value >= lowest && value <= highest;
}

} // namespace

QString MidiTrigger::text() const {
    const QString what =
        kind == MidiEvent::Kind::noteOn ? QStringLiteral("Note") : QStringLiteral("Controller");
    return QStringLiteral("%1 %2, channel %3").arg(what).arg(number).arg(channel);
}

QString MidiTrigger::saved() const {
    const QString what = kind == MidiEvent::Kind::noteOn ? QStringLiteral("note") : QStringLiteral("cc");
    return QStringLiteral("%1:%2:%3").arg(what).arg(channel).arg(number);
}

std::optional<MidiTrigger> MidiTrigger::fromSaved(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return std::nullopt;
    MidiTrigger trigger;
    if (parts[0] == QLatin1String("note"))
        trigger.kind = MidiEvent::Kind::noteOn;
    else if (parts[0] == QLatin1String("cc"))
        trigger.kind = MidiEvent::Kind::controlChange;
    else
        return std::nullopt;
    // toInt() returns 0 for text it can't read, and 0 is a valid note number, so the range test
    // alone would take "note:1:x" for note 0.
    bool channelRead = false;
    bool numberRead = false;
    trigger.channel = parts[1].toInt(&channelRead);
    trigger.number = parts[2].toInt(&numberRead);
    if (!channelRead || !numberRead || !inRange(trigger.channel, 1, 16) || !inRange(trigger.number, 0, 127))
        return std::nullopt;
    return trigger;
}

std::optional<MidiTrigger> MidiBindings::trigger(PracticeAction action) const {
    const auto found = m_triggers.find(action);
    if (found == m_triggers.end())
        return std::nullopt;
    return found->second;
}

void MidiBindings::bind(PracticeAction action, const MidiTrigger& trigger) {
    // Frees the trigger from whichever action holds it; the assignment below then replaces what
    // this action had before.
    std::erase_if(m_triggers, [&](const auto& entry) { return entry.second == trigger; });
    m_triggers[action] = trigger;
    Q_EMIT changed();
}

void MidiBindings::unbind(PracticeAction action) {
    if (m_triggers.erase(action) > 0)
        Q_EMIT changed();
}

// Limited before comparing, so asking for 200 while the threshold is 127 emits nothing. At 0 every
// value would count as pressed, and no later rise could be noticed.
void MidiBindings::setThreshold(int value) {
    const int limited = std::clamp(value, 1, 127);
    if (limited == m_threshold)
        return;
    m_threshold = limited;
    Q_EMIT changed();
}

void MidiBindings::learn(PracticeAction action) {
    m_learning = action;
}

void MidiBindings::cancelLearning() {
    m_learning.reset();
}

std::optional<int> MidiBindings::previousValue(const MidiEvent& event) const {
    const auto found = m_controllerValues.constFind(controllerKey(event));
    if (found == m_controllerValues.constEnd())
        return std::nullopt;
    return *found;
}

void MidiBindings::handle(const MidiEvent& event) {
    // A note-on of velocity 0 is a note-off.
    bool pressed = event.value > 0;
    if (event.kind == MidiEvent::Kind::controlChange) {
        // Pressed when the value reaches the threshold from below (or is first heard there).
        const std::optional<int> before = previousValue(event);
        // Stored after the old value is read and before any return, so that releases are
        // remembered too; without them the next press would not look like a rise.
        m_controllerValues.insert(controllerKey(event), event.value);
        // With a threshold of 64, the values 0, 70, 100, 20, 90 press at 70 and at 90.
        pressed = event.value >= m_threshold && !(before && *before >= m_threshold);
    }
    if (!pressed)
        return;
    const MidiTrigger heard{event.kind, event.channel, event.number};
    if (m_learning) {
        const PracticeAction action = *m_learning;
        // Learning ends before bind() emits changed, so listeners already see learning() empty.
        // The message that was learned doesn't also trigger the action.
        m_learning.reset();
        bind(action, heard);
        Q_EMIT learned(action);
        return;
    }
    for (const auto& [action, trigger] : m_triggers)
        if (trigger == heard) {
            Q_EMIT triggered(action);
            // Leaves the loop at once: a slot that rebinds during triggered may have changed the
            // map being walked.
            return;
        }
}

// Replaces all bindings. An action without an entry reads as empty text, which fromSaved()
// refuses, and so stays unbound. A missing or out-of-range threshold becomes the default.
void MidiBindings::load(QSettings& settings) {
    settings.beginGroup(group);
    m_triggers.clear();
    for (const PracticeAction action : PracticeActions::all)
        if (const auto trigger =
                MidiTrigger::fromSaved(settings.value(PracticeActions::settingsName(action)).toString()))
            m_triggers[action] = *trigger;
    bool read = false;
    const int threshold = settings.value(thresholdKey).toInt(&read);
    m_threshold = read && inRange(threshold, 1, 127) ? threshold : defaultThreshold;
    settings.endGroup();
    Q_EMIT changed();
}

void MidiBindings::save(QSettings& settings) const {
    settings.beginGroup(group);
    // Empties the group first, or actions unbound since the last save would come back on the next
    // load.
    settings.remove(QString());
    for (const auto& [action, trigger] : m_triggers)
        settings.setValue(PracticeActions::settingsName(action), trigger.saved());
    // The default isn't written, as load() falls back to it.
    if (m_threshold != defaultThreshold)
        settings.setValue(thresholdKey, m_threshold);
    settings.endGroup();
}
