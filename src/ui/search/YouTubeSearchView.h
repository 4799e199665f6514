#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>

class QWebEngineView;
class SearchViewCoordinator;

// The video site in an embedded browser. It shows the site's home page, or its results for
// `query`, and reports the watch link of every video the user picks in it (clicking a link to it,
// or opening it in the page) as `selectedVideo`. Each change of `pauseRequestID` pauses whatever
// the page plays. The page is loaded anew only when the query changes.
class YouTubeSearchView : public QWidget {
    Q_OBJECT

public:
    using Coordinator = SearchViewCoordinator;

    // A page load that makes no progress for this long is given up.
    static constexpr std::chrono::seconds loadTimeout{60};

    YouTubeSearchView(const QString& query, int pauseRequestID, QWidget* parent = nullptr);
    ~YouTubeSearchView() override;

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    int pauseRequestID() const { return m_pauseRequestID; }
    void setPauseRequestID(int id);

    QWebEngineView* webView() const { return m_webView; }
    const Coordinator& coordinator() const { return *m_coordinator; }

Q_SIGNALS:
    // The user picked a video; `link` is its watch link.
    void selectedVideoChanged(const QString& link);

private:
    void makeWebView();
    // Pauses the page when asked to, and loads the page of the query when it changed.
    void updateWebView();
    void load(const QString& address);

    QString m_query;
    int m_pauseRequestID;
    std::unique_ptr<Coordinator> m_coordinator;
    QWebEngineView* m_webView;
    QTimer m_stalledLoad;
};
