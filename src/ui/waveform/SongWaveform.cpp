/*
 * Assembles the waveform editor from toolbar, section bands, panel and transport, and routes their
 * requests to the model and the shared viewport. A single shown time drives the panel and the
 * transport: the scrub preview while one is active, otherwise the playhead as heard. During
 * playback a timer matched to the screen's refresh rate pushes that time out; at other moments
 * model signals do. Mouse input arrives through a bundle of values and callbacks, which is rebuilt
 * whenever one of its copied values changes.
 */
#include "ui/waveform/SongWaveform.h"

#include "engine/TempoModel.h"
#include "media/SyncProbe.h"
#include "ui/waveform/SectionBands.h"
#include "ui/waveform/WaveformAccessibility.h"
#include "ui/waveform/WaveformMouseView.h"
#include "ui/waveform/WaveformPanel.h"
#include "ui/waveform/WaveformToolbar.h"
#include "ui/waveform/WaveformTransport.h"
#include "ui/waveform/WaveformViewport.h"
#include "ui/widgets/AppCommand.h"

#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// How far ahead of now the drawn position looks: about when the frame reaches the screen.
constexpr double drawingLookAhead = 0.02;
constexpr double fallbackRefreshRate = 60;

} // namespace

SongWaveform::SongWaveform(TempoModel& model, std::function<void()> playEditor, WaveformViewport& viewport,
                           QWidget* parent)
    : QWidget(parent), m_model(model), m_viewport(viewport) {
    // Before the panel and the sliders exist: the accessibility framework keeps the first element it
    // makes for a widget.
    WaveformAccessibility::install();
    m_toolbar = new WaveformToolbar(model, viewport, this);
    m_bands = new SectionBands(model, viewport, this);
    m_panel = new WaveformPanel(model, viewport, this);
    m_transport = new WaveformTransport(model, std::move(playEditor), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_toolbar);
    // The bands sit close over the waveform they label.
    auto* bandsAndPanel = new QVBoxLayout;
    bandsAndPanel->setSpacing(4);
    bandsAndPanel->addWidget(m_bands);
    bandsAndPanel->addWidget(m_panel);
    column->addLayout(bandsAndPanel);
    column->addWidget(m_transport);

    // Qt's default coarse timer may drift by about 5 % of the interval, too uneven for frame
    // pacing.
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &SongWaveform::showFrame);
    connect(m_toolbar, &WaveformToolbar::zoomRequested, this, &SongWaveform::changeZoom);
    connect(m_toolbar, &WaveformToolbar::addSectionRequested, this, &SongWaveform::addSection);
    connect(m_toolbar, &WaveformToolbar::loopBarsRequested, this, &SongWaveform::loopBars);
    connect(&model, &TempoModel::sectionSelected, this, &SongWaveform::showPassage);
    connect(m_transport, &WaveformTransport::returnToStartClicked, this, &SongWaveform::returnToStart);
    connect(&AppCommand::notification(), &AppCommandNotification::posted, this, &SongWaveform::handleCommand);
    connect(&model, &TempoModel::playingChanged, this, &SongWaveform::playingChanged);
    connect(&model, &TempoModel::playheadChanged, this, &SongWaveform::refreshShownTime);
    // The mouse surface holds duration and loop points as plain copies, so each of these changes
    // has to hand the mouse view a new one. The zoom connection below serves the same purpose.
    for (const auto changed :
         {&TempoModel::durationChanged, &TempoModel::loopStartChanged, &TempoModel::loopEndChanged})
        connect(&model, changed, this, &SongWaveform::refreshMouseView);
    connect(&model, &TempoModel::durationChanged, this, &SongWaveform::refreshShownTime);
    connect(&viewport, &WaveformViewport::zoomChanged, this, &SongWaveform::refreshMouseView);
    // The signals only report later changes, so the initial state is applied by hand; the last
    // call also starts the timer if the model is already playing.
    refreshMouseView();
    refreshShownTime();
    playingChanged();
}

