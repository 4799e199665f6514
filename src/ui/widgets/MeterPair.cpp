/*
 * Stacks the two channel meters and copies each level from PlaybackMeters into its own meter when
 * that channel's signal arrives.
 */
#include "ui/widgets/MeterPair.h"

#include "engine/PlaybackMeters.h"
#include "ui/widgets/LevelMeter.h"

#include <QVBoxLayout>

MeterPair::MeterPair(PlaybackMeters& meters, QWidget* parent)
    : QWidget(parent), m_left(new LevelMeter(QStringLiteral("L"))),
      m_right(new LevelMeter(QStringLiteral("R"))) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->addWidget(m_left);
    column->addWidget(m_right);
    // The signals tell only of later changes, so the current levels are read once here.
    m_left->setValue(meters.left());
    m_right->setValue(meters.right());
    // With the meter as context object, the connection ends when either it or the sender is
    // destroyed.
    connect(&meters, &PlaybackMeters::leftChanged, m_left,
            [this, &meters] { m_left->setValue(meters.left()); });
    connect(&meters, &PlaybackMeters::rightChanged, m_right,
            [this, &meters] { m_right->setValue(meters.right()); });
}
