/*
 * Holds the practice settings of a song and passes the audible ones on to the playback graph while
 * there is one. Setters store through assign(); those for fine cents, volume, mute and sound then
 * push the value through a control pointer that is null without a graph, even when the value was
 * the same. The tempo and semitone setters stop at storing, so their callers must follow with
 * updateRate() or updatePitch(). Downbeats are derived from the beat grid and the bar length and
 * are worked out again when either changes. captureState() gathers the settings into one record.
 */
#include "engine/TempoModel.h"

#include "engine/GaplessLoopScheduler.h"
#include "platform/AudioControls.h"
#include "platform/AudioEngine.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

float practiceRate(double sourceBPM, double targetBPM) {
    // The floor of 1 keeps a source tempo of 0 from dividing by zero. A song at 120 practised at
    // 90 gives 0.75; 0 and 120 give 120, which the limit below cuts to 4.
    const double ratio = targetBPM / std::max(sourceBPM, 1.0);
    if (ratio >= 4.0)
        return 4.0f;
    // Negated rather than written as ratio < 0.25, so that a NaN ratio, which fails every
    // comparison, also ends up at 0.25 and never reaches the stretcher.
    if (!(ratio >= 0.25))
        return 0.25f;
    return static_cast<float>(ratio);
}

TempoModel::TempoModel(QObject* parent) : QObject(parent) {}

TempoModel::~TempoModel() {
    m_stopBeatsAndChords.request_stop();
    m_cancelWork.request_stop();
}

void TempoModel::setFileName(const QString& name) { assign(m_fileName, name, &TempoModel::fileNameChanged); }
void TempoModel::setKeyEstimate(const std::optional<SongKeyEstimate>& estimate) {
    assign(m_keyEstimate, estimate, &TempoModel::keyEstimateChanged);
}
void TempoModel::setDetectedBPM(double bpm) { assign(m_detectedBPM, bpm, &TempoModel::detectedBPMChanged); }
void TempoModel::setSourceBPM(double bpm) { assign(m_sourceBPM, bpm, &TempoModel::sourceBPMChanged); }
void TempoModel::setTargetBPM(double bpm) { assign(m_targetBPM, bpm, &TempoModel::targetBPMChanged); }
void TempoModel::setSemitones(double semitones) { assign(m_semitones, semitones, &TempoModel::semitonesChanged); }
void TempoModel::setStatus(const QString& status) { assign(m_status, status, &TempoModel::statusChanged); }
void TempoModel::setBusy(bool busy) { assign(m_busy, busy, &TempoModel::busyChanged); }
void TempoModel::setWaveform(const QVector<float>& peaks) { assign(m_waveform, peaks, &TempoModel::waveformChanged); }
void TempoModel::setWaveformOverview(const QVector<float>& peaks) {
    assign(m_waveformOverview, peaks, &TempoModel::waveformOverviewChanged);
}
void TempoModel::setDuration(double seconds) { assign(m_duration, seconds, &TempoModel::durationChanged); }
void TempoModel::setSelectPassage(bool selected) {
    assign(m_selectPassage, selected, &TempoModel::selectPassageChanged);
}
void TempoModel::setLoopStart(double seconds) { assign(m_loopStart, seconds, &TempoModel::loopStartChanged); }
void TempoModel::setLoopEnd(double seconds) { assign(m_loopEnd, seconds, &TempoModel::loopEndChanged); }
void TempoModel::setLoopEnabled(bool enabled) { assign(m_loopEnabled, enabled, &TempoModel::loopEnabledChanged); }
void TempoModel::setPlayhead(double seconds) { assign(m_playhead, seconds, &TempoModel::playheadChanged); }
void TempoModel::setOpenedURL(const QString& path) { assign(m_openedURL, path, &TempoModel::openedURLChanged); }
void TempoModel::setPlaying(bool playing) { assign(m_playing, playing, &TempoModel::playingChanged); }

void TempoModel::setBeatGrid(const BeatGrid& grid) {
    // The whole grid is replaced before any signal goes out, so a listener to beatsChanged already
    // reads the new bpm as well.
    const BeatGrid previous = std::exchange(m_beatGrid, grid);
    if (previous.beats != grid.beats)
        Q_EMIT beatsChanged();
    if (previous.bpm != grid.bpm)
        Q_EMIT gridBPMChanged();
    // Worked out even when beats and bpm are the same, since the bar accents alone may differ. It
    // comes last, so a listener that needs the downbeats must wait for downbeatsChanged.
    assign(m_downbeats, grid.downbeats(m_beatsPerBar), &TempoModel::downbeatsChanged);
}

void TempoModel::setBeatsPerBar(int beats) {
    // A refused length leaves the bar length and the downbeats as they were, without a signal.
    if (!PracticeState::isBarLength(beats))
        return;
    assign(m_beatsPerBar, beats, &TempoModel::beatsPerBarChanged);
    assign(m_downbeats, m_beatGrid.downbeats(m_beatsPerBar), &TempoModel::downbeatsChanged);
}

void TempoModel::setChordSegments(const QVector<ChordSegment>& segments) {
    assign(m_chordSegments, segments, &TempoModel::chordSegmentsChanged);
}

void TempoModel::setFindingBeatsAndChords(bool finding) {
    assign(m_findingBeatsAndChords, finding, &TempoModel::findingBeatsAndChordsChanged);
}

