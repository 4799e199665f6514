/*
 * Turns keys, transpositions and tuning offsets into the names and frequencies a reader sees. A
 * practice name first splits the shift into semitones and cents, then spells the moved tonic; the
 * tuning functions share one validity test and give nothing, or false, when the offset fails it.
 */
#include "analysis/SongKey.h"

#include "platform/NumberText.h"

#include <array>
#include <cmath>

namespace {

// Major keys use flats except F♯; minor keys use C♯ and G♯.
constexpr std::array<const char*, 12> majorSpelling = {"C", "D♭", "D", "E♭", "E",  "F",
                                                       "F♯", "G", "A♭", "A", "B♭", "B"};
constexpr std::array<const char*, 12> minorSpelling = {"C", "C♯", "D", "E♭", "E",  "F",
                                                       "F♯", "G", "G♯", "A", "B♭", "B"};

bool isValidOffset(const std::optional<double>& offset) {
    return offset && std::isfinite(*offset) && std::abs(*offset) <= 50;
}

} // namespace

PracticeShift PracticeShift::of(double semitones, double cents) {
    const double total = std::round(semitones * 100 + cents);
    if (!std::isfinite(total))
        return {};
    // 2 semitones and 70 cents total 270, which rounds to 3 semitones with −30 cents left. The
    // remainder is taken from the shift before it is reduced to an octave.
    const double wholeShift = std::round(total / 100);
    // Only the shift modulo an octave names a key; reducing first keeps huge shifts in range.
    return {static_cast<int>(std::fmod(wholeShift, 12.0)), static_cast<int>(total - 100 * wholeShift)};
}

QString SongKey::spell(int pitchClass) const {
    int index = pitchClass % 12;
    if (index < 0)
        index += 12;
    return QString::fromUtf8((minor ? minorSpelling : majorSpelling)[index]);
}

QString SongKey::name(int shift) const {
    // Reducing both terms first keeps a very large shift from overflowing the sum.
    return spell(tonic % 12 + shift % 12) + (minor ? QStringLiteral(" minor") : QStringLiteral(" major"));
}

QString SongKey::practiceName(double semitones, double cents) const {
    const PracticeShift shift = PracticeShift::of(semitones, cents);
    QString text = name(shift.semitones);
    if (shift.cents != 0)
        text += numberText(" (%+d", shift.cents) + QStringLiteral("¢)");
    return text;
}

bool ReferenceTuning::hasValidOffset() const { return isValidOffset(offsetCents); }

std::optional<double> ReferenceTuning::correctionCents() const {
    if (!hasValidOffset())
        return std::nullopt;
    return -*offsetCents;
}

std::optional<double> ReferenceTuning::hertz(double fineCents) const {
    if (!hasValidOffset())
        return std::nullopt;
    return 440 * std::pow(2.0, (*offsetCents + fineCents) / 1200);
}

bool ReferenceTuning::isAt440(double fineCents) const {
    const auto frequency = hertz(fineCents);
    // True from about 439.95 up to just under 440.05 Hz, roughly 0.2 cents either way.
    return frequency && std::round(*frequency * 10) == 4400;
}
