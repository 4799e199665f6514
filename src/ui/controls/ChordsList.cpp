/*
 * Lists the chords of the passage being practised, one row each with its bar and name. Everything
 * shown is derived from the model: the constructor connects its change signals to refresh(), which
 * throws the rows away and builds them anew, so nothing stored in a row outlives a change. The
 * toggle button works the other way, writing to the model, and refresh() then sets the button from
 * the model again. Without chords to list, a hint takes the table's place.
 */
#include "ui/controls/ChordsList.h"

#include "engine/TempoModel.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/ControlRows.h"
#include "ui/widgets/DisclosureGroup.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int barColumn = 0;
constexpr int chordColumn = 1;
constexpr int rowHeight = 22;
// Longer loops scroll rather than stretch the column.
constexpr int mostRowsShown = 8;

// Bars count from 1, so barText(3) gives "Bar 3", while zero and negative numbers all give "Before
// bar 1".
QString barText(int bar) {
    return bar > 0 ? QStringLiteral("Bar %1").arg(bar) : QStringLiteral("Before bar 1");
}

} // namespace

ChordsList::ChordsList(TempoModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_rows(new QTreeWidget),
      m_empty(textLabel(QStringLiteral("Loop a passage to list its chords here."), Fonts::caption(),
                        Theme::secondaryText())),
      m_originalKey(ControlRows::smallButton(QStringLiteral("Original key"))) {
    m_rows->setObjectName(QStringLiteral("chordRows"));
    m_rows->setAccessibleName(QStringLiteral("Chords in this loop"));
    m_rows->setColumnCount(2);
    m_rows->setHeaderHidden(true);
    m_rows->setRootIsDecorated(false);
    m_rows->setUniformRowHeights(true);
    // The rows are for reading only: a click selects nothing and Tab passes them by.
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);
    m_rows->setFocusPolicy(Qt::NoFocus);
    m_rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows->setFrameShape(QFrame::NoFrame);
    m_rows->header()->setStretchLastSection(true);
    m_rows->header()->setSectionResizeMode(barColumn, QHeaderView::ResizeToContents);
    m_empty->setWordWrap(true);
    m_originalKey->setCheckable(true);
    m_originalKey->setToolTip(QStringLiteral("Name the chords as recorded instead of in the practice key"));

    auto* content = new QWidget;
    auto* column = ControlRows::column(content, 6);
    column->addWidget(m_rows);
    column->addWidget(m_empty);
    auto* toggleRow = ControlRows::row(6);
    toggleRow->addWidget(m_originalKey);
    toggleRow->addStretch(1);
    column->addLayout(toggleRow);
    m_group = new DisclosureGroup(QStringLiteral("Chords in this loop"), content);
    auto* outer = ControlRows::column(this, 14);
    outer->addWidget(m_group);
    outer->addWidget(new Divider);

    connect(m_originalKey, &QPushButton::toggled, &model, &TempoModel::setOriginalChordNames);
    // The braced list compiles only while these signals share one signature; a signal with other
    // arguments needs its own connect().
    for (const auto changed :
         {&TempoModel::chordSegmentsChanged, &TempoModel::downbeatsChanged, &TempoModel::loopStartChanged,
          &TempoModel::loopEndChanged, &TempoModel::loopEnabledChanged, &TempoModel::semitonesChanged,
          &TempoModel::fineCentsChanged, &TempoModel::keyEstimateChanged,
          &TempoModel::originalChordNamesChanged, &TempoModel::durationChanged})
        connect(&model, changed, this, &ChordsList::refresh);
    refresh();
}

void ChordsList::refresh() {
    // Hides the widget itself rather than the group, so that the divider below the group goes too.
    setVisible(!m_model.chordSegments().isEmpty());
    {
        // Without the blocker setChecked() would emit toggled and write the value just read back
        // into the model. The braces end the blocking before the rest runs.
        const QSignalBlocker quiet(m_originalKey);
        m_originalKey->setChecked(m_model.originalChordNames());
    }
    // A selected passage counts even while the loop is switched off; the bounds are loopStart()
    // and loopEnd() in both cases.
    const bool looping = m_model.loopEnabled() || m_model.selectedPassage().has_value();
    const QVector<BarChord> chords = looping ? chordsInPassage(m_model.chordSegments(), m_model.downbeats(),
                                                               m_model.loopStart(), m_model.loopEnd())
                                             : QVector<BarChord>();
    m_rows->clear();
    for (const BarChord& chord : chords) {
        auto* item = new QTreeWidgetItem(m_rows, {barText(chord.bar), m_model.shownChordName(chord.label)});
        item->setFont(barColumn, Fonts::caption());
        item->setForeground(barColumn, Theme::secondaryText());
        // The table's fixed height is counted in rowHeight, so the rows must have that height.
        item->setSizeHint(barColumn, QSize(0, rowHeight));
    }
    m_rows->setVerticalScrollBarPolicy(chords.size() > mostRowsShown ? Qt::ScrollBarAsNeeded
                                                                     : Qt::ScrollBarAlwaysOff);
    // Three chords give 3 × 22 + 2 = 68 pixels. From eight on the height stays at 178, and the
    // ninth chord brings the scroll bar.
    m_rows->setFixedHeight(int(std::min<qsizetype>(chords.size(), mostRowsShown)) * rowHeight + 2);
    m_rows->setVisible(!chords.isEmpty());
    m_empty->setVisible(chords.isEmpty());
}
