/*
 * Paints the scene's chords into the waveform's own painter, reading only the scene and never the
 * model. Each chord's times become a band for the current zoom and scroll, and bands out of view
 * are skipped.
 */
#include "ui/waveform/ChordLaneDrawing.h"

#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/waveform/WaveformBands.h"

#include <QPainter>

namespace ChordLaneDrawing {

namespace {

constexpr double laneInset = 3;

} // namespace

void paint(QPainter& painter, const MovingLayerScene& scene) {
    if (scene.chords.isEmpty())
        return;
    // The shift, font and colours set below would otherwise carry over into whatever the caller
    // paints next.
    painter.save();
    // Bands are computed from y = 0, so this shift alone sets the gap above them.
    painter.translate(0, laneInset);
    painter.setFont(Fonts::caption2(QFont::DemiBold));
    const QColor colour = Theme::accent();
    for (const MovingLayerScene::Chord& chord : scene.chords) {
        const QRectF band = WaveformBands::bandRect(chord.start, chord.end, scene.duration, scene.left, scene.zoom,
                                                    scene.width, laneHeight);
        if (band.isEmpty())
            continue;
        QColor fill = colour;
        fill.setAlphaF(chord.heard ? 0.75f : 0.3f);
        WaveformBands::paintBand(painter, band,
                                 {fill, chord.heard ? colour : fill,
                                  chord.heard ? QColor(Qt::white) : Theme::primaryText()},
                                 chord.name);
    }
    painter.restore();
}

} // namespace ChordLaneDrawing
