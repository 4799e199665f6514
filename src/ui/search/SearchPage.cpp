#include "ui/search/SearchPage.h"

SearchPage::SearchPage(QWebEngineProfile* profile, NavigationPolicy policy, QObject* parent)
    : QWebEnginePage(profile, parent), m_policy(std::move(policy)) {}

bool SearchPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    return url.isEmpty() || m_policy(url);
}
