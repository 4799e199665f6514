#pragma once

#include "analysis/BeatsAndChords.h"
#include "analysis/SongKey.h"
#include "engine/FilePanels.h"
#include "engine/HeardClock.h"
#include "engine/PlaybackMeters.h"
#include "engine/SpeedTrainer.h"
#include "media/VideoSync.h"
#include "platform/HostClock.h"
#include "platform/SoundSettings.h"
#include "sessions/PracticeState.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

class AudioEngine;
class AudioFile;
class AudioOutput;
class GainControl;
class GaplessLoopScheduler;
class SoundControl;
class QTimer;
class TimePitchControl;
struct AnalysedSong;

// The playback rate for a practice tempo: target ÷ max(source, 1), limited to 0.25…4.
float practiceRate(double sourceBPM, double targetBPM);

// The practice model: the song being practised, its analysis, the practice tempo and key, the
// loop, volume and status. One per main window; every user action on the song ends up here.
// Properties are written on the main thread only.
class TempoModel : public QObject, public HeardSound {
    Q_OBJECT
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    Q_PROPERTY(std::optional<SongKeyEstimate> keyEstimate READ keyEstimate WRITE setKeyEstimate NOTIFY
                   keyEstimateChanged)
    Q_PROPERTY(double detectedBPM READ detectedBPM WRITE setDetectedBPM NOTIFY detectedBPMChanged)
    Q_PROPERTY(double sourceBPM READ sourceBPM WRITE setSourceBPM NOTIFY sourceBPMChanged)
    Q_PROPERTY(double targetBPM READ targetBPM WRITE setTargetBPM NOTIFY targetBPMChanged)
    Q_PROPERTY(double semitones READ semitones WRITE setSemitones NOTIFY semitonesChanged)
    Q_PROPERTY(double fineCents READ fineCents WRITE setFineCents NOTIFY fineCentsChanged)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool isMuted READ isMuted WRITE setMuted NOTIFY isMutedChanged)
    Q_PROPERTY(QVector<float> waveform READ waveform WRITE setWaveform NOTIFY waveformChanged)
    Q_PROPERTY(QVector<float> waveformOverview READ waveformOverview WRITE setWaveformOverview NOTIFY
                   waveformOverviewChanged)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(bool selectPassage READ selectPassage WRITE setSelectPassage NOTIFY selectPassageChanged)
    Q_PROPERTY(double loopStart READ loopStart WRITE setLoopStart NOTIFY loopStartChanged)
    Q_PROPERTY(double loopEnd READ loopEnd WRITE setLoopEnd NOTIFY loopEndChanged)
    Q_PROPERTY(bool loopEnabled READ loopEnabled WRITE setLoopEnabled NOTIFY loopEnabledChanged)
    Q_PROPERTY(double playhead READ playhead WRITE setPlayhead NOTIFY playheadChanged)
    Q_PROPERTY(QString openedURL READ openedURL WRITE setOpenedURL NOTIFY openedURLChanged)
    Q_PROPERTY(QVector<double> beats READ beats NOTIFY beatsChanged)
    Q_PROPERTY(double gridBPM READ gridBPM NOTIFY gridBPMChanged)
    Q_PROPERTY(int beatsPerBar READ beatsPerBar WRITE setBeatsPerBar NOTIFY beatsPerBarChanged)
    Q_PROPERTY(QVector<double> downbeats READ downbeats NOTIFY downbeatsChanged)
    Q_PROPERTY(QVector<ChordSegment> chordSegments READ chordSegments NOTIFY chordSegmentsChanged)
    Q_PROPERTY(bool snapToBeats READ snapToBeats WRITE setSnapToBeats NOTIFY snapToBeatsChanged)
    Q_PROPERTY(bool originalChordNames READ originalChordNames WRITE setOriginalChordNames NOTIFY
                   originalChordNamesChanged)
    Q_PROPERTY(bool findingBeatsAndChords READ findingBeatsAndChords NOTIFY findingBeatsAndChordsChanged)

