#pragma once

#include "analysis/SongKey.h"

#include <QString>

#include <optional>

// The two key lines of the practice controls: the song's own key and the key heard at the
// current transposition, or a status text while there is no key to show.
struct PracticeKeyReadout {
    QString original;
    QString practice;

    PracticeKeyReadout(const std::optional<SongKeyEstimate>& estimate, bool hasAudio, double semitones,
                       double cents);
};
