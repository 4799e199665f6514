/*
 * Joins the link, quality, folder and progress widgets to the sheet's state and the download
 * model. User input goes straight into one of those two, and the show methods copy it back into
 * the widgets whenever a change signal arrives. A click on the download button settles the folder
 * first, then hands link, quality, folder and finishing action to the model, whose signals drive
 * the progress row. The widgets must exist before a show method runs, so the constructor builds
 * the rows first.
 */
#include "ui/search/DownloadLinkPanel.h"

#include "downloads/DownloadsAccess.h"
#include "downloads/VideoSite.h"
#include "ui/search/DownloadSheetState.h"
#include "ui/search/SiteAddresses.h"
#include "ui/theme/ButtonStyles.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeFonts.h"
#include "ui/widgets/ControlRows.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/SymbolLabel.h"
#include "ui/widgets/Symbols.h"
#include "ui/widgets/TextLabel.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString noFolderText =
    QStringLiteral("No folder chosen (or it can't be written to). Click Download Video to choose one.");
// QProgressBar counts in whole numbers, so the model's fraction is scaled to this many steps.
constexpr int progressSteps = 1000;

// The path with the home folder written "~".
QString abbreviatingWithTilde(const QString& path) {
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    // The slash keeps out folders that merely begin with the same letters: with home "/home/me",
    // "/home/me/Videos" becomes "~/Videos" while "/home/media/x" stays whole.
    if (path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

} // namespace

// The state and the downloader are kept by reference, so both must outlive the panel.
DownloadLinkPanel::DownloadLinkPanel(DownloadSheetState& state, VideoDownloadModel& downloader,
                                     VideoDownloadModel::FinishedAction open, QWidget* parent)
    : QWidget(parent), m_state(state), m_downloader(downloader), m_open(std::move(open)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    QLabel* prompt = textLabel(QStringLiteral("Click a video above, or paste its link:"), Fonts::caption(),
                               Theme::secondaryText());
    prompt->setTextFormat(Qt::PlainText);
    column->addWidget(prompt);
    column->addLayout(makeLinkRow());
    column->addLayout(makeFolderRow());
    column->addLayout(makeProgressRow());

    // The signals connected below report later changes only, so what the state and the model
    // already hold is shown once by hand.
    showLink();
    showQuality();
    showFolder();
    showProgress();
    connect(&state, &DownloadSheetState::selectedYouTubeVideoChanged, this, &DownloadLinkPanel::showLink);
    connect(&state, &DownloadSheetState::videoQualityChanged, this, &DownloadLinkPanel::showQuality);
    connect(&state, &DownloadSheetState::saveFolderChanged, this, &DownloadLinkPanel::showFolder);
    // One slot serves all three signals: it rereads everything from the model, so the order in
    // which they arrive does not matter.
    connect(&downloader, &VideoDownloadModel::workingChanged, this, &DownloadLinkPanel::showProgress);
    connect(&downloader, &VideoDownloadModel::messageChanged, this, &DownloadLinkPanel::showProgress);
    connect(&downloader, &VideoDownloadModel::progressChanged, this, &DownloadLinkPanel::showProgress);
}

// The widgets are made without a parent; they become the panel's children when the constructor
// adds the row to its column.
QHBoxLayout* DownloadLinkPanel::makeLinkRow() {
    QHBoxLayout* layout = ControlRows::row(10);

    m_link = new QLineEdit;
    m_link->setObjectName(QStringLiteral("link"));
    m_link->setPlaceholderText(SiteAddresses::watchLink(VideoSite::current(), QStringLiteral("…")));
    // textEdited comes only from the user's editing, not from setText, so a link filled in by
    // showLink is not sent back to the state.
    connect(m_link, &QLineEdit::textEdited, &m_state, &DownloadSheetState::setSelectedYouTubeVideo);
    layout->addWidget(m_link, 1);

    m_quality = new QComboBox;
    m_quality->setObjectName(QStringLiteral("quality"));
    m_quality->setAccessibleName(QStringLiteral("Quality"));
    m_quality->setToolTip(
        QStringLiteral("Highest picture quality to download. Lower is smaller and quicker."));
    // The height travels as item data, which is what the state stores and what showQuality
    // searches for; the label is only for reading.
    for (const VideoQuality& quality : VideoDownloadModel::qualities())
        m_quality->addItem(quality.label, quality.maxHeight);
    m_quality->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_quality->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // activated fires for the user's choice only, so showQuality setting the index, even to none,
    // never overwrites the remembered height.
    connect(m_quality, &QComboBox::activated, this,
            [this](int index) { m_state.setVideoQuality(m_quality->itemData(index).toInt()); });
    layout->addWidget(m_quality);

    m_download = new QPushButton(Symbols::icon(QStringLiteral("arrow.down.circle"), Qt::white),
                                 QStringLiteral("Download Video"));
    m_download->setObjectName(QStringLiteral("download"));
    ButtonStyles::setStyle(m_download, ButtonStyle::Prominent);
    connect(m_download, &QPushButton::clicked, this, &DownloadLinkPanel::startDownload);
    m_stop = new QPushButton(Symbols::icon(QStringLiteral("stop.fill"), Theme::primaryText()),
                             QStringLiteral("Stop"));
    m_stop->setObjectName(QStringLiteral("stop"));
    connect(m_stop, &QPushButton::clicked, &m_downloader, &VideoDownloadModel::cancel);
    for (QPushButton* button : {m_download, m_stop}) {
        // A push button in a dialog is auto-default, and Return in the link field would press it.
        button->setAutoDefault(false);
        button->setIconSize(QSize(16, 16));
        layout->addWidget(button);
    }
    return layout;
}

QHBoxLayout* DownloadLinkPanel::makeFolderRow() {
    QHBoxLayout* layout = ControlRows::row(6);
    layout->addWidget(
        new SymbolLabel(QStringLiteral("folder"), Fonts::caption().pixelSize(), Theme::secondaryText()));

    // Cutting the middle keeps both the start of the path and the name of the last folder in view.
    m_folder = new ElidedLabel(Qt::ElideMiddle);
    m_folder->setObjectName(QStringLiteral("saveFolder"));
    // A folder's name is shown as it stands, whatever it holds.
    m_folder->setTextFormat(Qt::PlainText);
    m_folder->setFont(Fonts::caption());
    setTextColour(m_folder, Theme::secondaryText());
    layout->addWidget(m_folder, 1);

    m_changeFolder = new QPushButton(QStringLiteral("Change…"));
    m_changeFolder->setObjectName(QStringLiteral("changeFolder"));
    m_changeFolder->setAutoDefault(false);
    m_changeFolder->setFont(Fonts::caption());
    m_changeFolder->setCursor(Qt::PointingHandCursor);
    ButtonStyles::setStyle(m_changeFolder, ButtonStyle::Borderless);
    // Drawn as a link: accent text without a button's chrome.
    m_changeFolder->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; } QPushButton:disabled { color: %2; }")
            .arg(Theme::accent().name(), Theme::tertiaryText().name(QColor::HexArgb)));
    connect(m_changeFolder, &QPushButton::clicked, this, &DownloadLinkPanel::changeFolder);
    layout->addWidget(m_changeFolder);
    return layout;
}

