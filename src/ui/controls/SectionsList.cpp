/*
 * Lists the saved sections and lets the user choose, rename and remove them. Rows carry no
 * identifier: a row's position is the section's index in the model, and indexOf() translates
 * between them. User actions call the model, whose signals bring the result back: sectionsChanged
 * rebuilds the rows in refresh(), while selectedSectionChanged only moves the highlight in
 * showChosen(). Both block the table's signals meanwhile, so that the code's own changes are not
 * taken for the user's.
 */
#include "ui/controls/SectionsList.h"

#include "engine/TempoModel.h"
#include "engine/TempoTime.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/ControlRows.h"
#include "ui/widgets/DisclosureGroup.h"
#include "ui/widgets/TextLabel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int nameColumn = 0;
constexpr int timesColumn = 1;
constexpr int rowHeight = 24;

QString timesText(const PracticeSection& section) {
    return tempoTime(section.start, false) + QStringLiteral("–") + tempoTime(section.end, false);
}

} // namespace

SectionsList::SectionsList(TempoModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_rows(new QTreeWidget),
      m_empty(textLabel(QStringLiteral("Loop a passage, then “Add Section” keeps it here."), Fonts::caption(),
                        Theme::secondaryText())) {
    m_rows->setObjectName(QStringLiteral("sectionRows"));
    m_rows->setAccessibleName(QStringLiteral("Sections"));
    m_rows->setColumnCount(2);
    m_rows->setHeaderHidden(true);
    m_rows->setRootIsDecorated(false);
    m_rows->setUniformRowHeights(true);
    m_rows->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table opens no editor by itself. A double-click and F2 both go through rename(), which
    // can also unfold the group.
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows->setFrameShape(QFrame::NoFrame);
    // The times are the last column. They keep the width of their text, and the names get the
    // rest.
    m_rows->header()->setStretchLastSection(false);
    m_rows->header()->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    m_rows->header()->setSectionResizeMode(timesColumn, QHeaderView::ResizeToContents);
    m_rows->setToolTip(QStringLiteral("Click to loop a section. Double-click or F2 to rename it, Delete to remove "
                                      "it. Keys 1 to 9 loop the first nine."));
    // Key presses go to the table, so the filter is how this widget gets to see F2 and Delete
    // without subclassing it.
    m_rows->installEventFilter(this);
    m_empty->setWordWrap(true);

    auto* content = new QWidget;
    auto* column = ControlRows::column(content, 6);
    column->addWidget(m_rows);
    column->addWidget(m_empty);
    m_group = new DisclosureGroup(QStringLiteral("Sections"), content);
    ControlRows::column(this, 0)->addWidget(m_group);

    connect(m_rows, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { m_model.selectSection(indexOf(item)); });
    // Covers choosing a row from the keyboard, where no click is emitted.
    connect(m_rows, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { m_model.selectSection(indexOf(item)); });
    // Once the double-click's own release has chosen the section.
    connect(m_rows, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // The index is captured instead of the item, because a rebuild before the queued call
        // would delete the item.
        QMetaObject::invokeMethod(this, [this, index = indexOf(item)] { rename(index); }, Qt::QueuedConnection);
    });
    connect(m_rows, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // itemChanged is emitted for a change in either column, but only the name can be written
        // to the model.
        if (column != nameColumn)
            return;
        // Once the editor has closed: the rows are rebuilt from the model.
        QMetaObject::invokeMethod(
            this,
            [this, index = indexOf(item), name = item->text(nameColumn)] {
                m_model.renameSection(index, name);
                // A refused name (empty) shows the old one again.
                refresh();
            },
            Qt::QueuedConnection);
    });
    connect(&model, &TempoModel::sectionsChanged, this, &SectionsList::refresh);
    connect(&model, &TempoModel::selectedSectionChanged, this, &SectionsList::showChosen);
    refresh();
}

// The cast is needed because Qt takes a non-const pointer here; the item is not changed. A null
// item gives -1, which eventFilter() takes as no current row.
int SectionsList::indexOf(const QTreeWidgetItem* item) const {
    return item ? m_rows->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

void SectionsList::rename(int index) {
    // Gives null for an index outside the list, so a queued call that comes too late does nothing.
    QTreeWidgetItem* item = m_rows->topLevelItem(index);
    if (!item)
        return;
    // Must come before the editor opens, which would otherwise be hidden in a folded group.
    m_group->setExpanded(true);
    m_rows->setCurrentItem(item);
    m_rows->editItem(item, nameColumn);
}

void SectionsList::refresh() {
    const QVector<PracticeSection>& sections = m_model.sections();
    {
        // Rows made here are not the user's renaming.
        const QSignalBlocker quiet(m_rows);
        // Deletes the items, so no item pointer may be kept across a refresh.
        m_rows->clear();
        for (const PracticeSection& section : sections) {
            auto* item = new QTreeWidgetItem(m_rows, {section.name, timesText(section)});
            // Rows are not editable by default, and editItem() would open nothing without this
            // flag.
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            item->setToolTip(nameColumn, section.name);
            item->setTextAlignment(timesColumn, Qt::AlignRight | Qt::AlignVCenter);
            item->setFont(timesColumn, Fonts::caption());
            item->setForeground(timesColumn, Theme::secondaryText());
            item->setSizeHint(nameColumn, QSize(0, rowHeight));
        }
    }
    // There is no scroll bar and no upper limit, so the height has to hold every row: five
    // sections give 5 × 24 + 2 = 122 pixels.
    m_rows->setFixedHeight(int(sections.size()) * rowHeight + 2);
    m_rows->setVisible(!sections.isEmpty());
    m_empty->setVisible(sections.isEmpty());
    // A new section shows itself in the list.
    if (sections.size() > m_shownCount)
        m_group->setExpanded(true);
    // Updated after the comparison above. Going from two sections to three unfolds the group,
    // while a renaming or a removal leaves a folded one as it is.
    m_shownCount = sections.size();
    // The rebuild has dropped the highlight along with the old rows.
    showChosen();
}

void SectionsList::showChosen() {
    const QSignalBlocker quiet(m_rows);
    // An index without a row gives null, and then the selection is only cleared.
    QTreeWidgetItem* item = m_rows->topLevelItem(m_model.selectedSection());
    m_rows->clearSelection();
    if (item) {
        m_rows->setCurrentItem(item);
        item->setSelected(true);
    }
}

bool SectionsList::eventFilter(QObject* watched, QEvent* event) {
    // While a name is edited, its keys go to the editor, not here.
    if (watched == m_rows && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int current = indexOf(m_rows->currentItem());
        if (key->key() == Qt::Key_F2 && current >= 0) {
            rename(current);
            return true;
        }
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && current >= 0) {
            // The row is not taken out here; it goes when sectionsChanged rebuilds the list.
            m_model.removeSection(current);
            // Returning true keeps the key from the table's own handling; other keys pass on to
            // it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
