#pragma once

#include <QWebEnginePage>

#include <functional>

// The search view's page. It shows the web and nothing else: every navigation, of any frame,
// goes ahead only as its policy says and only to an http or https address (a frame may also hold
// the engine's own blank, inline, data and blob documents); any other scheme is refused rather
// than handed to the desktop. It opens no new windows.
class SearchPage : public QWebEnginePage {
    Q_OBJECT

public:
    using NavigationPolicy = std::function<bool(const QUrl& url)>;

    SearchPage(QWebEngineProfile* profile, NavigationPolicy policy, QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    NavigationPolicy m_policy;
};