// The bar shows only during a download, while the message beside it stays, so the outcome can
// still be read afterwards. showProgress fills in both.
QHBoxLayout* DownloadLinkPanel::makeProgressRow() {
    QHBoxLayout* layout = ControlRows::row(8);
    m_progress = new QProgressBar;
    m_progress->setRange(0, progressSteps);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(140);
    layout->addWidget(m_progress);

    m_message = textLabel(QString(), Fonts::caption(), Theme::secondaryText());
    m_message->setObjectName(QStringLiteral("downloadMessage"));
    // The message may quote yt-dlp's output: text to read, never markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_message, 1);
    return layout;
}

void DownloadLinkPanel::startDownload() {
    // Comes before the folder request, so the page is asked to pause even when no folder results.
    // The sheet connects this signal to its web view.
    m_state.raiseYoutubePauseRequestID();
    const std::optional<QString> folder = DownloadsAccess::requestFolder();
    if (!folder) {
        // The text goes through the model and not straight into the label, because showProgress
        // takes the label's text from the model and would overwrite anything else.
        m_downloader.setMessage(noFolderText);
        return;
    }
    // Makes the folder row name the folder in use before the download starts.
    m_state.setSaveFolder(*folder);
    // m_open stays with the panel, so the next download can pass it again.
    m_downloader.download(m_state.selectedYouTubeVideo(), m_state.videoQuality(), *folder, m_open);
}

void DownloadLinkPanel::changeFolder() {
    // Without a chosen folder the state keeps the one it had.
    if (const std::optional<QString> folder = DownloadsAccess::chooseFolder())
        m_state.setSaveFolder(*folder);
}

void DownloadLinkPanel::showLink() {
    const QString& link = m_state.selectedYouTubeVideo();
    // setText moves the cursor to the end even when the text is the same. Each keystroke comes
    // back here through the state, so without this test typing in the middle of a link would throw
    // the cursor to its end.
    if (m_link->text() != link)
        m_link->setText(link);
    m_download->setEnabled(!link.isEmpty());
}

// findData gives -1 for an unknown height, which clears the selection. The state keeps its value,
// and a download started then still uses it.
void DownloadLinkPanel::showQuality() {
    // A remembered height that is no longer offered leaves the picker without a choice.
    m_quality->setCurrentIndex(m_quality->findData(m_state.videoQuality()));
}

void DownloadLinkPanel::showFolder() {
    const std::optional<QString>& folder = m_state.saveFolder();
    m_folder->setFullText(folder ? QStringLiteral("Saves to: ") + abbreviatingWithTilde(*folder)
                                 : QStringLiteral("You'll choose where to save the first time."));
}

// Exactly one of the download and stop buttons is visible at a time, and the folder cannot be
// changed from here while a download runs.
void DownloadLinkPanel::showProgress() {
    const bool working = m_downloader.working();
    m_download->setVisible(!working);
    m_stop->setVisible(working);
    m_changeFolder->setEnabled(!working);
    m_progress->setVisible(working);
    // Rounded to the nearest step: a progress of 0.2567 gives 256.7 and shows as 257.
    m_progress->setValue(qRound(m_downloader.progress() * progressSteps));
    m_message->setText(m_downloader.message());
}

// Draws the panel's rounded background; the child widgets paint afterwards and so lie on top of
// it. Without a pen the shape has no outline.
void DownloadLinkPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::panelFill());
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}
