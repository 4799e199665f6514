/*
 * Brings filter amounts into range and translates the focus and channel choices to and from text.
 * Each set of names is one table searched in both directions, by value for the name and by text
 * for the value, so the two directions cannot disagree.
 */
#include "platform/SoundSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

using Focus = SoundSettings::Focus;
using Channels = SoundSettings::Channels;

constexpr std::array<std::pair<Focus, const char*>, 5> focusNames{{
    {Focus::off, "off"},
    {Focus::bass, "bass"},
    {Focus::lowMids, "low-mids"},
    {Focus::mids, "mids"},
    {Focus::highs, "highs"},
}};

constexpr std::array<std::pair<Channels, const char*>, 4> channelsNames{{
    {Channels::stereo, "stereo"},
    {Channels::left, "left"},
    {Channels::right, "right"},
    {Channels::mono, "mono"},
}};

double amount(double value) {
    // Finiteness is tested first because clamp() would let NaN through, its comparisons being
    // false. Infinity thus gives 0, not 1.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

template <typename Value, std::size_t count>
QString nameOf(const std::array<std::pair<Value, const char*>, count>& names, Value value) {
    for (const auto& [candidate, name] : names) {
        if (candidate == value)
            return QLatin1String(name);
    }
    // A value outside the table, such as one cast from a stray integer, gets an empty name.
    return {};
}

template <typename Value, std::size_t count>
std::optional<Value> valueNamed(const std::array<std::pair<Value, const char*>, count>& names,
                                const QString& text) {
    for (const auto& [value, name] : names) {
        // The match is exact, case included: "bass" is found, "Bass" gives nothing.
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

} // namespace

SoundSettings SoundSettings::limited() const {
    // Works on a copy; focus and channels pass through unchecked.
    SoundSettings settings = *this;
    settings.focusAmount = amount(focusAmount);
    settings.lowerCentre = amount(lowerCentre);
    return settings;
}

QString SoundSettings::focusName(Focus focus) {
    return nameOf(focusNames, focus);
}

std::optional<SoundSettings::Focus> SoundSettings::focusNamed(const QString& name) {
    return valueNamed(focusNames, name);
}

QString SoundSettings::channelsName(Channels channels) {
    return nameOf(channelsNames, channels);
}

std::optional<SoundSettings::Channels> SoundSettings::channelsNamed(const QString& name) {
    return valueNamed(channelsNames, name);
}
