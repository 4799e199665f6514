#pragma once

#include <QWebEnginePage>

#include <functional>

// The search view's page: every navigation, of any frame, goes ahead only as its policy says.
class SearchPage : public QWebEnginePage {
    Q_OBJECT

public:
    using NavigationPolicy = std::function<bool(const QUrl& url)>;

    SearchPage(QWebEngineProfile* profile, NavigationPolicy policy, QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    NavigationPolicy m_policy;
};
