#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

// Watches what happens in the search view's page (messages of the page script, navigations,
// finished loads) and picks the videos among the addresses it sees; remembers what the view last
// loaded and which pause request it last carried out. The view (YouTubeSearchView) owns it.
class SearchViewCoordinator {
public:
    // The page script's messages arrive under this name.
    static constexpr QStringView messageName = u"tempoVideoSelection";

    using SelectedVideoBinding = std::function<void(const QString& link)>;

    // A picked video's link is handed to `selectedVideo` on the main thread's next turn, as long
    // as `context` exists.
    SearchViewCoordinator(QObject& context, SelectedVideoBinding selectedVideo);

    const QString& lastURL() const { return m_lastURL; }
    void setLastURL(const QString& address) { m_lastURL = address; }
    int lastPauseRequestID() const { return m_lastPauseRequestID; }
    void setLastPauseRequestID(int id) { m_lastPauseRequestID = id; }

    // A message of the page; only text bodies under the script's name that are addresses count.
    void didReceiveScriptMessage(const QString& name, const QVariant& body);
    // The page is about to open an address; the coordinator never stops one (the page itself
    // refuses what is not the web).
    bool decidePolicy(const QUrl& url);
    // The page finished loading; `currentURL` is where it is now.
    void didFinish(const QUrl& currentURL);

private:
    void updateSelection(const QUrl& url);

    QObject& m_context;
    SelectedVideoBinding m_selectedVideo;
    QString m_lastURL;
    int m_lastPauseRequestID = 0;
};
