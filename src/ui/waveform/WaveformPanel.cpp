/*
 * Draws the song's waveform and what lies over it, collecting a fresh scene from the model, the
 * viewport and the shown time on each paint. Changes in those sources arrive as signals or through
 * setShownTime() and only ask for a repaint, so paintEvent() is where their current values are
 * read. The filled peaks are kept as an image between paints, which is why new peak data has to
 * invalidate that image first. Arrow keys become seeks on the model; they do not change the shown
 * time here.
 */
#include "ui/waveform/WaveformPanel.h"

#include "engine/TempoModel.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/waveform/WaveformDrawing.h"
#include "ui/waveform/WaveformGeometry.h"
#include "ui/waveform/WaveformLabels.h"
#include "ui/waveform/WaveformMouseView.h"
#include "ui/waveform/WaveformViewport.h"
#include "ui/widgets/ActivitySpinner.h"
#include "ui/widgets/TextLabel.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

using namespace WaveformGeometry;

namespace {

constexpr double playheadStepSeconds = 5;

// "Reading the sound…" with a small spinner, for the well while the first song loads.
QWidget* makeBusyRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* spinner = new ActivitySpinner(16, row);
    QLabel* text = waveformSecondaryLabel(Fonts::callout(), row);
    text->setText(QStringLiteral("Reading the sound…"));
    layout->addWidget(spinner, 0, Qt::AlignVCenter);
    layout->addWidget(text, 0, Qt::AlignVCenter);
    // The row belongs to no layout, so it takes its size from its contents here and resizeEvent()
    // places it later.
    row->adjustSize();
    return row;
}

} // namespace

WaveformPanel::WaveformPanel(TempoModel& model, WaveformViewport& viewport, QWidget* parent)
    : QWidget(parent), m_model(model), m_viewport(viewport), m_mouseView(new WaveformMouseView(this)),
      m_busyRow(makeBusyRow(this)) {
    setFixedHeight(int(panelHeight));
    setMinimumWidth(1);
    setAccessibleName(QStringLiteral("Song playhead"));
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(readableToolTip(QStringLiteral(
        "Click to move the playhead. Drag across the waveform to select a passage. When zoomed "
        "in, drag the top half to select and the bottom half to pan. Drag the white handle "
        "below to scrub.")));
    // The header declares the mouse view before the busy row, so the row is created later and
    // would otherwise lie on top of it.
    m_mouseView->raise();

    const auto repaint = [this] { update(); };
    // The peak layer compares only the window and the pixel ratio, so it cannot notice new arrays
    // by itself. Without invalidate() the repaint would show the old peaks.
    const auto peaksChanged = [this] {
        m_peakLayer.invalidate();
        update();
    };
    connect(&model, &TempoModel::waveformChanged, this, peaksChanged);
    connect(&model, &TempoModel::waveformOverviewChanged, this, peaksChanged);
    connect(&model, &TempoModel::durationChanged, this, [this] {
        updateBusyRow();
        update();
    });
    connect(&model, &TempoModel::busyChanged, this, &WaveformPanel::updateBusyRow);
    connect(&model, &TempoModel::loopStartChanged, this, repaint);
    connect(&model, &TempoModel::loopEndChanged, this, repaint);
    connect(&model, &TempoModel::selectPassageChanged, this, repaint);
    connect(&model, &TempoModel::beatsChanged, this, repaint);
    connect(&model, &TempoModel::downbeatsChanged, this, repaint);
    // Every change of the key shown moves the chord names.
    for (const auto changed : {&TempoModel::chordSegmentsChanged, &TempoModel::semitonesChanged,
                               &TempoModel::fineCentsChanged, &TempoModel::keyEstimateChanged,
                               &TempoModel::originalChordNamesChanged})
        connect(&model, changed, this, repaint);
    // Zoom and scroll need no invalidate(): they alter the window, and the peak layer renders
    // again when that differs.
    connect(&viewport, &WaveformViewport::zoomChanged, this, repaint);
    connect(&viewport, &WaveformViewport::scrollChanged, this, repaint);
    // The signals report only later changes, so the row's first state is set here.
    updateBusyRow();
}

// An equal time returns early, so repeated calls while the playhead rests cause no repaints.
void WaveformPanel::setShownTime(double time) {
    if (time == m_shownTime)
        return;
    m_shownTime = time;
    update();
}

void WaveformPanel::stepPlayhead(int direction) {
    const double duration = m_model.duration();
    // The model seeks by fraction of the song, so an empty song must not reach the division. At 30
    // s of a 200 s song, one step right seeks to (30 + 5) / 200 = 0.175.
    if (duration > 0)
        m_model.seek((m_shownTime + direction * playheadStepSeconds) / duration);
}

