#pragma once

#include "control/PracticeAction.h"
#include "downloads/VideoDownloadModel.h"
#include "engine/TempoModel.h"
#include "sessions/RecentSession.h"
#include "sessions/RecentSessions.h"
#include "sessions/SessionCapture.h"
#include "ui/search/DownloadSheetHost.h"
#include "ui/search/DownloadSheetPresenter.h"
#include "ui/video/PictureSaving.h"
#include "ui/waveform/WaveformViewport.h"
#include "ui/widgets/AppCommand.h"

#include <QTimer>
#include <QWidget>

class EditorView;
class PracticeControls;
class QMimeData;
class QStackedWidget;
class QUrl;
class SongBar;
class SpacebarMonitor;
class StartScreen;
class WindowHeader;

// The main window's content. It owns the practice model, the downloader and the waveform's
// viewport for its whole life; shows the header, then either the start screen or, once a song is
// opening, the song bar and the practice editor; and carries out the menu commands, the space
// bar, dropped files, saving pictures and the saving of the song's settings.
class ContentView : public QWidget, public DownloadSheetHost {
    Q_OBJECT

public:
    // The window's content is never smaller than this.
    static constexpr int minimumWidth = 980;
    static constexpr int minimumHeight = 700;
    // How often the open song's settings are saved into the recent list.
    static constexpr int autosaveMilliseconds = 30'000;

    explicit ContentView(RecentSessions& recent = RecentSessions::shared(), QWidget* parent = nullptr);
    ~ContentView() override;

    TempoModel& model() override { return m_model; }
    VideoDownloadModel& downloader() override { return m_downloader; }
    WaveformViewport& waveformView() { return m_waveformView; }
    RecentSessions& recent() { return m_recent; }
    DownloadSheetPresenter& downloadSheet() { return m_downloadSheet; }
    // The download sheet's open dialog and the window it opens over.
    std::optional<QString> chooseSong(QWidget* parent) override;
    QWidget* sheetParent() override { return window(); }

    // The download sheet is asked for.
    bool showYouTube() const override { return m_showYouTube; }
    void setShowYouTube(bool shown) override;
    // A file is being dragged over the window.
    bool dropTargeted() const { return m_dropTargeted; }
    void setDropTargeted(bool targeted);

    // Stops a playing song; otherwise plays once a song is analysed and not busy.
    void togglePlayback();
    // Carries out a practice action started by one of the user's keys, a pedal or the desktop.
    void runPracticeAction(PracticeAction action);
    // Saves the open song's settings, then asks for a file to open.
    void openSong();
    // Saves the open song's settings into the recent list, storing a tempo still being typed first.
    void captureSession() override;
    void openRecent(const RecentSession& entry);
    // Opens the first local file among the dropped items; false when there is none.
    bool handleDrop(const QMimeData& data);
    // Opens a media file (saving the open song's settings first), or says why it cannot.
    void openLocation(const QUrl& location);
    // "Save Picture…": asks where to keep the picture on screen, at the video's display size.
    void savePicture();
    // For tests: where pictures are saved instead of asking with the dialog.
    void setPictureChooser(PictureSaving::PathChooser chooser) { m_pictureChooser = std::move(chooser); }

    WindowHeader* header() const { return m_header; }
    StartScreen* startScreen() const { return m_startScreen; }
    // The song bar and the editor are made when the first song starts opening; null until then.
    SongBar* songBar() const { return m_songBar; }
    EditorView* editor() const { return m_editor; }
    PracticeControls* practiceControls() const { return m_practiceControls; }
    const QTimer& sessionSaver() const { return m_sessionSaver; }

Q_SIGNALS:
    void showYouTubeChanged(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void carryOut(AppCommand command);
    // Stores a tempo typed into the target-BPM field and not yet stored.
    void commitTypedTempo();
    void showRegion();
    void makeSongEditor();
    void runStartUpSteps();

    TempoModel m_model;
    VideoDownloadModel m_downloader;
    WaveformViewport m_waveformView;
    RecentSessions& m_recent;
    SessionCapture m_sessions;
    // Declared after the models its sheet refers to, so that it is destroyed before them.
    DownloadSheetPresenter m_downloadSheet{*this};
    bool m_showYouTube = false;
    bool m_dropTargeted = false;
    bool m_timingTestStarted = false;
    PictureSaving::PathChooser m_pictureChooser;
    QTimer m_sessionSaver;
    SpacebarMonitor* m_spacebarMonitor = nullptr;

    WindowHeader* m_header;
    QStackedWidget* m_regions;
    StartScreen* m_startScreen;
    QWidget* m_songEditor = nullptr;
    SongBar* m_songBar = nullptr;
    PracticeControls* m_practiceControls = nullptr;
    EditorView* m_editor = nullptr;
};