double SongWaveform::shownTime() const {
    // The preview is a fraction of the song, so it is scaled to seconds here. It takes precedence
    // even during playback, which keeps the display on the scrub handle.
    if (m_seekPreview)
        return *m_seekPreview * m_model.duration();
    // The plain playhead stands in when the model has no heard position to offer.
    return m_model.heardPlayheadAhead(drawingLookAhead).value_or(m_model.playhead());
}

// Zooms around the shown time, which is moved to the middle of the view. `step` is true for the
// zoom commands and false for the mouse's continuous zoom; only a step also places the model's
// zoom locators.
void SongWaveform::changeZoom(double requested, bool step) {
    const double duration = m_model.duration();
    if (!(duration > 0))
        return;
    double anchor = shownTime();
    const double zoom = std::clamp(requested, WaveformViewport::minimumZoom, WaveformViewport::maximumZoom);
    // At a zoom limit a further request in the same direction ends here, so neither the scroll nor
    // the locators change.
    if (zoom == m_viewport.zoom())
        return;
    // The look-ahead can put the shown time slightly past the end of the song.
    anchor = std::clamp(anchor, 0.0, duration);
    m_viewport.set(zoom, WaveformViewport::scrollCentring(anchor / duration, zoom));
    if (step)
        m_model.placeZoomLocators(anchor, zoom);
}

void SongWaveform::showTime(double time) {
    const double duration = m_model.duration();
    if (!(duration > 0))
        return;
    m_viewport.setScroll(WaveformViewport::scrollCentring(time / duration, m_viewport.zoom()));
}

void SongWaveform::returnToStart() {
    const double duration = m_model.duration();
    if (!(duration > 0))
        return;
    // The loop start is in seconds, while seek() takes a fraction of the song, hence the division
    // below.
    const double start = m_model.loopEnabled() ? m_model.loopStart() : 0;
    m_model.seek(start / duration);
    showTime(start);
}

void SongWaveform::addSection() {
    const double duration = m_model.duration();
    const double from = m_viewport.leftEdge() * duration;
    m_model.addSection(from, from + m_viewport.span() * duration);
}

void SongWaveform::loopBars(int count) {
    m_model.loopBars(count, shownTime());
}

void SongWaveform::showPassage(double start, double end) {
    const double duration = m_model.duration();
    // An empty or reversed passage is refused, which also keeps the division by its length below
    // valid.
    if (!(duration > 0) || !(end > start))
        return;
    const double span = m_viewport.span() * duration;
    const double left = m_viewport.leftEdge() * duration;
    // A passage already in full view leaves zoom and scroll untouched.
    if (start >= left && end <= left + span)
        return;
    // Zoomed out just far enough for the whole passage, with a little room around it.
    const double fitting = std::clamp(duration / ((end - start) * 1.2), WaveformViewport::minimumZoom,
                                      WaveformViewport::maximumZoom);
    // Only ever zooms out. For 40–80 s of a 200 s song the fitting zoom is 200 / (40 * 1.2), about
    // 4.17, so a zoom of 8 drops to that while a zoom of 2 stays. The view is then centred on 60
    // s.
    const double zoom = std::min(m_viewport.zoom(), fitting);
    m_viewport.set(zoom, WaveformViewport::scrollCentring((start + end) / 2 / duration, zoom));
}

void SongWaveform::handleCommand(const QString& object) {
    // Text that names no known command gives an empty result and is ignored.
    const auto command = AppCommand::from(object);
    if (!command)
        return;
    switch (command->value()) {
    case AppCommand::returnToStart:
        returnToStart();
        break;
    case AppCommand::zoomIn:
        changeZoom(m_viewport.zoom() * 2, true);
        break;
    case AppCommand::zoomOut:
        changeZoom(m_viewport.zoom() * 0.5, true);
        break;
    case AppCommand::zoomFit:
        changeZoom(1, true);
        break;
    case AppCommand::addSection:
        if (m_model.duration() > 0)
            addSection();
        break;
    case AppCommand::updateSection:
        m_model.updateSection();
        break;
    case AppCommand::loopOneBar:
    case AppCommand::loopTwoBars:
    case AppCommand::loopFourBars:
    case AppCommand::loopEightBars:
        // The bar count is dereferenced unchecked, so a command may join this group only if
        // barCount() has a value for it.
        loopBars(*command->barCount());
        break;
    default:
        // The main window carries out the others.
        break;
    }
}

