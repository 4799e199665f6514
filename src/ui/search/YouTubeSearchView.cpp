/*
 * Embeds the site and turns what happens in it into selectedVideoChanged. The setters only store
 * their value and call updateWebView, which compares it with what the coordinator remembers and
 * then pauses, loads or leaves the page alone. Addresses come back by three paths, the page script
 * over the web channel, the navigation policy and finished loads, and all of them end in the
 * coordinator. A timer gives up a load that stalls.
 */
#include "ui/search/YouTubeSearchView.h"

#include "downloads/VideoSite.h"
#include "ui/search/ScriptMessageHandler.h"
#include "ui/search/SearchPage.h"
#include "ui/search/SearchProfile.h"
#include "ui/search/SearchViewCoordinator.h"
#include "ui/search/SiteAddresses.h"

#include <QFile>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace {

QString resourceText(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// The page script together with the QWebChannel API it uses, in a function of their own.
QString pageScriptSource() {
    static const QString source =
        QStringLiteral("(function () {\n") + resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
        QStringLiteral("\n") + resourceText(QStringLiteral(":/web/VideoSelectionScript.js")) +
        QStringLiteral("\n})();\n");
    return source;
}

QWebEngineScript pageScript() {
    QWebEngineScript script;
    script.setName(YouTubeSearchView::Coordinator::messageName.toString());
    script.setSourceCode(pageScriptSource());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // setWebChannel is called below without a world, which puts the channel's transport in the
    // main world; in another world the script could not reach it.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

// Pauses every video and audio element, and the site's own player where the page has one.
const QString pauseScript =
    QStringLiteral("document.querySelectorAll('video, audio').forEach(function (media) { media.pause(); });\n"
                   "if (window.ytplayer && typeof window.ytplayer.pauseVideo === 'function')\n"
                   "    window.ytplayer.pauseVideo();\n");

} // namespace

YouTubeSearchView::YouTubeSearchView(const QString& query, int pauseRequestID, QWidget* parent)
    : QWidget(parent), m_query(query), m_pauseRequestID(pauseRequestID),
      m_coordinator(std::make_unique<Coordinator>(
          *this, [this](const QString& link) { Q_EMIT selectedVideoChanged(link); })) {
    makeWebView();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);

    m_stalledLoad.setSingleShot(true);
    m_stalledLoad.setInterval(loadTimeout);
    connect(&m_stalledLoad, &QTimer::timeout, m_webView, &QWebEngineView::stop);
    connect(m_webView, &QWebEngineView::loadProgress, this, [this] {
        // Progress only extends a countdown that load() began. Once that load has finished,
        // browsing inside the page does not start the timer again.
        if (m_stalledLoad.isActive())
            m_stalledLoad.start();
    });
    connect(m_webView, &QWebEngineView::loadFinished, &m_stalledLoad, &QTimer::stop);
    // A starting pause id other than 0 already differs from the coordinator's, so the pause script
    // runs here once, before the first load.
    updateWebView();
}

// The page goes before the coordinator its callbacks use.
YouTubeSearchView::~YouTubeSearchView() {
    // Left to QWidget's destructor, the view would be deleted only after the members,
    // m_coordinator among them.
    delete m_webView;
}

void YouTubeSearchView::setQuery(const QString& query) {
    m_query = query;
    updateWebView();
}

void YouTubeSearchView::setPauseRequestID(int id) {
    m_pauseRequestID = id;
    updateWebView();
}

void YouTubeSearchView::makeWebView() {
    m_webView = new QWebEngineView;
    auto* page = new SearchPage(
        SearchProfile::shared(), [this](const QUrl& url) { return m_coordinator->decidePolicy(url); },
        m_webView);
    // The script and the channel are set up before anything is loaded, so the first document gets
    // them too.
    page->scripts().insert(pageScript());
    auto* channel = new QWebChannel(page);
    channel->registerObject(Coordinator::messageName.toString(),
                            new ScriptMessageHandler(
                                Coordinator::messageName.toString(),
                                [this](const QString& name, const QVariant& body) {
                                    m_coordinator->didReceiveScriptMessage(name, body);
                                },
                                channel));
    page->setWebChannel(channel);
    // Until the page paints, the sheet shows through rather than a white flash.
    page->setBackgroundColor(Qt::transparent);
    m_webView->setPage(page);
    // The page's own url is used because redirects may have led away from the address asked for. A
    // failed load selects nothing.
    connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool succeeded) {
        if (succeeded)
            m_coordinator->didFinish(page->url());
    });
}

void YouTubeSearchView::updateWebView() {
    // Any difference counts, not just a higher id. The id is stored at once, so a later change of
    // query does not pause again.
    if (m_pauseRequestID != m_coordinator->lastPauseRequestID()) {
        m_coordinator->setLastPauseRequestID(m_pauseRequestID);
        m_webView->page()->runJavaScript(pauseScript);
    }
    // Trimming makes " blues " and "blues" the same address, which loads once; a query of spaces
    // alone gives the home page.
    const QString search = m_query.trimmed();
    const VideoSite site = VideoSite::current();
    const QString address =
        search.isEmpty() ? SiteAddresses::homePage(site) : SiteAddresses::searchPage(site, search);
    // lastURL is the address last asked for here, not where the user has browsed since, so setting
    // the same query again keeps their place.
    if (!QUrl(address, QUrl::StrictMode).isValid() || address == m_coordinator->lastURL())
        return;
    m_coordinator->setLastURL(address);
    load(address);
}

void YouTubeSearchView::load(const QString& address) {
    m_webView->load(QUrl(address, QUrl::StrictMode));
    m_stalledLoad.start();
}
