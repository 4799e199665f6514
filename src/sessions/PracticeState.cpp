/*
 * Turns the practice settings of a song into a JSON object and back, and shifts the times of older
 * records onto the song's timeline. Reading is strict about the main numbers, the loop and the
 * picture zoom, where one bad value fails the whole record, and lenient about sections, sound, bar
 * length and the two display flags, which fall back to what is usable. Writing refuses numbers
 * that are not finite and leaves out optional values that are unset or at their default, which
 * reading fills in again.
 */
#include "sessions/PracticeState.h"

#include <QJsonArray>

#include <cmath>

namespace {

Error formatError(const QString& what) {
    return Error::lorvane(0, QStringLiteral("The saved practice settings are damaged: %1.").arg(what));
}

// JSON has no form for NaN or infinity, so toJson must turn them away before they reach a file.
bool allFinite(std::initializer_list<double> values) {
    for (double value : values) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// Reads a number that must be present; integers count as numbers.
std::optional<double> requiredNumber(const QJsonObject& object, const QString& key) {
    // A missing key gives an undefined value, which is no double either: the one test covers
    // missing, null and wrongly typed.
    const QJsonValue value = object.value(key);
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// Missing or null reads as absent (nullopt inside); anything but a finite number fails (nullopt outside).
std::optional<std::optional<double>> optionalNumber(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<double>();
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return std::optional<double>(value.toDouble());
}

// Two layers as in optionalNumber: the outer is empty on an error, the inner when the key is
// missing or null. One bad element fails the whole list, as dropping it would move the later
// numbers to other places. An empty array reads as a list with no numbers, not as absent.
std::optional<std::optional<QVector<double>>> optionalNumberList(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QVector<double>>();
    if (!value.isArray())
        return std::nullopt;
    QVector<double> numbers;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isDouble() || !std::isfinite(element.toDouble()))
            return std::nullopt;
        numbers.append(element.toDouble());
    }
    return std::optional<QVector<double>>(numbers);
}

// The two choices are saved by name, not by enum value, so soundFromJson depends on focusNamed and
// channelsNamed knowing each name written here.
QJsonObject soundToJson(const SoundSettings& sound) {
    return {
        {QStringLiteral("focus"), SoundSettings::focusName(sound.focus)},
        {QStringLiteral("focusAmount"), sound.focusAmount},
        {QStringLiteral("lowerCentre"), sound.lowerCentre},
        {QStringLiteral("channels"), SoundSettings::channelsName(sound.channels)},
    };
}

// Missing or null reads as all off, and so does each missing member; a member of the wrong type
// or an unknown name gives nothing.
std::optional<SoundSettings> soundFromJson(const QJsonValue& json) {
    SoundSettings sound;
    if (json.isUndefined() || json.isNull())
        return sound;
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue focus = object.value(QStringLiteral("focus"));
    const QJsonValue channels = object.value(QStringLiteral("channels"));
    if (!focus.isUndefined()) {
        const auto named = SoundSettings::focusNamed(focus.toString());
        if (!named)
            return std::nullopt;
        sound.focus = *named;
    }
    if (!channels.isUndefined()) {
        const auto named = SoundSettings::channelsNamed(channels.toString());
        if (!named)
            return std::nullopt;
        sound.channels = *named;
    }
    const auto focusAmount = optionalNumber(object, QStringLiteral("focusAmount"));
    const auto lowerCentre = optionalNumber(object, QStringLiteral("lowerCentre"));
    if (!focusAmount || !lowerCentre)
        return std::nullopt;
    // The outer optionals were checked above, so the arrow reaches the inner one; when that is
    // empty, the default already in the member stays.
    sound.focusAmount = focusAmount->value_or(sound.focusAmount);
    sound.lowerCentre = lowerCentre->value_or(sound.lowerCentre);
    return sound.limited();
}

// A key that is absent, null, or of the wrong type reads as `fallback`.
bool optionalBool(const QJsonObject& object, const QString& key, bool fallback) {
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

} // namespace

// Takes a double so that a fraction from a file, such as 4.5, is refused before fromJson converts
// the value to an integer. The comparisons are exact, which is sound because these whole numbers
// have exact doubles.
bool PracticeState::isBarLength(double beats) {
    return beats == 3 || beats == 4 || beats == 6 || beats == 12;
}

// Neither toJson nor fromJson asks this: they require finite tempos, not positive ones, so a
// record with a targetBPM of 0 still reads without an error and gives false here.
bool PracticeState::isValid() const {
    return std::isfinite(sourceBPM) && sourceBPM > 0 && std::isfinite(targetBPM) && targetBPM > 0;
}

Result<QJsonObject> PracticeState::toJson() const {
    // An unset loop marker stands in as 0, which is finite, so only a marker that is set can fail
    // the test. The zoom numbers are tested further down, as they are written.
    if (!allFinite({sourceBPM, targetBPM, semitones, fineCents, position, loopStart.value_or(0),
                    loopEnd.value_or(0)}))
        return formatError(QStringLiteral("a number is not finite"));
    QJsonObject object{
        {QStringLiteral("sourceBPM"), sourceBPM}, {QStringLiteral("targetBPM"), targetBPM},
        {QStringLiteral("semitones"), semitones}, {QStringLiteral("fineCents"), fineCents},
        {QStringLiteral("loopEnabled"), loopEnabled},
    };
    // An unset marker gets no key at all, which optionalNumber reads back as unset; writing 0
    // instead would turn it into a marker at the start.
    if (loopStart)
        object.insert(QStringLiteral("loopStart"), *loopStart);
    if (loopEnd)
        object.insert(QStringLiteral("loopEnd"), *loopEnd);
    object.insert(QStringLiteral("position"), position);
    if (videoZoom) {
        QJsonArray numbers;
        for (double value : *videoZoom) {
            if (!std::isfinite(value))
                return formatError(QStringLiteral("a zoom number is not finite"));
            numbers.append(value);
        }
        object.insert(QStringLiteral("videoZoom"), numbers);
    }
    // Written only when set: a record read from an older file and saved again stays unmarked.
    if (timesFromSongStart)
        object.insert(QStringLiteral("timesFromSongStart"), true);
    // With no valid section the key is left out, and listFromJson reads a missing key as an empty
    // list.
    if (const QJsonArray sectionList = PracticeSection::listToJson(sections); !sectionList.isEmpty())
        object.insert(QStringLiteral("sections"), sectionList);
    if (speedTrainer)
        object.insert(QStringLiteral("speedTrainer"), speedTrainer->toJson());
    if (sound != SoundSettings{})
        object.insert(QStringLiteral("sound"), soundToJson(sound.limited()));
    // Values equal to the defaults are not written, and fromJson starts from the same defaults.
    // Changing a default in the struct therefore also changes what files without the key read as.
    // A bar length that isBarLength refuses is left out too, so it comes back as the default.
    const PracticeState defaults;
    if (beatsPerBar != defaults.beatsPerBar && isBarLength(beatsPerBar))
        object.insert(QStringLiteral("beatsPerBar"), beatsPerBar);
    if (snapToBeats != defaults.snapToBeats)
        object.insert(QStringLiteral("snapToBeats"), snapToBeats);
    if (originalChordNames != defaults.originalChordNames)
        object.insert(QStringLiteral("originalChordNames"), originalChordNames);
    return object;
}

// Gives a copy whose loop markers and position count from the song's start: with 1.5 s dropped, a
// loop start of 10 becomes 8.5. Nothing is limited to 0, so a time within the dropped part comes
// out negative. Sections stay as they are, being in song time already.
PracticeState PracticeState::onSongTimeline(double droppedStart) const {
    PracticeState moved = *this;
    if (timesFromSongStart)
        return moved;
    // The mark keeps the shift from being applied twice, as a marked record returns unchanged
    // above. It is set before the finite test, so a record with an unusable droppedStart keeps its
    // times and is not shifted later either.
    moved.timesFromSongStart = true;
    if (!std::isfinite(droppedStart))
        return moved;
    if (moved.loopStart)
        *moved.loopStart -= droppedStart;
    if (moved.loopEnd)
        *moved.loopEnd -= droppedStart;
    moved.position -= droppedStart;
    return moved;
}

Result<PracticeState> PracticeState::fromJson(const QJsonValue& json) {
    if (!json.isObject())
        return formatError(QStringLiteral("not an object"));
    const QJsonObject object = json.toObject();

    PracticeState state;
    struct Required {
        const char* key;
        double* field;
    };
    // Each key is paired with the member of the local state it fills. They are read in this order
    // and the first bad one ends the reading, so a record lacking both targetBPM and position
    // names targetBPM in its error.
    for (const Required& required :
         {Required{"sourceBPM", &state.sourceBPM}, Required{"targetBPM", &state.targetBPM},
          Required{"semitones", &state.semitones}, Required{"fineCents", &state.fineCents},
          Required{"position", &state.position}}) {
        const auto number = requiredNumber(object, QLatin1String(required.key));
        if (!number)
            return formatError(
                QStringLiteral("“%1” is missing or not a number").arg(QLatin1String(required.key)));
        *required.field = *number;
    }

    // No default here, since toJson writes this key every time.
    const QJsonValue loopEnabled = object.value(QStringLiteral("loopEnabled"));
    if (!loopEnabled.isBool())
        return formatError(QStringLiteral("“loopEnabled” is missing or not true or false"));
    state.loopEnabled = loopEnabled.toBool();

    const auto loopStart = optionalNumber(object, QStringLiteral("loopStart"));
    const auto loopEnd = optionalNumber(object, QStringLiteral("loopEnd"));
    const auto videoZoom = optionalNumberList(object, QStringLiteral("videoZoom"));
    if (!loopStart || !loopEnd || !videoZoom)
        return formatError(QStringLiteral("a loop marker or the picture zoom has the wrong type"));
    // Only the outer layer is taken off: a marker missing from the file stays unset rather than
    // becoming 0.
    state.loopStart = *loopStart;
    state.loopEnd = *loopEnd;
    state.videoZoom = *videoZoom;

    const QJsonValue timesFromSongStart = object.value(QStringLiteral("timesFromSongStart"));
    // Missing or null means an older record, whose times onSongTimeline still has to shift.
    // Another type is an error, because reading it as false could shift times that are already
    // right.
    if (!timesFromSongStart.isUndefined() && !timesFromSongStart.isNull() && !timesFromSongStart.isBool())
        return formatError(QStringLiteral("“timesFromSongStart” is not true or false"));
    state.timesFromSongStart = timesFromSongStart.toBool(false);
    state.sections = PracticeSection::listFromJson(object.value(QStringLiteral("sections")));
    state.speedTrainer = SpeedTrainerSettings::fromJson(object.value(QStringLiteral("speedTrainer")));
    // Damaged filters are not worth the song's other settings (or the whole recent list): all off.
    state.sound = soundFromJson(object.value(QStringLiteral("sound"))).value_or(SoundSettings{});
    const QJsonValue beatsPerBar = object.value(QStringLiteral("beatsPerBar"));
    // Tested as a double first, so toInt only sees 3, 4, 6 or 12; anything else leaves the default
    // in place.
    if (beatsPerBar.isDouble() && isBarLength(beatsPerBar.toDouble()))
        state.beatsPerBar = beatsPerBar.toInt();
    state.snapToBeats = optionalBool(object, QStringLiteral("snapToBeats"), state.snapToBeats);
    state.originalChordNames =
        optionalBool(object, QStringLiteral("originalChordNames"), state.originalChordNames);
    return state;
}
