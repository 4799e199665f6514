#pragma once

#include "downloads/VideoSite.h"

#include <QString>

// The addresses of the video site's pages, all https on its web host.
namespace SiteAddresses {

QString homePage(const VideoSite& site);
// The search results page; every character of the search but the unreserved ones is
// percent-encoded, so "rock & roll" and "C++" are searched as they stand.
QString searchPage(const VideoSite& site, const QString& search);
// The watch link of a video id, as the downloader is given it.
QString watchLink(const VideoSite& site, const QString& videoID);

} // namespace SiteAddresses
