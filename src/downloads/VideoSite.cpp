/*
 * Reads the video site's host names from the settings and tests a link's host against them,
 * ignoring case.
 */
#include "downloads/VideoSite.h"

#include <QSettings>

namespace {

QString hostSetting(const QSettings& settings, const char* key, const char* fallback) {
    // A setting that is missing or holds nothing but spaces gives the fallback.
    const QString value = settings.value(QLatin1String(key)).toString().trimmed().toLower();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

VideoSite VideoSite::current() {
    const QSettings settings(QStringLiteral("Lorvane"), QStringLiteral("Lorvane"));
    return {hostSetting(settings, "site/mainDomain", "youtube.com"),
            hostSetting(settings, "site/shortDomain", "youtu.be"),
            hostSetting(settings, "site/webHost", "www.youtube.com")};
}

bool VideoSite::isMainDomainHost(const QString& host) const {
    const QString lowered = host.toLower();
    // The added dot lets "music.youtube.com" match.
    return lowered == mainDomain || lowered.endsWith(QLatin1Char('.') + mainDomain);
}

bool VideoSite::isShortLinkHost(const QString& host) const {
    // Short links need the exact host; a subdomain does not match.
    return host.toLower() == shortDomain;
}
