/*
 * Shows four read-only values two by two and works all of them out again whenever the model
 * reports a change of key, song, pitch or tempo. refresh() takes the two key texts from
 * PracticeKeyReadout, computes the tempo and speed itself, and hands each text to a cell. value()
 * goes the opposite way and reads back the text a cell holds.
 */
#include "ui/controls/KeyReadoutGrid.h"

#include "analysis/PracticeKeyReadout.h"
#include "engine/TempoModel.h"
#include "platform/NumberText.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/AccessibleElement.h"
#include "ui/widgets/TextLabel.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

// One labelled value: the label in capitals above the value, which wraps rather than being cut.
// Assistive tools read it as one element: the label, then the value.
class KeyValueCell : public QWidget {
public:
    explicit KeyValueCell(const QString& label)
        : m_label(label),
          m_value(textLabel(QString(), Fonts::title3(QFont::DemiBold), Theme::primaryText())) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        // Only the visible text is in capitals. m_label and the accessible name keep the spelling
        // passed in, which is also what value() of the grid compares.
        column->addWidget(
            textLabel(label.toUpper(), Fonts::caption2(QFont::DemiBold), Theme::secondaryText()));
        m_value->setWordWrap(true);
        column->addWidget(m_value);
        // Keeps both texts at the top when the neighbouring cell wraps and makes the row taller.
        column->addStretch(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setAccessibleName(label);
    }

    const QString& label() const { return m_label; }
    QString value() const { return m_value->text(); }
    // The label and the accessible value must change together, or a screen reader would go on
    // reading the old value.
    void setValue(const QString& value) {
        m_value->setText(value);
        AccessibleElement::setValue(this, value, QAccessible::StaticText);
    }

private:
    QString m_label;
    QLabel* m_value;
};

KeyReadoutGrid::KeyReadoutGrid(TempoModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_original(new KeyValueCell(QStringLiteral("Original key"))),
      m_practice(new KeyValueCell(QStringLiteral("Practice key"))),
      m_tempo(new KeyValueCell(QStringLiteral("Tempo"))), m_speed(new KeyValueCell(QStringLiteral("Speed"))) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    grid->addWidget(m_original, 0, 0);
    grid->addWidget(m_practice, 0, 1);
    grid->addWidget(m_tempo, 1, 0);
    grid->addWidget(m_speed, 1, 1);
    // Equal stretch factors share out the width evenly between the columns.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    refresh();
    for (const auto changed :
         {&TempoModel::keyEstimateChanged, &TempoModel::openedURLChanged, &TempoModel::semitonesChanged,
          &TempoModel::fineCentsChanged, &TempoModel::targetBPMChanged, &TempoModel::sourceBPMChanged})
        connect(&model, changed, this, &KeyReadoutGrid::refresh);
}

// The match is exact, capitals included: "Tempo" finds its cell, while "TEMPO" or an unknown label
// gives a null string.
QString KeyReadoutGrid::value(const QString& label) const {
    for (const KeyValueCell* cell : {m_original, m_practice, m_tempo, m_speed})
        if (cell->label() == label)
            return cell->value();
    return QString();
}

void KeyReadoutGrid::refresh() {
    const PracticeKeyReadout readout(m_model.keyEstimate(), !m_model.openedURL().isEmpty(),
                                     m_model.semitones(), m_model.fineCents());
    m_original->setValue(readout.original);
    m_practice->setValue(readout.practice);
    m_tempo->setValue(numberText("%.0f BPM", m_model.targetBPM()));
    // The practice tempo as a percentage of the song's own: 90 against 120 BPM gives 75%. Raising
    // the divisor to at least 1 avoids a division by zero while the source tempo is 0. The doubled
    // sign in the format prints one percent sign.
    m_speed->setValue(numberText("%.0f%%", m_model.targetBPM() / std::max(m_model.sourceBPM(), 1.0) * 100));
}
