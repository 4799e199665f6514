/*
 * Holds the sheet's values and announces their changes. The value setters return early when
 * nothing changes, which stops a widget's own edit from circling between it and the state. Each
 * stores before it signals, so slots that reread the state see the new value.
 */
#include "ui/search/DownloadSheetState.h"

#include "downloads/DownloadsAccess.h"

#include <QSettings>

namespace {

const QString videoQualityKey = QStringLiteral("videoQuality");

QSettings settings() {
    return QSettings(QStringLiteral("Lorvane"), QStringLiteral("Lorvane"));
}

} // namespace

DownloadSheetState::DownloadSheetState(QObject* parent)
    : QObject(parent), m_saveFolder(DownloadsAccess::folder()) {
    bool stored = false;
    const int quality = settings().value(videoQualityKey).toInt(&stored);
    // A missing or non-numeric entry, 0 or a negative number falls back to 1080; a stored 720 is
    // kept.
    m_videoQuality = stored && quality > 0 ? quality : defaultVideoQuality;
}

void DownloadSheetState::setSearchText(const QString& text) {
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged(text);
}

void DownloadSheetState::setSubmittedSearch(const QString& search) {
    if (search == m_submittedSearch)
        return;
    m_submittedSearch = search;
    Q_EMIT submittedSearchChanged(search);
}

void DownloadSheetState::setSelectedYouTubeVideo(const QString& link) {
    if (link == m_selectedYouTubeVideo)
        return;
    m_selectedYouTubeVideo = link;
    Q_EMIT selectedYouTubeVideoChanged(link);
}

void DownloadSheetState::raiseYoutubePauseRequestID() {
    // Every call gives a new number, so repeated requests each signal.
    ++m_youtubePauseRequestID;
    Q_EMIT youtubePauseRequestIDChanged(m_youtubePauseRequestID);
}

void DownloadSheetState::setVideoQuality(int maxHeight) {
    if (maxHeight == m_videoQuality)
        return;
    m_videoQuality = maxHeight;
    settings().setValue(videoQualityKey, maxHeight);
    Q_EMIT videoQualityChanged(maxHeight);
}

void DownloadSheetState::setSaveFolder(const QString& folder) {
    // An unset folder differs from any string, so the first one always signals.
    if (m_saveFolder == folder)
        return;
    m_saveFolder = folder;
    Q_EMIT saveFolderChanged(folder);
}

void DownloadSheetState::setImportingVideo(bool importing) {
    if (importing == m_importingVideo)
        return;
    m_importingVideo = importing;
    Q_EMIT importingVideoChanged(importing);
}
