/*
 * Connects four number fields and a switch to the model's speed trainer settings. A change by the
 * user runs apply(), which sends all five values together. Changes in the model run refresh(),
 * which writes them back with the widgets' signals blocked, so the two directions do not feed each
 * other. The progress line also depends on the tempo and the current pass, so it follows those
 * signals too.
 */
#include "ui/controls/SpeedTrainerControls.h"

#include "engine/TempoModel.h"
#include "platform/NumberText.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/ControlRows.h"
#include "ui/widgets/DisclosureGroup.h"
#include "ui/widgets/TextLabel.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>

// makeField() is called while the members are still being set up. That works because it uses only
// the new field and the QWidget base, which is already built; it must not read other members.
SpeedTrainerControls::SpeedTrainerControls(TempoModel& model, QWidget* parent)
    : QWidget(parent), m_model(model),
      m_start(makeField(int(SpeedTrainerSettings::lowestSpeed), int(SpeedTrainerSettings::highestSpeed),
                        QStringLiteral(" %"), QStringLiteral("Speed trainer start"))),
      m_step(makeField(-int(SpeedTrainerSettings::largestStep), int(SpeedTrainerSettings::largestStep),
                       QStringLiteral(" %"), QStringLiteral("Speed trainer step"))),
      m_every(makeField(1, SpeedTrainerSettings::mostPasses, QStringLiteral(" passes"),
                        QStringLiteral("Passes between steps"))),
      m_upTo(makeField(int(SpeedTrainerSettings::lowestSpeed), int(SpeedTrainerSettings::highestSpeed),
                       QStringLiteral(" %"), QStringLiteral("Speed trainer limit"))),
      m_on(ControlRows::smallButton(QStringLiteral("On"), QStringLiteral("Speed trainer on"))),
      m_progress(textLabel(QString(), Fonts::caption(), Theme::secondaryText())) {
    m_step->setToolTip(QStringLiteral("Percent of the original tempo added at each step; negative slows down"));
    m_every->setToolTip(QStringLiteral("Passes of the loop before each step"));
    m_upTo->setToolTip(QStringLiteral("The speed is never taken past this"));
    m_on->setCheckable(true);
    m_on->setToolTip(QStringLiteral("Raise the speed step by step while the loop plays"));
    m_progress->setObjectName(QStringLiteral("trainerProgress"));

    auto* content = new QWidget;
    auto* column = ControlRows::column(content, 6);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    const auto label = [](const QString& text) { return textLabel(text, Fonts::caption(), Theme::primaryText()); };
    grid->addWidget(label(QStringLiteral("Start")), 0, 0);
    grid->addWidget(m_start, 0, 1);
    grid->addWidget(label(QStringLiteral("Step")), 0, 2);
    grid->addWidget(m_step, 0, 3);
    grid->addWidget(label(QStringLiteral("Every")), 1, 0);
    grid->addWidget(m_every, 1, 1);
    grid->addWidget(label(QStringLiteral("Up to")), 1, 2);
    grid->addWidget(m_upTo, 1, 3);
    // The columns with the fields share the spare width, and the label columns keep their own.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    column->addLayout(grid);
    auto* switchRow = ControlRows::row(8);
    switchRow->addWidget(m_on);
    switchRow->addWidget(m_progress, 1);
    column->addLayout(switchRow);

    m_group = new DisclosureGroup(QStringLiteral("Speed Trainer"), content);
    ControlRows::column(this, 0)->addWidget(m_group);

    for (QSpinBox* field : {m_start, m_step, m_every, m_upTo})
        connect(field, &QSpinBox::valueChanged, this, &SpeedTrainerControls::apply);
    // toggled() also fires when code calls setChecked(), which is why refresh() has to block the
    // switch as well as the fields.
    connect(m_on, &QPushButton::toggled, this, &SpeedTrainerControls::apply);
    for (const auto changed : {&TempoModel::speedTrainerChanged, &TempoModel::trainerPassChanged,
                               &TempoModel::targetBPMChanged, &TempoModel::sourceBPMChanged})
        connect(&model, changed, this, &SpeedTrainerControls::refresh);
    refresh();
}

QSpinBox* SpeedTrainerControls::makeField(int minimum, int maximum, const QString& suffix,
                                          const QString& accessibleName) {
    auto* field = new QSpinBox;
    field->setRange(minimum, maximum);
    field->setSuffix(suffix);
    field->setAccessibleName(accessibleName);
    field->setAlignment(Qt::AlignRight);
    // A typed number is reported when editing ends, not at each digit, so a half-typed value does
    // not reach the model.
    field->setKeyboardTracking(false);
    // The wheel changes a field only once it has been clicked or tabbed into.
    field->setFocusPolicy(Qt::StrongFocus);
    // StrongFocus only stops the wheel from giving the field the keyboard. A spin box still steps
    // on a wheel event without having focus, so eventFilter() has to catch it.
    field->installEventFilter(this);
    return field;
}

// Keeps the wheel from changing a field that lacks the keyboard. Returning true withholds the
// event from the field, and ignore() lets Qt pass it on to the parent, so a surrounding scroll
// area can still scroll.
bool SpeedTrainerControls::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        if (auto* field = qobject_cast<QSpinBox*>(watched); field && !field->hasFocus()) {
            event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Reads each widget, not just the one that changed, so the fields must already show the model's
// values when this runs. refresh() in the constructor sees to that before the user can edit
// anything.
void SpeedTrainerControls::apply() {
    SpeedTrainerSettings settings;
    settings.on = m_on->isChecked();
    settings.start = m_start->value();
    settings.step = m_step->value();
    settings.every = m_every->value();
    settings.upTo = m_upTo->value();
    m_model.setSpeedTrainer(settings);
}

void SpeedTrainerControls::refresh() {
    const SpeedTrainerSettings& settings = m_model.speedTrainer();
    // `every` is cast to double because the elements of the list must share one pair type. Without
    // the blocker, setting the first field would run apply() while the others still held old
    // values, and those would overwrite the model.
    for (const auto& [field, value] : {std::pair{m_start, settings.start}, std::pair{m_step, settings.step},
                                       std::pair{m_every, double(settings.every)}, std::pair{m_upTo, settings.upTo}}) {
        // Showing the model is not the user changing it.
        const QSignalBlocker quiet(field);
        // Rounds to the nearest whole number, with halves away from zero: a step of -2.5 shows as
        // -3.
        field->setValue(int(std::lround(value)));
    }
    {
        const QSignalBlocker quiet(m_on);
        m_on->setChecked(settings.on);
    }
    // The floor of 1 avoids dividing by zero when there is no original tempo. A target of 90 over
    // an original of 120 gives 75.
    const double speed = m_model.targetBPM() / std::max(m_model.sourceBPM(), 1.0) * 100;
    m_progress->setText(settings.on ? numberText("Pass %d of %d · %.0f %%", m_model.trainerPass(), settings.every, speed)
                                    : QString());
}
