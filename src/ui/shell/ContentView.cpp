#include "ui/shell/ContentView.h"

#include "control/PracticeMoves.h"
#include "media/MediaKind.h"
#include "platform/RegularFile.h"
#include "platform/VideoPlayer.h"
#include "ui/controls/PracticeControls.h"
#include "ui/controls/TargetBPMField.h"
#include "ui/controls/TempoControls.h"
#include "ui/search/DownloadFolderDialog.h"
#include "ui/shell/EditorView.h"
#include "ui/shell/FileDialogs.h"
#include "ui/shell/SectionKeys.h"
#include "ui/shell/SongBar.h"
#include "ui/shell/SpacebarMonitor.h"
#include "ui/shell/StartScreen.h"
#include "ui/shell/TimingTest.h"
#include "ui/shell/WindowHeader.h"
#include "ui/theme/Theme.h"
#include "ui/video/VideoPanel.h"
#include "ui/waveform/SongWaveform.h"
#include "ui/widgets/Divider.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The first dropped item that is a file on this computer.
std::optional<QUrl> firstLocalFile(const QMimeData& data) {
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            return url;
    return std::nullopt;
}

} // namespace

ContentView::ContentView(RecentSessions& recent, QWidget* parent)
    : QWidget(parent), m_recent(recent), m_sessions(m_model, recent),
      m_header(new WindowHeader(m_model, recent)), m_regions(new QStackedWidget),
      m_startScreen(new StartScreen(m_model, recent)) {
    setMinimumSize(minimumWidth, minimumHeight);
    // Its background covers all of it, so the window paints none of its own underneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    m_model.setFilePanels(FileDialogs::panels(this));
    DownloadsAccess::setFolderChooser(DownloadFolderDialog::chooser(this));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(new Divider);
    column->addWidget(m_regions, 1);
    m_regions->addWidget(m_startScreen);

    connect(m_header, &WindowHeader::searchYouTube, this, [this] { setShowYouTube(true); });
    connect(m_header, &WindowHeader::openSong, this, &ContentView::openSong);
    connect(m_header, &WindowHeader::openRecent, this, &ContentView::openRecent);
    connect(m_startScreen, &StartScreen::searchYouTube, this, [this] { setShowYouTube(true); });
    connect(m_startScreen, &StartScreen::openSong, this, &ContentView::openSong);
    connect(m_startScreen, &StartScreen::openRecent, this, &ContentView::openRecent);

    showRegion();
    connect(&m_model, &TempoModel::busyChanged, this, &ContentView::showRegion);
    connect(&m_model, &TempoModel::openedURLChanged, this, [this] {
        // A new song always starts unzoomed, at its beginning.
        m_waveformView.set(1, 0);
        showRegion();
    });

    // On the next turn of the event loop: the menu or button that asked is done by then, so the
    // first opening, which loads the web engine, does not hold it up; a quick open and close
    // shows nothing.
    connect(this, &ContentView::showYouTubeChanged, &m_downloadSheet, &DownloadSheetPresenter::present,
            Qt::QueuedConnection);

    connect(&AppCommand::notification(), &AppCommandNotification::posted, this,
            [this](const QString& object) {
                if (const auto command = AppCommand::from(object))
                    carryOut(*command);
            });

    m_sessionSaver.setInterval(autosaveMilliseconds);
    // The autosave leaves a tempo being typed alone; leaving the song or quitting stores it first.
    connect(&m_sessionSaver, &QTimer::timeout, this, [this] { m_sessions.captureSession(); });
    m_sessionSaver.start();
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ContentView::captureSession);
}

ContentView::~ContentView() {
    // The regions refer to the model, which as a member would go before them.
    m_model.disconnect(this);
    delete m_header;
    delete m_regions;
}

void ContentView::setShowYouTube(bool shown) {
    if (shown == m_showYouTube)
        return;
    m_showYouTube = shown;
    Q_EMIT showYouTubeChanged(shown);
}

void ContentView::setDropTargeted(bool targeted) {
    m_dropTargeted = targeted;
    m_startScreen->setDropTargeted(targeted);
}

void ContentView::commitTypedTempo() {
    if (m_practiceControls)
        m_practiceControls->tempo()->targetField()->commit();
}

void ContentView::togglePlayback() {
    commitTypedTempo();
    if (m_model.playing()) {
        m_model.stop();
        return;
    }
    if (m_model.busy() || !(m_model.detectedBPM() > 0))
        return;
    m_model.playFromLoop();
}

void ContentView::runPracticeAction(PracticeAction action) {
    // Those the menus have go as their menu commands do.
    switch (action) {
    case PracticeAction::playPause:
        AppCommand(AppCommand::playPause).send();
        return;
    case PracticeAction::backToLoopStart:
        AppCommand(AppCommand::returnToStart).send();
        return;
    case PracticeAction::loopOnOff:
        AppCommand(AppCommand::toggleLoop).send();
        return;
    default:
        commitTypedTempo();
        PracticeMoves::apply(action, m_model);
    }
}

void ContentView::openSong() {
    captureSession();
    m_model.open();
}

void ContentView::captureSession() {
    commitTypedTempo();
    m_sessions.captureSession();
}

std::optional<QString> ContentView::chooseSong(QWidget* parent) {
    return FileDialogs::chooseDownloadedSong(parent);
}

void ContentView::openRecent(const RecentSession& entry) {
    m_sessions.openRecent(entry);
}

