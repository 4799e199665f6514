#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// The speed trainer of one song: while it is on and the loop plays, the speed starts at `start`
// percent of the original tempo and moves by `step` percent after every `every` passes, never
// past `upTo`.
struct SpeedTrainerSettings {
    bool on = false;
    double start = 70;
    double step = 5;
    int every = 2;
    double upTo = 100;

    bool operator==(const SpeedTrainerSettings&) const = default;

    // The ranges the controls offer; the speed itself is further kept within the tempo's range.
    static constexpr double lowestSpeed = 25;
    static constexpr double highestSpeed = 400;
    static constexpr double largestStep = 50;
    static constexpr int mostPasses = 99;

    // Every value brought into its range (a value that is not a number takes the default).
    SpeedTrainerSettings limited() const;

    // "speedTrainer": {"on", "start", "step", "every", "upTo"}.
    QJsonObject toJson() const;
    // Absent when the value is no object or a member is missing or of the wrong type: the song's
    // other settings are kept, the trainer starts from its defaults.
    static std::optional<SpeedTrainerSettings> fromJson(const QJsonValue& json);
};
