#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPalette>

// The window's one dark, violet-accented look: every colour a view uses comes from here.
namespace Theme {

// Icons of panel headers, prominent buttons, the play button, slider tints, the drop highlight.
const QColor& accent();
// The start screen's fill while a file is dragged over it.
const QColor& accentSoft();
// The waveform peaks.
const QColor& waveform();
// Background and border of studio panels.
const QColor& panelFill();
const QColor& panelStroke();
// Background of the waveform well.
const QColor& well();

// Separator lines between regions and groups.
const QColor& separator();

// Light-on-dark text in three strengths.
const QColor& primaryText();
const QColor& secondaryText();
const QColor& tertiaryText();

// The platform's named colours on a dark background: meters, loop markers and regions, muted state.
const QColor& green();
const QColor& yellow();
const QColor& orange();
const QColor& red();
const QColor& cyan();

// The whole window's background, from the top edge (0) to the bottom edge (1); callers set the
// gradient's start and final stops to their own top and bottom.
QLinearGradient background(qreal top, qreal bottom);

// The Fusion palette built from these colours.
QPalette darkPalette();

} // namespace Theme
