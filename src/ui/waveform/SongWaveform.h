#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class SectionBands;
class TempoModel;
class WaveformPanel;
class WaveformToolbar;
class WaveformTransport;
class WaveformViewport;
struct WaveformMouseSurface;

// The waveform editor under the video: the loop, grid and zoom toolbar, the sections' bands, the
// waveform panel and the transport row. It turns the panel's mouse decisions into model
// operations, owns the zoom and scroll arithmetic, and carries out the return-to-start, zoom and
// section menu commands.
//
// While the song plays, a timer at the screen's refresh rate repaints only the panel's moving
// parts, asking the model once per frame for the position being heard; while stopped, the editor
// repaints only when the model or the viewport changes.
class SongWaveform : public QWidget {
    Q_OBJECT

public:
    // `playEditor` starts playback from the editor; `viewport` outlives the editor.
    SongWaveform(TempoModel& model, std::function<void()> playEditor, WaveformViewport& viewport,
                 QWidget* parent = nullptr);

    // Zooms to `requested` (kept within 1…1024) around the shown time, centring it as far as the
    // song's ends allow. Discrete steps also let the model frame the view with the loop markers.
    void changeZoom(double requested, bool step);
    // Scrolls so that a time (seconds) is centred, as far as the song's ends allow.
    void showTime(double time);
    // Seeks to the loop start while looping, else to the song start, and scrolls it into view.
    void returnToStart();
    // Keeps the loop, or else the visible part of the song, as a new section.
    void addSection();
    // Loops `count` bars from the bar under the shown time.
    void loopBars(int count);
    // Scrolls, and zooms out where needed, so that the passage start…end (seconds) is in view.
    void showPassage(double start, double end);

    // The time the editor shows: the scrub handle's while it is dragged, else the position being
    // heard, else the stored playhead.
    double shownTime() const;
    // The fraction of the song under the scrub handle while it is dragged.
    const std::optional<double>& seekPreview() const { return m_seekPreview; }

    WaveformPanel* panel() const { return m_panel; }
    SectionBands* bands() const { return m_bands; }
    WaveformToolbar* toolbar() const { return m_toolbar; }
    WaveformTransport* transport() const { return m_transport; }

private:
    WaveformMouseSurface mouseSurface();
    void refreshMouseView();
    void previewSeek(double fraction);
    void commitSeek(double fraction);
    void handleCommand(const QString& object);
    void playingChanged();
    void showFrame();
    void refreshShownTime();

    TempoModel& m_model;
    WaveformViewport& m_viewport;
    WaveformToolbar* m_toolbar;
    SectionBands* m_bands;
    WaveformPanel* m_panel;
    WaveformTransport* m_transport;
    std::optional<double> m_seekPreview;
    QTimer m_frameTimer;
    double m_frameInterval = 1.0 / 60;
};
