/*
 * Checks speed trainer settings on their way to and from JSON. Both directions pass through
 * limited(), so a number out of range is pulled in rather than refused, while a missing member or
 * wrong type fails the whole read.
 */
#include "sessions/SpeedTrainerSettings.h"

#include <algorithm>
#include <cmath>

namespace {

double within(double value, double fallback, double lowest, double highest) {
    // std::clamp would let a NaN through, hence the finite test; an infinity also takes the
    // fallback, not the nearest limit.
    return std::isfinite(value) ? std::clamp(value, lowest, highest) : fallback;
}

} // namespace

SpeedTrainerSettings SpeedTrainerSettings::limited() const {
    const SpeedTrainerSettings defaults;
    SpeedTrainerSettings result = *this;
    result.start = within(start, defaults.start, lowestSpeed, highestSpeed);
    // The step may be negative, which lowers the speed: -80 becomes -50.
    result.step = within(step, defaults.step, -largestStep, largestStep);
    result.every = std::clamp(every, 1, mostPasses);
    result.upTo = within(upTo, defaults.upTo, lowestSpeed, highestSpeed);
    return result;
}

QJsonObject SpeedTrainerSettings::toJson() const {
    const SpeedTrainerSettings kept = limited();
    return {{QStringLiteral("on"), kept.on},
            {QStringLiteral("start"), kept.start},
            {QStringLiteral("step"), kept.step},
            {QStringLiteral("every"), kept.every},
            {QStringLiteral("upTo"), kept.upTo}};
}

std::optional<SpeedTrainerSettings> SpeedTrainerSettings::fromJson(const QJsonValue& json) {
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue on = object.value(QStringLiteral("on"));
    const QJsonValue start = object.value(QStringLiteral("start"));
    const QJsonValue step = object.value(QStringLiteral("step"));
    const QJsonValue every = object.value(QStringLiteral("every"));
    const QJsonValue upTo = object.value(QStringLiteral("upTo"));
    // Only `every` needs a finite test here, because it is converted to int below; limited() deals
    // with the other numbers.
    if (!on.isBool() || !start.isDouble() || !step.isDouble() || !every.isDouble() || !upTo.isDouble() ||
        !std::isfinite(every.toDouble()))
        return std::nullopt;
    SpeedTrainerSettings settings;
    settings.on = on.toBool();
    settings.start = start.toDouble();
    settings.step = step.toDouble();
    // Clamped while still a double, since converting a value beyond int's range is undefined: 2.5
    // becomes 3 and 1e12 becomes 99.
    settings.every = int(std::clamp(std::round(every.toDouble()), 1.0, double(mostPasses)));
    settings.upTo = upTo.toDouble();
    return settings.limited();
}