public:
    explicit TempoModel(QObject* parent = nullptr);
    // Ends the song's loading and every export still running in the background within a moment,
    // with their temporary files removed: quitting must not wait for them.
    ~TempoModel() override;

    // Last path component of the opened file.
    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& name);
    const std::optional<SongKeyEstimate>& keyEstimate() const { return m_keyEstimate; }
    void setKeyEstimate(const std::optional<SongKeyEstimate>& estimate);
    // The tempo estimate before any halving; 0 until a song has been analysed.
    double detectedBPM() const { return m_detectedBPM; }
    void setDetectedBPM(double bpm);
    // Denominator and numerator of the playback rate. Setting them has no effect of its own:
    // whoever changes them calls updateRate().
    double sourceBPM() const { return m_sourceBPM; }
    void setSourceBPM(double bpm);
    double targetBPM() const { return m_targetBPM; }
    void setTargetBPM(double bpm);
    // Key shift; whoever changes it calls updatePitch().
    double semitones() const { return m_semitones; }
    void setSemitones(double semitones);
    // Fine pitch shift, which also carries the reference-tuning correction. Every assignment
    // clears tunedToReference and reaches a running graph.
    double fineCents() const { return m_fineCents; }
    void setFineCents(double cents);
    const QString& status() const { return m_status; }
    void setStatus(const QString& status);
    bool playing() const override { return m_playing; }
    // Loading or exporting is in progress.
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    // Song volume as a linear gain; every assignment of it or of isMuted reaches a running graph.
    double volume() const { return m_volume; }
    void setVolume(double volume);
    bool isMuted() const { return m_isMuted; }
    void setMuted(bool muted);
    // The sound filters of this song (focus, lower the centre, channels); every assignment reaches
    // a running graph and the export. A new song starts with them all off.
    const SoundSettings& sound() const { return m_sound; }
    void setSound(const SoundSettings& settings);
    // Channels of the song's sound file; 0 until it has been analysed.
    int soundChannels() const { return m_soundChannels; }
    void setSoundChannels(int channels);
    const QVector<float>& waveform() const { return m_waveform; }
    void setWaveform(const QVector<float>& peaks);
    const QVector<float>& waveformOverview() const { return m_waveformOverview; }
    void setWaveformOverview(const QVector<float>& peaks);
    double duration() const { return m_duration; }
    void setDuration(double seconds);
    // A passage was chosen with the mouse.
    bool selectPassage() const { return m_selectPassage; }
    void setSelectPassage(bool selected);
    double loopStart() const { return m_loopStart; }
    void setLoopStart(double seconds);
    double loopEnd() const { return m_loopEnd; }
    void setLoopEnd(double seconds);
    bool loopEnabled() const { return m_loopEnabled; }
    void setLoopEnabled(bool enabled);
    // The stored position; while playing, heardPlayhead() tells what is being heard.
    double playhead() const override { return m_playhead; }
    void setPlayhead(double seconds);
    // The file the user opened (video or audio); empty when none.
    const QString& openedURL() const { return m_openedURL; }
    void setOpenedURL(const QString& path);

    // Beats and chords, found in the background once the song's tempo and waveform are shown, or
    // read back from the sound cache; empty until then and for a song without beats.
    // The beat times in seconds.
    const QVector<double>& beats() const { return m_beatGrid.beats; }
    // The grid's own tempo, "Beat grid 148.0 BPM"; 0 without beats.
    double gridBPM() const { return m_beatGrid.bpm; }
    // The beats with their bar accents, for downbeats of other bar lengths.
    const BeatGrid& beatGrid() const { return m_beatGrid; }
    void setBeatGrid(const BeatGrid& grid);
    // The bar length the downbeats follow: 4 at first; 3, 6 and 12 (for 12/8) as chosen. Other
    // lengths are refused.
    int beatsPerBar() const { return m_beatsPerBar; }
    void setBeatsPerBar(int beats);
    // Loop markers dragged or drawn with the mouse land on the nearest beat; on for every new song.
    bool snapToBeats() const { return m_snapToBeats; }
    void setSnapToBeats(bool snap);
    // `seconds` on the nearest beat while snapping is on and the song has beats; else unchanged.
    double snappedToBeat(double seconds) const;
    // The chord lane and list show the chords' names in the recording instead of in the practice key.
    bool originalChordNames() const { return m_originalChordNames; }
    void setOriginalChordNames(bool original);
    // A chord's name as the chord lane and list show it: practice or original, as chosen.
    QString shownChordName(const ChordLabel& chord) const;
    // The beats that start a bar of beatsPerBar beats.
    const QVector<double>& downbeats() const { return m_downbeats; }
    const QVector<ChordSegment>& chordSegments() const { return m_chordSegments; }
    void setChordSegments(const QVector<ChordSegment>& segments);
    // The beats and chords of the song are being looked for.
    bool findingBeatsAndChords() const { return m_findingBeatsAndChords; }
    // A chord's name as heard at the current transposition (semitones and fineCents), spelled in
    // the song's key as the key readout's practice key is; and its name in the recording.
    QString practiceChordName(const ChordLabel& chord) const;
    QString originalChordName(const ChordLabel& chord) const;

    // The song's named passages, sorted by start time.
    const QVector<PracticeSection>& sections() const { return m_sections; }
    // The index of the section chosen last, or -1; it stays chosen while the markers are dragged.
    int selectedSection() const { return m_selectedSection; }

    // The speed trainer's settings. Switching it on (or changing its start) sets the speed to the
    // start; switching it off leaves the speed where it is. While it is on and the loop plays, the
    // speed climbs at the loop's seams.
    const SpeedTrainerSettings& speedTrainer() const { return m_speedTrainer; }
    void setSpeedTrainer(const SpeedTrainerSettings& settings);
    // The pass of the loop being heard, from 1 to the trainer's `every`; 1 again after a stop.
    int trainerPass() const { return m_trainerPass; }

    VideoSync& video() { return m_video; }
    const VideoSync& video() const { return m_video; }
    PlaybackMeters& meters() { return m_meters; }
    // fineCents holds the correction set by tuneTo440().
    bool tunedToReference() const { return m_tunedToReference; }
    // The loop markers were placed by the user rather than following the waveform zoom.
    bool locatorsSetByUser() const { return m_locatorsSetByUser; }
    void setLocatorsSetByUser(bool set) { m_locatorsSetByUser = set; }
    // The sound file played, analysed and exported; empty until it is known.
    const QString& sourceURL() const { return m_sourceURL; }
    void setSourceURL(const QString& path) { m_sourceURL = path; }

    // semitones × 100 + fineCents, in the precision the time-and-pitch unit takes.
    float pitchCents() const;
    // The playback rate the current tempi give.
    float rate() const;
    void updatePitch();
    void updateRate();
    // Brings the recording's A4 to 440 Hz when the estimate has a usable tuning.
    void tuneTo440();
    void resetTuning();
    void toggleMute();
    PracticeState captureState();

    // Starts playback from the playhead (or stops it when already playing).
    void play();
    // Moves the playhead to a fraction of the song, restarting playback when it was playing.
    void seek(double fraction);
    // The song time heard at a host time; absent while nothing plays. Inside a loop it wraps.
    std::optional<double> heardPlayhead(HostClock::Ticks host) override;
    // The song time heard `seconds` from now; absent while nothing plays.
    std::optional<double> heardPlayheadAhead(double seconds);
    // The host time at which the first sound of the current playback is heard, once known.
    std::optional<HostClock::Ticks> heardStartHost() override;
    // The rate the sound plays at; absent without a playback graph.
    std::optional<double> playbackRate() const override;
    // Whether the playback's render thread runs with real-time priority; absent without a
    // playback graph.
    std::optional<bool> playbackHasRealtimePriority() const;
    // Asks where to save and renders the song at the practice tempo and key (WAV, AIFF or MP3).
    void exportAudio();

    // Where playback sounds: by default the output LORVANE_AUDIO_OUTPUT names.
    using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;
    void setAudioOutputFactory(AudioOutputFactory factory) { m_outputFactory = std::move(factory); }

    // The window installs its file dialogs here.
    void setFilePanels(FilePanels panels) { m_panels = std::move(panels); }

    // Asks for a file and loads it.
    void open();
    // Starts loading a song: resets the model for it at once, then extracts and analyses its
    // sound in the background and publishes each result here. A saved record, when valid, is
    // applied once the analysis is done. Anything but a regular file is refused at once, with the
    // reason in the status and the current song kept: returns false then.
    bool load(const QString& path, const std::optional<PracticeState>& restore = std::nullopt);
    // The status of a song that could not be opened: "Could not open: " and the reason.
    static QString openFailureText(const Error& error);

    void stop();

    // Moves one loop marker (the start marker when `startMarker`) to a fraction of the song,
    // keeping it 0.1 s from the other one as far as the song allows; stops playback.
    void setLocator(bool startMarker, double fraction);
    // Loops the passage a…b (seconds) chosen with the mouse.
    void setPassage(double from, double to);
    void clearLoop();
    void toggleLoop();
    // Until the user places them, the markers frame the middle half of the visible waveform.
    void placeZoomLocators(double around, double zoom);
    // The loop markers as a passage, unless they span the whole song or lie outside it.
    std::optional<std::pair<double, double>> selectedPassage() const;
    // Plays from the loop start when the loop is on, else from the playhead.
    void playFromLoop();

    // Makes "Section N" of the loop, or of the visible part of the waveform (`visibleFrom` to
    // `visibleTo`, seconds) when there is no loop, and chooses it; gives its index, or -1 when no
    // passage lies inside the song.
    int addSection(double visibleFrom, double visibleTo);
    // Loops section `index` from its start: the markers move to it, the loop is switched on, the
    // playhead goes to its start; a playing song goes on playing there.
    void selectSection(int index);
    // A name that is empty once trimmed is refused; names are cut to 80 characters.
    void renameSection(int index, const QString& name);
    void removeSection(int index);
    // The chosen section takes the loop markers as they stand.
    void updateSection();
    // Loops `count` bars from the start of the bar that holds `at` (seconds), as a passage; does
    // nothing without downbeats.
    void loopBars(int count, double at);

