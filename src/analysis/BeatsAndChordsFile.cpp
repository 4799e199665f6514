/*
 * Converts the results to compact JSON and back. Reading is all or nothing: one bad value anywhere
 * makes decode return none. The helpers test each value's JSON type first, because Qt's
 * conversions answer a wrong type with a default instead of an error. encode and segmentOf share
 * the order of a chord's four fields and the root of −1, so they must change together, along with
 * the algorithm version that decode insists on.
 */
#include "analysis/BeatsAndChordsFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace BeatsAndChordsFile {

namespace {

// Widening a float to double is exact, so the cast back in numbersOf restores the same accent.
template <typename Number> QJsonArray numbers(const QVector<Number>& values) {
    QJsonArray array;
    for (Number value : values)
        array.append(static_cast<double>(value));
    return array;
}

std::optional<double> finiteNumber(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// An empty array gives an empty vector, while a missing key or a single bad item gives none.
template <typename Number> std::optional<QVector<Number>> numbersOf(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    QVector<Number> result;
    for (const QJsonValue& item : value.toArray()) {
        const auto number = finiteNumber(item);
        if (!number)
            return std::nullopt;
        result.append(static_cast<Number>(*number));
    }
    return result;
}

std::optional<ChordSegment> segmentOf(const QJsonValue& value) {
    const QJsonArray fields = value.toArray();
    // The size test must come before fields[3] is looked at; a value that is no array converts to
    // an empty one and stops here as well.
    if (!value.isArray() || fields.size() != 4 || !fields[3].isString())
        return std::nullopt;
    const auto start = finiteNumber(fields[0]);
    const auto end = finiteNumber(fields[1]);
    const auto root = finiteNumber(fields[2]);
    const auto quality = ChordLabel::qualityFromCode(fields[3].toString());
    if (!start || !end || !root || !quality)
        return std::nullopt;
    const bool chord = *quality != ChordQuality::NoChord;
    // A chord needs a whole root from 0 to 11, and no chord needs exactly −1: root 3.5 with "maj"
    // is refused, and so is root 3 with "N".
    if (chord ? !(*root >= 0 && *root <= 11 && *root == std::floor(*root)) : *root != -1)
        return std::nullopt;
    // No chord gets root 0, as in a default ChordLabel, because label equality compares the root
    // as well.
    return ChordSegment{*start, *end, {chord ? static_cast<int>(*root) : 0, *quality}};
}

} // namespace

QByteArray encode(const BeatsAndChords& results) {
    QJsonArray chords;
    for (const ChordSegment& segment : results.chords) {
        chords.append(QJsonArray{segment.start, segment.end,
                                 segment.label.isChord() ? segment.label.root : -1,
                                 ChordLabel::qualityCode(segment.label.quality)});
    }
    const QJsonObject object{
        {"version", BeatsAndChords::algorithmVersion},
        {"bpm", results.grid.bpm},
        {"beats", numbers(results.grid.beats)},
        {"accents", numbers(results.grid.accents)},
        {"chords", chords},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<BeatsAndChords> decode(const QByteArray& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text);
    const QJsonObject object = document.object();
    const QJsonValue version = object.value("version");
    // Text that does not parse gives a null document, which isObject() catches here. Comparing the
    // version as a double refuses 1.5 instead of cutting it down to 1.
    if (!document.isObject() || !version.isDouble() || version.toDouble() != BeatsAndChords::algorithmVersion)
        return std::nullopt;
    const auto bpm = finiteNumber(object.value("bpm"));
    auto beats = numbersOf<double>(object.value("beats"));
    auto accents = numbersOf<float>(object.value("accents"));
    // Later code can pair beats and accents by index because of the size test; two empty arrays
    // pass.
    if (!bpm || !beats || !accents || accents->size() != beats->size() || !object.value("chords").isArray())
        return std::nullopt;
    BeatsAndChords results;
    results.grid.bpm = *bpm;
    results.grid.beats = std::move(*beats);
    results.grid.accents = std::move(*accents);
    for (const QJsonValue& value : object.value("chords").toArray()) {
        const auto segment = segmentOf(value);
        if (!segment)
            return std::nullopt;
        results.chords.append(*segment);
    }
    return results;
}

} // namespace BeatsAndChordsFile
