/*
 * Gives chords their display names and their codes for files from one table, in which a row's
 * place is the numeric value of its quality.
 */
#include "analysis/ChordLabel.h"

#include <array>
#include <utility>

namespace {

struct QualityText {
    ChordQuality quality;
    const char* suffix;
    const char* code;
};

constexpr std::array<QualityText, 8> qualityTexts = {{
    {ChordQuality::NoChord, "", "N"},
    {ChordQuality::Major, "", "maj"},
    {ChordQuality::Minor, "m", "min"},
    {ChordQuality::Dominant7, "7", "7"},
    {ChordQuality::Minor7, "m7", "m7"},
    {ChordQuality::Major7, "maj7", "maj7"},
    {ChordQuality::Diminished, "dim", "dim"},
    {ChordQuality::Suspended4, "sus4", "sus4"},
}};

// Rows must stay in the enum's order: Minor7 has value 4 and reads the fifth row. A quality added
// to the enum alone would index past the end.
const QualityText& textsOf(ChordQuality quality) {
    return qualityTexts[static_cast<std::size_t>(quality)];
}

} // namespace

QString ChordLabel::name(const std::optional<SongKey>& songKey, int shift) const {
    if (!isChord())
        return QStringLiteral("N.C.");
    const SongKey spelling = songKey.value_or(SongKey{});
    // Reducing both parts first keeps a large shift from overflowing, but the sum can still lie
    // between −11 and 22: root 1 with shift −14 gives −1. The spelling has to accept such numbers.
    return spelling.spell(root % 12 + shift % 12) + QString::fromUtf8(textsOf(quality).suffix);
}

QString ChordLabel::practiceName(const std::optional<SongKey>& songKey, double semitones,
                                 double cents) const {
    return name(songKey, PracticeShift::of(semitones, cents).semitones);
}

QString ChordLabel::qualityCode(ChordQuality quality) {
    return QString::fromLatin1(textsOf(quality).code);
}

std::optional<ChordQuality> ChordLabel::qualityFromCode(const QString& code) {
    for (const QualityText& text : qualityTexts) {
        if (code == QLatin1String(text.code))
            return text.quality;
    }
    return std::nullopt;
}