Q_SIGNALS:
    void fileNameChanged();
    void keyEstimateChanged();
    void detectedBPMChanged();
    void sourceBPMChanged();
    void targetBPMChanged();
    void semitonesChanged();
    void fineCentsChanged();
    void statusChanged();
    void playingChanged();
    void busyChanged();
    void volumeChanged();
    void isMutedChanged();
    void soundChanged();
    void soundChannelsChanged();
    void waveformChanged();
    void waveformOverviewChanged();
    void durationChanged();
    void selectPassageChanged();
    void loopStartChanged();
    void loopEndChanged();
    void loopEnabledChanged();
    void playheadChanged();
    void openedURLChanged();
    void beatsChanged();
    void gridBPMChanged();
    void beatsPerBarChanged();
    void downbeatsChanged();
    void snapToBeatsChanged();
    void originalChordNamesChanged();
    void chordSegmentsChanged();
    void findingBeatsAndChordsChanged();
    void sectionsChanged();
    void selectedSectionChanged();
    // A section was chosen to practise: the view shows it.
    void sectionSelected(double start, double end);
    void speedTrainerChanged();
    void trainerPassChanged();

private:
    friend struct TempoModelGraphAccess;

    template <typename T>
    void assign(T& field, const T& value, void (TempoModel::*changed)());
    void setPlaying(bool playing);
    void applyGain();

    // Results of the load numbered `load` for `path`; each is applied only while that load is the
    // latest and the opened file is still `path`.
    bool isCurrentLoad(quint64 load, const QString& path) const;
    void applyOpenFailure(const Error& error);
    // busy covers a running load and every running export; each clears only its own share.
    void setLoading(bool loading) {
        m_loading = loading;
        refreshBusy();
    }
    void refreshBusy() { setBusy(m_loading || m_exportsRunning > 0); }
    // Export: the outcome of an export of `destination` begun while `load` was the latest load.
    void finishExport(const Result<void>& outcome, const QString& destination, quint64 load);

    // Transport.
    Result<std::shared_ptr<AudioFile>> makeEngine(const QString& path);
    void schedulePreviewSegment(const std::shared_ptr<AudioFile>& file);
    HeardClock::Inputs heardClockInputs();
    void endOfSong(quint64 playback);
    // Level metering.
    void installLevelTap();
    void levelTick();
    void applyAnalysis(const AnalysedSong& song, const std::optional<PracticeState>& restore);
    // Starts the search for the beats and chords of the load numbered `load` of `path`, whose sound
    // and tempo are known, in the background.
    void findBeatsAndChords(quint64 load, const QString& path);
    void applyBeatsAndChords(const std::optional<BeatsAndChords>& found);
    void setFindingBeatsAndChords(bool finding);
    void restore(const PracticeState& state);
    // Sorts `sections` by start, keeps `chosen` (an index into it, or -1) pointing at the same
    // section, and publishes both.
    void setSections(QVector<PracticeSection> sections, int chosen);
    // Speed trainer: song seconds heard since the playback's first frame, while playing.
    std::optional<double> heardElapsed(HostClock::Ticks host);
    // Wraps of the loop heard so far in this playback.
    qint64 wrapsHeard();
    // Starts the climb from where it stands at the wraps heard so far, or ends it when the
    // trainer is off or the loop does not play.
    void planSpeedTrainer();
    // Follows the wraps heard: the pass counter and the speed shown.
    void followSpeedTrainer();

    QString m_fileName = QStringLiteral("No video loaded");
    std::optional<SongKeyEstimate> m_keyEstimate;
    double m_detectedBPM = 0;
    double m_sourceBPM = 120;
    double m_targetBPM = 120;
    double m_semitones = 0;
    double m_fineCents = 0;
    QString m_status = QStringLiteral("Open a video or download one from YouTube to begin.");
    bool m_playing = false;
    bool m_busy = false;
    double m_volume = 0.8;
    bool m_isMuted = false;
    SoundSettings m_sound;
    int m_soundChannels = 0;
    QVector<float> m_waveform;
    QVector<float> m_waveformOverview;
    double m_duration = 0;
    bool m_selectPassage = false;
    double m_loopStart = 0;
    double m_loopEnd = 0;
    bool m_loopEnabled = false;
    double m_playhead = 0;
    QString m_openedURL;
    BeatGrid m_beatGrid;
    int m_beatsPerBar = 4;
    bool m_snapToBeats = true;
    bool m_originalChordNames = false;
    QVector<double> m_downbeats;
    QVector<ChordSegment> m_chordSegments;
    bool m_findingBeatsAndChords = false;
    QVector<PracticeSection> m_sections;
    int m_selectedSection = -1;
    SpeedTrainerSettings m_speedTrainer;
    int m_trainerPass = 1;

    VideoSync m_video{this};
    PlaybackMeters m_meters;
    bool m_tunedToReference = false;
    bool m_locatorsSetByUser = false;
    QString m_sourceURL;

    FilePanels m_panels;
    AudioOutputFactory m_outputFactory;
    quint64 m_latestLoad = 0;
    bool m_loading = false;
    int m_exportsRunning = 0;
    // Stops the search for the current song's beats and chords when another song is loaded or the
    // model goes.
    std::stop_source m_stopBeatsAndChords;
    // Asks the background work of this model to stop.
    std::stop_source m_cancelWork;

    // The playback graph, present from a start of playback to the next stop; the controls point
    // into it.
    std::unique_ptr<AudioEngine> m_engine;
    TimePitchControl* m_timePitch = nullptr;
    GainControl* m_mainMixer = nullptr;
    SoundControl* m_soundFilters = nullptr;
    HeardClock m_heard;
    qint64 m_startFrame = 0;
    quint32 m_segmentLength = 0;
    qint64 m_loopFirstFrame = 0;
    double m_sourceSampleRate = 44100;
    std::shared_ptr<GaplessLoopScheduler> m_loopScheduler;
    bool m_playbackWasLooping = false;
    // The loop's wraps in the current playback, and the speed trainer's climb along them: where it
    // stood after `anchorWraps` wraps, present while the trainer runs.
    SpeedTrainer::Laps m_laps;
    struct TrainerRun {
        qint64 anchorWraps = 0;
        SpeedTrainer::Progress anchor;
    };
    std::optional<TrainerRun> m_trainerRun;
    std::unique_ptr<QTimer> m_trainerTimer;
    // Set while the model shows a speed the engine already plays.
    bool m_followingTrainer = false;
    // Numbers the playbacks, so that a handler of an earlier one can tell it is too late.
    quint64 m_playback = 0;

    // The highest peaks the level tap measured since the last tick, shared with the audio thread.
    struct MeasuredLevels {
        std::mutex lock;
        double left = 0;
        double right = 0;
    };
    std::shared_ptr<MeasuredLevels> m_measured = std::make_shared<MeasuredLevels>();
    std::unique_ptr<QTimer> m_meterTimer;
};

// Every part of the model sets its properties through this: a change, and only a change, is told.
template <typename T>
void TempoModel::assign(T& field, const T& value, void (TempoModel::*changed)()) {
    if (field == value)
        return;
    field = value;
    (this->*changed)();
}
