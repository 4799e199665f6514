#pragma once

#include <QWidget>

class DisclosureGroup;
class QLabel;
class QPushButton;
class QTreeWidget;
class TempoModel;

// The "Chords in this loop" group of the practice column: the chords of the loop (or of the chosen
// section, which the loop then holds) in order, each with the bar it starts in, named in the
// practice key; "Original key" shows the recording's names instead, here and in the chord lane.
// The group shows only while the song has chords.
class ChordsList : public QWidget {
    Q_OBJECT

public:
    explicit ChordsList(TempoModel& model, QWidget* parent = nullptr);

    DisclosureGroup* group() const { return m_group; }
    QTreeWidget* rows() const { return m_rows; }
    QPushButton* originalKey() const { return m_originalKey; }

private:
    void refresh();

    TempoModel& m_model;
    QTreeWidget* m_rows;
    QLabel* m_empty;
    QPushButton* m_originalKey;
    DisclosureGroup* m_group;
};
