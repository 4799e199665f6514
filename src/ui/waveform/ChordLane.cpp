/*
 * Paints the song's chord segments as boxes and remembers the index of the one under the shown
 * time. Changes to the segments or the duration go through refresh(), which recomputes visibility
 * and that index, while key, zoom and scroll changes only repaint. The time is pushed in through
 * setShownTime(), and its lookup is a binary search that needs the segments ordered by start.
 */
#include "ui/waveform/ChordLane.h"

#include "engine/TempoModel.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/waveform/WaveformBands.h"
#include "ui/waveform/WaveformViewport.h"

#include <QPainter>

#include <algorithm>

ChordLane::ChordLane(TempoModel& model, WaveformViewport& viewport, QWidget* parent)
    : QWidget(parent), m_model(model), m_viewport(viewport) {
    setObjectName(QStringLiteral("chordLane"));
    setFixedHeight(stripHeight);
    setMinimumWidth(1);
    setAccessibleName(QStringLiteral("Chords"));
    for (const auto changed : {&TempoModel::chordSegmentsChanged, &TempoModel::durationChanged})
        connect(&model, changed, this, &ChordLane::refresh);
    // Every change of the key shown moves the names.
    for (const auto changed : {&TempoModel::semitonesChanged, &TempoModel::fineCentsChanged,
                               &TempoModel::keyEstimateChanged, &TempoModel::originalChordNamesChanged})
        connect(&model, changed, this, qOverload<>(&QWidget::update));
    connect(&viewport, &WaveformViewport::zoomChanged, this, qOverload<>(&QWidget::update));
    connect(&viewport, &WaveformViewport::scrollChanged, this, qOverload<>(&QWidget::update));
    refresh();
}

void ChordLane::refresh() {
    setVisible(!m_model.chordSegments().isEmpty() && m_model.duration() > 0);
    // The stored index refers to the previous segment list, so it is looked up again for the time
    // last shown.
    m_current = segmentAt(m_shownTime);
    update();
}

int ChordLane::segmentAt(double time) const {
    const QVector<ChordSegment>& segments = m_model.chordSegments();
    // Finds the first segment that starts after the time, then steps back one. With segments 0–2 s
    // and 2–4 s, time 2 lands in the second, because a start is inclusive and an end exclusive. A
    // time before the first segment or in a gap gives -1.
    const auto after =
        std::upper_bound(segments.begin(), segments.end(), time,
                         [](double t, const ChordSegment& segment) { return t < segment.start; });
    if (after == segments.begin())
        return -1;
    const auto segment = after - 1;
    return time < segment->end ? int(segment - segments.begin()) : -1;
}

void ChordLane::setShownTime(double time) {
    m_shownTime = time;
    const int current = segmentAt(time);
    // The time can arrive on every frame, so a repaint is requested only when the index differs.
    if (current == m_current)
        return;
    m_current = current;
    update();
}

void ChordLane::paintEvent(QPaintEvent*) {
    const double duration = m_model.duration();
    if (!(duration > 0))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(Fonts::caption2(QFont::DemiBold));
    const QColor colour = Theme::accent();
    const QVector<ChordSegment>& segments = m_model.chordSegments();
    for (int index = 0; index < segments.size(); ++index) {
        const ChordSegment& segment = segments[index];
        // Stretches without a chord stay empty.
        if (!segment.label.isChord())
            continue;
        const QRectF band =
            WaveformBands::bandRect(segment.start, segment.end, duration, m_viewport.leftEdge(),
                                    m_viewport.zoom(), width(), stripHeight);
        // Segments outside the visible window come back as an empty rectangle.
        if (band.isEmpty())
            continue;
        const bool current = index == m_current;
        QColor fill = colour;
        fill.setAlphaF(current ? 0.6f : 0.22f);
        // The colours are fill, outline and text; a box that is not current is outlined in its own
        // fill and so shows no separate edge.
        WaveformBands::paintBand(
            painter, band,
            {fill, current ? colour : fill, current ? QColor(Qt::white) : Theme::primaryText()},
            m_model.shownChordName(segment.label));
    }
}
