// Arbitrary bytes as a sound file the user opens: libsndfile reads what it recognises, and the
// song's analyses (key and tuning, tempo and waveform, beats and chords) run on whatever it gives.
// A file that cannot be read fails with a message; one that can gives finite results.

#include "FuzzFiles.h"

#include "analysis/BeatsAndChords.h"
#include "engine/SongAnalysis.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

bool finite(const QVector<float>& values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = FuzzFiles::write("sound", data, size);

    std::optional<AnalysedSong> song;
    std::optional<SongKeyEstimate> key;
    SongAnalysisReports reports;
    reports.keyEstimated = [&](const SongKeyEstimate& estimate) { key = estimate; };
    reports.analysisFailed = [](const Error& error) {
        FuzzFiles::require(!error.description().isEmpty(), "a failure says why");
    };
    reports.analysed = [&](const AnalysedSong& analysed) { song = analysed; };
    SongAnalysis::analyseSound(path, reports);
    FuzzFiles::require(key.has_value(), "the key is always reported");
    if (!song)
        return 0;
    FuzzFiles::require(std::isfinite(song->duration) && song->duration > 0, "a song has a length");
    FuzzFiles::require(std::isfinite(song->rawBPM) && std::isfinite(song->foldedBPM),
                       "the tempo is a number");
    FuzzFiles::require(finite(song->peaks) && finite(song->overview), "the waveform is drawable");

    BeatAnalysisHints hints;
    hints.tempoBPM = song->rawBPM;
    if (key->tuning && key->tuning->hasValidOffset())
        hints.tuningCents = *key->tuning->offsetCents;
    const Result<BeatsAndChords> found = analyseBeatsAndChords(path, hints);
    if (!found)
        return 0;
    for (const double beat : found->grid.beats)
        FuzzFiles::require(std::isfinite(beat) && beat >= 0, "beats lie in the song");
    for (const ChordSegment& chord : found->chords)
        FuzzFiles::require(chord.start <= chord.end, "a chord ends after it starts");
    return 0;
}
