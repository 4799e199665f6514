/*
 * Stacks a readout, the tempo controls and the key controls in one panel, all built on the same
 * TempoModel, with a reset button in the panel's header. The reset writes to the model and touches
 * no child widget. The advanced getters and setters keep no flag of their own: they read and set
 * the folding groups inside the tempo and key controls.
 */
#include "ui/PracticeControls.h"

#include "engine/TempoModel.h"
#include "ui/ControlRows.h"
#include "ui/DisclosureGroup.h"
#include "ui/Divider.h"
#include "ui/KeyControls.h"
#include "ui/KeyReadoutGrid.h"
#include "ui/PanelHeader.h"
#include "ui/StudioPanel.h"
#include "ui/TempoControls.h"

#include <QPushButton>
#include <QVBoxLayout>

PracticeControls::PracticeControls(TempoModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_resetAll(ControlRows::smallButton(QStringLiteral("Reset All"))),
      m_readout(new KeyReadoutGrid(model)), m_tempo(new TempoControls(model)), m_key(new KeyControls(model)) {
    m_resetAll->setToolTip(QStringLiteral("Restore original tempo and pitch"));
    connect(m_resetAll, &QPushButton::clicked, this, [this] {
        m_model.setTargetBPM(m_model.sourceBPM());
        // Follows setTargetBPM() so that it runs with the restored tempo.
        m_model.updateRate();
        m_model.resetTuning();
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

    auto* outer = ControlRows::column(this, 0);
    outer->addWidget(studioPanel(stack));
    // Takes the spare height, so the panel stays at the top instead of being stretched.
    outer->addStretch(1);
}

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
