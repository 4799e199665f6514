#include "ui/search/SearchProfile.h"

#include "media/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace SearchProfile {

QWebEngineProfile* shared() {
    static QWebEngineProfile* profile = [] {
        auto* made = new QWebEngineProfile(QStringLiteral("VideoSite"), QCoreApplication::instance());
        made->setPersistentStoragePath(AppFolders::support() + QStringLiteral("/WebView"));
        made->setCachePath(QDir::cleanPath(AppFolders::audioCache() + QStringLiteral("/../WebView")));
        // The engine hands an address in a scheme it does not know to the desktop (xdg-open), even
        // on a single click; the site, its outbound links and its advertisements may name any.
        made->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        return made;
    }();
    return profile;
}

} // namespace SearchProfile
