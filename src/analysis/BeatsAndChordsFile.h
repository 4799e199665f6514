#pragma once

#include "analysis/BeatsAndChords.h"

#include <QByteArray>

#include <optional>

// Beats and chords as a small JSON text, for keeping them beside a song's sound:
// {"version": 1, "bpm": 120.0, "beats": [seconds…], "accents": [one per beat…],
//  "chords": [[start, end, root, "quality code"]…]} (ChordLabel::qualityCode; root −1 with "N").
namespace BeatsAndChordsFile {

QByteArray encode(const BeatsAndChords& results);

// None unless the text is of BeatsAndChords::algorithmVersion and well formed: every number
// finite, one accent per beat, roots 0 … 11, known quality codes.
std::optional<BeatsAndChords> decode(const QByteArray& text);

} // namespace BeatsAndChordsFile
