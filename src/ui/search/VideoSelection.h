#pragma once

#include "downloads/VideoSite.h"

#include <QString>
#include <QUrl>

#include <optional>

// Which video of the site an address shows or links to.
namespace VideoSelection {

// The watch link of the video behind `address`: a watch page ("/watch?v=ID", other query items
// dropped), a short link ("/ID" on the short-link domain) or a shorts page ("/shorts/ID"), on the
// site's own hosts, with an id of exactly 11 letters, digits, "_" or "-". Nothing for any other
// address, such as a channel, search or playlist page.
std::optional<QString> watchLink(const QUrl& address, const VideoSite& site);

} // namespace VideoSelection