// An arrow key with any modifier goes to the base class, which leaves the event for the parent
// widget.
void WaveformPanel::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Right)
        stepPlayhead(1);
    else if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Left)
        stepPlayhead(-1);
    else
        QWidget::keyPressEvent(event);
}

void WaveformPanel::focusInEvent(QFocusEvent* event) {
    // The ring shows where the keyboard went; a click on the waveform needs no ring.
    m_showsFocus = event->reason() != Qt::MouseFocusReason;
    // The base handler asks for the repaint that draws or omits the ring.
    QWidget::focusInEvent(event);
}

// The row shows only while the model is busy and there is no song length yet; work on a song
// already loaded leaves the waveform uncovered.
void WaveformPanel::updateBusyRow() {
    m_busyRow->setVisible(!(m_model.duration() > 0) && m_model.busy());
}

void WaveformPanel::resizeEvent(QResizeEvent*) {
    m_mouseView->setGeometry(rect());
    const QSize row = m_busyRow->sizeHint();
    // Centred in the waveform's height only, leaving out the scrub strip below. In a panel 400
    // wide, a row 120 wide starts at 140.
    m_busyRow->setGeometry((width() - row.width()) / 2, int(waveformHeight - row.height()) / 2, row.width(),
                           row.height());
}

QVector<MovingLayerScene::Chord> WaveformPanel::chordsInView(double from, double to) const {
    QVector<MovingLayerScene::Chord> chords;
    for (const ChordSegment& segment : m_model.chordSegments()) {
        // Stretches without a chord stay empty.
        if (segment.end <= from || segment.start >= to || !segment.label.isChord())
            continue;
        // The start counts and the end does not, so where two chords meet only the later one is
        // marked as current.
        chords.append({segment.start, segment.end, m_model.shownChordName(segment.label),
                       m_shownTime >= segment.start && m_shownTime < segment.end});
    }
    return chords;
}

// Paints from back to front: the well, the moving layer, the scrub strip, the focus ring and the
// handle. Without a song the well and the strip are still drawn.
void WaveformPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double viewWidth = width();
    const double duration = m_model.duration();
    WaveformDrawing::paintWell(painter, viewWidth);
    if (duration > 0) {
        MovingLayerScene scene;
        scene.width = viewWidth;
        scene.height = waveformHeight;
        scene.duration = duration;
        scene.zoom = m_viewport.zoom();
        scene.left = m_viewport.leftEdge();
        scene.shownTime = m_shownTime;
        scene.loopStart = m_model.loopStart();
        scene.loopEnd = m_model.loopEnd();
        scene.selectPassage = m_model.selectPassage();
        scene.hasSelectedPassage = m_model.selectedPassage().has_value();
        // Built from the same width, height and left edge as the scene, so the peaks line up with
        // the beats and markers drawn over them.
        const PeakDrawing::Window window{viewWidth, waveformHeight, m_viewport.span(), scene.left};
        scene.peaks =
            m_peakLayer.image(m_model.waveform(), m_model.waveformOverview(), window, devicePixelRatioF());
        scene.beats = m_model.beats();
        scene.downbeats = m_model.downbeats();
        // Seconds from beat to beat: 120 BPM gives 0.5. Zero stands for no grid tempo and avoids
        // the division.
        scene.beatSeconds = m_model.gridBPM() > 0 ? 60 / m_model.gridBPM() : 0;
        scene.beatsPerBar = m_model.beatsPerBar();
        // The viewport works in fractions of the song and chords in seconds. With a left edge of
        // 0.5 and a span of 0.25, a 200 s song asks for 100 to 150 s.
        scene.chords = chordsInView(scene.left * duration, (scene.left + m_viewport.span()) * duration);
        WaveformDrawing::paintMovingLayer(painter, scene);
    }
    WaveformDrawing::paintScrubStrip(painter, QRectF(0, waveformHeight, viewWidth, scrubStripHeight));
    // m_showsFocus keeps its value after the focus leaves, so hasFocus() must be tested too.
    if (hasFocus() && m_showsFocus)
        WaveformDrawing::paintFocusRing(painter, viewWidth);
    if (!(duration > 0) || !(viewWidth > 0))
        return;
    const double x = songX(m_shownTime, duration, m_viewport.leftEdge(), m_viewport.zoom(), viewWidth);
    // When zoomed in, the playhead may be scrolled out of view, and then no handle is drawn.
    if (isInView(x, viewWidth))
        WaveformDrawing::paintScrubHandle(painter, scrubHandleRect(x, viewWidth, height()));
}
