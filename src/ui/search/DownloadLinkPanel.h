#pragma once

#include "downloads/VideoDownloadModel.h"

#include <QWidget>

class DownloadSheetState;
class ElidedLabel;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The download sheet's link panel: the link of the video to download (picked above or pasted),
// the quality, the button that starts or stops the download, the download folder and the
// download's progress and message.
class DownloadLinkPanel : public QWidget {
    Q_OBJECT

public:
    // `open` receives the finished download, also when the sheet is closed by then.
    DownloadLinkPanel(DownloadSheetState& state, VideoDownloadModel& downloader,
                      VideoDownloadModel::FinishedAction open, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* makeLinkRow();
    QHBoxLayout* makeFolderRow();
    QHBoxLayout* makeProgressRow();

    // Pauses the page, makes sure there is a download folder, then downloads the link into it.
    void startDownload();
    void changeFolder();
    void showLink();
    void showQuality();
    void showFolder();
    void showProgress();

    DownloadSheetState& m_state;
    VideoDownloadModel& m_downloader;
    VideoDownloadModel::FinishedAction m_open;

    QLineEdit* m_link;
    QComboBox* m_quality;
    QPushButton* m_download;
    QPushButton* m_stop;
    ElidedLabel* m_folder;
    QPushButton* m_changeFolder;
    QProgressBar* m_progress;
    QLabel* m_message;
};
