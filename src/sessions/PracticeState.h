#pragma once

#include "platform/Error.h"
#include "platform/SoundSettings.h"
#include "sessions/PracticeSection.h"
#include "sessions/SpeedTrainerSettings.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QVector>

#include <optional>

// Everything the user has set up for one song, as saved in the recent list.
struct PracticeState {
    double sourceBPM = 120;
    double targetBPM = 120;
    double semitones = 0;
    double fineCents = 0;
    bool loopEnabled = false;
    std::optional<double> loopStart;
    std::optional<double> loopEnd;
    double position = 0;
    // Picture zoom as x, y, width, height, with y measured from the picture's bottom edge.
    std::optional<QVector<double>> videoZoom;
    // The loop markers and the position count from the song's start, the earliest start of any
    // of the file's streams. Records written before that rule ("timesFromSongStart" absent) count
    // from the file's own time 0; onSongTimeline() moves them.
    bool timesFromSongStart = false;
    // Named passages, sorted by start; saved under "sections" only when there are any.
    QVector<PracticeSection> sections;
    // Absent in records written before the speed trainer, and where it was damaged.
    std::optional<SpeedTrainerSettings> speedTrainer;
    // The sound filters; saved under "sound" only when one of them is on or changed.
    SoundSettings sound;
    // The beat grid's bar length (4, 3, 6, or 12 for 12/8), whether loop markers snap to beats,
    // and whether chords show their names in the recording rather than in the practice key. Each
    // is saved only when it differs from the default; a bad value reads as the default.
    int beatsPerBar = 4;
    bool snapToBeats = true;
    bool originalChordNames = false;

    // Numeric equality field by field: a NaN never equals anything and 0 equals -0.
    bool operator==(const PracticeState&) const = default;

    // The bar lengths the beat grid offers: 3, 4, 6, and 12 (12/8).
    static bool isBarLength(double beats);

    // Both tempi finite and above 0; only such a record is ever restored.
    bool isValid() const;

    // Fails when any number is not finite: JSON cannot carry it, and Qt would quietly write null.
    Result<QJsonObject> toJson() const;

    // This record with its times on the song's timeline: unchanged when they are already,
    // otherwise moved back by the start the song's timeline drops from the file's timestamps.
    PracticeState onSongTimeline(double droppedStart) const;

    // Yields the whole record or fails; a wrong type, a missing required key or a non-finite
    // number fails it as a whole. A damaged section or speed trainer is only dropped: both came
    // later, and one bad entry must not cost the song its other settings.
    static Result<PracticeState> fromJson(const QJsonValue& json);
};
