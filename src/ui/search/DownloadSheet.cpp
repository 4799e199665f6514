/*
 * Lays out the search field, the web view, the link panel and the row for earlier downloads and
 * yt-dlp updates, and connects them through the shared state. A submitted search travels from the
 * field to the state and on to the web view; a video picked there travels through the state to the
 * link panel. The sheet does not close itself: it clears the window's flag, and the presenter then
 * hides and deletes it. Opening a song, from a finished download or from a chosen file, ends in
 * openForPractice.
 */
#include "ui/search/DownloadSheet.h"

#include "downloads/VideoDownloadModel.h"
#include "downloads/YTDLPUpdates.h"
#include "engine/TempoModel.h"
#include "sessions/SongName.h"
#include "ui/search/DownloadLinkPanel.h"
#include "ui/search/DownloadSheetHost.h"
#include "ui/search/DownloadSheetState.h"
#include "ui/search/YouTubeSearchView.h"
#include "ui/theme/ButtonStyles.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/ActivitySpinner.h"
#include "ui/widgets/ControlRows.h"
#include "ui/widgets/RoundedClip.h"
#include "ui/widgets/SymbolLabel.h"
#include "ui/widgets/Symbols.h"
#include "ui/widgets/TextLabel.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int searchViewMinimumHeight = 360;

// In a dialog every button would take Return from the text fields; none of these should.
QPushButton* button(const QString& title, const QString& objectName) {
    auto* made = new QPushButton(title);
    made->setObjectName(objectName);
    made->setAutoDefault(false);
    return made;
}

} // namespace

// The web view is given the state's present search and pause number at once, since the connections
// below carry later changes only.
DownloadSheet::DownloadSheet(DownloadSheetHost& window, DownloadSheetState& state, QWidget* parent)
    : QDialog(parent), m_window(window), m_state(state),
      m_searchView(new YouTubeSearchView(state.submittedSearch(), state.youtubePauseRequestID())) {
    setWindowTitle(QStringLiteral("Search YouTube"));
    setMinimumSize(minimumWidth, minimumHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    column->addLayout(makeTitleRow());
    column->addLayout(makeSearchRow());

    m_searchView->setMinimumHeight(searchViewMinimumHeight);
    // The only row with a stretch factor, so extra height goes to the web view.
    column->addWidget(new RoundedClip(m_searchView, 10), 1);
    connect(&state, &DownloadSheetState::submittedSearchChanged, m_searchView, &YouTubeSearchView::setQuery);
    connect(&state, &DownloadSheetState::youtubePauseRequestIDChanged, m_searchView,
            &YouTubeSearchView::setPauseRequestID);
    connect(m_searchView, &YouTubeSearchView::selectedVideoChanged, &state,
            &DownloadSheetState::setSelectedYouTubeVideo);

    // The action captures the window and not the sheet, and openForPractice is static, because a
    // download may finish after the sheet is deleted. The window must outlive the download.
    column->addWidget(
        new DownloadLinkPanel(state, window.downloader(),
                              [window = &window](const QString& path) { openForPractice(*window, path); }));
    column->addLayout(makeBottomRow());
    QLabel* rights = textLabel(QStringLiteral("Download only content you have rights or permission to save."),
                               Fonts::caption(), Theme::tertiaryText());
    rights->setTextFormat(Qt::PlainText);
    column->addWidget(rights);

    // Measured once all rows are in. A height hint of 560 gives 600, one of 720 stays 720.
    resize(idealWidth, qMax(minimumHeight, sizeHint().height()));
    if (parent) {
        fitInto(*parent);
        parent->installEventFilter(this);
    }
}

// Watches the parent, which already has its new size when its resize event arrives. The event is
// passed on, so the parent still handles it.
bool DownloadSheet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == parentWidget())
        fitInto(*parentWidget());
    return QDialog::eventFilter(watched, event);
}

void DownloadSheet::fitInto(const QWidget& window) {
    // Only ever shrinks: a sheet 760 high becomes 700 in a window of 700, stops at 600 in a window
    // of 500, and does not grow back when the window does.
    if (height() > window.height())
        resize(width(), qMax(minimumHeight, window.height()));
}

void DownloadSheet::openForPractice(DownloadSheetHost& window, const QString& path) {
    // Has to precede load, which replaces the song whose settings are being saved.
    window.captureSession();
    window.model().load(path);
    window.setShowYouTube(false);
}

void DownloadSheet::reject() {
    // The base class's reject is left out on purpose of order: hiding and deletion follow from the
    // cleared flag, in the presenter.
    m_window.setShowYouTube(false);
}

