// The practice model's song loading: the reset for a new song on the main thread, the
// background analysis run, and the application of its results.

#include "engine/MainThread.h"
#include "engine/SongAnalysis.h"
#include "engine/SongBeatsAndChords.h"
#include "engine/TempoModel.h"
#include "media/MediaKind.h"
#include "platform/BackgroundWork.h"
#include "platform/NumberText.h"
#include "platform/RegularFile.h"

#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

// A load runs in two halves: a reset on the main thread, then a worker run whose reports are
// posted back and applied only while their load is still the current one. Control passes from
// `load` through the reports to `applyAnalysis`, which either restores a saved record or takes
// over the estimated tempo. The same report then starts a second worker job for beats and chords,
// which relies on the sound file, tempo and key that the earlier reports left in the model. The
// order matters throughout, because restored markers, sections and position are checked against a
// duration that only the analysis supplies.
void TempoModel::open() {
    if (!m_panels.openSong)
        return;
    if (const auto path = m_panels.openSong())
        load(*path);
}

// True means only that the work has started; later failures reach the user through the status
// line. A refused path changes nothing but the status, so the song already open stays usable.
bool TempoModel::load(const QString& path, const std::optional<PracticeState>& restore) {
    if (const std::optional<Error> refusal = RegularFile::refusal(path)) {
        setStatus(openFailureText(*refusal));
        return false;
    }
    stop();
    setOpenedURL(path);
    // Stays empty until the sound file is reported, and `exportAudio` returns early while it is.
    m_sourceURL.clear();
    setKeyEstimate(std::nullopt);
    setSelectPassage(false);
    if (m_tunedToReference)
        setFineCents(0);
    m_locatorsSetByUser = false;
    setWaveform({});
    setWaveformOverview({});
    // With a duration of 0, `setLocator` and `placeZoomLocators` ignore calls until the analysis
    // sets the real length.
    setDuration(0);
    setLoopStart(0);
    setLoopEnd(0);
    setPlayhead(0);
    setSections({}, -1);
    if (m_speedTrainer != SpeedTrainerSettings{}) {
        m_speedTrainer = {};
        Q_EMIT speedTrainerChanged();
    }
    setSound({});
    setSoundChannels(0);
    // The previous song's tempo must not let this one play or export before it is analysed.
    setDetectedBPM(0);
    m_stopBeatsAndChords.request_stop();
    // A stop source that has been asked to stop stays that way, so the new song's search needs a
    // fresh one.
    m_stopBeatsAndChords = std::stop_source();
    setBeatGrid({});
    setChordSegments({});
    setFindingBeatsAndChords(false);
    setBeatsPerBar(PracticeState().beatsPerBar);
    setSnapToBeats(PracticeState().snapToBeats);
    setOriginalChordNames(PracticeState().originalChordNames);
    setFileName(QFileInfo(path).fileName());
    setLoading(true);

    const bool isVideo = MediaKind::isVideo(path);
    m_video.load(isVideo ? path : QString(), 0);
    setStatus(isVideo ? QStringLiteral("Reading the video’s sound…") : QStringLiteral("Analyzing tempo…"));

    // Results are tied to this load by its number: reopening the same file must not let the
    // older run overwrite what the newer one restores.
    const quint64 load = ++m_latestLoad;
    const QPointer<TempoModel> model(this);
    // The check runs on the main thread when the result is applied, not when it is posted, so a
    // load begun while the result was queued still discards it.
    auto whenCurrent = [model, load, path](auto apply) {
        onMainThread(model, [load, path, apply = std::move(apply)](TempoModel& m) {
            if (m.isCurrentLoad(load, path))
                apply(m);
        });
    };
    SongAnalysisReports reports;
    reports.openFailed = [whenCurrent](const Error& error) {
        whenCurrent([error](TempoModel& m) { m.applyOpenFailure(error); });
    };
    reports.soundFileFound = [whenCurrent](const QString& soundFile) {
        whenCurrent([soundFile](TempoModel& m) {
            m.setSourceURL(soundFile);
            m.setStatus(QStringLiteral("Analyzing tempo…"));
        });
    };
    reports.keyEstimated = [whenCurrent](const SongKeyEstimate& estimate) {
        whenCurrent([estimate](TempoModel& m) { m.setKeyEstimate(estimate); });
    };
    reports.analysisFailed = [whenCurrent](const Error& error) {
        whenCurrent([error](TempoModel& m) {
            m.setStatus(QStringLiteral("Could not analyze: ") + error.description());
            m.setLoading(false);
        });
    };
    backgroundWork().start([path, isVideo, reports, whenCurrent, restore, load,
                            cancel = m_cancelWork.get_token()]() mutable {
        // A record saved when song times were the file's own timestamps is moved onto the song's
        // timeline first: its markers and position then stay on the same sound and picture.
        std::optional<PracticeState> record = restore;
        if (record && !record->timesFromSongStart)
            record = record->onSongTimeline(SongAnalysis::droppedStart(path, isVideo));
        // Set on the worker, unlike the other reports, because it carries the record after its
        // shift, and finding that shift blocks.
        reports.analysed = [whenCurrent, record, load, path](const AnalysedSong& song) {
            whenCurrent([song, record, load, path](TempoModel& m) {
                // Flagged first: whoever sees the song analysed sees its beats and chords coming.
                m.setFindingBeatsAndChords(true);
                m.applyAnalysis(song, record);
                // Must follow `applyAnalysis`, which stores the detected tempo this search takes
                // as a hint.
                m.findBeatsAndChords(load, path);
            });
        };
        SongAnalysis::run(path, isVideo, reports, cancel);
    });
    return true;
}

