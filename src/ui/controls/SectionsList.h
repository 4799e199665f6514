#pragma once

#include <QWidget>

class DisclosureGroup;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TempoModel;

// The "Sections" group of the practice column: one row per section with its name and its start
// and end times, sorted by start. A click (or Return) loops the section; a double-click or F2
// renames it in place; Delete removes it.
class SectionsList : public QWidget {
    Q_OBJECT

public:
    explicit SectionsList(TempoModel& model, QWidget* parent = nullptr);

    DisclosureGroup* group() const { return m_group; }
    QTreeWidget* rows() const { return m_rows; }

    // Opens the name of section `index` for editing.
    void rename(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void showChosen();
    int indexOf(const QTreeWidgetItem* item) const;

    TempoModel& m_model;
    QTreeWidget* m_rows;
    QLabel* m_empty;
    DisclosureGroup* m_group;
    qsizetype m_shownCount = 0;
};
