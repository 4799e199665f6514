#pragma once

#include <QString>

#include <optional>

// The sound filters that bring a part of the mix forward or take it back, as the user sets them for
// one song. All off (the default) leaves the sound exactly as it is.
struct SoundSettings {
    // The band that stays while the rest of the spectrum is taken down.
    enum class Focus { off, bass, lowMids, mids, highs };
    enum class Channels { stereo, left, right, mono };

    Focus focus = Focus::off;
    // How far the rest of the spectrum is taken down, 0…1.
    double focusAmount = 1;
    // How far what is panned to the middle is taken down, 0…1 (0 = off).
    double lowerCentre = 0;
    Channels channels = Channels::stereo;

    bool operator==(const SoundSettings&) const = default;
    // Nothing changes the sound.
    bool isOff() const {
        return (focus == Focus::off || focusAmount <= 0) && lowerCentre <= 0 && channels == Channels::stereo;
    }
    // Amounts limited to 0…1; a number that is not finite counts as 0.
    SoundSettings limited() const;

    // The names saved and taken on the command line: "off", "bass", "low-mids", "mids", "highs";
    // "stereo", "left", "right", "mono".
    static QString focusName(Focus focus);
    static std::optional<Focus> focusNamed(const QString& name);
    static QString channelsName(Channels channels);
    static std::optional<Channels> channelsNamed(const QString& name);
};
