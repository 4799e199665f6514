/*
 * Script messages, navigations and finished loads all bring their address to updateSelection,
 * which passes on only those VideoSelection recognises. One pick may therefore be reported more
 * than once, by its navigation and again by its finished load.
 */
#include "ui/search/SearchViewCoordinator.h"

#include "downloads/VideoSite.h"
#include "ui/search/VideoSelection.h"

SearchViewCoordinator::SearchViewCoordinator(QObject& context, SelectedVideoBinding selectedVideo)
    : m_context(context), m_selectedVideo(std::move(selectedVideo)) {}

void SearchViewCoordinator::didReceiveScriptMessage(const QString& name, const QVariant& body) {
    if (name != messageName || body.typeId() != QMetaType::QString)
        return;
    const QUrl url(body.toString(), QUrl::StrictMode);
    if (url.isValid())
        updateSelection(url);
}

bool SearchViewCoordinator::decidePolicy(const QUrl& url) {
    updateSelection(url);
    return true;
}

void SearchViewCoordinator::didFinish(const QUrl& currentURL) {
    if (!currentURL.isEmpty())
        updateSelection(currentURL);
}

void SearchViewCoordinator::updateSelection(const QUrl& url) {
    const std::optional<QString> link = VideoSelection::watchLink(url, VideoSite::current());
    if (!link)
        return;
    // The queued call holds its own copies of the callback and the link, so it needs nothing of
    // the coordinator when it runs.
    QMetaObject::invokeMethod(
        &m_context, [selectedVideo = m_selectedVideo, link = *link] { selectedVideo(link); },
        Qt::QueuedConnection);
}
