/*
 * Cleans the names of practice sections, checks sections, and reads and writes lists of them as
 * JSON. Both directions end in the same validity test, so a bad section is dropped whether it
 * comes from a file or from memory, without failing the list around it.
 */
#include "sessions/PracticeSection.h"

#include <QJsonObject>

#include <cmath>

QString PracticeSection::cleanName(const QString& name) {
    QString cleaned = name.trimmed();
    // Counted in characters as the user sees them, so that a cut never splits a surrogate pair.
    const QList<uint> characters = cleaned.toUcs4();
    if (characters.size() <= longestName)
        return cleaned;
    // Trimmed again because the cut can land just after a space: with a space as the 80th
    // character, 79 are kept.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), longestName).trimmed();
}

bool PracticeSection::isValid() const {
    return std::isfinite(start) && std::isfinite(end) && start >= 0 && end > start && !cleanName(name).isEmpty();
}

QVector<PracticeSection> PracticeSection::listFromJson(const QJsonValue& json) {
    QVector<PracticeSection> sections;
    if (!json.isArray())
        return sections;
    for (const QJsonValue& entry : json.toArray()) {
        // An entry that is no object gives an empty one here, whose missing values then fail the
        // type test below.
        const QJsonObject object = entry.toObject();
        const QJsonValue name = object.value(QStringLiteral("name"));
        const QJsonValue start = object.value(QStringLiteral("start"));
        const QJsonValue end = object.value(QStringLiteral("end"));
        if (!name.isString() || !start.isDouble() || !end.isDouble())
            continue;
        PracticeSection section{cleanName(name.toString()), start.toDouble(), end.toDouble()};
        if (section.isValid())
            sections.append(section);
    }
    return sections;
}

QJsonArray PracticeSection::listToJson(const QVector<PracticeSection>& sections) {
    QJsonArray list;
    for (const PracticeSection& section : sections) {
        if (!section.isValid())
            continue;
        // Cleaned here too, since a section made in code may still hold a raw name.
        list.append(QJsonObject{{QStringLiteral("name"), cleanName(section.name)},
                                {QStringLiteral("start"), section.start},
                                {QStringLiteral("end"), section.end}});
    }
    return list;
}
