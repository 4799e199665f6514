/*
 * Reduces an address to a watch link in two steps: the host and path decide where a candidate id
 * is taken from, then its form is checked before SiteAddresses builds a fresh link from it.
 */
#include "ui/search/VideoSelection.h"

#include "ui/search/SiteAddresses.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

std::optional<QString> watchPageID(const QUrl& address) {
    // The first "v" item decides, even if its value then fails the check; a later one is not
    // tried.
    for (const auto& [key, value] : QUrlQuery(address).queryItems(QUrl::FullyDecoded))
        if (key == QLatin1String("v"))
            return value;
    return std::nullopt;
}

// The id the address names, not yet checked.
std::optional<QString> videoID(const QUrl& address, const VideoSite& site) {
    const QString host = address.host().toLower();
    if (host.isEmpty())
        return std::nullopt;
    const QString path = address.path(QUrl::FullyDecoded);
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (site.isShortLinkHost(host))
        return components.isEmpty() ? std::nullopt : std::optional(components.first());
    if (!site.isMainDomainHost(host))
        return std::nullopt;
    if (path == QLatin1String("/watch"))
        return watchPageID(address);
    // "/shorts/" alone splits into one component, so the count keeps at(1) in range.
    if (path.startsWith(QLatin1String("/shorts/")) && components.size() >= 2)
        return components.at(1);
    return std::nullopt;
}

bool isWellFormed(const QString& id) {
    // Anchored at both ends, so 12 valid characters fail instead of matching on their first 11.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{11}")));
    return pattern.match(id).hasMatch();
}

} // namespace

namespace VideoSelection {

std::optional<QString> watchLink(const QUrl& address, const VideoSite& site) {
    const std::optional<QString> id = videoID(address, site);
    if (!id || !isWellFormed(*id))
        return std::nullopt;
    return SiteAddresses::watchLink(site, *id);
}

} // namespace VideoSelection
