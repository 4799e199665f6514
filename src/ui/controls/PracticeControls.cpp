/*
 * Assembles the practice column from separate widgets that are all given the same TempoModel, so
 * no values are held or passed between them here. What this code adds is their order, the lines
 * between them and one reset across tempo, pitch and sound. The four functions at the end reach
 * through to the folding groups of the tempo and key controls.
 */
#include "ui/controls/PracticeControls.h"

#include "engine/TempoModel.h"
#include "ui/controls/ChordsList.h"
#include "ui/controls/KeyControls.h"
#include "ui/controls/KeyReadoutGrid.h"
#include "ui/controls/SectionsList.h"
#include "ui/controls/SoundControls.h"
#include "ui/controls/TempoControls.h"
#include "ui/widgets/ControlRows.h"
#include "ui/widgets/DisclosureGroup.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/PanelHeader.h"
#include "ui/widgets/StudioPanel.h"

#include <QPushButton>
#include <QVBoxLayout>

PracticeControls::PracticeControls(TempoModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_resetAll(ControlRows::smallButton(QStringLiteral("Reset All"))),
      m_readout(new KeyReadoutGrid(model)), m_tempo(new TempoControls(model)), m_key(new KeyControls(model)),
      m_sections(new SectionsList(model)), m_chords(new ChordsList(model)),
      m_sound(new SoundControls(model)) {
    m_resetAll->setToolTip(QStringLiteral("Restore original tempo and pitch"));
    // Calls nothing on the sections or the loop.
    connect(m_resetAll, &QPushButton::clicked, this, [this] {
        m_model.setTargetBPM(m_model.sourceBPM());
        // Needs the restored target tempo, so it comes after setTargetBPM().
        m_model.updateRate();
        m_model.resetTuning();
        // The empty braces pass a default value, so the sound's reset state is laid down by its
        // type and not here.
        m_model.setSound({});
    });

    auto* stack = new QWidget;
    auto* column = ControlRows::column(stack, 14);
    column->addWidget(new PanelHeader(QStringLiteral("Practice controls"),
                                      QStringLiteral("slider.horizontal.3"), m_resetAll));
    column->addWidget(m_readout);
    column->addWidget(new Divider);
    column->addWidget(m_tempo);
    column->addWidget(new Divider);
    column->addWidget(m_key);
    column->addWidget(new Divider);
    column->addWidget(m_sections);
    column->addWidget(new Divider);
    // It brings its own divider: both go while the song has no chords.
    column->addWidget(m_chords);
    column->addWidget(m_sound);

    auto* outer = ControlRows::column(this, 0);
    outer->addWidget(studioPanel(stack));
    // Leaves the spare height below the panel.
    outer->addStretch(1);
}

// Asks the group each time instead of keeping a copy, so folding it by hand is seen as well.
bool PracticeControls::advancedTempo() const {
    return m_tempo->options()->isExpanded();
}
void PracticeControls::setAdvancedTempo(bool expanded) {
    m_tempo->options()->setExpanded(expanded);
}
bool PracticeControls::advancedPitch() const {
    return m_key->fineTuning()->isExpanded();
}
void PracticeControls::setAdvancedPitch(bool expanded) {
    m_key->fineTuning()->setExpanded(expanded);
}
