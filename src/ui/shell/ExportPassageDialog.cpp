/*
 * Builds a small modal form and turns its state into an ExportPassage. ask runs it on the stack
 * and reads choice only after the dialog was accepted, so a cancelled dialog yields no value.
 */
#include "ui/shell/ExportPassageDialog.h"

#include "engine/TempoAudioRenderer.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

ExportPassageDialog::ExportPassageDialog(QWidget* parent)
    : QDialog(parent), m_wholeSong(new QRadioButton(QStringLiteral("Whole song"))),
      m_loopOnly(new QRadioButton(QStringLiteral("Loop only"))), m_repeats(new QSpinBox) {
    setWindowTitle(QStringLiteral("Export Practice Audio"));
    m_loopOnly->setChecked(true);
    // A new spin box stands at 0, so setting the range also moves it to 1, the count first
    // offered.
    m_repeats->setRange(1, TempoAudioRenderer::mostRepeats);
    m_repeats->setSuffix(QStringLiteral(" times"));
    m_repeats->setAccessibleName(QStringLiteral("Loop repeats"));
    m_repeats->setToolTip(QStringLiteral("The loop back to back, without gaps, at your practice tempo and key"));
    // Choosing "Whole song" greys the count out. The box starts enabled, which agrees with "Loop
    // only" being checked before this connection exists.
    connect(m_loopOnly, &QRadioButton::toggled, m_repeats, &QSpinBox::setEnabled);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    column->addWidget(m_wholeSong);
    auto* loopRow = new QHBoxLayout;
    loopRow->setSpacing(8);
    loopRow->addWidget(m_loopOnly);
    loopRow->addWidget(new QLabel(QStringLiteral("repeated")));
    loopRow->addWidget(m_repeats);
    loopRow->addStretch(1);
    column->addLayout(loopRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Export…"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

// The count is filled in for the whole song too: "Whole song" with 4 in the greyed box gives
// {false, 4}, so the first member has to be looked at before the second.
ExportPassage ExportPassageDialog::choice() const {
    return {m_loopOnly->isChecked(), m_repeats->value()};
}

std::optional<ExportPassage> ExportPassageDialog::ask(QWidget* parent) {
    ExportPassageDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}