QHBoxLayout* DownloadSheet::makeTitleRow() {
    QHBoxLayout* layout = ControlRows::row(6);
    const QFont titleFont = Fonts::title3(QFont::Bold);
    layout->addWidget(
        new SymbolLabel(QStringLiteral("play.rectangle"), titleFont.pixelSize(), Theme::primaryText()));
    QLabel* title = textLabel(QStringLiteral("Search YouTube"), titleFont, Theme::primaryText());
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    layout->addStretch(1);
    QPushButton* done = button(QStringLiteral("Done"), QStringLiteral("done"));
    connect(done, &QPushButton::clicked, this, &DownloadSheet::reject);
    layout->addWidget(done);
    return layout;
}

QHBoxLayout* DownloadSheet::makeSearchRow() {
    QHBoxLayout* layout = ControlRows::row(8);
    auto* field = new QLineEdit(m_state.searchText());
    field->setObjectName(QStringLiteral("search"));
    field->setPlaceholderText(QStringLiteral("Artist, song or lesson"));
    // Typing only records the text, so it survives closing the sheet; the web view moves on when
    // submitSearch runs.
    connect(field, &QLineEdit::textEdited, &m_state, &DownloadSheetState::setSearchText);
    connect(field, &QLineEdit::returnPressed, this, &DownloadSheet::submitSearch);
    layout->addWidget(field, 1);
    QPushButton* search = button(QStringLiteral("Search"), QStringLiteral("searchButton"));
    ButtonStyles::setStyle(search, ButtonStyle::Prominent);
    connect(search, &QPushButton::clicked, this, &DownloadSheet::submitSearch);
    layout->addWidget(search);
    // Focus given to the sheet lands in the search field.
    setFocusProxy(field);
    return layout;
}

QHBoxLayout* DownloadSheet::makeBottomRow() {
    QHBoxLayout* layout = ControlRows::row(8);
    QPushButton* open = button(QStringLiteral("Open Downloaded Video…"), QStringLiteral("openDownloaded"));
    connect(open, &QPushButton::clicked, this, &DownloadSheet::openDownloadedVideo);
    layout->addWidget(open);
    layout->addStretch(1);

    // The updater is shared and outlives the sheet, so a check may already be running when the
    // sheet opens. Hence the spinner, button and status start from its present values.
    YTDLPUpdates& updates = YTDLPUpdates::shared();
    auto* spinner = new ActivitySpinner(16);
    layout->addWidget(spinner);
    QLabel* status = textLabel(updates.status(), Fonts::caption(), Theme::secondaryText());
    status->setObjectName(QStringLiteral("updateStatus"));
    // The status is what the update script printed: text to read, never markup.
    status->setTextFormat(Qt::PlainText);
    layout->addWidget(status);
    QPushButton* check = button(QStringLiteral("Check for yt-dlp Update"), QStringLiteral("checkUpdate"));
    check->setToolTip(QStringLiteral("Downloads the newest yt-dlp from GitHub if there is one. Do this if "
                                     "YouTube downloads stop working."));
    connect(check, &QPushButton::clicked, &updates, &YTDLPUpdates::checkNow);
    layout->addWidget(check);

    const auto showChecking = [spinner, check](bool checking) {
        spinner->setVisible(checking);
        check->setEnabled(!checking);
    };
    showChecking(updates.checking());
    // With the sheet as context the connection ends with it, so the lambda does not touch the
    // spinner and button after they are deleted.
    connect(&updates, &YTDLPUpdates::checkingChanged, this, showChecking);
    connect(&updates, &YTDLPUpdates::statusChanged, status, &QLabel::setText);
    return layout;
}

// Submitting the same text again changes nothing, as the state signals only a different search.
void DownloadSheet::submitSearch() {
    m_state.setSubmittedSearch(m_state.searchText());
}

void DownloadSheet::openDownloadedVideo() {
    m_state.setImportingVideo(true);
    const std::optional<QString> chosen = m_window.chooseSong(this);
    // Cleared before the result is looked at, so cancelling resets it as well.
    m_state.setImportingVideo(false);
    if (!chosen)
        return;
    // The path that openable returns is loaded, not the one chosen. When there is none, the sheet
    // stays open and the window's status names the file without its folder, as in "Couldn’t read
    // a.mp4."
    if (const std::optional<QString> readable = SongName::openable(*chosen))
        openForPractice(m_window, *readable);
    else
        m_window.model().setStatus(QStringLiteral("Couldn’t read ") + QFileInfo(*chosen).fileName() +
                                   QStringLiteral("."));
}
