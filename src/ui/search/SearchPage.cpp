#include "ui/search/SearchPage.h"

namespace {

bool isWebAddress(const QUrl& url) {
    return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
}

// Documents the engine makes itself, which pages use for their inner frames.
bool isInnerDocument(const QUrl& url) {
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("about"))
        return url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc");
    return scheme == QLatin1String("data") || scheme == QLatin1String("blob");
}

} // namespace

SearchPage::SearchPage(QWebEngineProfile* profile, NavigationPolicy policy, QObject* parent)
    : QWebEnginePage(profile, parent), m_policy(std::move(policy)) {}

bool SearchPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    if (url.isEmpty())
        return true;
    // The policy sees every address, also those refused here.
    const bool allowed = m_policy(url);
    return allowed && (isWebAddress(url) || (!isMainFrame && isInnerDocument(url)));
}

QWebEnginePage* SearchPage::createWindow(WebWindowType) {
    return nullptr;
}