QString TempoModel::practiceChordName(const ChordLabel& chord) const {
    // Two things can be absent here, the estimate itself or the key inside it; both give the chord
    // no key to be spelled in.
    const auto key = m_keyEstimate ? m_keyEstimate->key : std::nullopt;
    return chord.practiceName(key, m_semitones, m_fineCents);
}

QString TempoModel::originalChordName(const ChordLabel& chord) const {
    return chord.name(m_keyEstimate ? m_keyEstimate->key : std::nullopt);
}

QString TempoModel::shownChordName(const ChordLabel& chord) const {
    return m_originalChordNames ? originalChordName(chord) : practiceChordName(chord);
}

void TempoModel::setSnapToBeats(bool snap) {
    assign(m_snapToBeats, snap, &TempoModel::snapToBeatsChanged);
}

double TempoModel::snappedToBeat(double seconds) const {
    if (!m_snapToBeats)
        return seconds;
    // With snapping on, the result is held inside the song even when no beat is found: in a song
    // of 180 s, a beat at 180.2 gives 180. The inner max keeps the upper bound from falling below
    // 0, for which std::clamp is undefined.
    return std::clamp(nearestBeat(m_beatGrid.beats, seconds).value_or(seconds), 0.0,
                      std::max(m_duration, 0.0));
}

void TempoModel::setOriginalChordNames(bool original) {
    assign(m_originalChordNames, original, &TempoModel::originalChordNamesChanged);
}

void TempoModel::setFineCents(double cents) {
    assign(m_fineCents, cents, &TempoModel::fineCentsChanged);
    // Any writer, even of the same value, ends the reference-tuning correction.
    m_tunedToReference = false;
    // Sends semitones and cents together, so a semitone change stored just before goes out with
    // it.
    updatePitch();
}

void TempoModel::setVolume(double volume) {
    assign(m_volume, volume, &TempoModel::volumeChanged);
    applyGain();
}

void TempoModel::setMuted(bool muted) {
    assign(m_isMuted, muted, &TempoModel::isMutedChanged);
    applyGain();
}

void TempoModel::setSound(const SoundSettings& settings) {
    // The filters below get m_sound, not the argument, so what plays and what captureState() saves
    // are the same limited values.
    assign(m_sound, settings.limited(), &TempoModel::soundChanged);
    if (m_soundFilters)
        m_soundFilters->setSound(m_sound);
}

void TempoModel::setSoundChannels(int channels) {
    assign(m_soundChannels, channels, &TempoModel::soundChannelsChanged);
}

void TempoModel::applyGain() {
    // Muting sends a gain of 0 but leaves m_volume alone, so unmuting brings back the earlier
    // volume.
    if (m_mainMixer)
        m_mainMixer->setOutputVolume(m_isMuted ? 0.0f : static_cast<float>(m_volume));
}

// 2 semitones with -15 fine cents give 185.
float TempoModel::pitchCents() const { return static_cast<float>(m_semitones * 100 + m_fineCents); }

float TempoModel::rate() const { return practiceRate(m_sourceBPM, m_targetBPM); }

void TempoModel::updatePitch() {
    if (m_timePitch)
        m_timePitch->setPitch(pitchCents());
}

void TempoModel::updateRate() {
    // The trainer's own steps are already playing, each from its seam.
    if (m_followingTrainer)
        return;
    if (m_timePitch)
        m_timePitch->setRate(rate());
    // A tempo set by hand: the climb goes on from it.
    if (m_trainerRun)
        planSpeedTrainer();
}

void TempoModel::tuneTo440() {
    if (!m_keyEstimate || !m_keyEstimate->tuning)
        return;
    const auto correction = m_keyEstimate->tuning->correctionCents();
    // Tests whether there is a correction, not its size: a correction of 0 cents still goes on and
    // marks the song as tuned.
    if (!correction)
        return;
    setFineCents(*correction);
    // Must follow setFineCents(), which clears this flag on every call.
    m_tunedToReference = true;
}

void TempoModel::resetTuning() {
    // Semitones first, so the pitch the fine-cents change applies is already 0.
    setSemitones(0);
    // Reaches the graph even when the cents were already 0, so the semitone reset needs no
    // updatePitch() of its own; it also ends the reference tuning.
    setFineCents(0);
}

void TempoModel::toggleMute() { setMuted(!m_isMuted); }

PracticeState TempoModel::captureState() {
    PracticeState state;
    state.timesFromSongStart = true;
    state.sourceBPM = m_sourceBPM;
    state.targetBPM = m_targetBPM;
    state.semitones = m_semitones;
    state.fineCents = m_fineCents;
    state.loopEnabled = m_loopEnabled;
    // Markers that only follow the waveform zoom are not the user's and are not saved.
    if (m_locatorsSetByUser || m_loopEnabled) {
        state.loopStart = m_loopStart;
        state.loopEnd = m_loopEnd;
    }
    state.sound = m_sound;
    // While playing, the position heard at this moment is saved; otherwise the stored playhead is.
    state.position = heardPlayhead(HostClock::now()).value_or(m_playhead);
    // Without a zoom the list stays as the new record has it. The order is x, y, width, height,
    // and a reader must take it the same way.
    if (const auto& zoom = m_video.zoom())
        state.videoZoom = QVector<double>{zoom->x(), zoom->y(), zoom->width(), zoom->height()};
    state.sections = m_sections;
    state.speedTrainer = m_speedTrainer;
    state.beatsPerBar = m_beatsPerBar;
    state.snapToBeats = m_snapToBeats;
    state.originalChordNames = m_originalChordNames;
    return state;
}