bool ContentView::handleDrop(const QMimeData& data) {
    const std::optional<QUrl> location = firstLocalFile(data);
    if (!location)
        return false;
    openLocation(*location);
    return true;
}

void ContentView::openLocation(const QUrl& location) {
    // Whatever its name, something that is not a regular file gets the model's own refusal.
    if (!MediaKind::isMedia(location) && !RegularFile::refusal(location.toLocalFile())) {
        m_model.setStatus(QStringLiteral("“") + QFileInfo(location.toLocalFile()).fileName() +
                          QStringLiteral("” isn’t a video or audio file."));
        return;
    }
    captureSession();
    m_model.load(location.toLocalFile());
}

void ContentView::carryOut(AppCommand command) {
    // A menu command or its shortcut leaves the keyboard where it was: a tempo typed but not yet
    // stored is stored first, so that it plays, loops, exports and is saved with the song. (The
    // waveform editor, which carries out some commands, hears of them after this view.)
    commitTypedTempo();
    switch (command.value()) {
    case AppCommand::openSong:
        openSong();
        break;
    case AppCommand::searchYouTube:
        setShowYouTube(true);
        break;
    case AppCommand::exportAudio:
        if (!m_model.busy() && m_model.detectedBPM() > 0)
            m_model.exportAudio();
        break;
    case AppCommand::savePicture:
        savePicture();
        break;
    case AppCommand::playPause:
        togglePlayback();
        break;
    case AppCommand::toggleLoop:
        if (m_model.duration() > 0)
            m_model.toggleLoop();
        break;
    case AppCommand::returnToStart:
    case AppCommand::zoomIn:
    case AppCommand::zoomOut:
    case AppCommand::zoomFit:
    case AppCommand::addSection:
    case AppCommand::updateSection:
    case AppCommand::loopOneBar:
    case AppCommand::loopTwoBars:
    case AppCommand::loopFourBars:
    case AppCommand::loopEightBars:
        // The waveform editor carries these out.
        break;
    case AppCommand::keyboardAndPedal:
        // The hands-free controls open their dialog.
        break;
    }
}

void ContentView::savePicture() {
    VideoPlayer* player = m_model.video().player();
    if (!m_model.video().hasVideo() || !player)
        return;
    // The picture on screen, as the user sees it now; the playhead while none is shown yet.
    const VideoFrame shown = player->currentFrame();
    const QPointer<TempoModel> model(&m_model);
    PictureSaving::save(
        m_model.openedURL(), shown.isNull() ? m_model.playhead() : shown.time,
        m_pictureChooser ? m_pictureChooser : PictureSaving::dialog(this),
        [model](const QString& status) {
            if (model)
                model->setStatus(status);
        },
        this);
}

void ContentView::showRegion() {
    const bool songOpening = !m_model.openedURL().isEmpty() || m_model.busy();
    if (songOpening && !m_songEditor)
        makeSongEditor();
    m_regions->setCurrentWidget(songOpening ? m_songEditor : static_cast<QWidget*>(m_startScreen));
}

void ContentView::makeSongEditor() {
    m_songBar = new SongBar(m_model);
    m_practiceControls = new PracticeControls(m_model);
    auto* videoPanel = new VideoPanel(m_model.video(), [this] { togglePlayback(); });
    videoPanel->setBusy(m_model.busy());
    connect(&m_model, &TempoModel::busyChanged, videoPanel,
            [this, videoPanel] { videoPanel->setBusy(m_model.busy()); });
    // Also pressed by assistive tools, which leave the keyboard where it is.
    const auto playEditor = [this] {
        commitTypedTempo();
        m_model.playFromLoop();
    };
    m_editor =
        new EditorView(videoPanel, m_practiceControls, new SongWaveform(m_model, playEditor, m_waveformView));
    m_songEditor = new QWidget;
    auto* column = new QVBoxLayout(m_songEditor);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_songBar);
    column->addWidget(new Divider);
    column->addWidget(m_editor, 1);
    m_regions->addWidget(m_songEditor);
}

void ContentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    runStartUpSteps();
}

void ContentView::runStartUpSteps() {
    if (!m_timingTestStarted)
        m_timingTestStarted = TimingTest::startIfAsked(m_model, this);
    if (m_practiceControls)
        m_practiceControls->tempo()->targetField()->clearFocus();
    // Once the window is up, no control holds the keyboard, so the space bar plays.
    QMetaObject::invokeMethod(
        this,
        [] {
            if (QWidget* window = QApplication::activeWindow())
                if (QWidget* focused = window->focusWidget())
                    focused->clearFocus();
        },
        Qt::QueuedConnection);
    if (!m_spacebarMonitor) {
        m_spacebarMonitor = new SpacebarMonitor(
            *this, m_model, [this] { return m_showYouTube; }, [this] { togglePlayback(); });
        new SectionKeys(*this, m_model, [this] { return m_showYouTube; });
    }
}

void ContentView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background(0, height()));
}

void ContentView::dragEnterEvent(QDragEnterEvent* event) {
    if (!firstLocalFile(*event->mimeData()))
        return event->ignore();
    event->acceptProposedAction();
    setDropTargeted(true);
}

void ContentView::dragLeaveEvent(QDragLeaveEvent*) {
    setDropTargeted(false);
}

void ContentView::dropEvent(QDropEvent* event) {
    setDropTargeted(false);
    if (handleDrop(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}
