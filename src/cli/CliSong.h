#pragma once

#include "engine/TempoModel.h"

#include <QString>

// Opens a song in a practice model exactly as the window does, and waits for its analysis.
namespace CliSong {

// Loads `path` and runs the event loop until loading has ended. Returns false, with the status
// text printed on stderr, when the song could not be opened or analysed, and without a word when
// a signal interrupted it (InterruptSignals).
bool load(TempoModel& model, const QString& path);

} // namespace CliSong