bool TempoModel::isCurrentLoad(quint64 load, const QString& path) const {
    return load == m_latestLoad && m_openedURL == path;
}

QString TempoModel::openFailureText(const Error& error) {
    return QStringLiteral("Could not open: ") + error.description();
}

void TempoModel::applyOpenFailure(const Error& error) {
    setStatus(openFailureText(error));
    // Without a sound there is no key to detect; say so rather than "Detecting…" for ever.
    SongKeyEstimate unreadable;
    unreadable.unreadable = true;
    setKeyEstimate(unreadable);
    setLoading(false);
}

void TempoModel::applyAnalysis(const AnalysedSong& song, const std::optional<PracticeState>& record) {
    setWaveform(song.peaks);
    setWaveformOverview(song.overview);
    setDuration(song.duration);
    // The whole song is the loop unless the record brings a usable one. The duration has to be set
    // before `restore`, which limits its values by it.
    setLoopEnd(song.duration);
    setDetectedBPM(song.rawBPM);
    setSoundChannels(song.channelCount);
    if (record && record->isValid()) {
        restore(*record);
    } else {
        // The detected tempo keeps the raw estimate while practice starts from the halved one: a
        // raw 172 BPM is stored as detected, and source and target become 86.
        setSourceBPM(song.foldedBPM);
        setTargetBPM(song.foldedBPM);
        setStatus(numberText("Estimated tempo: %.1f BPM. Verify by listening; half/double time can be ambiguous.",
                             song.foldedBPM));
    }
    setLoading(false);
    // Comes after the restore, which may have moved the playhead.
    m_video.show(m_playhead);
}