// Duration, zoom and loop points are snapshots taken now, whereas the left edge and the playhead
// are functions read at the moment of use, so scrolling and playback need no new surface. The
// callbacks capture `this` and are valid only while this widget exists.
WaveformMouseSurface SongWaveform::mouseSurface() {
    WaveformMouseSurface surface;
    surface.duration = m_model.duration();
    surface.zoom = m_viewport.zoom();
    surface.left = [this] { return m_viewport.leftEdge(); };
    surface.start = m_model.loopStart();
    surface.end = m_model.loopEnd();
    surface.playhead = [this] { return shownTime(); };
    surface.previewSeek = [this](double fraction) { previewSeek(fraction); };
    surface.commitSeek = [this](double fraction) { commitSeek(fraction); };
    surface.onMarquee = [this](double from, double to) { m_model.setPassage(from, to); };
    surface.onPan = [this](double scroll) { m_viewport.setScroll(scroll); };
    surface.onStart = [this](double fraction) { m_model.setLocator(true, fraction); };
    surface.onEnd = [this](double fraction) { m_model.setLocator(false, fraction); };
    // The mouse delivers a factor relative to the current zoom: 1.5 at zoom 2 requests zoom 3.
    surface.onZoom = [this](double factor) { changeZoom(m_viewport.zoom() * factor, false); };
    surface.snap = [this](double seconds) { return m_model.snappedToBeat(seconds); };
    return surface;
}

void SongWaveform::refreshMouseView() {
    m_panel->mouseView()->refresh(mouseSurface());
}

void SongWaveform::previewSeek(double fraction) {
    // Only the display moves; the model is not asked to seek until commitSeek().
    m_seekPreview = fraction;
    // While stopped the picture follows the scrub.
    if (!m_model.playing())
        m_model.video().show(m_model.duration() * fraction);
    refreshShownTime();
}

void SongWaveform::commitSeek(double fraction) {
    m_model.seek(fraction);
    // Dropped after the seek, so that a refresh triggered during it still shows the preview and
    // not the old playhead.
    m_seekPreview.reset();
    refreshShownTime();
}

void SongWaveform::playingChanged() {
    if (!m_model.playing()) {
        m_frameTimer.stop();
        // The last timed frame was drawn ahead of the sound, so the resting position is shown once
        // more.
        refreshShownTime();
        return;
    }
    const QScreen* display = screen();
    // The rate is read each time playback starts; a missing screen or a rate of zero falls back to
    // 60 Hz.
    const double rate = display && display->refreshRate() > 0 ? display->refreshRate() : fallbackRefreshRate;
    m_frameInterval = 1 / rate;
    // Rounded down: an extra paint within a refresh is never seen, a missed refresh is.
    m_frameTimer.start(std::max(1, int(1000 * m_frameInterval)));
    // Draws at once instead of waiting out the first interval.
    showFrame();
}

void SongWaveform::showFrame() {
    // Taken before the shown time is read, so the recorded moment belongs to the position drawn.
    const double drawn = SyncProbe::now();
    const double time = shownTime();
    // The frame reaches the screen one refresh after it is drawn.
    SyncProbe::frame(drawn, drawn + m_frameInterval, time);
    m_panel->setShownTime(time);
    m_transport->showTime(time);
}

// Updates the display outside the frame timer, and so reports nothing to SyncProbe, whose records
// describe timed frames.
void SongWaveform::refreshShownTime() {
    const double time = shownTime();
    m_panel->setShownTime(time);
    m_transport->showTime(time);
}
