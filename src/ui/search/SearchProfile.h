#pragma once

class QWebEngineProfile;

// The browser profile of the search view: named and kept on disk, so that the site's cookies and
// settings (a sign-in, a consent choice) last from one run to the next. Its data lives in the
// support folder ("WebView"), its cache beside the audio cache.
namespace SearchProfile {

// Made on first use; lives as long as the application.
QWebEngineProfile* shared();

} // namespace SearchProfile