void TempoModel::findBeatsAndChords(quint64 load, const QString& path) {
    BeatAnalysisHints hints;
    hints.tempoBPM = m_detectedBPM;
    // `analyseSound` waits for the key before it reports the analysis, so an estimate is already
    // here if one was made. Without a valid offset the hint keeps its default.
    if (m_keyEstimate && m_keyEstimate->tuning && m_keyEstimate->tuning->hasValidOffset())
        hints.tuningCents = *m_keyEstimate->tuning->offsetCents;
    const QPointer<TempoModel> model(this);
    backgroundWork().start(
        [model, load, path, soundFile = m_sourceURL, hints, cancel = m_stopBeatsAndChords.get_token()] {
            auto found = SongBeatsAndChords::find(path, soundFile, hints, cancel);
            // Nothing needs to be posted after a stop: `load`, which asks for it, lowers the
            // finding flag itself.
            if (cancel.stop_requested())
                return;
            onMainThread(model, [load, path, found = std::move(found)](TempoModel& m) {
                if (m.isCurrentLoad(load, path))
                    m.applyBeatsAndChords(found);
            });
        });
}

// Without a result the grid and chords stay empty, as `load` left them, but the search still
// counts as finished.
void TempoModel::applyBeatsAndChords(const std::optional<BeatsAndChords>& found) {
    if (found) {
        setBeatGrid(found->grid);
        setChordSegments(found->chords);
    }
    setFindingBeatsAndChords(false);
}

void TempoModel::restore(const PracticeState& state) {
    setSourceBPM(state.sourceBPM);
    setTargetBPM(state.targetBPM);
    // Rounded before limiting, so 2.4 becomes 2 and 6.7 becomes 7, then 6.
    setSemitones(std::clamp(std::round(state.semitones), -6.0, 6.0));
    setFineCents(std::clamp(state.fineCents, -100.0, 100.0));
    setSound(state.sound);
    setBeatsPerBar(state.beatsPerBar);
    setSnapToBeats(state.snapToBeats);
    setOriginalChordNames(state.originalChordNames);

    // The end may overshoot by 0.01 seconds: in a 200-second song, 200.006 is accepted and cut to
    // 200, while 200.02 rejects the loop. After a rejection the markers keep spanning the whole
    // song and the saved loop switch is not applied.
    if (state.loopStart && state.loopEnd && *state.loopStart >= 0 && *state.loopStart < *state.loopEnd &&
        *state.loopEnd <= m_duration + 0.01) {
        m_locatorsSetByUser = true;
        setLoopStart(*state.loopStart);
        setLoopEnd(std::min(*state.loopEnd, m_duration));
        setLoopEnabled(state.loopEnabled);
    }

    // Sections beyond the song (a file replaced by a shorter one) are dropped.
    QVector<PracticeSection> sections;
    for (const PracticeSection& section : state.sections) {
        // The loop's tolerance applies here too, and the end is cut so that no section reaches
        // past the song.
        if (section.isValid() && section.end <= m_duration + 0.01)
            sections.append({section.name, section.start, std::min(section.end, m_duration)});
    }
    setSections(sections, -1);
    // As saved: the tempo restored above is where the climb stands.
    if (const SpeedTrainerSettings trainer = state.speedTrainer.value_or(SpeedTrainerSettings{}).limited();
        trainer != m_speedTrainer) {
        m_speedTrainer = trainer;
        Q_EMIT speedTrainerChanged();
    }

    // NaN is tested first because `std::clamp` would hand it through unchanged.
    setPlayhead(std::isnan(state.position) ? 0 : std::clamp(state.position, 0.0, m_duration));

    if (state.videoZoom && state.videoZoom->size() == 4) {
        const QVector<double>& zoom = *state.videoZoom;
        // The size must be positive, and the finite check also covers the origin and an infinite
        // size. A zoom that fails is skipped without affecting the rest of the record.
        if (zoom[2] > 0 && zoom[3] > 0 && std::all_of(zoom.begin(), zoom.end(), [](double v) { return std::isfinite(v); }))
            m_video.setZoom(QRectF(zoom[0], zoom[1], zoom[2], zoom[3]));
    }

    QString text = numberText("Reopened with your settings: %.0f BPM", m_targetBPM);
    // A shift of 2 adds ", +2 semitones."; no shift adds just the full stop.
    text += m_semitones != 0 ? numberText(", %+.0f semitones.", m_semitones) : QStringLiteral(".");
    setStatus(text);
}
