// The practice model's sections: named passages of the song that the user can loop again at
// any time.

#include "engine/TempoModel.h"

#include <QSet>

#include <algorithm>
#include <numeric>

namespace {

// The first "Section N" not yet taken, counting on from the number of sections.
QString freeSectionName(const QVector<PracticeSection>& sections) {
    QSet<QString> taken;
    for (const PracticeSection& section : sections)
        taken.insert(section.name);
    // With two sections named "Section 1" and "Section 3", counting starts at 3, finds it taken
    // and gives "Section 4". The loop ends because the list holds finitely many names.
    for (qsizetype number = sections.size() + 1;; ++number) {
        const QString name = QStringLiteral("Section %1").arg(number);
        if (!taken.contains(name))
            return name;
    }
}

} // namespace

// Stores the sections ordered by start, then end, and keeps the choice on the same section.
// `chosen` is an index into the list as passed, or -1 for none. Indices are sorted instead of
// sections so the new place can be found: starts of 30 and 10 with 0 chosen give the order 1, 0,
// and the choice becomes 1.
void TempoModel::setSections(QVector<PracticeSection> sections, int chosen) {
    QVector<int> order(sections.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&sections](int a, int b) {
        const PracticeSection& x = sections[a];
        const PracticeSection& y = sections[b];
        return x.start < y.start || (x.start == y.start && x.end < y.end);
    });
    QVector<PracticeSection> sorted;
    int newChosen = -1;
    for (int position = 0; position < order.size(); ++position) {
        sorted.append(sections[order[position]]);
        if (order[position] == chosen)
            newChosen = position;
    }
    assign(m_sections, sorted, &TempoModel::sectionsChanged);
    assign(m_selectedSection, newChosen, &TempoModel::selectedSectionChanged);
}

// Adds the user's loop, or else the visible range, as a section and selects it. Returns its index
// after sorting, or -1 when nothing of the range lies within the song.
int TempoModel::addSection(double visibleFrom, double visibleTo) {
    double from = visibleFrom;
    double to = visibleTo;
    // Markers that only follow the zoom are no loop of the user's.
    if (m_loopEnabled || (m_locatorsSetByUser && selectedPassage())) {
        from = m_loopStart;
        to = m_loopEnd;
    }
    from = std::max(from, 0.0);
    to = std::min(to, m_duration);
    if (!(m_duration > 0) || !(to > from))
        return -1;
    QVector<PracticeSection> sections = m_sections;
    sections.append({freeSectionName(m_sections), from, to});
    // The new section is last only in this list; sorting may move it, so the index returned is
    // read from m_selectedSection afterwards.
    setSections(sections, int(sections.size()) - 1);
    return m_selectedSection;
}

void TempoModel::selectSection(int index) {
    if (index < 0 || index >= m_sections.size())
        return;
    const PracticeSection section = m_sections[index];
    // Remembered before stopping, so that playback can start again with the new loop and playhead
    // in place.
    const bool wasPlaying = m_playing;
    if (wasPlaying)
        stop();
    assign(m_selectedSection, index, &TempoModel::selectedSectionChanged);
    m_locatorsSetByUser = true;
    setSelectPassage(false);
    setLoopStart(section.start);
    setLoopEnd(std::min(section.end, m_duration));
    setLoopEnabled(true);
    setPlayhead(section.start);
    Q_EMIT sectionSelected(section.start, section.end);
    if (wasPlaying)
        play();
    else
        m_video.show(section.start);
}

// A name that is empty after cleaning is ignored and the old one stays.
void TempoModel::renameSection(int index, const QString& name) {
    const QString cleaned = PracticeSection::cleanName(name);
    if (index < 0 || index >= m_sections.size() || cleaned.isEmpty())
        return;
    QVector<PracticeSection> sections = m_sections;
    sections[index].name = cleaned;
    setSections(sections, m_selectedSection);
}

void TempoModel::removeSection(int index) {
    if (index < 0 || index >= m_sections.size())
        return;
    QVector<PracticeSection> sections = m_sections;
    sections.removeAt(index);
    int chosen = m_selectedSection;
    // Later sections move down by one: removing 1 while 3 is chosen leaves the choice at 2.
    // Removing the chosen section leaves none chosen.
    if (chosen == index)
        chosen = -1;
    else if (chosen > index)
        --chosen;
    setSections(sections, chosen);
}

void TempoModel::updateSection() {
    if (m_selectedSection < 0 || !(m_loopEnd > m_loopStart) || m_loopStart < 0 || m_loopEnd > m_duration)
        return;
    QVector<PracticeSection> sections = m_sections;
    sections[m_selectedSection].start = m_loopStart;
    sections[m_selectedSection].end = m_loopEnd;
    // Goes through setSections because the new start can change the section's place in the order.
    setSections(sections, m_selectedSection);
}
