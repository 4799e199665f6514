#include "ui/search/SearchProfile.h"

#include "media/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QWebEngineProfile>

namespace SearchProfile {

QWebEngineProfile* shared() {
    static QWebEngineProfile* profile = [] {
        auto* made = new QWebEngineProfile(QStringLiteral("VideoSite"), QCoreApplication::instance());
        made->setPersistentStoragePath(AppFolders::support() + QStringLiteral("/WebView"));
        made->setCachePath(QDir::cleanPath(AppFolders::audioCache() + QStringLiteral("/../WebView")));
        return made;
    }();
    return profile;
}

} // namespace SearchProfile
