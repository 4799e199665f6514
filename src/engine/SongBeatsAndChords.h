#pragma once

#include "analysis/BeatsAndChords.h"

#include <QString>

#include <optional>
#include <stop_token>

// The beats and chords of a song, computed once and kept in the sound cache beside its extracted
// WAV (AudioExtractor::cachedSideFile with ".beats-chords.json"; a song read in place keeps its
// file under the same name, keyed like the WAV it would have). A file written by another version
// of the analysis is made anew.
namespace SongBeatsAndChords {

// Where the song's results are kept.
QString cacheFile(const QString& song);

// The results kept for `song` when there are any of the current version (their file's last use
// is then set to now, as a reused WAV's is); otherwise the analysis of `soundFile`, which is then
// kept. None when the sound cannot be analysed, or once `cancel` asks to stop. A cache that
// cannot be written only means analysing again next time. Blocking: call it on a worker thread.
std::optional<BeatsAndChords> find(const QString& song, const QString& soundFile,
                                   const BeatAnalysisHints& hints, const std::stop_token& cancel = {});

} // namespace SongBeatsAndChords
