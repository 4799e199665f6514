/*
 * Draws the beat grid from one scene in two separate passes, lines and bar numbers. Both passes
 * turn the scene's typical beat length into a distance in points and ask the same density rule
 * what fits, so they agree at every zoom. A binary search then picks the visible times out of the
 * full lists, which therefore have to be in ascending order. Each pass restores the painter's
 * state when it is done.
 */
#include "ui/waveform/BeatGridDrawing.h"

#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/waveform/WaveformGeometry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace BeatGridDrawing {

namespace {

constexpr double beatLineAlpha = 0.07;
constexpr double barLineAlpha = 0.18;
constexpr double numberInset = 3;
// The numbers sit in the strip under the peaks' tallest reach.
constexpr double numberBaselineGap = 3;

QColor white(double alpha) {
    QColor colour(Qt::white);
    colour.setAlphaF(float(alpha));
    return colour;
}

double beatSpacing(const MovingLayerScene& scene) {
    if (!(scene.duration > 0) || !(scene.beatSeconds > 0))
        return 0;
    return scene.beatSeconds / scene.duration * scene.zoom * scene.width;
}

// Calls `visit(index, x)` for the times of `times` inside the visible window.
template <typename Visit>
void forEachVisible(const QVector<double>& times, const MovingLayerScene& scene, Visit visit) {
    const double from = scene.left * scene.duration;
    const double to = from + scene.duration / std::max(scene.zoom, 1.0);
    auto time = std::lower_bound(times.begin(), times.end(), from);
    for (; time != times.end() && *time <= to; ++time) {
        const double x = WaveformGeometry::songX(*time, scene.duration, scene.left, scene.zoom, scene.width);
        // The index counts from the start of the whole list, not from the window, so a bar keeps
        // its number while the view scrolls.
        visit(int(time - times.begin()), x);
    }
}

void paintVerticalLines(QPainter& painter, const QVector<double>& times, const MovingLayerScene& scene,
                        const QColor& colour) {
    forEachVisible(times, scene, [&](int, double x) {
        // On whole pixels: a hairline split across two columns reads as a smudge.
        painter.fillRect(QRectF(std::floor(x), 0, 1, scene.height), colour);
    });
}

} // namespace

Density density(double spacing, int beatsPerBar) {
    Density shown;
    if (!(spacing > 0) || beatsPerBar < 1)
        return shown;
    const double barSpacing = spacing * beatsPerBar;
    shown.beats = spacing >= minimumLineSpacing;
    shown.bars = barSpacing >= minimumLineSpacing;
    if (shown.bars) {
        shown.numberEvery = 1;
        // Doubles until the numbers have room: bars 12 points apart go 12, 24, 48 and end at every
        // fourth bar. It terminates because bars are at least minimumLineSpacing apart here.
        while (barSpacing * shown.numberEvery < minimumNumberSpacing)
            shown.numberEvery *= 2;
    }
    return shown;
}

void paintLines(QPainter& painter, const MovingLayerScene& scene) {
    const Density shown = density(beatSpacing(scene), scene.beatsPerBar);
    // Beats never show without bars, since a bar is at least one beat long.
    if (!shown.bars)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (shown.beats)
        paintVerticalLines(painter, scene.beats, scene, white(beatLineAlpha));
    paintVerticalLines(painter, scene.downbeats, scene, white(barLineAlpha));
    painter.restore();
}

void paintBarNumbers(QPainter& painter, const MovingLayerScene& scene) {
    const Density shown = density(beatSpacing(scene), scene.beatsPerBar);
    if (shown.numberEvery < 1)
        return;
    painter.save();
    painter.setFont(Fonts::caption2(QFont::DemiBold));
    painter.setPen(Theme::secondaryText());
    const double baseline = scene.height - numberBaselineGap;
    forEachVisible(scene.downbeats, scene, [&](int index, double x) {
        if (index % shown.numberEvery == 0)
            painter.drawText(QPointF(std::floor(x) + numberInset, baseline), QString::number(index + 1));
    });
    painter.restore();
}

} // namespace BeatGridDrawing
