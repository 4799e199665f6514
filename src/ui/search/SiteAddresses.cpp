/*
 * Builds https addresses on the site's web host, putting the host and the video id in unescaped.
 */
#include "ui/search/SiteAddresses.h"

#include <QUrl>

namespace SiteAddresses {

QString homePage(const VideoSite& site) {
    return QStringLiteral("https://") + site.webHost + QStringLiteral("/");
}

// The encoding leaves plain ASCII, so fromLatin1 loses nothing: "C++" becomes "C%2B%2B".
QString searchPage(const VideoSite& site, const QString& search) {
    return QStringLiteral("https://") + site.webHost + QStringLiteral("/results?search_query=") +
           QString::fromLatin1(QUrl::toPercentEncoding(search));
}

QString watchLink(const VideoSite& site, const QString& videoID) {
    return QStringLiteral("https://") + site.webHost + QStringLiteral("/watch?v=") + videoID;
}

} // namespace SiteAddresses
