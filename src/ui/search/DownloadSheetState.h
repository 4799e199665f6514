#pragma once

#include <QObject>
#include <QString>

#include <optional>

// What the download sheet shows, kept by the window so that the sheet, which is made anew each
// time it opens, shows the last search, the last picked link and the chosen quality again.
// Main thread only; every setter signals only a real change.
class DownloadSheetState : public QObject {
    Q_OBJECT

public:
    // The quality used until the user picks one.
    static constexpr int defaultVideoQuality = 1080;

    // Reads the remembered quality and download folder.
    explicit DownloadSheetState(QObject* parent = nullptr);

    // The search field's text.
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    // The search the web view shows; empty for the site's home page.
    const QString& submittedSearch() const { return m_submittedSearch; }
    void setSubmittedSearch(const QString& search);
    // The link of the video to download: typed or pasted, or picked in the web view.
    const QString& selectedYouTubeVideo() const { return m_selectedYouTubeVideo; }
    void setSelectedYouTubeVideo(const QString& link);
    // Raised to ask the web page to pause its media.
    int youtubePauseRequestID() const { return m_youtubePauseRequestID; }
    void raiseYoutubePauseRequestID();
    // The highest picture to download, in pixels; remembered across runs as "videoQuality".
    int videoQuality() const { return m_videoQuality; }
    void setVideoQuality(int maxHeight);
    // The download folder the sheet names; nothing until one is known.
    const std::optional<QString>& saveFolder() const { return m_saveFolder; }
    void setSaveFolder(const QString& folder);
    // The chooser for an earlier download is showing.
    bool importingVideo() const { return m_importingVideo; }
    void setImportingVideo(bool importing);

Q_SIGNALS:
    void searchTextChanged(const QString& text);
    void submittedSearchChanged(const QString& search);
    void selectedYouTubeVideoChanged(const QString& link);
    void youtubePauseRequestIDChanged(int id);
    void videoQualityChanged(int maxHeight);
    void saveFolderChanged(const QString& folder);
    void importingVideoChanged(bool importing);

private:
    QString m_searchText;
    QString m_submittedSearch;
    QString m_selectedYouTubeVideo;
    int m_youtubePauseRequestID = 0;
    int m_videoQuality;
    std::optional<QString> m_saveFolder;
    bool m_importingVideo = false;
};
