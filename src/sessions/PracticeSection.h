#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QVector>

// A named passage of a song, in seconds of song time.
struct PracticeSection {
    QString name;
    double start = 0;
    double end = 0;

    bool operator==(const PracticeSection&) const = default;

    // The longest name kept; longer names are cut.
    static constexpr int longestName = 80;

    // `name` trimmed and cut to at most longestName characters, never inside a character.
    static QString cleanName(const QString& name);
    // Finite, 0 ≤ start < end, with a name that is not empty once cleaned.
    bool isValid() const;

    // The saved list: each valid entry as it stands, each invalid one (a wrong type, a number
    // that is not finite, an end not after the start, an empty name) dropped, the rest kept.
    // A value that is no list at all reads as no sections.
    static QVector<PracticeSection> listFromJson(const QJsonValue& json);
    // Only valid sections can be written.
    static QJsonArray listToJson(const QVector<PracticeSection>& sections);
};
