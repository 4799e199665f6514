#pragma once

#include <QString>

// The video site's host names, as settings so that tests and mirrors can point them elsewhere:
// "site/mainDomain" (where its pages live), "site/shortDomain" (its short video links) and
// "site/webHost" (the host of its home, search and watch pages). All lower case.
struct VideoSite {
    QString mainDomain;
    QString shortDomain;
    QString webHost;

    // The configured hosts, read anew on every call.
    static VideoSite current();

    // The main domain itself or any subdomain of it; a host that merely ends with the same
    // letters ("notyoutube.com") is not one.
    bool isMainDomainHost(const QString& host) const;
    bool isShortLinkHost(const QString& host) const;
};
